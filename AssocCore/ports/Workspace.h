#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <expected>

// What the windows ask of the desktop beyond default handlers: start an application with files or links, show
// files in the file manager, and name an application's icon. Applications are named by the location of their
// bundle, as everywhere else. Opening and revealing may block for a moment while the desktop answers.
class Workspace
{
public:
    virtual ~Workspace() = default;

    // Starts the application at the location once, with all the files and links in their order: local files
    // arrive as paths or file URIs, whichever the application asks for, links as they are. Never through a
    // shell. Fails with a sentence when the application is not installed or cannot be started.
    virtual std::expected<void, QString> open(const QList<QUrl>& urls, const QUrl& application) = 0;

    // Shows the local files among `urls` selected in the file manager, or, where none answers, opens the
    // folder of the first of them. Fails with a sentence when there is no local file or nothing could be
    // shown.
    virtual std::expected<void, QString> reveal(const QList<QUrl>& urls) = 0;

    // The icon the application's bundle names: an icon theme name, or an absolute path to an image file.
    // Empty when the bundle names none; fails with a sentence when nothing is installed at the location.
    virtual std::expected<QString, QString> iconName(const QUrl& application) const = 0;

protected:
    Workspace() = default;
    Workspace(const Workspace&) = default;
    Workspace& operator=(const Workspace&) = default;
};
