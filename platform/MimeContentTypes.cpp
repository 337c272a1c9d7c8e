#include "MimeContentTypes.h"

#include "DeclaredMimeTypes.h"
#include "FileNameGlobs.h"
#include "GlobWeights.h"
#include "MimeAncestors.h"
#include "MimeTypeSuffixes.h"
#include "RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QStandardPaths>

#include <algorithm>
#include <future>

namespace {

// How often the database files are looked at for a change.
constexpr qint64 checkIntervalMs = 1000;
// QMimeDatabase itself looks for changes at most every five seconds: an index built sooner than that after
// a change may still hold the old types, so it is built again later.
constexpr qint64 settleMs = 6000;
// How far up a type's supertypes reach. Every type's are kept, so a chain of thousands of parents would cost
// each of its types the whole chain; the database's own types are a few generations deep.
constexpr int supertypeGenerations = 64;
// How many extensions' types are read alone before the index is built: each such read costs a few percent of
// building it.
constexpr int extensionsAnsweredAlone = 16;

struct FileStamp
{
    QString path;
    qint64 modifiedMs = 0;
    qint64 size = -1;
    bool operator==(const FileStamp&) const = default;
};

QList<FileStamp> databaseStamps()
{
    QList<FileStamp> stamps;
    const QStringList folders = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("mime"), QStandardPaths::LocateDirectory);
    for (const QString& folder : folders) {
        for (const QString& name : {QStringLiteral("mime.cache"), QStringLiteral("globs2")}) {
            const QFileInfo file(QDir(folder).filePath(name));
            stamps.append({file.filePath(), file.exists() ? file.lastModified().toMSecsSinceEpoch() : 0,
                           file.exists() ? file.size() : -1});
        }
    }
    return stamps;
}

// The globs2 files, in precedence order.
struct Globs
{
    GlobWeights weights;
    // Only when every folder's file could be read: a pattern missed could change any answer.
    std::optional<FileNameGlobs> names;
};

Globs readGlobs(const QList<FileStamp>& stamps)
{
    Globs globs;
    globs.names.emplace();
    for (const FileStamp& stamp : stamps) {
        if (!stamp.path.endsWith(QLatin1String("/globs2")))
            continue;
        const auto bytes = RegularFile::readAll(stamp.path);
        if (bytes)
            globs.weights.add(*bytes);
        // Written with the globs2 file, and also where no type has an alias.
        const auto aliases = RegularFile::readAll(QFileInfo(stamp.path).path() + QStringLiteral("/aliases"));
        if (bytes && aliases && globs.names) {
            globs.names->add(*bytes);
            globs.names->addAliases(*aliases);
        } else {
            globs.names.reset();
        }
    }
    return globs;
}

// The database's folders when every one has its cache, in precedence order: then each type's suffixes can be
// read from its own file as Qt reads them.
std::optional<QStringList> cachedFolders(const QList<FileStamp>& stamps)
{
    QStringList folders;
    for (const FileStamp& stamp : stamps) {
        if (!stamp.path.endsWith(QLatin1String("/mime.cache")))
            continue;
        if (stamp.size < 0)
            return std::nullopt;
        folders.append(QFileInfo(stamp.path).path());
    }
    return folders;
}

// The type the other name of a pair stands for, where `name` and another are each other's alias: Qt
// answers `name` with that other name, and the other name with `name`.
std::optional<QMimeType> otherOfPair(const QMimeDatabase& database, const QString& name)
{
    const QMimeType other = database.mimeTypeForName(name);
    if (!other.isValid() || other.name() == name || database.mimeTypeForName(other.name()).name() != name)
        return std::nullopt;
    return other;
}

} // namespace

QMimeType MimeContentTypes::mimeTypeNamed(const QString& name)
{
    const QMimeDatabase database;
    const QMimeType answered = database.mimeTypeForName(name);
    // Answered with the other name of a pair: asked by that name, Qt answers with the type of this one.
    if (answered.isValid() && answered.name() != name) {
        QMimeType back = database.mimeTypeForName(answered.name());
        if (back.name() == name)
            return back;
    }
    return answered;
}

