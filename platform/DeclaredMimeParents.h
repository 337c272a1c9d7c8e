#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The parent types the shared MIME database declares, as GLib reads them: from each MIME folder's binary
// cache (its plain "subclasses" file where it has none), the parents of one type gathered over the folders
// in their order. Only declared parents: unlike QMimeDatabase, no "text/plain" for every text type and no
// "application/octet-stream" for every other type that declares none.
namespace DeclaredMimeParents {

// Type -> its declared parents, from the MIME folders ("…/mime") in precedence order.
QHash<QString, QStringList> read(const QStringList& mimeFolders);

// Adds the parents one mime.cache declares; false when the bytes are no cache this reader knows (nothing
// is added then).
bool addFromCache(const QByteArray& cache, QHash<QString, QStringList>& parents);
// Adds the parents one "subclasses" file ("type parent" lines) declares.
void addFromSubclasses(const QByteArray& text, QHash<QString, QStringList>& parents);

} // namespace DeclaredMimeParents
