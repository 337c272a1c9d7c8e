#include "Sync/SyncSettings.h"

#include "Async.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>

#include <algorithm>
#include <mutex>
#include <utility>

#include <unistd.h>

namespace Sync {

namespace {

// Something is at the path, a dangling link included: a rename onto it would not go through.
bool occupied(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool sameFolder(const QString& a, const QString& b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

const QString stampFormat = QStringLiteral("yyyy-MM-dd HHmm");

// The user's locale, taken once per process.
const QLocale& userLocale()
{
    static const QLocale locale;
    return locale;
}

QString timeStamp(const QDateTime& at)
{
    return userLocale().toString(at.toLocalTime(), stampFormat);
}

QString displacedName(const QString& name, const QString& stamp, int attempt)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QString counter = attempt > 1 ? u' ' + QString::number(attempt) : QString();
    return base + QStringLiteral(" (replaced ") + stamp + counter + u')' + extension;
}

// When a moved-aside copy of `name` was made, from its name: the time and the number a second copy of the
// same minute got; none for any other name, or a time that does not read (another locale wrote it, say).
std::optional<std::pair<QDateTime, int>> displacedAt(const QString& entry, const QString& name)
{
    const QString first = displacedName(name, QStringLiteral("\x01"), 1);
    const qsizetype marker = first.indexOf(u'\x01');
    const QString prefix = first.left(marker);
    const QString suffix = first.mid(marker + 1);
    if (entry.size() <= prefix.size() + suffix.size() || !entry.startsWith(prefix) || !entry.endsWith(suffix))
        return std::nullopt;
    const QStringList parts =
        entry.sliced(prefix.size(), entry.size() - prefix.size() - suffix.size()).split(u' ');
    if (parts.size() != 2 && parts.size() != 3)
        return std::nullopt;
    const QString stamp = parts[0] + u' ' + parts[1];
    QDateTime at = userLocale().toDateTime(stamp, stampFormat);
    if (!at.isValid())
        at = QLocale::c().toDateTime(stamp, stampFormat);
    bool numbered = parts.size() == 2;
    const int attempt = numbered ? 1 : parts[2].toInt(&numbered);
    if (!at.isValid() || !numbered || attempt < 1)
        return std::nullopt;
    return std::pair(at, attempt);
}

// Every switch that replaces a file moves the old one aside; only the newest few of those copies stay.
// Files of other names, and copies whose names do not read, are never touched.
void pruneDisplaced(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    QList<std::pair<std::pair<QDateTime, int>, QString>> copies;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (const auto at = displacedAt(entry, name); at && !QFileInfo(dir.filePath(entry)).isSymLink())
            copies.append({*at, entry});
    if (copies.size() <= SyncSettings::keptReplacedCopies)
        return;
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (qsizetype i = SyncSettings::keptReplacedCopies; i < copies.size(); ++i)
        QFile::remove(dir.filePath(copies[i].second));
}

// The hidden name a copy is staged under in the target folder until it is renamed into place.
QString stagingTemplate(const QString& name)
{
    return u'.' + name + QStringLiteral(".XXXXXX");
}

// A complete, flushed copy of `source` under a hidden temporary name in `folder`; none when any step fails
// (nothing is left behind then).
std::optional<QString> copyToTemporary(const QString& source, const QString& folder, const QString& name)
{
    QFile in;
    if (!RegularFile::open(in, source))
        return std::nullopt;
    QTemporaryFile out(QDir(folder).filePath(stagingTemplate(name)));
    if (!out.open())
        return std::nullopt;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = in.read(buffer, sizeof buffer);
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        if (out.write(buffer, read) != read)
            return std::nullopt;
    }
    if (!out.flush() || ::fsync(out.handle()) != 0)
        return std::nullopt;
    out.setPermissions(in.permissions());
    out.setAutoRemove(false);
    return out.fileName();
}

// Copies staged by a switch that was interrupted (the process ended between the copy and the rename) are
// removed; nothing else in the folder is touched.
void removeStaleStaging(const QString& folder, const QStringList& names)
{
    const QDir dir(folder);
    const QStringList hidden = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString prefix = u'.' + name + u'.';
        const qsizetype length = stagingTemplate(name).size();
        for (const QString& entry : hidden)
            if (entry.size() == length && entry.startsWith(prefix))
                QFile::remove(dir.filePath(entry));
    }
}

// A file of the target folder that was replaced: its moved-aside original, if there was one.
struct Replaced
{
    QString name;
    std::optional<QString> aside;
};

// Puts back what the replacements changed, newest first: each copy goes, each original returns under its own
// name. Returns the names that could not be put back.
QStringList undo(const QString& to, const QList<Replaced>& replaced)
{
    QStringList failed;
    for (auto it = replaced.crbegin(); it != replaced.crend(); ++it) {
        const QString target = QDir(to).filePath(it->name);
        const bool removed = QFile::remove(target) || !occupied(target);
        if (!removed || (it->aside && !QFile::rename(*it->aside, target)))
            failed.append(it->name);
    }
    return failed;
}

// Moves each file that `from` holds into `to`: all copies are staged first, and only when every one of them
// is made does anything in `to` change, so a failed copy leaves `to` as it was. When a replacement then
// fails, those already made are undone, so the folder ends as it was; the result names the file that failed
// and any that could not be put back.
QStringList transfer(const QString& from, const QString& to, const QStringList& names, bool keepExisting)
{
    removeStaleStaging(to, names);
    QStringList failed;
    QList<std::pair<QString, QString>> staged; // name, temporary path
    for (const QString& name : names) {
        const QString source = QDir(from).filePath(name);
        if (!QFileInfo::exists(source))
            continue;
        if (keepExisting && occupied(QDir(to).filePath(name)))
            continue;
        if (const auto temporary = copyToTemporary(source, to, name))
            staged.append({name, *temporary});
        else
            failed.append(name);
    }
    const auto dropStaged = [&staged](qsizetype first) {
        for (qsizetype i = first; i < staged.size(); ++i)
            QFile::remove(staged.at(i).second);
    };
    if (!failed.isEmpty()) {
        dropStaged(0);
        return failed;
    }
    QList<Replaced> replaced;
    for (qsizetype i = 0; i < staged.size(); ++i) {
        const auto& [name, temporary] = staged.at(i);
        const QString target = QDir(to).filePath(name);
        std::optional<QString> aside;
        if (occupied(target)) {
            aside = SyncSettings::displace(target);
            if (!aside) {
                dropStaged(i);
                return QStringList{name} + undo(to, replaced);
            }
        }
        if (!QFile::rename(temporary, target)) {
            if (aside)
                QFile::rename(*aside, target);
            dropStaged(i);
            return QStringList{name} + undo(to, replaced);
        }
        replaced.append({name, aside});
    }
    for (const QString& name : names)
        pruneDisplaced(to, name);
    return failed;
}

// Switches in one process run one after another: each waits for the one before it to finish.
class SwitchQueue
{
public:
    // Held for the whole switch; letting go of it (however the switch ends) lets the next one run.
    class Turn
    {
    public:
        explicit Turn(Async::Completion<bool> done)
            : m_done(std::move(done))
        {}
        ~Turn() { m_done.resume(true); }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        Async::Completion<bool> m_done;
    };