QMimeType MimeContentTypes::asTheDesktopNamesIt(const QMimeType& type)
{
    if (!type.isValid())
        return type;
    // Qt never answers with a name of such a pair as matched, only with the other one.
    return otherOfPair(QMimeDatabase(), type.name()).value_or(type);
}

struct MimeContentTypes::Index
{
    QList<FileStamp> stamps;
    qint64 builtAtMs = 0;
    quint64 generation = 0;
    MimeBridge bridge;
    QHash<QString, TypeRef> byMime;
    QHash<QString, QList<TypeRef>> byExtension;
    std::optional<FileNameGlobs> globs;
    // Answers worked out from this load of the database, each once: a full read asks the same few hundred
    // questions every time.
    mutable std::mutex memoMutex;
    mutable QHash<QString, std::optional<TypeRef>> preferred;
    mutable QHash<QString, std::optional<TypeRef>> byIdentifier;

    template<class Work>
    std::optional<TypeRef> memoized(QHash<QString, std::optional<TypeRef>>& memo, const QString& key,
                                    Work&& work) const
    {
        {
            std::lock_guard lock(memoMutex);
            if (const auto found = memo.constFind(key); found != memo.constEnd())
                return *found;
        }
        std::optional<TypeRef> answer = work();
        std::lock_guard lock(memoMutex);
        memo.insert(key, answer);
        return answer;
    }

    bool isCurrent(const QList<FileStamp>& now) const
    {
        if (now != stamps)
            return false;
        if (stamps.isEmpty())
            return true;
        const qint64 newest = std::ranges::max(stamps, {}, &FileStamp::modifiedMs).modifiedMs;
        return builtAtMs - newest >= settleMs;
    }
};

struct MimeContentTypes::Loops
{
    QList<FileStamp> stamps;
    bool any = false;
    // Whether QMimeDatabase has had time to read the folders as stamped.
    bool settled = false;
};

MimeContentTypes::MimeContentTypes() = default;
MimeContentTypes::~MimeContentTypes() = default;

std::shared_ptr<const MimeContentTypes> MimeContentTypes::shared()
{
    static const auto instance = std::make_shared<const MimeContentTypes>();
    return instance;
}

bool MimeContentTypes::isValidDynamicExtension(const QString& extension)
{
    return !extension.isEmpty() && std::ranges::all_of(extension, [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'+' || c == u'-' || c == u'_' || c == u'.';
    });
}

TypeRef MimeContentTypes::dynamicType(const QString& extension)
{
    return TypeRef{dynamicPrefix + extension, false, {MimeBridge::item, MimeBridge::data}, {extension}};
}

TypeRef MimeContentTypes::typeRef(const Index& index, const QMimeType& type) const
{
    if (const auto it = index.byMime.constFind(type.name()); it != index.byMime.constEnd())
        return *it;
    // Not in the index: the database was reloaded since it was built.
    MimeAncestors ancestors(supertypeGenerations);
    return describe(index, type, type.suffixes(), ancestors);
}

TypeRef MimeContentTypes::describe(const Index& index, const QMimeType& type, QStringList suffixes,
                                   MimeAncestors& walker)
{
    TypeRef ref;
    ref.identifier = index.bridge.identifier(type.name());
    ref.isDeclared = true;
    const QStringList ancestors = walker.of(type);
    for (const QString& ancestor : ancestors)
        ref.supertypes.insert(index.bridge.identifier(ancestor));
    if (!type.name().startsWith(QLatin1String("inode/"))) {
        ref.supertypes.insert(MimeBridge::item);
        ref.supertypes.insert(MimeBridge::data);
    }
    const QString plainText = QStringLiteral("text/plain");
    if (type.name() == plainText || ancestors.contains(plainText))
        ref.supertypes.insert(TypeRef::text);
    const QSet<QString>& sourceCode = MimeBridge::sourceCodeMimeTypes();
    if (sourceCode.contains(type.name()) ||
        std::ranges::any_of(ancestors, [&](const QString& a) { return sourceCode.contains(a); }))
        ref.supertypes.insert(TypeRef::sourceCode);
    ref.extensions = std::move(suffixes);
    return ref;
}

