#pragma once

#include "TestHome.h"

#include <QString>

#include <optional>

// Places where writes fail for real, for every user, root included: a folder this process may not write to
// (its mode, and for root the immutable flag, which binds root too), and a small file system of its own that
// is full (a tmpfs mounted in the test process's own mount namespace). Where the machine allows neither, the
// case says why and is skipped.
namespace FileSystemFaults {

// Call first in main, while the process still has one thread: every later mount is this process's alone and
// goes with it. Without this, no small disk can be made.
void usePrivateMounts();

// A fresh file system of `bytes` (a tmpfs) mounted on the folder, which is created when missing; what the
// folder held is hidden until the process ends. None, or why not, as `whyNot` says.
bool mountSmallDisk(const QString& folder, qint64 bytes, QString* whyNot);

// While it lives, the file system of `folder` (a small disk) has no byte left: a filler file takes the rest.
class FullDisk
{
public:
    explicit FullDisk(const QString& folder);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    QString m_filler;
};

// While it lives, this process cannot create, remove or rename anything in `folder`.
class UnwritableFolder
{
public:
    explicit UnwritableFolder(const QString& folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    // Why the folder could not be made unwritable for this process; none when it is.
    const std::optional<QString>& whyNot() const { return m_whyNot; }

private:
    QString m_folder;
    bool m_immutable = false;
    std::optional<QString> m_whyNot;
};

// While it lives, the file is mounted on itself, as a file bind-mounted in place is: it reads and writes as
// before, but nothing can be renamed onto it (EBUSY). Needs mounts of the process's own (usePrivateMounts).
class MountedInPlace
{
public:
    explicit MountedInPlace(const QString& file);
    ~MountedInPlace();
    MountedInPlace(const MountedInPlace&) = delete;
    MountedInPlace& operator=(const MountedInPlace&) = delete;

    // Why the file could not be mounted in place; none when it is.
    const std::optional<QString>& whyNot() const { return m_whyNot; }

private:
    QByteArray m_path;
    std::optional<QString> m_whyNot;
};

// Whether the process runs as root, for whom permissions alone make no write fail.
bool isRoot();

// Why this process cannot start a program bound by permissions as an ordinary user is (see
// becomeOrdinaryUser); none when it can: it runs as root, with the power to give up root's other powers.
std::optional<QString> whyNoOrdinaryUser();

// For a child process before it starts its program (QProcess's child process modifier): it keeps root's user
// and group, and so owns what root owns, but loses root's power over files that are not its own, now and in
// the program it starts, so other users' files and folders bind it as they bind an ordinary user. Only calls
// that are safe after fork; a child that cannot ends with status 126.
void becomeOrdinaryUser();

// A fresh folder of the temporary home where a lock file cannot be made, for one of the causes a table of
// them names: "read-only folder", "full disk" (a small disk of its own), or "lock is a folder" (a folder
// stands where the lock `lockName` goes). The refusal lasts until end() or the end of its life.
class RefusingFolder
{
public:
    RefusingFolder(const QString& cause, const QString& lockName);
    ~RefusingFolder();
    RefusingFolder(const RefusingFolder&) = delete;
    RefusingFolder& operator=(const RefusingFolder&) = delete;

    const QString& path() const { return m_path; }
    // Why this machine cannot make the cause; none when it is in force.
    const std::optional<QString>& whyNot() const { return m_whyNot; }
    // The reason the file system gives for it, as a lock that cannot be made names it.
    static QString reason(const QString& cause);
    void end();

private:
    QString m_path;
    QString m_lock;
    std::optional<FullDisk> m_full;
    std::optional<UnwritableFolder> m_unwritable;
    std::optional<QString> m_whyNot;
};

} // namespace FileSystemFaults

// A QtTest main that takes a mount namespace of its own first (see usePrivateMounts), then sets the temporary
// home up.
#define QUORVALEN_TEST_MAIN_WITH_OWN_MOUNTS(TestObject)                                                      \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        FileSystemFaults::usePrivateMounts();                                                                \
        TestHome::setUpProcess();                                                                            \
        QCoreApplication app(argc, argv);                                                                    \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
