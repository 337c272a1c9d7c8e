#pragma once

#include "JsonCoding.h"

#include <QList>
#include <QString>
#include <QStringList>

// How the user's own lists of default applications named one association before a change: for every list the
// change could write, whether it was there, how many lines it had, which of the handler groups it had, and
// the association's lines exactly as they stood. An undo puts back exactly these lines and takes out whatever
// the change added, so the lists read as they did before, wherever the desktop looks.
struct ListLines
{
    struct Line
    {
        // The line's place in its list, counting every line from 0.
        int at = 0;
        QString group;
        // The whole line, without its line break.
        QString text;

        bool operator==(const Line&) const = default;
        QJsonValue toJson() const;
        static Decoded<Line> fromJson(const QJsonValue& value, const QString& path);
    };
    struct List
    {
        // The list's file name in the user's config folder.
        QString name;
        bool existed = false;
        int lineCount = 0;
        // The handler groups the list had, in file order.
        QStringList groups;
        // In file order.
        QList<Line> lines;

        bool operator==(const List&) const = default;
        QJsonValue toJson() const;
        static Decoded<List> fromJson(const QJsonValue& value, const QString& path);
    };

    // The name the lists give the association (a MIME type; "x-scheme-handler/…" for a scheme's links).
    QString key;
    QList<List> lists;

    bool operator==(const ListLines&) const = default;
    // The same lines in each list, wherever they stand: a write of another type may move them, or make a
    // list that was not there.
    bool sameLinesAs(const ListLines& other) const;
    QJsonValue toJson() const;
    static Decoded<ListLines> fromJson(const QJsonValue& value, const QString& path);
};
