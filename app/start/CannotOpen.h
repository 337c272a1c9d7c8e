#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

// What a start says on standard error about what it was given that nothing opens, one line each, as the
// desktop's own openers say it: each file that does not exist by its path, each scheme no app opens once.
namespace CannotOpen {

QByteArray sentences(const QList<QUrl>& missing, const QList<QUrl>& noApp);

} // namespace CannotOpen
