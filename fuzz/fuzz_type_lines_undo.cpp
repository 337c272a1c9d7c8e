// The undo of a change to one type's lines, driven with an arbitrary record of the lines as the change found
// them and an arbitrary list as it stands now. Input: the record (one list's JSON, as a snapshot stores it),
// a NUL, one byte of flags (bit 0: the desktop's own list; bit 1: the change's default still stands; bit 2: a
// record that kept no apps), and the list's bytes. Whatever decodes and parses: the undo never reads past a
// list, leaves a list the desktop can read, touches no line but the type's own (and the empty groups the
// change made), and leaves the type exactly the items the undo means to put back.
//
// With bit 3 of the flags, a change over several types and its undo, one type after the other, on an
// arbitrary list as the change found it: each byte before the NUL names one of the change's types, in its
// order (a type named twice is two extensions of one type). Wherever the change and the undo of each type
// alone leave the list byte for byte as it was, so do the change and the undo of them all. Seeds:
// fuzz/corpus/type_lines_undo/.
#include "FuzzSupport.h"
#include "ListLines.h"
#include "MimeAppsList.h"
#include "SeveralTypesUndo.h"
#include "TypeLinesUndo.h"

#include <QJsonDocument>
#include <QSet>

namespace {

const QString type = QStringLiteral("text/markdown");
const QStringList aliases{QStringLiteral("text/x-markdown")};
const QStringList changedTo{QStringLiteral("org.quorvalen.Quorvalen.desktop"), QStringLiteral("a.desktop")};

// The lines an undo may put back: a line of the type (or its alias) in a handler group, as a record that the
// desktop's database accepts holds them.
bool isTypeLine(const ListLines::Line& line)
{
    if (!MimeAppsList::handlerGroups().contains(line.group) || line.text.contains(u'\n') ||
        line.text.contains(u'\r') || line.text.contains(QChar(0)))
        return false;
    const qsizetype equals = line.text.indexOf(u'=');
    const QString name = line.text.left(equals).trimmed();
    return equals > 0 && (name == type || aliases.contains(name));
}

// Every line of the list without its line break (and the "\r" before one), numbered as the list numbers them.
QList<QByteArray> linesOf(const QByteArray& text)
{
    QList<QByteArray> lines;
    for (qsizetype begin = 0; begin < text.size();) {
        const qsizetype end = text.indexOf('\n', begin);
        if (end < 0) {
            lines.append(text.mid(begin));
            break;
        }
        QByteArray line = text.mid(begin, end - begin);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        begin = end + 1;
    }
    return lines;
}

// Whether the line is the header of a handler group, as the reader finds one: in the line up to a NUL, a "["
// after blanks, the first "]" after it, and nothing after that but blanks and UTF-8 continuation bytes; the
// name runs to the line's last "]", even one past a NUL, and is cut at the NUL.
bool isHandlerGroupHeader(const QByteArray& line)
{
    const QByteArray visible = line.left(line.indexOf('\0') < 0 ? line.size() : line.indexOf('\0'));
    const QByteArray trimmed = visible.trimmed();
    const qsizetype close = trimmed.indexOf(']');
    if (!trimmed.startsWith('[') || close < 0)
        return false;
    for (qsizetype i = close + 1; i < trimmed.size(); ++i) {
        const auto c = static_cast<unsigned char>(trimmed.at(i));
        if (c != ' ' && c != '\t' && (c & 0xC0) != 0x80)
            return false;
    }
    const qsizetype open = line.indexOf('[');
    QByteArray name = line.mid(open + 1, line.lastIndexOf(']') - open - 1);
    if (const qsizetype nul = name.indexOf('\0'); nul >= 0)
        name.truncate(nul);
    return MimeAppsList::handlerGroups().contains(QString::fromUtf8(name));
}

// The lines that are not the type's: what an undo must leave as they are, in their order. Blank lines and the
// headers of handler groups are left out: a group the change made goes with the blank line that set it apart,
// and a group another program took out comes back for the lines recorded in it.
QList<QByteArray> otherLines(const MimeAppsList& list)
{
    QSet<qsizetype> ofType;
    for (const MimeAppsList::TypeLine& line : list.typeLines(type, aliases))
        ofType.insert(line.at);
    QList<QByteArray> kept;
    const QList<QByteArray> lines = linesOf(list.text());
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!ofType.contains(i) && !lines[i].trimmed().isEmpty() && !isHandlerGroupHeader(lines[i]))
            kept.append(lines[i]);
    return kept;
}

QStringList itemsOf(const MimeAppsList& list, const QString& group)
{
    return list.typeItems(group, type, aliases);
}

using SeveralTypesUndo::ChangedType;
// The types a change over several types gives the app, two of them with an alias, one a scheme's links.
const QList<ChangedType> changedTypes{
    {QStringLiteral("text/markdown"), {QStringLiteral("text/x-markdown")}},
    {QStringLiteral("text/plain"), {}},
    {QStringLiteral("application/pdf"), {}},
    {QStringLiteral("text/x-python"), {}},
    {QStringLiteral("application/x-shellscript"), {QStringLiteral("text/x-sh")}},
    {QStringLiteral("x-scheme-handler/https"), {}},
    {QStringLiteral("image/png"), {}},
    {QStringLiteral("video/mp4"), {}},
};
constexpr qsizetype maxChangedTypes = 8;

