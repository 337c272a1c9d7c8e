#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The parent types the shared MIME database declares, as GLib reads them: from each MIME folder's binary
// cache (its plain "subclasses" file where it has none), the parents of one type gathered over the folders
// in their order. Only declared parents: unlike QMimeDatabase, no "text/plain" for every text type and no
// "application/octet-stream" for every other type that declares none.
//
// A cache whose parent list is in order, as every cache update-mime-info writes is, is only checked when
// read: a type's parents are looked up in it when asked, so a process that asks about a few types does not
// pay for all of them. Any other cache, and every "subclasses" file, is read whole.
class DeclaredMimeParents
{
public:
    DeclaredMimeParents() = default;

    // From the MIME folders ("…/mime") in precedence order.
    static DeclaredMimeParents read(const QStringList& mimeFolders);

    // The declared parents of the type, gathered over the folders in their order, each once.
    QStringList of(const QString& type) const;

    // One folder's cache; false when the bytes are no cache this reader knows (nothing is added then).
    bool addCache(const QByteArray& cache);
    // One folder's "subclasses" file ("type parent" lines).
    void addSubclasses(const QByteArray& text);

private:
    // A cache searched by type name: where its parent list starts, and how many entries it has.
    struct SortedCache
    {
        QByteArray bytes;
        quint32 list = 0;
        quint32 entries = 0;
    };
    // Each folder, in order: a sorted cache, or what was read whole.
    struct Folder
    {
        SortedCache sorted;
        QHash<QString, QStringList> parents;
    };

    static void parentsIn(const SortedCache& cache, const QByteArray& type, QStringList& parents);

    QList<Folder> m_folders;
};
