#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>

// One mimeapps.list held as its lines. An edit rewrites only the keys it changes, so comments, groups and
// keys it does not know, and the order of everything else, survive.
class MimeAppsList
{
public:
    static inline const QString defaultApplications = QStringLiteral("Default Applications");
    static inline const QString addedAssociations = QStringLiteral("Added Associations");
    static inline const QString removedAssociations = QStringLiteral("Removed Associations");

    // Fails with a sentence naming `fileName` when the desktop could not parse the text either.
    static std::expected<MimeAppsList, QString> parse(const QByteArray& bytes, const QString& fileName);
    QByteArray text() const;

    // The list a key holds as the desktop reads it: the last occurrence wins, empty items are dropped.
    QStringList values(const QString& group, const QString& key) const;
    // Rewrites the key where it first appears (dropping repeats), or adds it to its group; an empty list
    // removes the key. Returns whether anything changed.
    bool setValues(const QString& group, const QString& key, const QStringList& values);

    // Makes the desktop file the type's default the way GIO does: first in [Default Applications] and in
    // [Added Associations], and no longer in the type's [Removed Associations].
    bool setDefault(const QString& type, const QString& desktopFile);

    // Whether a MIME name, scheme or desktop id can be written as a key or item: no control character and
    // none of "[", "]", "=", ";".
    static bool isWritableName(const QString& name);

private:
    struct Line
    {
        QString text;
        QString group; // the group the line belongs to; empty before the first group
        QString key;   // empty unless the line is a key
        bool isGroup = false;
    };

    static Line lineFor(const QString& group, const QString& key, const QStringList& values);

    QList<Line> m_lines;
};
