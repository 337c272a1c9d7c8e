#include "MimeAppsFile.h"

#include "FileIdentity.h"
#include "FileLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often an edit is tried again when another program changed a list under it.
constexpr int attempts = 5;
constexpr int lockTimeoutMs = 10000;
// As many links as the kernel follows before it calls it a loop.
constexpr int maxLinks = 40;
constexpr qsizetype compareChunk = 1 << 20;

std::function<void(const QString&)>& beforeChangeCheck()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

std::function<int(const QString&)>& writeAccessCheck()
{
    static std::function<int(const QString&)> check;
    return check;
}

// 0 when this process may write the file, else why not.
int writeAccess(const QString& file)
{
    if (writeAccessCheck())
        return writeAccessCheck()(file);
    return ::access(QFile::encodeName(file).constData(), W_OK) == 0 ? 0 : errno;
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Closes a file descriptor once.
struct Descriptor
{
    explicit Descriptor(int fd)
        : fd(fd)
    {}
    ~Descriptor() { release(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int release()
    {
        const int result = fd >= 0 ? ::close(fd) : 0;
        fd = -1;
        return result;
    }
    int fd;
};

QString loopSentence(const QString& path)
{
    return QStringLiteral("%1 is a symbolic link that leads back to itself, so it was left unchanged.")
        .arg(path);
}

struct Resolved
{
    QString file; // the file the path finally names; a dangling link names its would-be target
    bool isLink = false;
};

std::optional<Resolved> resolve(const QString& path)
{
    Resolved resolved{path, false};
    for (int hop = 0; hop <= maxLinks; ++hop) {
        struct stat info
        {};
        if (::lstat(encoded(resolved.file).constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return resolved;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(encoded(resolved.file).constData(), target, sizeof target);
        if (length <= 0 || length == ssize_t(sizeof target))
            return resolved;
        const QString next = QFile::decodeName(QByteArray(target, length));
        resolved.file = QDir::isAbsolutePath(next) ? next : QFileInfo(resolved.file).path() + u'/' + next;
        resolved.isLink = true;
    }
    return std::nullopt;
}

struct Contents
{
    bool exists = false;
    QByteArray bytes;
    struct stat info
    {};
};

// A FIFO in a list's place would make open(2) wait for a writer, holding the write (and its lock) for ever:
// what is there is looked at first, and only a regular file (or nothing) is opened, without waiting in case
// it was swapped in between.
bool isRegularOrAbsent(const QString& file)
{
    struct stat info
    {};
    return ::stat(encoded(file).constData(), &info) != 0 || S_ISREG(info.st_mode);
}

int openToRead(const QString& file)
{
    return ::open(encoded(file).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

QString unreadableSentence(const QString& path)
{
    return QStringLiteral("%1 cannot be read, so it was left unchanged.").arg(path);
}

std::expected<Contents, QString> readList(const QString& path, const QString& file)
{
    if (!isRegularOrAbsent(file))
        return std::unexpected(unreadableSentence(path));
    Descriptor fd(openToRead(file));
    if (fd.fd < 0) {
        const int error = errno;
        // Nothing there yet (or a path that cannot hold one, which the write then names).
        if (error == ENOENT || error == ENOTDIR)
            return Contents{};
        if (error == ELOOP)
            return std::unexpected(loopSentence(path));
        return std::unexpected(QStringLiteral("%1 cannot be read (%2), so it was left unchanged.")
                                   .arg(path, qt_error_string(error)));
    }
    Contents contents;
    contents.exists = true;
    if (::fstat(fd.fd, &contents.info) != 0 || !S_ISREG(contents.info.st_mode))
        return std::unexpected(unreadableSentence(path));
    contents.bytes.reserve(qsizetype(contents.info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::unexpected(QStringLiteral("%1 cannot be read (%2), so it was left unchanged.")
                                       .arg(path, qt_error_string(errno)));
        if (got == 0)
            break;
        contents.bytes.append(buffer, got);
    }
    return contents;
}

// Whether the file still holds exactly what was read, compared a piece at a time; if so, `identity` is what
// it was when compared.
bool unchangedSince(const QString& file, const Contents& before, std::optional<FileIdentity>& identity)
{
    identity.reset();
    if (!isRegularOrAbsent(file))
        return false;
    Descriptor fd(openToRead(file));
    if (fd.fd < 0)
        return !before.exists && (errno == ENOENT || errno == ENOTDIR);
    struct stat info
    {};
    if (!before.exists || ::fstat(fd.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    QByteArray buffer(compareChunk, Qt::Uninitialized);
    qsizetype offset = 0;
    for (;;) {
        const ssize_t got = ::read(fd.fd, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (offset + got > before.bytes.size() ||
            QByteArrayView(buffer.constData(), got) != QByteArrayView(before.bytes).sliced(offset, got))
            return false;
        offset += got;
    }
    if (offset != before.bytes.size())
        return false;
    identity = FileIdentity::of(info);
    return true;
}

// The last look before the rename, as short as a look can be: still the file that was compared.
bool stillTheSame(const QString& file, const std::optional<FileIdentity>& identity)
{
    struct stat info
    {};
    if (::stat(encoded(file).constData(), &info) != 0)
        return !identity && errno == ENOENT;
    return identity && FileIdentity::of(info) == *identity;
}

// A list the desktop reads is refused, before anything is written, when its owner may not write it (root
// included) or this process may not.
std::expected<void, QString> checkWritable(const QString& path, const QString& file, const Contents& before)
{
    if (!before.exists)
        return {};
    if (!(before.info.st_mode & S_IWUSR))
        return std::unexpected(QStringLiteral("%1 is read-only, so it was left unchanged.").arg(path));
    if (const int refused = writeAccess(file); refused != 0)
        return std::unexpected(QStringLiteral("%1 cannot be changed (%2), so it was left unchanged.")
                                   .arg(path, qt_error_string(refused)));
    return {};
}

// The hidden name a new list is written under beside the file: ".<name>.<16 hex digits>.new".
QString temporaryPrefix(const QFileInfo& file)
{
    return u'.' + file.fileName() + u'.';
}
constexpr qsizetype temporaryDigits = 16;
const QString temporarySuffix = QStringLiteral(".new");

bool isTemporaryName(const QString& entry, const QString& prefix)
{
    if (entry.size() != prefix.size() + temporaryDigits + temporarySuffix.size() ||
        !entry.startsWith(prefix) || !entry.endsWith(temporarySuffix))
        return false;
    const QStringView digits = QStringView(entry).sliced(prefix.size(), temporaryDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

// A process that ended between writing a new list and renaming it left that copy behind. With the lock
// held no write of ours is under way, and one older than the lock's wait belongs to none: it goes. Only
// regular files of exactly this editor's naming are touched.
void removeStaleTemporaries(const QString& file)
{
    const QFileInfo info(file);
    const QString prefix = temporaryPrefix(info);
    const QDir folder = info.dir();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isTemporaryName(entry, prefix))
            continue;
        const QByteArray name = encoded(folder.filePath(entry));
        struct stat stale
        {};
        if (::lstat(name.constData(), &stale) == 0 && S_ISREG(stale.st_mode) &&
            (now - stale.st_mtim.tv_sec) * 1000 > lockTimeoutMs)
            ::unlink(name.constData());
    }
}

// Writes the new list beside the file under a hidden name, with the file's mode and owner, flushed to disk.
std::expected<QString, QString> writeNew(const QString& path, const QString& file, const MimeAppsList& list,
                                         const Contents& before)
{
    const QFileInfo info(file);
    const QString digits = QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(),
                                                    int(temporaryDigits), 16, QLatin1Char('0'));
    const QString temporary = info.path() + u'/' + temporaryPrefix(info) + digits + temporarySuffix;
    const QByteArray name = encoded(temporary);
    Descriptor fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.fd < 0)
        return std::unexpected(
            QStringLiteral("%1 could not be written: %2").arg(path, qt_error_string(errno)));
    const auto failed = [&](const QString& sentence) {
        fd.release();
        ::unlink(name.constData());
        return std::unexpected(sentence);
    };
    const auto writeFailed = [&](int error) {
        return failed(QStringLiteral("%1 could not be written: %2").arg(path, qt_error_string(error)));
    };

    int error = 0;
    const bool written = list.write([&](QByteArrayView piece) {
        while (!piece.isEmpty()) {
            const ssize_t put = ::write(fd.fd, piece.data(), size_t(piece.size()));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                error = put < 0 ? errno : EIO;
                return false;
            }
            piece = piece.sliced(put);
        }
        return true;
    });
    if (!written)
        return writeFailed(error);
    if (before.exists) {
        struct stat created
        {};
        if (::fstat(fd.fd, &created) != 0)
            return writeFailed(errno);
        if ((created.st_uid != before.info.st_uid || created.st_gid != before.info.st_gid) &&
            ::fchown(fd.fd, before.info.st_uid, before.info.st_gid) != 0)
            return failed(QStringLiteral(
                              "%1 could not be written without changing its owner, so it was left unchanged.")
                              .arg(path));
        if (::fchmod(fd.fd, before.info.st_mode & 07777) != 0)
            return writeFailed(errno);
    }
    if (::fsync(fd.fd) != 0)
        return writeFailed(errno);
    if (fd.release() != 0)
        return writeFailed(errno);
    return temporary;
}

// Replaces the link by an equal new one in one rename.
void renewLink(const QString& link)
{
    std::error_code error;
    const std::filesystem::path linkPath = encoded(link).toStdString();
    const auto target = std::filesystem::read_symlink(linkPath, error);
    if (error)
        return;
    auto fresh = linkPath;
    fresh += QStringLiteral(".%1.link")
                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
                 .toStdString();
    std::filesystem::create_symlink(target, fresh, error);
    if (error)
        return;
    std::filesystem::rename(fresh, linkPath, error);
    if (error)
        std::filesystem::remove(fresh, error);
}

QString lockPathOf(const QString& file)
{
    return file + QStringLiteral(".lock");
}

std::expected<FileLock, QString> lock(const QString& path, const QString& file)
{
    const QString lockPath = lockPathOf(file);
    auto lock = FileLock::take(lockPath, lockTimeoutMs);
    if (lock)
        return std::move(*lock);
    if (lock.error().heldByAnother) {
        // Only what the lock file says and the system confirms: a holder named there and running now.
        if (const auto& holder = lock.error().holder) {
            const QString process = QStringLiteral("process %1").arg(holder->pid);
            return std::unexpected(
                QStringLiteral("%1 is locked by %2, so it was left unchanged.")
                    .arg(path, holder->program.isEmpty()
                                   ? process
                                   : holder->program + QStringLiteral(" (") + process + u')'));
        }
        return std::unexpected(
            QStringLiteral(
                "%1 was left unchanged: its lock file %2 is held, and names no program running here.")
                .arg(path, lockPath));
    }
    if (const auto& inItsPlace = lock.error().inItsPlace)
        return std::unexpected(
            QStringLiteral("%1 was left unchanged: %2 is %3, not its lock file. Once that is moved away, its "
                           "lock can be taken.")
                .arg(path, lockPath, *inItsPlace));
    if (const auto& owner = lock.error().owner)
        return std::unexpected(
            QStringLiteral("%1 was left unchanged: its lock file %2 belongs to %3, and %4. %5")
                .arg(path, lockPath, *owner, lock.error().reason, lock.error().remedy(lockPath)));
    return std::unexpected(
        QStringLiteral("%1 was left unchanged: its lock file %2 could not be created (%3).")
            .arg(path, lockPath, lock.error().reason));
}

// One file the update touches, with every edit of it: two lists can be links to one file.
struct List
{
    QString path;
    Resolved target;
    bool mayBeIgnored = true;
    bool goesWhenEmpty = true;
    QList<const MimeAppsFile::Edit*> edits;
    std::optional<FileLock> lock;
    QString lockError;
    // One attempt:
    Contents before;
    std::optional<MimeAppsList> parsed;
    bool changed = false;
    QString temporary;
};

// An undo leaves a list it made empty: the file goes, as it was not there.
bool removes(const List& list)
{
    return list.goesWhenEmpty && list.parsed && list.parsed->text().isEmpty();
}

void removeTemporaries(std::vector<List>& lists)
{
    for (List& list : lists) {
        if (!list.temporary.isEmpty())
            ::unlink(encoded(list.temporary).constData());
        list.temporary.clear();
    }
}

} // namespace

std::expected<void, NotWritten> MimeAppsFile::update(const QString& path,
                                                     const std::function<bool(MimeAppsList&)>& edit)
{
    return update(QList<Edit>{Edit{path, edit, false}});
}

std::expected<void, NotWritten> MimeAppsFile::update(const QList<Edit>& edits)
{
    // Each edit with the file its list leads to, grouped by file.
    std::vector<std::vector<std::pair<const Edit*, Resolved>>> byTarget;
    for (const Edit& edit : edits) {
        QDir().mkpath(QFileInfo(edit.path).absolutePath());
        const auto target = resolve(edit.path);
        if (!target) {
            if (edit.mayBeIgnored)
                continue;
            return std::unexpected(loopSentence(edit.path));
        }
        auto same = std::ranges::find_if(
            byTarget, [&](const auto& group) { return group.front().second.file == target->file; });
        if (same == byTarget.end())
            same = byTarget.emplace(byTarget.end());
        same->emplace_back(&edit, *target);
    }
    std::vector<List> lists;
    for (auto& group : byTarget) {
        if (std::ranges::any_of(group, [](const auto& found) { return !found.first->onlyOnAFileOfItsOwn; }))
            std::erase_if(group, [](const auto& found) { return found.first->onlyOnAFileOfItsOwn; });
        List& list = lists.emplace_back();
        list.path = group.front().first->path;
        list.target = group.front().second;
        for (const auto& [edit, target] : group) {
            list.mayBeIgnored = list.mayBeIgnored && edit->mayBeIgnored;
            list.goesWhenEmpty = list.goesWhenEmpty && edit->goesWhenEmpty && !target.isLink;
            list.edits.append(edit);
        }
    }

    // Every process takes the locks in one order.
    std::vector<List*> byFile;
    for (List& list : lists)
        byFile.push_back(&list);
    std::sort(byFile.begin(), byFile.end(),
              [](const List* a, const List* b) { return a->target.file < b->target.file; });
    const auto lockAll = [&byFile]() -> std::optional<QString> {
        for (List* list : byFile) {
            list->lock.reset();
            list->lockError.clear();
        }
        for (List* list : byFile) {
            auto locked = lock(list->path, list->target.file);
            if (locked)
                list->lock = std::move(*locked);
            else if (!list->mayBeIgnored)
                return locked.error();
            else
                list->lockError = locked.error();
        }
        return std::nullopt;
    };
    if (auto refused = lockAll())
        return std::unexpected(NotWritten(*refused));
    for (const List& list : lists)
        if (list.lock)
            removeStaleTemporaries(list.target.file);

    QString changing;
    // How often a lock was found no longer this writer's; and the last list whose lock that was.
    int locksLost = 0;
    const List* lostLock = nullptr;
    // The lists already replaced: a failure after them leaves the change partly made.
    QStringList replaced;
    const auto failed = [&replaced](const QString& sentence) {
        if (replaced.isEmpty())
            return std::unexpected(NotWritten(sentence));
        return std::unexpected(NotWritten(
            QStringLiteral("Partly done: %1 %2 changed, but %3")
                .arg(replaced.join(QStringLiteral(" and ")),
                     replaced.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"), sentence),
            true));
    };
    for (int attempt = 0; attempt < attempts;) {
        // Every list read, parsed and edited before any is written.
        for (List& list : lists) {
            list.parsed.reset();
            list.changed = false;
            auto before = readList(list.path, list.target.file);
            if (!before && list.mayBeIgnored)
                continue;
            if (!before)
                return failed(before.error());
            auto parsed = MimeAppsList::parse(before->bytes, list.path);
            if (!parsed && list.mayBeIgnored)
                continue;
            if (!parsed)
                return failed(parsed.error());
            list.before = std::move(*before);
            list.parsed = std::move(*parsed);
            for (const Edit* edit : std::as_const(list.edits))
                list.changed = edit->edit(*list.parsed) || list.changed;
        }
        for (const List& list : lists) {
            if (!list.changed)
                continue;
            if (!list.lockError.isEmpty())
                return failed(list.lockError);
            if (auto writable = checkWritable(list.path, list.target.file, list.before); !writable)
                return failed(writable.error());
        }
        for (List& list : lists) {
            if (!list.changed || removes(list))
                continue;
            auto temporary = writeNew(list.path, list.target.file, *list.parsed, list.before);
            if (!temporary) {
                removeTemporaries(lists);
                return failed(temporary.error());
            }
            list.temporary = *temporary;
        }

        bool retry = false;
        bool lockLost = false;
        for (List& list : lists) {
            if (!list.changed)
                continue;
            if (beforeChangeCheck())
                beforeChangeCheck()(list.path);
            // Another program removed the lock file, or put another in its place, while it was held: another
            // writer may hold the lock now, and this write would go over theirs.
            if (!list.lock->isStillHeld()) {
                lostLock = &list;
                lockLost = true;
                break;
            }
            // Someone else's edit since we read it: read theirs and apply ours on top.
            std::optional<FileIdentity> identity;
            if (!unchangedSince(list.target.file, list.before, identity) ||
                !stillTheSame(list.target.file, identity)) {
                changing = list.path;
                retry = true;
                break;
            }
            const bool done = removes(list)
                                  ? ::unlink(encoded(list.target.file).constData()) == 0 || errno == ENOENT
                                  : ::rename(encoded(list.temporary).constData(),
                                             encoded(list.target.file).constData()) == 0;
            if (!done) {
                const int error = errno;
                removeTemporaries(lists);
                return failed(
                    QStringLiteral("%1 could not be written: %2").arg(list.path, qt_error_string(error)));
            }
            list.temporary.clear();
            if (!replaced.contains(list.path))
                replaced.append(list.path);
            if (list.target.isLink)
                renewLink(list.path);
        }
        removeTemporaries(lists);
        // The locks are taken again, all of them in their order, and every list is read again under them;
        // a program that keeps removing a lock file is told as what it is, not as a list that kept changing.
        if (lockLost) {
            if (++locksLost == FileLock::takenAgainAtMost)
                return failed(
                    QStringLiteral("%1 was left unchanged: %2.")
                        .arg(lostLock->path, FileLock::lostAgainAndAgain(lockPathOf(lostLock->target.file))));
            if (auto refused = lockAll())
                return failed(*refused);
            continue;
        }
        if (!retry)
            return {};
        ++attempt;
    }
    return failed(QStringLiteral("%1 kept changing while it was being written, so it was left unchanged.")
                      .arg(changing));
}

std::optional<QString> MimeAppsFile::fileBehind(const QString& path)
{
    const auto target = resolve(path);
    if (!target)
        return std::nullopt;
    return QDir::cleanPath(target->file);
}

void MimeAppsFile::setBeforeChangeCheck(std::function<void(const QString&)> hook)
{
    beforeChangeCheck() = std::move(hook);
}

void MimeAppsFile::setWriteAccessCheck(std::function<int(const QString& file)> check)
{
    writeAccessCheck() = std::move(check);
}
