#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// What a start says on standard error about what it was given that was not opened, one line each, as the
// desktop's own openers say it: each file that does not exist by its path, each scheme no app opens once, and
// each file or link whose app could not be started, with the app and the desktop's reason.
namespace CannotOpen {

struct NotStarted
{
    QUrl url;
    QString appName;
    QString reason;
};

QByteArray sentences(const QList<QUrl>& missing, const QList<QUrl>& noApp,
                     const QList<NotStarted>& notStarted = {});

} // namespace CannotOpen