std::shared_ptr<const MimeContentTypes::Index> MimeContentTypes::index() const
{
    std::lock_guard lock(m_mutex);
    if (m_index && m_lastCheck.isValid() && m_lastCheck.elapsed() < checkIntervalMs)
        return m_index;
    m_lastCheck.start();
    QList<FileStamp> stamps = databaseStamps();
    if (m_index && m_index->isCurrent(stamps))
        return m_index;

    auto index = std::make_shared<Index>();
    index->builtAtMs = QDateTime::currentMSecsSinceEpoch();
    index->generation = ++m_builds;
    index->bridge = MimeBridge::current();
    constexpr auto policy = std::launch::async | std::launch::deferred;
    // The globs2 files are read beside the database's own load and each type's suffixes: none needs another.
    auto globsRead = std::async(policy, readGlobs, std::cref(stamps));
    const std::optional<QStringList> folders = cachedFolders(stamps);

    struct Entry
    {
        GlobWeights::Rank rank;
        qsizetype order;
        QString mime;
    };
    QHash<QString, QList<Entry>> entries;
    const QList<QMimeType> all = QMimeDatabase().allMimeTypes();
    // The suffixes are read from one small file per type, which waits on the kernel: two threads read half
    // each, while the rest of each type's entry is worked out here (or after, where no thread can be had).
    const std::optional<MimeTypeSuffixes::Folders> files =
        folders ? std::optional<MimeTypeSuffixes::Folders>(std::in_place, *folders) : std::nullopt;
    const auto readSuffixes = [&all, &files](qsizetype from, qsizetype to) {
        QList<QStringList> suffixes;
        suffixes.reserve(to - from);
        QByteArray buffer;
        for (qsizetype i = from; i < to; ++i) {
            std::optional<QStringList> read = files ? files->of(all[i].name(), buffer) : std::nullopt;
            suffixes.append(read ? std::move(*read) : all[i].suffixes());
        }
        return suffixes;
    };
    const qsizetype half = all.size() / 2;
    auto firstHalf = std::async(policy, readSuffixes, 0, half);
    auto secondHalf = std::async(policy, readSuffixes, half, all.size());
    QList<TypeRef> described;
    described.reserve(all.size());
    MimeAncestors ancestors(supertypeGenerations);
    for (const QMimeType& type : all)
        described.append(describe(*index, type, {}, ancestors));
    const QList<QStringList> allSuffixes = firstHalf.get() + secondHalf.get();
    Globs globs = globsRead.get();
    const GlobWeights& weights = globs.weights;
    // The file names' patterns stand for the database's only where it reads each folder's cache, which is
    // made with its globs2. Without any folder they say nothing of it: some builds of Qt carry their own.
    if (folders && !folders->isEmpty())
        index->globs = std::move(globs.names);
    index->stamps = std::move(stamps);
    QSet<QSet<QString>> distinctSupertypes;
    for (qsizetype order = 0; order < all.size(); ++order) {
        const QMimeType& type = all[order];
        QStringList suffixes = allSuffixes[order];
        TypeRef ref = std::move(described[order]);
        ref.extensions = suffixes;
        // Most types share their supertypes with others: each set is kept once.
        ref.supertypes = *distinctSupertypes.insert(ref.supertypes);
        index->byMime.insert(type.name(), std::move(ref));
        suffixes.removeDuplicates();
        for (const QString& suffix : std::as_const(suffixes))
            entries[suffix].append({weights.rank(type.name(), suffix), order, type.name()});
    }
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        std::ranges::stable_sort(it.value(), [](const Entry& a, const Entry& b) {
            if (a.rank.weight != b.rank.weight)
                return a.rank.weight > b.rank.weight;
            if (a.rank.position != b.rank.position)
                return a.rank.position < b.rank.position;
            return a.order < b.order;
        });
        QList<TypeRef>& types = index->byExtension[it.key()];
        for (const Entry& entry : std::as_const(it.value()))
            types.append(index->byMime.value(entry.mime));
    }
    m_index = std::move(index);
    return m_index;
}

std::optional<quint64> MimeContentTypes::generation() const
{
    // Every answer comes from one load's index, or is worked out afresh and kept in it.
    return index()->generation;
}

void MimeContentTypes::load() const
{
    index();
}

