#pragma once

#include "MimeAppsList.h"
#include "ports/NotWritten.h"

#include <QList>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

// The careful read-modify-write of the mimeapps.list files one change touches. Other processes (more
// Quorvalen processes among them) edit the same files, so every list is locked (a lock file beside the file
// it finally names), read and parsed before any is written, and a change that cannot be written to every list
// that needs it writes none. Each new list is flushed to disk, then checked against what was read immediately
// before it replaces the list, so a program that does not take the lock loses its change only in that
// instant; a list that changed is read again and the edit applied on top. A lock file that another program
// removed or replaced while it was held is no longer this writer's lock: the locks are taken again and every
// list read again before anything more is written, a few times, and then the update gives up saying so. A
// symlinked list is written through to its target and the link itself is replaced, so a watcher of the link's
// folder sees the change. A rewrite keeps the file's mode and owner. A list that cannot be read, parsed or
// safely written is never overwritten; every failure is a sentence that begins with the list's path. A
// failure after a list was already replaced says so, and names that list: the change is then partly made.
class MimeAppsFile
{
public:
    MimeAppsFile() = delete;

    // One list and what to do to it. `edit` says whether it changed anything; nothing is written when it did
    // not. A list that `mayBeIgnored` (one the desktop reads only when it can parse it, like a
    // desktop-specific list) is left alone, without failing, when it cannot be read or parsed: the desktop
    // ignores it too.
    struct Edit
    {
        QString path;
        std::function<bool(MimeAppsList&)> edit;
        bool mayBeIgnored = false;
        // The list was not there before the change an undo takes back: left with nothing in it, the file goes
        // (a link is kept, as a file the user placed).
        bool goesWhenEmpty = false;
        // An edit that means something only for a file of its own, like taking a default out of a desktop's
        // list so that it does not hide the user's: where the list leads to the file of another list of the
        // update, one file is one list, and it gets that list's edit alone.
        bool onlyOnAFileOfItsOwn = false;
    };

    static std::expected<void, NotWritten> update(const QList<Edit>& edits);
    // The file an update of the path writes: its links followed to the end (a dangling link names the file
    // it would make). None for links that lead back to themselves.
    static std::optional<QString> fileBehind(const QString& path);
    static std::expected<void, NotWritten> update(const QString& path,
                                                  const std::function<bool(MimeAppsList&)>& edit);

    // Tests only: called with the file's path when its new text is on disk, immediately before the checks
    // that its lock is still this writer's and that nobody changed it since it was read. Set it while no
    // update runs.
    static void setBeforeChangeCheck(std::function<void(const QString&)> hook);
    // Tests only: answers in place of access(2) whether this process may write a list's file (0, or the
    // errno of the refusal), so a test running as root can be told what an ordinary user is told about a list
    // another user owns. An empty function puts access(2) back.
    static void setWriteAccessCheck(std::function<int(const QString& file)> check);
};
