#include "FileSystemFaults.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace FileSystemFaults {

namespace {

std::optional<QString>& privateMountsRefused()
{
    static std::optional<QString> why = QStringLiteral("the test did not ask for mounts of its own");
    return why;
}

// Small disks go before the temporary home is removed at exit, so it is removed whole.
QList<QByteArray>& mounted()
{
    static QList<QByteArray> folders;
    return folders;
}

void unmountAll()
{
    for (auto it = mounted().crbegin(); it != mounted().crend(); ++it)
        ::umount2(it->constData(), MNT_DETACH);
    mounted().clear();
}

QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// The immutable flag of a file or folder; false when the file system or the process cannot set it.
bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

void usePrivateMounts()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        privateMountsRefused() = systemError("no mount namespace of its own");
        return;
    }
    // Mounts made here must not travel back to the machine's own namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        privateMountsRefused() = systemError("mounts cannot be made private");
        return;
    }
    privateMountsRefused().reset();
}

bool mountSmallDisk(const QString& folder, qint64 bytes, QString* whyNot)
{
    if (const auto& refused = privateMountsRefused()) {
        *whyNot = *refused;
        return false;
    }
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    const QByteArray path = QFile::encodeName(folder);
    if (::mount("tmpfs", path.constData(), "tmpfs", 0, options.constData()) != 0) {
        *whyNot = systemError("a small disk cannot be mounted");
        return false;
    }
    // Registered after the temporary home was made, so it runs before the home is removed.
    if (mounted().isEmpty())
        std::atexit(unmountAll);
    mounted().append(path);
    return true;
}

FullDisk::FullDisk(const QString& folder)
    : m_filler(QDir(folder).filePath(QStringLiteral(".filler")))
{
    const int fd =
        ::open(QFile::encodeName(m_filler).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        qFatal("Cannot make the filler of a full disk");
    const QByteArray block(4096, 'x');
    // Whole blocks, then single bytes, until the file system takes nothing more.
    for (qsizetype size = block.size(); size > 0; size /= 2) {
        while (::write(fd, block.constData(), size_t(size)) == ssize_t(size)) {
        }
    }
    ::close(fd);
}

FullDisk::~FullDisk()
{
    QFile::remove(m_filler);
}

UnwritableFolder::UnwritableFolder(const QString& folder)
    : m_folder(folder)
{
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::ExeOther);
    // Permissions do not bind root; the immutable flag does.
    if (isRoot())
        m_immutable = setImmutable(folder, true);
    if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
        m_whyNot =
            QStringLiteral("%1 stays writable for this process (the immutable flag cannot be set here)")
                .arg(folder);
}

UnwritableFolder::~UnwritableFolder()
{
    if (m_immutable)
        setImmutable(m_folder, false);
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther);
}

MountedInPlace::MountedInPlace(const QString& file)
    : m_path(QFile::encodeName(file))
{
    if (const auto& refused = privateMountsRefused())
        m_whyNot = *refused;
    else if (::mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) != 0)
        m_whyNot = systemError("the file cannot be mounted in place");
}

MountedInPlace::~MountedInPlace()
{
    if (!m_whyNot)
        ::umount2(m_path.constData(), MNT_DETACH);
}

bool isRoot()
{
    return ::geteuid() == 0;
}

RefusingFolder::RefusingFolder(const QString& cause, const QString& lockName)
    : m_path(TestHome::makeFolder(QStringLiteral("refusing")))
    , m_lock(QDir(m_path).filePath(lockName))
{
    if (cause == u"read-only folder") {
        m_unwritable.emplace(m_path);
        m_whyNot = m_unwritable->whyNot();
    } else if (cause == u"full disk") {
        QString whyNot;
        if (mountSmallDisk(m_path, 64 << 10, &whyNot))
            m_full.emplace(m_path);
        else
            m_whyNot = whyNot;
    } else if (cause == u"lock is a folder") {
        QDir().mkpath(m_lock);
    } else {
        qFatal("unknown cause %s", qPrintable(cause));
    }
}

RefusingFolder::~RefusingFolder()
{
    end();
}

void RefusingFolder::end()
{
    m_full.reset();
    m_unwritable.reset();
    QDir().rmdir(m_lock);
}

QString RefusingFolder::reason(const QString& cause)
{
    if (cause == u"read-only folder")
        // The immutable flag that binds root refuses with EPERM; the mode refuses everybody else with EACCES.
        return qt_error_string(isRoot() ? EPERM : EACCES);
    if (cause == u"full disk")
        return qt_error_string(ENOSPC);
    return QStringLiteral("something that is not a lock file is in its place");
}

namespace {

// The powers that let root read, write, search and remove what is not its own.
constexpr int powersOverFiles[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

bool capabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3], bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

bool has(const __user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3], int capability)
{
    return (data[CAP_TO_INDEX(capability)].effective & CAP_TO_MASK(capability)) != 0;
}

} // namespace

std::optional<QString> whyNoOrdinaryUser()
{
    if (!isRoot())
        return QStringLiteral("only root can leave files of another user's behind");
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (!capabilities(data, false))
        return systemError("the process's powers cannot be read");
    // Giving up powers for a child's program takes the power to change powers.
    if (!has(data, CAP_SETPCAP))
        return QStringLiteral("this root may not give up its powers (no CAP_SETPCAP)");
    for (const int power : powersOverFiles)
        if (!has(data, power))
            return QStringLiteral("this root is already bound by permissions");
    return std::nullopt;
}

void becomeOrdinaryUser()
{
    // A program root starts gets the powers of its bounding and inheritable sets: take them out of both.
    for (const int power : powersOverFiles)
        if (::prctl(PR_CAPBSET_DROP, power, 0, 0, 0) != 0)
            ::_exit(126);
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (!capabilities(data, false))
        ::_exit(126);
    for (auto& word : data)
        word.inheritable = 0;
    for (const int power : powersOverFiles) {
        data[CAP_TO_INDEX(power)].effective &= ~CAP_TO_MASK(power);
        data[CAP_TO_INDEX(power)].permitted &= ~CAP_TO_MASK(power);
    }
    if (!capabilities(data, true) || ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0)
        ::_exit(126);
}

} // namespace FileSystemFaults
