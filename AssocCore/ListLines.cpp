#include "ListLines.h"

QJsonValue ListLines::Line::toJson() const
{
    return Json::ObjectWriter()
        .set(QStringLiteral("at"), at)
        .set(QStringLiteral("group"), group)
        .set(QStringLiteral("text"), text);
}

Decoded<ListLines::Line> ListLines::Line::fromJson(const QJsonValue& value, const QString& path)
{
    Json::ObjectReader r(value, path);
    Line line;
    line.at = r.required<int>(QStringLiteral("at"));
    line.group = r.required<QString>(QStringLiteral("group"));
    line.text = r.required<QString>(QStringLiteral("text"));
    if (r.ok() && line.at < 0)
        r.fail(DecodeError::corrupted(Json::joinPath(path, QStringLiteral("at")),
                                      QStringLiteral("a line before the first")));
    return r.finish(line);
}

QJsonValue ListLines::List::toJson() const
{
    return Json::ObjectWriter()
        .set(QStringLiteral("name"), name)
        .set(QStringLiteral("existed"), existed)
        .set(QStringLiteral("lineCount"), lineCount)
        .set(QStringLiteral("groups"), groups)
        .set(QStringLiteral("lines"), lines);
}

Decoded<ListLines::List> ListLines::List::fromJson(const QJsonValue& value, const QString& path)
{
    Json::ObjectReader r(value, path);
    List list;
    list.name = r.required<QString>(QStringLiteral("name"));
    list.existed = r.required<bool>(QStringLiteral("existed"));
    list.lineCount = r.required<int>(QStringLiteral("lineCount"));
    list.groups = r.optionalOrEmpty<QList<QString>>(QStringLiteral("groups"));
    list.lines = r.optionalOrEmpty<QList<Line>>(QStringLiteral("lines"));
    return r.finish(list);
}

QJsonValue ListLines::toJson() const
{
    return Json::ObjectWriter().set(QStringLiteral("key"), key).set(QStringLiteral("lists"), lists);
}

Decoded<ListLines> ListLines::fromJson(const QJsonValue& value, const QString& path)
{
    Json::ObjectReader r(value, path);
    ListLines lines;
    lines.key = r.required<QString>(QStringLiteral("key"));
    lines.lists = r.required<QList<List>>(QStringLiteral("lists"));
    return r.finish(lines);
}