bool MimeContentTypes::isLoaded() const
{
    // Once built, the index is read again only when the database changed, which is rare.
    std::lock_guard lock(m_mutex);
    return m_index != nullptr;
}

MimeBridge MimeContentTypes::bridge() const
{
    // Made as the index makes it: a question or two need not build the index.
    if (!isLoaded())
        return MimeBridge::current();
    return index()->bridge;
}

QList<TypeRef> MimeContentTypes::typesWithExtension(const QString& extension) const
{
    // A forward-only start asks about a file's extension or two: building the whole index for that took
    // longer than the rest of the start. A process that asks about many is served by the index.
    if (!isLoaded() && m_answeredAlone.fetch_add(1) < extensionsAnsweredAlone) {
        if (std::optional<QList<TypeRef>> alone = typesWithExtensionAlone(extension))
            return *std::move(alone);
    }
    const auto current = index();
    if (const auto it = current->byExtension.constFind(extension); it != current->byExtension.constEnd())
        return *it;
    // Globs match regardless of case unless they are written with capitals.
    if (const auto it = current->byExtension.constFind(extension.toLower());
        it != current->byExtension.constEnd())
        return *it;
    if (isValidDynamicExtension(extension))
        return {dynamicType(extension)};
    return {};
}

std::optional<QList<TypeRef>> MimeContentTypes::typesWithExtensionAlone(const QString& extension) const
{
    const QList<FileStamp> stamps = databaseStamps();
    const std::optional<QStringList> folders = cachedFolders(stamps);
    if (!folders || folders->isEmpty())
        return std::nullopt;
    // The index lists a type under each of its suffixes, which its own file in the folders names; the
    // folder's globs2 file lists the same patterns with their weights, those that match in any case in lower
    // case, so the types to look at are the ones it names under either.
    const QString lower = extension.toLower();
    GlobWeights weights;
    for (const QString& folder : *folders) {
        const auto bytes = RegularFile::readAll(folder + QStringLiteral("/globs2"));
        if (!bytes)
            return std::nullopt;
        weights.add(*bytes, {extension, lower});
    }
    QStringList names = weights.typesWith(lower);
    if (lower != extension)
        names += weights.typesWith(extension);
    names.removeDuplicates();

    const MimeTypeSuffixes::Folders files(*folders);
    const QMimeDatabase database;
    std::optional<QList<QMimeType>> all;
    const auto allTypes = [&]() -> const QList<QMimeType>& {
        if (!all)
            all = database.allMimeTypes();
        return *all;
    };
    struct Candidate
    {
        QMimeType type;
        QStringList suffixes;
    };
    QList<Candidate> candidates;
    QByteArray buffer;
    for (const QString& name : std::as_const(names)) {
        QMimeType type = database.mimeTypeForName(name);
        // A name the database also reads as an alias of another type is still a type of its own in the index,
        // which lists every type of the database.
        if (!type.isValid() || type.name() != name) {
            const auto found = std::ranges::find(allTypes(), name, &QMimeType::name);
            if (found == allTypes().end())
                continue;
            type = *found;
        }
        std::optional<QStringList> suffixes = files.of(name, buffer);
        if (!suffixes)
            suffixes = type.suffixes();
        candidates.append({type, *std::move(suffixes)});
    }

    Index single;
    single.bridge = MimeBridge::current();
    MimeAncestors ancestors(supertypeGenerations);
    // As the index is asked: the extension as it is written, then in lower case.
    QStringList asked{extension};
    if (lower != extension)
        asked.append(lower);
    for (const QString& wanted : std::as_const(asked)) {
        struct Entry
        {
            GlobWeights::Rank rank;
            qsizetype order = 0;
            const Candidate* candidate = nullptr;
        };
        QList<Entry> entries;
        for (const Candidate& candidate : std::as_const(candidates)) {
            if (candidate.suffixes.contains(wanted))
                entries.append({weights.rank(candidate.type.name(), wanted), 0, &candidate});
        }
        if (entries.isEmpty())
            continue;
        // A suffix written in capitals that matches in any case is listed in lower case: it has the default
        // rank, and among such the database's order decides.
        const auto sameRank = [](const Entry& a, const Entry& b) { return a.rank == b.rank; };
        std::ranges::sort(entries, {}, [](const Entry& entry) { return entry.rank.position; });
        if (std::ranges::adjacent_find(entries, sameRank) != entries.end()) {
            for (Entry& entry : entries)
                entry.order = allTypes().indexOf(entry.candidate->type);
        }
        std::ranges::stable_sort(entries, [](const Entry& a, const Entry& b) {
            if (a.rank.weight != b.rank.weight)
                return a.rank.weight > b.rank.weight;
            if (a.rank.position != b.rank.position)
                return a.rank.position < b.rank.position;
            return a.order < b.order;
        });
        QList<TypeRef> types;
        for (const Entry& entry : std::as_const(entries))
            types.append(describe(single, entry.candidate->type, entry.candidate->suffixes, ancestors));
        return types;
    }
    if (isValidDynamicExtension(extension))
        return QList<TypeRef>{dynamicType(extension)};
    return QList<TypeRef>{};
}