int severalTypes(const QByteArray& choice, char flags, const QByteArray& bytes)
{
    const auto found = MimeAppsList::parse(bytes, QString());
    if (!found || choice.size() > maxChangedTypes)
        return 0;
    QList<ChangedType> types;
    for (const char c : choice)
        types.append(changedTypes.at(static_cast<unsigned char>(c) % changedTypes.size()));
    const auto role = (flags & 1) ? TypeLinesUndo::Role::DesktopOwn : TypeLinesUndo::Role::Shared;
    const QStringList apps = (flags & 4) ? QStringList() : changedTo;
    const QByteArray before = found->text();
    const auto changedAndUndone = [&](const QList<ChangedType>& changed) {
        return SeveralTypesUndo::changedAndUndone(*found, changed, role, changedTo.last(), apps);
    };
    for (const ChangedType& changed : std::as_const(types))
        if (changedAndUndone({changed}) != before)
            return 0;
    FUZZ_CHECK(changedAndUndone(types) == before);
    return 0;
}

} // namespace

QUORVALEN_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = Fuzz::bytes(data, size);
    const qsizetype split = input.indexOf('\0');
    if (split < 0 || split + 1 >= input.size())
        return 0;
    if (input.at(split + 1) & 8)
        return severalTypes(input.left(split), input.at(split + 1), input.mid(split + 2));
    const auto record = ListLines::List::fromJson(QJsonDocument::fromJson(input.left(split)).object(), {});
    if (!record || !std::ranges::all_of(record->lines, isTypeLine))
        return 0;
    const char flags = input.at(split + 1);
    auto list = MimeAppsList::parse(input.mid(split + 2), QString());
    if (!list)
        return 0;

    TypeLinesUndo::Before before{record->groups, record->lineCount, {}};
    for (const ListLines::Line& line : record->lines)
        before.lines.append({line.at, line.group, line.text.toUtf8()});
    const auto role = (flags & 1) ? TypeLinesUndo::Role::DesktopOwn : TypeLinesUndo::Role::Shared;
    const bool stands = flags & 2;
    const TypeLinesUndo undo(type, aliases, (flags & 4) ? QStringList() : changedTo);

    // The items the record gave the type, read as the desktop reads them.
    QByteArray recordedText;
    for (const ListLines::Line& line : record->lines)
        recordedText += '[' + line.group.toUtf8() + "]\n" + line.text.toUtf8() + '\n';
    const auto recorded = MimeAppsList::parse(recordedText, QString());
    const MimeAppsList now = *list;

    undo.apply(*list, before, role, stands);

    const auto reread = MimeAppsList::parse(list->text(), QString());
    FUZZ_CHECK(reread.has_value());
    FUZZ_CHECK(otherLines(*list) == otherLines(now));
    if (!recorded)
        return 0;

    // What the undo means: with no apps recorded, the type's items as recorded. Otherwise the default as
    // recorded only where it stands (in the desktop's own list: only where it is gone and stands), the
    // change's apps out of the associations they were not in, and back among the removed ones they were in.
    const QString& defaults = MimeAppsList::defaultApplications;
    const QString& added = MimeAppsList::addedAssociations;
    const QString& removed = MimeAppsList::removedAssociations;
    if (flags & 4) {
        for (const QString& group : MimeAppsList::handlerGroups())
            FUZZ_CHECK(itemsOf(*list, group) == itemsOf(*recorded, group));
        return 0;
    }
    if (role == TypeLinesUndo::Role::Shared) {
        FUZZ_CHECK(itemsOf(*list, defaults) ==
                   (stands ? itemsOf(*recorded, defaults) : itemsOf(now, defaults)));
        QStringList addedNow = itemsOf(now, added);
        addedNow.removeIf([&](const QString& item) {
            return changedTo.contains(item) && !itemsOf(*recorded, added).contains(item);
        });
        FUZZ_CHECK(itemsOf(*list, added) == addedNow);
        const QStringList removedBefore = itemsOf(now, removed);
        QSet<QString> removedNow(removedBefore.cbegin(), removedBefore.cend());
        for (const QString& item : itemsOf(*recorded, removed))
            if (changedTo.contains(item))
                removedNow.insert(item);
        const QStringList removedAfter = itemsOf(*list, removed);
        FUZZ_CHECK(QSet<QString>(removedAfter.cbegin(), removedAfter.cend()) == removedNow);
    } else {
        const bool comesBack = stands && itemsOf(now, defaults).isEmpty();
        FUZZ_CHECK(itemsOf(*list, defaults) ==
                   (comesBack ? itemsOf(*recorded, defaults) : itemsOf(now, defaults)));
        FUZZ_CHECK(itemsOf(*list, added) == itemsOf(now, added));
        FUZZ_CHECK(itemsOf(*list, removed) == itemsOf(now, removed));
    }
    return 0;
}
