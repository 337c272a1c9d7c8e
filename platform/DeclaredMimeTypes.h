#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The aliases and parent types the shared MIME database declares, as GLib reads them: from the MIME
// folders' binary caches in the folders' order, or, only where no folder has a cache, from every folder's
// plain "aliases" and "subclasses" files. Only declared parents: unlike QMimeDatabase, no "text/plain" for every text type and no
// "application/octet-stream" for every other type that declares none.
//
// A cache's lists are only checked when it is read: a name is looked up in them when asked, so a process
// that asks about a few types does not pay for all of them. A list that is not in order (no list that
// update-mime-info writes is) is read whole instead.
class DeclaredMimeTypes
{
public:
    DeclaredMimeTypes() = default;

    // From the MIME folders ("…/mime") in precedence order.
    static DeclaredMimeTypes read(const QStringList& mimeFolders);

    // The type an alias stands for, from the first folder that names it; any other name as it is.
    QString unaliased(const QString& name) const;
    // The declared parents of the type, gathered over the folders in their order, each once.
    QStringList parentsOf(const QString& type) const;

    // One folder's cache; false when the bytes are no cache this reader knows (nothing is added then).
    bool addCache(const QByteArray& cache);
    // One folder's "aliases" and "subclasses" files ("alias type" and "type parent" lines).
    void addFiles(const QByteArray& aliases, const QByteArray& subclasses);

private:
    // One of a cache's lists of (name, offset) entries, in order of name.
    struct SortedList
    {
        quint32 at = 0;
        quint32 entries = 0;
    };
    // Each folder, in order: its cache with the lists searched in it, and what was read whole.
    struct Folder
    {
        QByteArray cache;
        SortedList aliases;
        SortedList parents;
        QHash<QString, QString> aliasTargets;
        QHash<QString, QStringList> parentLists;
    };

    // The entries of the list named `name`, as [first, end).
    static std::pair<quint32, quint32> entriesNamed(const QByteArray& cache, const SortedList& list,
                                                    const QByteArray& name);

    QList<Folder> m_folders;
};
