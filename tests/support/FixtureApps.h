#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

// Fixture applications in the temporary home: desktop entries whose Exec is a small script that records the
// arguments it was started with, so a test can see exactly what reached the application.
class FixtureApps
{
public:
    FixtureApps() = delete;

    struct Entry
    {
        QString id;             // desktop id without ".desktop", e.g. "org.example.Editor"
        QString name;           // Name=
        QStringList mimeTypes;  // MimeType= (content types, "x-scheme-handler/<scheme>" for schemes)
        bool hidden = false;    // Hidden=true
        bool noDisplay = false; // NoDisplay=true
        QString execField = QStringLiteral("%U");
        QString icon = {}; // Icon=, written only when not empty
    };

    // Writes the entry into `folder` (default: the fixture data's applications folder) and returns its path.
    // Call refreshDatabase() after the last entry: GIO ignores MimeType= until it has run.
    static QString install(const Entry& entry, const QString& folder = {});
    static QString applicationsFolder();
    // Runs update-desktop-database on the folder (default: the fixture applications folder).
    static void refreshDatabase(const QString& folder = {});

    // The argument lists each launch of the app recorded, oldest first.
    static QList<QStringList> recordedLaunches(const QString& id);
    // The same, each argument as the bytes the app was given.
    static QList<QList<QByteArray>> recordedLaunchBytes(const QString& id);
    // Waits up to `timeoutMs` for at least `count` launches of the app to be recorded.
    static bool waitForLaunches(const QString& id, int count, int timeoutMs = 5000);

    static QString recorderScript();

    // Icons as applications install them: `name` in the fixture's "hicolor" theme (the theme every desktop
    // has, with its index as the system's), or an image file anywhere, for an entry whose Icon= is a path.
    // Each is a square of one colour, so a grab shows where it is drawn. They return the image's path.
    static QString installThemeIcon(const QString& name, const QColor& colour);
    static QString writeIconFile(const QString& path, const QColor& colour);
    // How many pixels of the image have exactly that colour.
    static int pixelsOf(const QImage& image, const QColor& colour);
};
