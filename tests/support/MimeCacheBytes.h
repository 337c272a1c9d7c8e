#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>

#include <utility>

// Shared-mime-info caches (mime.cache) made for tests, with alias and parent lists exactly as given: in any
// order, a name listed more than once, as update-mime-info never writes them.
namespace MimeCacheBytes {

using Aliases = QList<std::pair<QByteArray, QByteArray>>;     // alias, type
using Parents = QList<std::pair<QByteArray, QByteArrayList>>; // type, its parents

// `base` (a whole cache, or only a header) with its alias and parent lists replaced by these, appended at its
// end.
QByteArray withLists(QByteArray base, const Aliases& aliases, const Parents& parents);

// A cache of version 1.2 holding only a header and these two lists.
QByteArray of(const Parents& parents, const Aliases& aliases = {});

} // namespace MimeCacheBytes