std::optional<TypeRef> MimeContentTypes::typeWithIdentifier(const QString& identifier) const
{
    // A forward-only start asks whom the type of a file or two belongs to: building the whole index for
    // that took longer than the rest of the start. Until it is built, each answer is made alone, the way the
    // index makes its entries.
    if (!isLoaded()) {
        Index single;
        single.bridge = MimeBridge::current();
        return identified(single, identifier);
    }
    const auto current = index();
    return current->memoized(current->byIdentifier, identifier,
                             [&]() -> std::optional<TypeRef> { return identified(*current, identifier); });
}

std::optional<TypeRef> MimeContentTypes::identified(const Index& index, const QString& identifier) const
{
    const QString name = index.bridge.mimeName(identifier);
    if (name.isEmpty())
        return std::nullopt;
    const QMimeType type = mimeTypeNamed(name);
    if (type.isValid())
        return typeRef(index, type);
    if (name.startsWith(dynamicPrefix)) {
        const QString extension = name.mid(dynamicPrefix.size());
        if (isValidDynamicExtension(extension))
            return dynamicType(extension);
    }
    return std::nullopt;
}

std::optional<TypeRef> MimeContentTypes::preferredTypeForExtension(const QString& extension) const
{
    if (extension.isEmpty() || extension.contains(u'/'))
        return std::nullopt;
    const auto current = index();
    return current->memoized(current->preferred, extension, [&]() -> std::optional<TypeRef> {
        // Most extensions are plain from the patterns alone, which is much quicker than asking the
        // database, whose answers all wait on one lock.
        const QString fileName = QStringLiteral("x.") + extension;
        const FileNameGlobs::Match match =
            current->globs ? current->globs->match(fileName) : FileNameGlobs::Match{};
        // The database's fallback type says only that it does not know, which it decides.
        if (match.outcome == FileNameGlobs::Outcome::oneType &&
            match.type != QLatin1String("application/octet-stream")) {
            if (const auto known = current->byMime.constFind(match.type); known != current->byMime.constEnd())
                return *known;
        }
        const QMimeType type = match.outcome == FileNameGlobs::Outcome::noMatch
                                   ? QMimeType()
                                   : asTheDesktopNamesIt(QMimeDatabase().mimeTypeForFile(
                                         fileName, QMimeDatabase::MatchExtension));
        if (type.isValid() && !type.isDefault())
            return typeRef(*current, type);
        if (isValidDynamicExtension(extension))
            return dynamicType(extension);
        return std::nullopt;
    });
}

QStringList MimeContentTypes::ancestorsOfType(const QString& identifier) const
{
    // One question to the database, not the index: a forward-only start asks it of a file's type or two.
    const MimeBridge names = bridge();
    const QMimeType type = mimeTypeNamed(names.mimeName(identifier));
    if (!type.isValid())
        return {};
    QStringList ancestors;
    for (const QString& ancestor : MimeAncestors().of(type)) {
        // The database makes it the parent of every data type that declares none, but the desktop lends a
        // type the handlers of its declared parents only: its route would catch every type Quorvalen holds
        // without one.
        if (ancestor != QLatin1String("application/octet-stream"))
            ancestors.append(names.identifier(ancestor));
    }
    return ancestors;
}

