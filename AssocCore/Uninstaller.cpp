#include "Uninstaller.h"

#include "Async.h"
#include "FileSnapshotStore.h"
#include "HandlerSnapshot.h"
#include "JSONFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

const QString snapshotsFolder = QStringLiteral("snapshots");
const QString defaultsGroup = QStringLiteral("Default Applications");
const QString integrityFolder = QStringLiteral("integrity");

// The lines a record kept for its associations other than `association`.
QList<ListLines> othersIn(const HandlerSnapshot& record, const Association& association)
{
    QList<ListLines> others;
    for (const HandlerSnapshotEntry& entry : record.entries)
        if (entry.previousLines && entry.association.key() != association.key())
            others.append(*entry.previousLines);
    return others;
}

QString standardized(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The named files and the copies a save set aside for them, nothing else; sub-folders are never touched.
void removeNamed(const QString& folder, const QStringList& names)
{
    const QDir dir(folder);
    for (const QString& entry : entries(folder)) {
        const bool ours = std::ranges::any_of(names, [&](const QString& name) {
            return entry == name || Uninstaller::isSetAsideCopy(entry, name);
        });
        if (ours && QFileInfo(dir.filePath(entry)).isFile())
            QFile::remove(dir.filePath(entry));
    }
}

// Fails, as it should, while anything is left in the folder.
void removeIfEmpty(const QString& folder)
{
    QDir().rmdir(folder);
}

// A snapshot file is named by its id and reads as a snapshot; a person's own file there is neither.
void removeSnapshots(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& entry : entries(folder)) {
        const QString path = dir.filePath(entry);
        const QFileInfo info(path);
        if (!info.isFile() || info.suffix() != QStringLiteral("json") ||
            !FileSnapshotStore::isPlainID(info.completeBaseName()))
            continue;
        if (JSONFile::load<HandlerSnapshot>(path))
            QFile::remove(path);
    }
    removeIfEmpty(folder);
}

} // namespace

Uninstaller::Uninstaller(std::shared_ptr<HandlerRegistry> registry, std::shared_ptr<HandlerWriter> writer,
                         std::shared_ptr<const BaselineStoring> baselines, Locations locations,
                         std::shared_ptr<SnapshotStoring> snapshots)
    : m_registry(std::move(registry))
    , m_writer(std::move(writer))
    , m_baselines(std::move(baselines))
    , m_locations(std::move(locations))
    , m_snapshots(std::move(snapshots))
{}

QCoro::Task<int> Uninstaller::changedAssociationCount(AppRef self) const
{
    // Taken here, on the caller's thread; the count itself only asks the registry, which is safe anywhere.
    const QMap<QString, Runner> recorded = m_baselines->all();
    const QSet<QString> changed = changedKeys(records());
    const std::shared_ptr<const HandlerRegistry> registry = m_registry;
    auto count = [registry, recorded, changed, self](const CancellationToken&) {
        int going = 0;
        for (auto it = recorded.cbegin(); it != recorded.cend(); ++it) {
            const Association association = Association::fromKey(it.key());
            const auto app = registry->application(it.value());
            if (!app || registry->isHandler(*app, association))
                continue;
            // A type that only follows another (a routed parent, say) comes back with it: the user changed
            // one type, not every type that follows it.
            if (changed.contains(it.key()) || !onlyFollows(*registry, association))
                ++going;
        }
        // With no first-seen app, a type Quorvalen holds by a line of its own or by a recorded change goes to
        // whatever the desktop then chooses.
        QSet<QString> unrecorded = changed;
        for (const Association& held : registry->userDefaultsNaming(self))
            unrecorded.insert(held.key());
        for (const QString& key : std::as_const(unrecorded))
            if (!recorded.contains(key) && registry->isHandler(self, Association::fromKey(key)))
                ++going;
        return going;
    };
    // A token of its own: nothing the caller cancels reaches the count.
    return Async::detached(CancellationToken(), count);
}

QCoro::Task<UninstallReport> Uninstaller::restoreBaselines(Progress progress) const
{
    return restore(*this, std::move(progress));
}