    static QCoro::Task<std::shared_ptr<Turn>> wait()
    {
        Async::Completion<bool> mine;
        std::optional<Async::Completion<bool>> previous;
        {
            std::lock_guard lock(mutex());
            previous = std::exchange(tail(), mine);
        }
        auto turn = std::make_shared<Turn>(mine);
        if (previous)
            co_await previous->wait();
        co_return turn;
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex instance;
        return instance;
    }
    static std::optional<Async::Completion<bool>>& tail()
    {
        static std::optional<Async::Completion<bool>> instance;
        return instance;
    }
};

// The keys a switch writes, as they were, so that a failed switch can put them back, absence included.
class StoredKeys
{
public:
    StoredKeys(UserDefaults& defaults, const QStringList& keys)
    {
        for (const QString& key : keys)
            m_values.append({key, defaults.value(key)});
    }

    void restore(UserDefaults& defaults) const
    {
        for (const auto& [key, value] : m_values) {
            if (value)
                defaults.setValue(key, *value);
            else
                defaults.remove(key);
        }
    }

private:
    QList<std::pair<QString, std::optional<QVariant>>> m_values;
};

QCoro::Task<SwitchResult> switchTo(SyncSettings settings, SyncMode mode, std::optional<QString> folder,
                                   SyncStart start, SyncLocations::Environment environment)
{
    const auto turn = co_await SwitchQueue::wait();
    UserDefaults& defaults = *settings.defaults();

    const SyncLocations before =
        SyncLocations::standard(settings.folderName(), settings.syncDirectory(), settings.localDirEnvKey(),
                                settings.portableDirEnvKey(), environment);
    QStringList keys{SyncSettings::modeKey, SyncSettings::folderPathKey};
    if (settings.legacyKey())
        keys.append(*settings.legacyKey());
    const StoredKeys stored(defaults, keys);

    // A place that cannot be used would fall back to the local folder now and leave the next run pointing
    // at a folder without the setup: it is refused before anything changes.
    if (mode != SyncMode::off && !settings.folderFor(mode, folder))
        co_return std::unexpected(SyncSwitchFailure{before, {}, SyncSwitchProblem::placeUnusable});

    defaults.setValue(SyncSettings::modeKey, rawValue(mode));
    if (folder)
        defaults.setValue(SyncSettings::folderPathKey, *folder);
    if (settings.legacyKey())
        defaults.setValue(*settings.legacyKey(), mode == SyncMode::iCloud);
    // The store drops a write it cannot make; what it reads back tells whether the setting was kept.
    const bool saved =
        defaults.stringValue(SyncSettings::modeKey) == rawValue(mode) &&
        (!folder || defaults.stringValue(SyncSettings::folderPathKey) == *folder) &&
        (!settings.legacyKey() || defaults.boolValue(*settings.legacyKey()) == (mode == SyncMode::iCloud));
    if (!saved) {
        stored.restore(defaults);
        co_return std::unexpected(SyncSwitchFailure{before, {}, SyncSwitchProblem::settingNotSaved});
    }

    const SyncLocations after =
        SyncLocations::standard(settings.folderName(), settings.syncDirectory(), settings.localDirEnvKey(),
                                settings.portableDirEnvKey(), environment);
    if (sameFolder(before.portable, after.portable))
        co_return after;

    // Named, not temporaries inside the co_await: GCC 12 mishandles the lifetime of those across suspension.
    auto work = [mode, start, from = before.portable, to = after.portable,
                 names = settings.portableFileNames()](const CancellationToken&) {
        return mode == SyncMode::off ? SyncSettings::bringBack(from, to, names)
                                     : SyncSettings::carry(start, from, to, names);
    };
    auto copying = Async::detached(CancellationToken::none(), std::move(work));
    QStringList failed = co_await std::move(copying);
    if (failed.isEmpty())
        co_return after;
    stored.restore(defaults);
    co_return std::unexpected(SyncSwitchFailure{before, failed});
}

} // namespace

