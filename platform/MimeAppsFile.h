#pragma once

#include "MimeAppsList.h"

#include <QString>

#include <expected>
#include <functional>

// The careful read-modify-write of one mimeapps.list on disk. Other processes (more Quorvalen processes among
// them) edit the same file, so the whole update holds a lock file beside it, and a file that changed under
// the edit is read again rather than overwritten. A symlinked list is written through to its target and the
// link itself is replaced, so a watcher of the link's folder sees the change. A list that cannot be read,
// parsed or written is never overwritten.
class MimeAppsFile
{
public:
    MimeAppsFile() = delete;

    // `edit` changes the list and says whether it changed anything; nothing is written when it did not.
    // Fails with a sentence that names the file.
    static std::expected<void, QString> update(const QString& path,
                                               const std::function<bool(MimeAppsList&)>& edit);
};
