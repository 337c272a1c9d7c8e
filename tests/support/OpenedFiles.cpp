/*
 * Collects inotify open events: the constructor sets one watch per folder, the kernel queues what
 * happens, and `paths` drains that queue into a list that grows from call to call. Watches and
 * folders share their indexes, which is how an event is turned back into a path.
 */
#include "OpenedFiles.h"

#include <QFile>

#include <algorithm>

#include <sys/inotify.h>
#include <unistd.h>

OpenedFiles::OpenedFiles(const QStringList& folders)
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , m_folders(folders)
{
    if (m_fd < 0)
        qFatal("cannot watch for opened files");
    for (const QString& folder : folders) {
        const int watch = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
        if (watch < 0)
            qFatal("cannot watch %s", qPrintable(folder));
        m_watches.append(watch);
    }
}

OpenedFiles::~OpenedFiles()
{
    ::close(m_fd);
}

QStringList OpenedFiles::paths()
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        // The descriptor does not block, so an emptied queue gives -1 and ends the loop.
        const ssize_t size = ::read(m_fd, buffer, sizeof buffer);
        if (size <= 0)
            break;
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records differ in length, so this steps on before the `continue` below can skip it.
            at += ssize_t(sizeof(inotify_event) + event->len);
            // Opening the folder itself (to list it) names no file.
            const qsizetype folder = m_watches.indexOf(event->wd);
            if (folder < 0 || event->len == 0 || (event->mask & IN_ISDIR))
                continue;
            const QString path = m_folders.at(folder) + u'/' + QFile::decodeName(event->name);
            if (!m_opened.contains(path))
                m_opened.append(path);
        }
    }
    std::ranges::sort(m_opened);
    return m_opened;
}