QCoro::Task<UninstallReport> Uninstaller::restore(Uninstaller self, Progress progress)
{
    // Apps installed, moved or removed since the cache was filled must be looked up afresh.
    self.m_registry->invalidate();
    // QMap keeps its keys in plain code-unit order, which is the order of the restore.
    const QMap<QString, Runner> recorded = self.m_baselines->all();
    const QList<HandlerSnapshot> records = self.records();

    // Every type whose lines a record kept gets them back before any answer is judged: a type that follows
    // another's default (JavaScript follows plain text) answers for that type until it is put back too.
    QSet<QString> handlersBefore;
    QHash<QString, LinesBefore> putBack;
    // Until a type's lines go back, what the change wrote for it stands among the lines of the others its
    // record kept, which go back in their places all the same.
    QSet<QString> linesBack;
    const auto stillToGoBack = [&linesBack](const LinesBefore& before) {
        QList<ListLines> later;
        for (const ListLines& other : before.others)
            if (other.key != before.lines.key && !linesBack.contains(other.key))
                later.append(other);
        return later;
    };
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it) {
        const Association association = Association::fromKey(it.key());
        const auto app = self.m_registry->application(it.value());
        if (!app)
            continue;
        if (self.m_registry->isHandler(*app, association)) {
            handlersBefore.insert(it.key());
            continue;
        }
        const std::optional<LinesBefore> before = self.linesBefore(records, association);
        if (!before)
            continue;
        // Everything is handed back: the first-seen app, whatever the lists name now. What other programs
        // added to the type's associations stays.
        auto restoring = self.m_writer->restoreUserLines(before->lines, association, before->changedTo,
                                                         PreviousDefault::Always, stillToGoBack(*before));
        if (co_await std::move(restoring)) {
            putBack.insert(it.key(), *before);
            linesBack.insert(before->lines.key);
        }
    }
    // A type with no first-seen app had none but Quorvalen when it was first seen: no app is pinned for it.
    // What Quorvalen's changes wrote comes out, so it follows its parent or the desktop's default again;
    // Quorvalen's own lines go with the rest of them afterwards.
    UninstallReport report;
    QStringList unrecorded;
    for (const QString& key : changedKeys(records))
        if (!recorded.contains(key))
            unrecorded.append(key);
    unrecorded.sort();
    for (const QString& key : std::as_const(unrecorded)) {
        const Association association = Association::fromKey(key);
        const std::optional<LinesBefore> before = self.linesBefore(records, association);
        // Without the apps a change wrote, its lines cannot be told from what others wrote since.
        if (!before || before->changedTo.isEmpty())
            continue;
        if (progress)
            progress(key);
        auto releasing =
            self.m_writer->restoreUserLines(before->lines, association, before->changedTo,
                                            PreviousDefault::WhereItStands, stillToGoBack(*before));
        const bool released = bool(co_await std::move(releasing));
        if (released)
            linesBack.insert(before->lines.key);
        (released ? report.released : report.failed).append(key);
    }

    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it) {
        const QString& key = it.key();
        const Runner& runner = it.value();
        const Association association = Association::fromKey(key);
        if (progress)
            progress(key);
        const auto app = self.m_registry->application(runner);
        if (!app) {
            if (!report.missingApps.contains(runner.name))
                report.missingApps.append(runner.name);
            continue;
        }
        if (handlersBefore.contains(key)) {
            report.unchanged.append(key);
            continue;
        }
        if (const auto lines = putBack.constFind(key); lines != putBack.cend()) {
            auto confirming = self.m_writer->confirmRestored(lines->lines, association, *app);
            if (co_await std::move(confirming)) {
                report.restored.append(key);
                continue;
            }
        } else if (self.m_registry->isHandler(*app, association)) {
            report.restored.append(key);
            continue;
        } else {
            auto dropping = dropUserDefault(self, association, *app);
            if (co_await std::move(dropping)) {
                report.restored.append(key);
                continue;
            }
        }
        // Only where the lists give the first-seen app back by no other means is it pinned as the default.
        auto writing = self.m_writer->setDefaultApplication(*app, association);
        const HandlerResult written = co_await std::move(writing);
        (written ? report.restored : report.failed).append(key);
    }
    co_return report;
}

QList<HandlerSnapshot> Uninstaller::records() const
{
    return m_snapshots ? m_snapshots->snapshots() : QList<HandlerSnapshot>();
}

QSet<QString> Uninstaller::changedKeys(const QList<HandlerSnapshot>& records)
{
    QSet<QString> keys;
    for (const HandlerSnapshot& record : records)
        for (const HandlerSnapshotEntry& entry : record.entries)
            keys.insert(entry.association.key());
    return keys;
}

bool Uninstaller::onlyFollows(const HandlerRegistry& registry, const Association& association)
{
    // Lists that cannot be read say nothing of it: counted as a type of its own.
    const std::optional<ListLines> lines = registry.userLines(association);
    if (!lines)
        return false;
    return std::ranges::none_of(lines->lists, [](const ListLines::List& list) {
        return std::ranges::any_of(list.lines,
                                   [](const ListLines::Line& line) { return line.group == defaultsGroup; });
    });
}

std::optional<Uninstaller::LinesBefore> Uninstaller::linesBefore(const QList<HandlerSnapshot>& records,
                                                                 const Association& association) const
{
    std::optional<LinesBefore> found;
    QStringList changedTo;
    // Newest first: the last entry with lines is the oldest change that kept them.
    for (const HandlerSnapshot& record : records) {
        for (const HandlerSnapshotEntry& entry : record.entries) {
            if (entry.association.key() != association.key())
                continue;
            for (const QString& app : entry.changedTo)
                if (!changedTo.contains(app))
                    changedTo.append(app);
            if (entry.previousLines)
                found = LinesBefore{*entry.previousLines, {}, othersIn(record, association)};
        }
    }
    if (found)
        found->changedTo = changedTo;
    return found;
}