SyncSettings::SyncSettings(QString folderName, QStringList portableFileNames, QString localDirEnvKey,
                           QString portableDirEnvKey, std::optional<QString> legacyICloudKey,
                           std::shared_ptr<UserDefaults> defaults)
    : m_legacyKey(std::move(legacyICloudKey))
    , m_defaults(std::move(defaults))
    , m_folderName(std::move(folderName))
    , m_portableFileNames(std::move(portableFileNames))
    , m_localDirEnvKey(std::move(localDirEnvKey))
    , m_portableDirEnvKey(std::move(portableDirEnvKey))
{}

SyncMode SyncSettings::mode() const
{
    if (const auto stored = m_defaults->stringValue(modeKey))
        if (const auto mode = syncModeFromRawValue(*stored))
            return *mode;
    if (m_legacyKey && m_defaults->isTrue(*m_legacyKey))
        return SyncMode::iCloud;
    return SyncMode::off;
}

std::optional<QString> SyncSettings::customFolder() const
{
    return m_defaults->stringValue(folderPathKey);
}

bool SyncSettings::isAvailable() const
{
    const SyncMode current = mode();
    return current == SyncMode::off || folderFor(current, std::nullopt).has_value();
}

bool SyncSettings::isEnabled() const
{
    return mode() != SyncMode::off && isAvailable();
}

std::optional<QString> SyncSettings::syncDirectory() const
{
    return folderFor(mode(), std::nullopt);
}

QStringList SyncSettings::filesAt(SyncMode mode, const std::optional<QString>& folder) const
{
    const auto where = folderFor(mode, folder);
    if (!where)
        return {};
    QStringList present;
    for (const QString& name : m_portableFileNames)
        if (QFileInfo::exists(QDir(*where).filePath(name)))
            present.append(name);
    return present;
}

QCoro::Task<SwitchResult> SyncSettings::apply(SyncMode mode, std::optional<QString> folder, SyncStart start,
                                              SyncLocations::Environment environment) const
{
    return switchTo(*this, mode, std::move(folder), start, std::move(environment));
}

QCoro::Task<SwitchResult> SyncSettings::enable(SyncStart start) const
{
    return apply(SyncMode::iCloud, std::nullopt, start);
}

QCoro::Task<SwitchResult> SyncSettings::disable() const
{
    return apply(SyncMode::off, std::nullopt, SyncStart::adoptCloud);
}

QStringList SyncSettings::carry(SyncStart start, const QString& from, const QString& to,
                                const QStringList& portableFileNames)
{
    return transfer(from, to, portableFileNames, start == SyncStart::adoptCloud);
}

QStringList SyncSettings::bringBack(const QString& from, const QString& to,
                                    const QStringList& portableFileNames)
{
    return transfer(from, to, portableFileNames, false);
}

std::optional<QString> SyncSettings::displace(const QString& path, const QDateTime& at)
{
    const QFileInfo info(path);
    const QDir folder = info.dir();
    const QString stamp = timeStamp(at);
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const QString candidate = folder.filePath(displacedName(info.fileName(), stamp, attempt));
        if (occupied(candidate))
            continue;
        if (QFile::rename(path, candidate))
            return candidate;
        // Taken between the look and the rename: try the next number; any other failure ends it.
        if (!occupied(candidate))
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> SyncSettings::folderFor(SyncMode mode, const std::optional<QString>& folder) const
{
    switch (mode) {
    case SyncMode::off:
        return std::nullopt;
    case SyncMode::iCloud:
        return SyncLocations::iCloudDirectory(m_folderName);
    case SyncMode::custom: {
        const auto chosen = folder ? folder : customFolder();
        if (chosen && SyncLocations::isUsable(*chosen))
            return SyncLocations::ensure(*chosen);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace Sync
