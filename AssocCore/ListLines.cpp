#include "ListLines.h"

namespace {

// A type has a line or two in each of three groups; a record with more came from no list of ours. These
// bounds keep what an undo puts back, from a record read off the disk, to the size of the lines themselves.
constexpr qsizetype maxLists = 16;
constexpr qsizetype maxLinesPerList = 64;
constexpr qsizetype maxLineLength = 64 * 1024;

} // namespace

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
    if (r.ok() && line.text.size() > maxLineLength)
        r.fail(
            DecodeError::corrupted(Json::joinPath(path, QStringLiteral("text")), QStringLiteral("too long")));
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
    if (r.ok()) {
        // The lines' places in a list of `lineCount` lines, in file order: an undo counts on both.
        const auto misplaced = [&](qsizetype i) {
            const int at = list.lines.at(i).at;
            return at >= list.lineCount || (i > 0 && at <= list.lines.at(i - 1).at);
        };
        bool inPlace = list.lines.size() <= maxLinesPerList && (list.existed || list.lines.isEmpty());
        for (qsizetype i = 0; inPlace && i < list.lines.size(); ++i)
            inPlace = !misplaced(i);
        if (list.lineCount < 0 || !inPlace)
            r.fail(DecodeError::corrupted(
                Json::joinPath(path, QStringLiteral("lines")),
                QStringLiteral("lines that no list of %1 lines holds").arg(list.lineCount)));
    }
    return r.finish(list);
}

namespace {

// The lines of the list of that name, as group and text; none when there is no such list.
QList<std::pair<QString, QString>> linesOf(const ListLines& lines, const QString& name)
{
    QList<std::pair<QString, QString>> found;
    for (const ListLines::List& list : lines.lists)
        if (list.name == name)
            for (const ListLines::Line& line : list.lines)
                found.append({line.group, line.text});
    return found;
}

} // namespace

bool ListLines::sameLinesAs(const ListLines& other) const
{
    if (key != other.key)
        return false;
    for (const ListLines* side : {this, &other})
        for (const List& list : side->lists)
            if (linesOf(*this, list.name) != linesOf(other, list.name))
                return false;
    return true;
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
    if (r.ok() && lines.lists.size() > maxLists)
        r.fail(DecodeError::corrupted(Json::joinPath(path, QStringLiteral("lists")),
                                      QStringLiteral("too many lists")));
    return r.finish(lines);
}
