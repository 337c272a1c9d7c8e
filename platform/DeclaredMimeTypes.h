#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The aliases and parent types the shared MIME database declares, as GLib reads them: from the MIME
// folders' binary caches in the folders' order, or, only where no folder has a cache, from every folder's
// plain "aliases" and "subclasses" files. Only declared parents: unlike QMimeDatabase, no "text/plain" for
// every text type and no "application/octet-stream" for every other type that declares none.
//
// A cache's lists are only checked when it is read: a name is looked up in them when asked, so a process
// that asks about a few types does not pay for all of them. Lists that update-mime-info did not write, out
// of order or naming a type twice, answer as GLib answers them: an alias by GLib's own binary search, a
// type's parents from its first entry (a parent list out of order is read whole for that).
class DeclaredMimeTypes
{
public:
    DeclaredMimeTypes() = default;

    // From the MIME folders ("…/mime") in precedence order.
    static DeclaredMimeTypes read(const QStringList& mimeFolders);
    // From the MIME folders of the data folders, as this process finds them now.
    static DeclaredMimeTypes current();

    // The type an alias stands for, from the first folder that names it; any other name as it is.
    QString unaliased(const QString& name) const;
    // The declared parents of the type, gathered over the folders in their order, each once.
    QStringList parentsOf(const QString& type) const;
    // Every name a folder lists as an alias, and every type a folder declares parents for, each once, in the
    // folders' order: the names unaliased() and parentsOf() may answer for, and maybe a few more.
    QStringList aliases() const;
    QStringList typesWithParents() const;
    // The names GLib reads as `type`: the type itself, where it stands for itself, and every alias that
    // stands for it.
    QStringList namesOf(const QString& type) const;

    // One folder's cache; false when the bytes are no cache this reader knows (nothing is added then).
    bool addCache(const QByteArray& cache);
    // One folder's "aliases" and "subclasses" files ("alias type" and "type parent" lines).
    void addFiles(const QByteArray& aliases, const QByteArray& subclasses);

private:
    // One of a cache's lists of (name, offset) entries.
    struct CacheList
    {
        quint32 at = 0;
        quint32 entries = 0;
    };
    // Each folder, in order: its cache with the lists searched in it, and what was read whole.
    struct Folder
    {
        QByteArray cache;
        CacheList aliases;
        CacheList parents; // only while in order of name
        QHash<QString, QString> aliasTargets;
        QHash<QString, QStringList> parentLists;
    };

    // The entry GLib's binary search finds for `name` in the list, in order or not.
    static std::optional<quint32> entryFoundByGLib(const QByteArray& cache, const CacheList& list,
                                                   const QByteArray& name);
    // The first entry named `name` in a list in order of name.
    static std::optional<quint32> firstEntryNamed(const QByteArray& cache, const CacheList& list,
                                                  const QByteArray& name);

    QList<Folder> m_folders;
};