QHash<QString, QString> MimeContentTypes::renamedTypes(const QStringList& storedNames) const
{
    // Earlier versions named the files of two names each the other's alias as Qt does, by the name the
    // desktop does not give them: application/pkcs12 for .p12 files, which the desktop calls
    // application/x-pkcs12. Only a name the desktop gives no file by its own patterns is read as the other
    // one: a name still read stays, and a name read now is never renamed again.
    const QMimeDatabase database;
    const MimeBridge names = bridge();
    QHash<QString, QString> renamed;
    for (const QString& stored : storedNames) {
        const QString name = names.mimeName(stored);
        const std::optional<QMimeType> other = name.isEmpty() ? std::nullopt : otherOfPair(database, name);
        if (!other)
            continue;
        const auto filesAreTheOther = [&](const QString& suffix) {
            const QString file = QStringLiteral("x.") + suffix;
            return asTheDesktopNamesIt(database.mimeTypeForFile(file, QMimeDatabase::MatchExtension))
                       .name() == other->name();
        };
        const QStringList suffixes = mimeTypeNamed(name).suffixes();
        if (!suffixes.isEmpty() && std::ranges::all_of(suffixes, filesAreTheOther))
            renamed.insert(stored, names.identifier(other->name()));
    }
    return renamed;
}

void MimeContentTypes::prepareForFiles()
{
    // Any question by name loads the tables a question about a file needs.
    (void)QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream"));
}

bool MimeContentTypes::parentsLoop() const
{
    std::lock_guard lock(m_mutex);
    // Every file's type asks: the folders are looked at again as often as the index's, not at each file.
    if (m_loops && m_lastLoopsCheck.isValid() && m_lastLoopsCheck.elapsed() < checkIntervalMs)
        return m_loops->any;
    m_lastLoopsCheck.start();
    QList<FileStamp> stamps = databaseStamps();
    if (m_loops && m_loops->stamps == stamps && m_loops->settled)
        return m_loops->any;
    auto loops = std::make_shared<Loops>();
    loops->any = MimeAncestors::anyLoop(DeclaredMimeTypes::current());
    const qint64 newest =
        stamps.isEmpty() ? 0 : std::ranges::max(stamps, {}, &FileStamp::modifiedMs).modifiedMs;
    loops->settled = QDateTime::currentMSecsSinceEpoch() - newest >= settleMs;
    // Until QMimeDatabase has surely read the folders again, it may still walk the loop they held before.
    if (!loops->settled && m_loops)
        loops->any = loops->any || m_loops->any;
    loops->stamps = std::move(stamps);
    m_loops = std::move(loops);
    return m_loops->any;
}

QMimeType MimeContentTypes::mimeTypeOfFile(const QFileInfo& file) const
{
    const QMimeDatabase database;
    if (!file.isFile() || !parentsLoop())
        return database.mimeTypeForFile(file);
    // Where some type is its own ancestor, Qt's weighing of a file's contents against its name walks parents
    // without end. The same weighing, over the name's strongest patterns, walks them here.
    const QList<QMimeType> byName = database.mimeTypesForFileName(file.fileName());
    if (byName.size() == 1)
        return byName.first();
    const QMimeType byContent = database.mimeTypeForFile(file, QMimeDatabase::MatchContent);
    if (byContent.isValid() && !byContent.isDefault()) {
        if (byName.isEmpty() || byName.contains(byContent))
            return byContent;
        MimeAncestors ancestors;
        for (const QMimeType& type : byName) {
            if (ancestors.inherits(type, byContent.name()))
                return type;
        }
    }
    if (!byName.isEmpty())
        return std::ranges::min(byName, {}, &QMimeType::name);
    return byContent;
}

std::optional<TypeRef> MimeContentTypes::typeOfFile(const QString& path) const
{
    const QFileInfo file(path);
    if (!file.exists())
        return std::nullopt;
    const QMimeType type = asTheDesktopNamesIt(mimeTypeOfFile(file));
    // The database's fallback answer says only that it does not know.
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    // Only this type's entry, made the way the index makes each of its entries: a forward-only start asks
    // for one file's type once, and building the whole index for it took longer than the rest of the start.
    Index single;
    single.bridge = MimeBridge::current();
    return typeRef(single, type);
}