QCoro::Task<bool> Uninstaller::dropUserDefault(Uninstaller self, Association association, AppRef app)
{
    // No record kept the lines: the user's own default line is all that can stand between the desktop and the
    // app it would choose by itself, from the system's lists, say.
    const std::optional<ListLines> now = self.m_registry->userLines(association);
    if (!now || now->lists.isEmpty())
        co_return false;
    ListLines withoutDefault = *now;
    withoutDefault.lists.first().lines.removeIf(
        [](const ListLines::Line& line) { return line.group == defaultsGroup; });
    if (withoutDefault == *now)
        co_return false;
    auto restoring =
        self.m_writer->restoreUserLines(withoutDefault, association, {}, PreviousDefault::Always);
    if (!co_await std::move(restoring))
        co_return false;
    auto confirming = self.m_writer->confirmRestored(withoutDefault, association, app);
    co_return bool(co_await std::move(confirming));
}

QCoro::Task<KeepReport> Uninstaller::keepRoutedTypes(QList<Route> routes, ProxyApp self) const
{
    return keep(*this, std::move(routes), std::move(self));
}

QCoro::Task<KeepReport> Uninstaller::keep(Uninstaller self, QList<Route> routes, ProxyApp proxy)
{
    // Apps removed since the cache was filled must count as gone.
    self.m_registry->invalidate();
    // What the user's lists give Quorvalen, and what its routes cover: a route alone does not make a holder,
    // and a type held without a route is still one the desktop will send elsewhere.
    QMap<QString, Association> held;
    for (const Association& association : self.m_registry->userDefaultsNaming(proxy.ref()))
        held.insert(association.key(), association);
    QHash<QString, Route> routeOf;
    for (const Route& route : std::as_const(routes)) {
        const Association type = Association::contentType(route.typeIdentifier);
        routeOf.insert(route.typeIdentifier, route);
        held.insert(type.key(), type);
    }

    KeepReport report;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        const Association& association = it.value();
        if (!self.m_registry->isHandler(proxy.ref(), association))
            continue;
        // Routes are kept for content types only.
        const auto route = association.isScheme() ? routeOf.cend() : routeOf.constFind(association.text());
        const std::optional<AppRef> app =
            route == routeOf.cend() ? std::nullopt : route->resolveTarget(*self.m_registry);
        if (!app || proxy.isSelf(*app)) {
            report.unrouted.append(it.key());
            continue;
        }
        auto writing = self.m_writer->setDefaultApplication(*app, association);
        const HandlerResult written = co_await std::move(writing);
        if (written)
            report.kept.append(it.key());
        else
            report.failed.append({it.key(), written.error().description()});
    }
    co_return report;
}

QCoro::Task<HandlerResult> Uninstaller::removeFromHandlers(AppRef app) const
{
    return m_writer->removeApplication(std::move(app));
}

const QStringList& Uninstaller::localFileNames()
{
    static const QStringList names{QStringLiteral("routes.json"), QStringLiteral("baselines.json"),
                                   QStringLiteral("integrity-key")};
    return names;
}

bool Uninstaller::isSetAsideCopy(const QString& entry, const QString& fileName)
{
    const QFileInfo name(fileName);
    if (name.suffix() != QStringLiteral("json"))
        return false;
    const QRegularExpression pattern(
        QStringLiteral("^%1 \\((unreadable|unverified) \\d{4}-\\d{2}-\\d{2} \\d{6}( \\d+)?\\)\\.json$")
            .arg(QRegularExpression::escape(name.completeBaseName())));
    return pattern.match(entry).hasMatch();
}

void Uninstaller::removeFiles(bool includeSynced) const
{
    const bool portableIsLocal = standardized(m_locations.portable) == standardized(m_locations.local);
    if (includeSynced && !portableIsLocal) {
        const QDir portable(m_locations.portable);
        for (const QString& name : Locations::portableFileNames())
            QFile::remove(portable.filePath(name));
        // Only the data folder Quorvalen made goes; a folder the user chose stays, even empty.
        if (QFileInfo(standardized(m_locations.portable)).fileName() == Locations::folderName() &&
            entries(m_locations.portable).isEmpty())
            removeIfEmpty(m_locations.portable);
    }

    const QString& local = m_locations.local;
    QStringList names = localFileNames();
    if (portableIsLocal)
        names += Locations::portableFileNames();
    removeNamed(local, names);
    removeSnapshots(QDir(local).filePath(snapshotsFolder));
    // The ledger keeps one entry per guarded file, under that file's name.
    const QString integrity = QDir(local).filePath(integrityFolder);
    removeNamed(integrity, localFileNames() + Locations::portableFileNames());
    removeIfEmpty(integrity);
    removeIfEmpty(local);
}
