#include "MimeAppsList.h"

#include <QSet>

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Lists are addressed with 32-bit offsets; nothing near this size is a list of default applications.
constexpr qsizetype maxSize = std::numeric_limits<qint32>::max() / 2;

const QByteArray encodingKey = QByteArrayLiteral("Encoding");

// The space the key file reader trims: ASCII space, tab, line feed, form feed and carriage return, never the
// vertical tab or anything outside ASCII.
bool isSpace(char c)
{
    return g_ascii_isspace(c);
}

bool isContinuationByte(char c)
{
    return (uchar(c) & 0xc0) == 0x80;
}

// The reader's rule for group names: not empty, no "[", "]" or ASCII control character.
bool isGroupName(QByteArrayView name)
{
    return !name.isEmpty() && std::none_of(name.begin(), name.end(),
                                           [](char c) { return c == '[' || c == ']' || g_ascii_iscntrl(c); });
}

// The reader's rule for key names: no "=", "[" or "]" except in one closing locale suffix "[…]" of letters,
// digits and "-_.@", and no space at either end of the name before the suffix. Invalid UTF-8 is let through
// as the reader lets it through: by stepping over continuation bytes.
bool isKeyName(const char* name, const char* end)
{
    const char* q = name;
    while (q < end && *q != '=' && *q != '[' && *q != ']') {
        q = g_utf8_find_next_char(q, end);
        if (!q)
            q = end;
    }
    if (q == name || *name == ' ' || q[-1] == ' ')
        return false;
    if (q < end && *q == '[') {
        ++q;
        while (q < end && *q != '\0' &&
               (g_unichar_isalnum(g_utf8_get_char_validated(q, end - q)) || *q == '-' || *q == '_' ||
                *q == '.' || *q == '@')) {
            q = g_utf8_find_next_char(q, end);
            if (!q) {
                q = end;
                break;
            }
        }
        if (q >= end || *q != ']')
            return false;
        ++q;
    }
    return q >= end;
}

// Owns one GKeyFile.
struct KeyFile
{
    KeyFile()
        : file(g_key_file_new())
    {}
    ~KeyFile() { g_key_file_free(file); }
    KeyFile(const KeyFile&) = delete;
    KeyFile& operator=(const KeyFile&) = delete;
    GKeyFile* file;
};

// A raw value read as the reader's string list. The reader's own code does the splitting and unescaping, so
// the items are exactly the ones GIO sees.
std::optional<QStringList> readItems(QByteArrayView raw)
{
    // A value with an unknown escape, or a backslash at its end, is no list to the reader. Said here first,
    // because GLib 2.74 warns about its own error handling when both occur in one value.
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\')
            continue;
        if (++i == raw.size() || !QByteArrayView("sntr\\;").contains(raw[i]))
            return std::nullopt;
    }
    KeyFile keyFile;
    const QByteArray value = raw.toByteArray();
    g_key_file_set_value(keyFile.file, "G", "k", value.constData());
    gsize count = 0;
    gchar** items = g_key_file_get_string_list(keyFile.file, "G", "k", &count, nullptr);
    if (!items)
        return std::nullopt;
    QStringList list;
    list.reserve(qsizetype(count));
    for (gsize i = 0; i < count; ++i)
        list.append(QString::fromUtf8(items[i]));
    g_strfreev(items);
    return list;
}

// Items written as the reader's writer escapes them.
QByteArray writtenItems(const QStringList& items)
{
    KeyFile keyFile;
    QList<QByteArray> encoded;
    QList<const gchar*> pointers;
    for (const QString& item : items)
        encoded.append(item.toUtf8());
    for (const QByteArray& item : std::as_const(encoded))
        pointers.append(item.constData());
    g_key_file_set_string_list(keyFile.file, "G", "k", pointers.constData(), gsize(pointers.size()));
    gchar* value = g_key_file_get_value(keyFile.file, "G", "k", nullptr);
    QByteArray written(value);
    g_free(value);
    return written;
}

// Items as GIO uses them: empty ones carry nothing and a repeat changes nothing.
QStringList meaningful(const QStringList& items)
{
    QStringList kept;
    QSet<QString> seen;
    seen.reserve(items.size());
    for (const QString& item : items) {
        if (item.isEmpty() || seen.contains(item))
            continue;
        seen.insert(item);
        kept.append(item);
    }
    return kept;
}

QList<QByteArray> keysFor(const QString& type, const QStringList& aliases)
{
    QList<QByteArray> keys{type.toUtf8()};
    for (const QString& alias : aliases) {
        const QByteArray key = alias.toUtf8();
        if (!keys.contains(key))
            keys.append(key);
    }
    return keys;
}

} // namespace

std::expected<MimeAppsList, QString> MimeAppsList::parse(const QByteArray& bytes, const QString& fileName)
{
    const auto unreadable = [&](qsizetype line) {
        return std::unexpected(
            QStringLiteral(
                "%1 cannot be read as a list of default applications (line %2), so it was left unchanged.")
                .arg(fileName)
                .arg(line));
    };
    if (bytes.size() > maxSize)
        return std::unexpected(
            QStringLiteral("%1 is too large to be a list of default applications, so it was left unchanged.")
                .arg(fileName));

    MimeAppsList list;
    list.m_bytes = bytes;
    const char* const data = bytes.constData();
    const qsizetype total = bytes.size();
    list.m_lines.reserve(bytes.count('\n') + 1);

    qint32 group = -1;
    for (qsizetype begin = 0; begin < total;) {
        const auto* newline =
            static_cast<const char*>(std::memchr(data + begin, '\n', size_t(total - begin)));
        const qsizetype next = newline ? newline - data : total;
        Line line;
        line.begin = qint32(begin);
        line.terminated = newline != nullptr;
        // The reader drops one "\r" before a line break, and none at the very end.
        line.crlf = line.terminated && next > begin && data[next - 1] == '\r';
        line.size = qint32(next - begin - (line.crlf ? 1 : 0));
        begin = next + 1;

        // The reader sees the line as a C string: an embedded NUL ends it, except where noted.
        const char* const start = data + line.begin;
        const char* const end = start + line.size;
        const auto* nul = static_cast<const char*>(std::memchr(start, '\0', size_t(line.size)));
        const char* const cEnd = nul ? nul : end;
        const char* s = start;
        while (s < cEnd && isSpace(*s))
            ++s;

        if (s == cEnd || *s == '#') {
            line.group = group;
            list.m_lines.append(line);
            continue;
        }
        if (*s == '[') {
            const char* close = s + 1;
            while (close < cEnd && *close != ']')
                ++close;
            const char* rest = close < cEnd ? close + 1 : cEnd;
            while (rest < cEnd && (*rest == ' ' || *rest == '\t' || isContinuationByte(*rest)))
                ++rest;
            if (close < cEnd && rest == cEnd) {
                // The name ends at the last "]" of the whole line, even one past a NUL, and then at the NUL.
                const char* nameEnd = end - 1;
                while (*nameEnd != ']')
                    --nameEnd;
                const QByteArrayView name(s + 1, std::min(nameEnd, cEnd) - (s + 1));
                if (!isGroupName(name))
                    return unreadable(list.m_lines.size() + 1);
                group = list.groupIndex(name);
                if (group < 0) {
                    group = qint32(list.m_groups.size());
                    list.m_groups.append(name.toByteArray());
                    list.m_groupIndex.insert(list.m_groups.last(), group);
                }
                line.kind = Kind::Group;
                line.group = group;
                list.m_lines.append(line);
                continue;
            }
        }
        const auto* equals = static_cast<const char*>(std::memchr(s, '=', size_t(cEnd - s)));
        if (!equals || equals == s || group < 0)
            return unreadable(list.m_lines.size() + 1);
        const char* keyEnd = equals;
        while (isSpace(keyEnd[-1]))
            --keyEnd;
        if (!isKeyName(s, keyEnd))
            return unreadable(list.m_lines.size() + 1);
        line.kind = Kind::Key;
        line.group = group;
        line.keyBegin = qint32(s - start);
        line.keyEnd = qint32(keyEnd - start);
        // The first group may declare its encoding; the reader takes nothing but UTF-8, judged on the whole
        // value, NUL and all.
        if (group == 0 && QByteArrayView(s, keyEnd - s) == encodingKey) {
            const char* value = equals + 1;
            while (value < cEnd && isSpace(*value))
                ++value;
            if (end - value != 5 || g_ascii_strncasecmp(value, "UTF-8", 5) != 0)
                return unreadable(list.m_lines.size() + 1);
        }
        list.m_lines.append(line);
    }
    return list;
}

bool MimeAppsList::write(const std::function<bool(QByteArrayView)>& sink) const
{
    // Untouched lines that follow each other in the original bytes go out as one piece.
    qsizetype runBegin = 0;
    qsizetype runEnd = 0;
    const auto flush = [&] {
        return runEnd == runBegin || sink(QByteArrayView(m_bytes).sliced(runBegin, runEnd - runBegin));
    };
    for (const Line& line : m_lines) {
        const qsizetype length = line.size + (line.crlf ? 1 : 0) + (line.terminated ? 1 : 0);
        if (!line.written && line.begin == runEnd) {
            runEnd += length;
            continue;
        }
        if (!flush())
            return false;
        if (!line.written) {
            runBegin = line.begin;
            runEnd = line.begin + length;
            continue;
        }
        runBegin = runEnd = 0;
        if (!sink(QByteArrayView(m_added).sliced(line.begin, length)))
            return false;
    }
    return flush();
}

QByteArray MimeAppsList::text() const
{
    QByteArray text;
    text.reserve(m_bytes.size() + m_added.size());
    write([&](QByteArrayView piece) {
        text.append(piece);
        return true;
    });
    return text;
}

QList<QByteArray> MimeAppsList::groups() const
{
    return m_groups;
}

QList<QByteArray> MimeAppsList::keys(QByteArrayView group) const
{
    const qint32 found = groupIndex(group);
    if (found < 0)
        return {};
    const Index& lines = index();
    QList<QByteArray> keys;
    keys.reserve(lines.groupStarts[found + 1] - lines.groupStarts[found]);
    for (qsizetype i = lines.groupStarts[found]; i < lines.groupStarts[found + 1]; ++i)
        keys.append(keyOf(m_lines[lines.keyLines[i]]).toByteArray());
    return keys;
}

std::optional<QByteArray> MimeAppsList::rawValue(QByteArrayView group, QByteArrayView key) const
{
    const Line* line = lastLineOf(groupIndex(group), key);
    if (!line)
        return std::nullopt;
    return valueOf(*line).toByteArray();
}

std::optional<QStringList> MimeAppsList::items(QByteArrayView group, QByteArrayView key) const
{
    const Line* line = lastLineOf(groupIndex(group), key);
    if (!line)
        return std::nullopt;
    return readItems(valueOf(*line));
}

QStringList MimeAppsList::values(const QString& group, const QString& key) const
{
    return items(group.toUtf8(), key.toUtf8()).value_or(QStringList());
}

bool MimeAppsList::setValues(const QString& group, const QString& key, const QStringList& values)
{
    return fold(group, {key.toUtf8()}, values);
}

bool MimeAppsList::setDefault(const QString& type, const QString& desktopFile, const QStringList& aliases)
{
    const Keys keys = keysFor(type, aliases);
    bool changed = fold(defaultApplications, keys, {desktopFile});

    const qint32 added = groupIndex(addedAssociations.toUtf8());
    QStringList associated = gathered(added, keys);
    if (!associated.contains(desktopFile) || hasKey(added, keys, true)) {
        if (!associated.contains(desktopFile))
            associated.append(desktopFile);
        changed |= fold(addedAssociations, keys, associated);
    }

    const qint32 removedGroup = groupIndex(removedAssociations.toUtf8());
    QStringList removed = gathered(removedGroup, keys);
    if (removed.removeAll(desktopFile) > 0 || hasKey(removedGroup, keys, true))
        changed |= fold(removedAssociations, keys, removed);
    return changed;
}

bool MimeAppsList::removeDefault(const QString& type, const QStringList& aliases)
{
    return fold(defaultApplications, keysFor(type, aliases), {});
}

bool MimeAppsList::removeApplication(const QString& desktopFile)
{
    bool changed = false;
    for (const QString& group : {defaultApplications, addedAssociations}) {
        const QByteArray name = group.toUtf8();
        QSet<QByteArray> seen;
        for (const QByteArray& key : keys(name)) {
            if (seen.contains(key))
                continue;
            seen.insert(key);
            // The key's items as GIO reads them: those of its last line.
            std::optional<QStringList> listed = items(name, key);
            if (!listed || listed->removeAll(desktopFile) == 0)
                continue;
            changed = fold(group, {key}, *listed) || changed;
        }
    }
    return changed;
}

bool MimeAppsList::isWritableName(const QString& name)
{
    if (name.isEmpty())
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == u'[' || c == u']' || c == u'=' || c == u';';
    });
}

bool MimeAppsList::isPlainLine(QStringView line)
{
    return std::none_of(line.begin(), line.end(), [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph;
    });
}

QStringList MimeAppsList::handlerGroups()
{
    return {defaultApplications, addedAssociations, removedAssociations};
}

QList<MimeAppsList::TypeLine> MimeAppsList::typeLines(const QString& type, const QStringList& aliases) const
{
    const Keys keys = keysFor(type, aliases);
    QSet<qint32> groups;
    for (const QString& name : handlerGroups())
        if (const qint32 group = groupIndex(name.toUtf8()); group >= 0)
            groups.insert(group);
    QList<TypeLine> found;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Kind::Key && groups.contains(line.group) && keys.contains(keyOf(line)))
            found.append({i, QString::fromUtf8(m_groups[line.group]), bytesOf(line).toByteArray()});
    }
    return found;
}

QStringList MimeAppsList::typeItems(const QString& group, const QString& type,
                                    const QStringList& aliases) const
{
    return gathered(groupIndex(group.toUtf8()), keysFor(type, aliases));
}

bool MimeAppsList::setTypeItems(const QString& group, const QString& type, const QStringList& aliases,
                                const QStringList& items)
{
    return fold(group, keysFor(type, aliases), items);
}

QStringList MimeAppsList::presentHandlerGroups() const
{
    QStringList present;
    for (const QByteArray& group : m_groups)
        if (handlerGroups().contains(QString::fromUtf8(group)))
            present.append(QString::fromUtf8(group));
    return present;
}

bool MimeAppsList::restoreTypeLines(const QString& type, const QStringList& aliases,
                                    const QStringList& groupsBefore, qsizetype lineCountBefore,
                                    const QList<TypeLine>& before, const LaterTypes& later)
{
    return rewriteTypeLines(keysFor(type, aliases), groupsBefore, lineCountBefore - before.size(), &before,
                            later);
}

bool MimeAppsList::dropGroupsAddedSince(const QString& type, const QStringList& aliases,
                                        const QStringList& groupsBefore, qsizetype otherLinesBefore,
                                        const LaterTypes& later)
{
    const qsizetype typeLinesNow = typeLines(type, aliases).size();
    return rewriteTypeLines(keysFor(type, aliases), groupsBefore, otherLinesBefore + typeLinesNow, nullptr,
                            later);
}

bool MimeAppsList::rewriteTypeLines(const QList<QByteArray>& keys, const QStringList& groupsBefore,
                                    qsizetype expected, const QList<TypeLine>* putBack,
                                    const LaterTypes& later)
{
    // The new list is written out as text and read again, so it holds exactly what the reader will see.
    struct Out
    {
        QByteArray text;
        QString group; // empty before the first group
        bool isKey = false;
        bool crlf = false;
        bool terminated = true;
        bool isGroup = false;
        // A line of a type whose own lines go back later.
        bool isLater = false;
    };
    const QStringList handlers = handlerGroups();
    const QList<TypeLine> none;
    const QList<TypeLine>& before = putBack ? *putBack : none;
    QList<QByteArray> laterKeys;
    for (const QString& key : later.keys)
        if (!keys.contains(key.toUtf8()))
            laterKeys.append(key.toUtf8());
    QList<Out> out;
    out.reserve(m_lines.size() + before.size());
    for (const Line& line : std::as_const(m_lines)) {
        const QString group = line.group >= 0 ? QString::fromUtf8(m_groups[line.group]) : QString();
        const bool isKey = line.kind == Kind::Key;
        const bool inHandlerGroup = isKey && handlers.contains(group);
        if (putBack && inHandlerGroup && keys.contains(keyOf(line))) {
            // The line that ends the list keeps ending it without a line break.
            if (!line.terminated && !out.isEmpty())
                out.last().terminated = false;
            continue;
        }
        out.append({bytesOf(line).toByteArray(), group, isKey, line.crlf, line.terminated,
                    line.kind == Kind::Group, inHandlerGroup && laterKeys.contains(keyOf(line))});
    }
    // The lines the later types had then stand in the count of the lines then as those they have now.
    expected += std::count_if(out.cbegin(), out.cend(), [](const Out& line) { return line.isLater; }) -
                later.at.size();

    // Handler groups the list did not have, left with nothing to say: their headers and blank lines alone.
    int dropped = 0;
    for (const QString& group : handlers) {
        if (groupsBefore.contains(group) || groupIndex(group.toUtf8()) < 0)
            continue;
        const auto inGroup = [&](const Out& line) { return line.group == group; };
        if (std::any_of(out.cbegin(), out.cend(), [&](const Out& line) {
                return inGroup(line) && !line.isGroup && !line.text.trimmed().isEmpty();
            }))
            continue;
        out.removeIf(inGroup);
        ++dropped;
    }
    // A group added at the end of a list was set apart by a blank line.
    for (; dropped > 0 && !out.isEmpty() && out.size() > expected && out.last().text.trimmed().isEmpty();
         --dropped)
        out.removeLast();

    const auto insert = [&](qsizetype at, Out line) {
        line.crlf = at > 0 && out[at - 1].crlf;
        if (at == out.size() && !out.isEmpty()) {
            line.terminated = out.last().terminated;
            // A last line without a line break kept a "\r" at its end that the reader would now drop: a
            // second one keeps the line as it was read.
            if (!out.last().terminated && out.last().text.endsWith('\r'))
                out.last().crlf = true;
            out.last().terminated = true;
        }
        out.insert(at, std::move(line));
    };
    // A line goes back after as many of the lines that stood before it then as are still there, the later
    // types' lines not counted: those now stand in their places, or elsewhere. Of the later types' lines
    // right there, it goes after as many as stood above it then.
    const auto placeAfter = [&](qsizetype count, qsizetype laterAbove) {
        qsizetype at = 0;
        qsizetype laterPassed = 0;
        for (qsizetype counted = 0; at < out.size() && counted < count; ++at) {
            if (out[at].isLater)
                ++laterPassed;
            else
                ++counted;
        }
        for (; at < out.size() && out[at].isLater && laterPassed < laterAbove; ++at)
            ++laterPassed;
        return at;
    };
    QList<TypeLine> sorted = before;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TypeLine& a, const TypeLine& b) { return a.at < b.at; });
    for (const TypeLine& line : std::as_const(sorted)) {
        const qsizetype laterAbove =
            std::count_if(later.at.cbegin(), later.at.cend(), [&](qsizetype at) { return at < line.at; });
        qsizetype at = placeAfter(line.at - laterAbove, laterAbove);
        if (at == 0 || out[at - 1].group != line.group) {
            // The list changed around the line: it goes after the last line of its group, which comes back at
            // the end of the list when it has gone.
            const auto last = std::find_if(out.crbegin(), out.crend(),
                                           [&](const Out& other) { return other.group == line.group; });
            if (last == out.crend()) {
                insert(out.size(), {'[' + line.group.toUtf8() + ']', line.group, false, false, true, true});
                at = out.size();
            } else {
                at = out.crend() - last;
            }
        }
        insert(at, {line.text, line.group, true});
    }

    QByteArray text;
    for (const Out& line : std::as_const(out)) {
        text += line.text;
        // The reader drops a "\r" only before a line break: one that ended the list would be read as part of
        // the line.
        if (line.crlf && line.terminated)
            text += '\r';
        if (line.terminated)
            text += '\n';
    }
    if (text == this->text())
        return false;
    auto parsed = parse(text, QString());
    if (!parsed)
        return false;
    *this = std::move(*parsed);
    return true;
}

QByteArrayView MimeAppsList::bytesOf(const Line& line) const
{
    return QByteArrayView(line.written ? m_added : m_bytes).sliced(line.begin, line.size);
}

QByteArrayView MimeAppsList::keyOf(const Line& line) const
{
    return bytesOf(line).sliced(line.keyBegin, line.keyEnd - line.keyBegin);
}

QByteArrayView MimeAppsList::valueOf(const Line& line) const
{
    // After the "=", without the space before the value; the reader's copy of the value ends at a NUL.
    const QByteArrayView bytes = bytesOf(line);
    qsizetype begin = bytes.indexOf('=', line.keyEnd) + 1;
    qsizetype end = bytes.indexOf('\0', begin);
    if (end < 0)
        end = bytes.size();
    while (begin < end && isSpace(bytes[begin]))
        ++begin;
    return bytes.sliced(begin, end - begin);
}

qint32 MimeAppsList::groupIndex(QByteArrayView name) const
{
    return m_groupIndex.value(QByteArray::fromRawData(name.data(), name.size()), -1);
}

const MimeAppsList::Index& MimeAppsList::index() const
{
    if (m_index)
        return *m_index;
    // The key lines of each group counted, then placed in file order: no list per group.
    Index built;
    built.groupStarts.fill(0, m_groups.size() + 1);
    for (const Line& line : m_lines) {
        if (line.kind == Kind::Key)
            ++built.groupStarts[line.group + 1];
    }
    for (qsizetype g = 0; g < m_groups.size(); ++g)
        built.groupStarts[g + 1] += built.groupStarts[g];
    QList<qsizetype> next = built.groupStarts;
    built.keyLines.resize(built.groupStarts.last());
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind != Kind::Key)
            continue;
        built.keyLines[next[line.group]++] = i;
        built.lastLine.insert({line.group, keyOf(line).toByteArray()}, i);
    }
    m_index = std::move(built);
    return *m_index;
}

const MimeAppsList::Line* MimeAppsList::lastLineOf(qint32 group, QByteArrayView key) const
{
    if (group < 0)
        return nullptr;
    const auto& lastLine = index().lastLine;
    const auto found = lastLine.constFind({group, QByteArray::fromRawData(key.data(), key.size())});
    return found == lastLine.cend() ? nullptr : &m_lines[*found];
}

QStringList MimeAppsList::gathered(qint32 group, const Keys& keys) const
{
    if (group < 0)
        return {};
    // Each key's last line, the keys in order of their first line.
    QList<qsizetype> first(keys.size(), -1);
    QList<const Line*> last(keys.size(), nullptr);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind != Kind::Key || line.group != group)
            continue;
        const qsizetype k = keys.indexOf(keyOf(line));
        if (k < 0)
            continue;
        if (first[k] < 0)
            first[k] = i;
        last[k] = &line;
    }
    QList<qsizetype> order;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        if (first[k] >= 0)
            order.append(k);
    }
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return first[a] < first[b]; });
    QStringList items;
    for (const qsizetype k : std::as_const(order))
        items += readItems(valueOf(*last[k])).value_or(QStringList());
    return meaningful(items);
}

bool MimeAppsList::hasKey(qint32 group, const Keys& keys, bool aliasesOnly) const
{
    const Keys wanted = aliasesOnly ? keys.mid(1) : keys;
    return group >= 0 && !wanted.isEmpty() &&
           std::any_of(m_lines.begin(), m_lines.end(), [&](const Line& line) {
               return line.kind == Kind::Key && line.group == group && wanted.contains(keyOf(line));
           });
}

bool MimeAppsList::fold(const QString& group, const Keys& keys, const QStringList& items)
{
    m_index.reset();
    const qint32 index = groupIndex(group.toUtf8());
    bool placed = false;
    bool changed = false;
    qsizetype kept = 0;
    if (index >= 0) {
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            Line line = m_lines[i];
            if (line.kind == Kind::Key && line.group == index && keys.contains(keyOf(line))) {
                if (placed || items.isEmpty()) {
                    changed = true;
                    continue;
                }
                placed = true;
                // A line that already says this keeps its own spelling.
                const bool same =
                    keyOf(line) == keys.first() &&
                    meaningful(readItems(valueOf(line)).value_or(QStringList())) == meaningful(items);
                if (!same) {
                    line = makeKeyLine(index, keys.first(), items, line.crlf);
                    line.terminated = m_lines[i].terminated;
                    changed = true;
                }
            }
            m_lines[kept++] = line;
        }
        m_lines.resize(kept);
    }
    if (!placed && !items.isEmpty()) {
        insertKeyLine(group, keys.first(), items);
        changed = true;
    }
    return changed;
}

MimeAppsList::Line MimeAppsList::makeKeyLine(qint32 group, const QByteArray& key, const QStringList& items,
                                             bool crlf)
{
    Line line;
    line.kind = Kind::Key;
    line.group = group;
    line.written = true;
    line.crlf = crlf;
    line.begin = qint32(m_added.size());
    line.keyEnd = qint32(key.size());
    m_added += key + '=' + writtenItems(items);
    line.size = qint32(m_added.size()) - line.begin;
    if (crlf)
        m_added += '\r';
    m_added += '\n';
    return line;
}

void MimeAppsList::insertKeyLine(const QString& groupName, const QByteArray& key, const QStringList& items)
{
    m_index.reset();
    const QByteArray name = groupName.toUtf8();
    qint32 group = groupIndex(name);
    // New keys go after the last line of the group's first section that is not blank.
    qsizetype insertAt = -1;
    if (group >= 0) {
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const Line& line = m_lines[i];
            if (line.kind == Kind::Group && insertAt >= 0)
                break;
            if (line.kind == Kind::Group && line.group == group)
                insertAt = i + 1;
            else if (insertAt >= 0 && !bytesOf(line).trimmed().isEmpty())
                insertAt = i + 1;
        }
    }
    if (insertAt < 0) {
        terminateLastLine();
        if (!m_lines.isEmpty() && !bytesOf(m_lines.last()).trimmed().isEmpty()) {
            Line blank;
            blank.written = true;
            blank.begin = qint32(m_added.size());
            blank.group = m_lines.last().group;
            m_added += '\n';
            m_lines.append(blank);
        }
        group = qint32(m_groups.size());
        m_groups.append(name);
        m_groupIndex.insert(name, group);
        Line header;
        header.kind = Kind::Group;
        header.group = group;
        header.written = true;
        header.begin = qint32(m_added.size());
        m_added += '[' + name + ']';
        header.size = qint32(m_added.size()) - header.begin;
        m_added += '\n';
        m_lines.append(header);
        insertAt = m_lines.size();
    }
    if (insertAt == m_lines.size())
        terminateLastLine();
    const bool crlf = insertAt > 0 && m_lines[insertAt - 1].crlf;
    m_lines.insert(insertAt, makeKeyLine(group, key, items, crlf));
}

void MimeAppsList::terminateLastLine()
{
    if (m_lines.isEmpty() || m_lines.last().terminated)
        return;
    Line& last = m_lines.last();
    // A last line without a line break kept a "\r" at its end that the reader would now drop: a second one
    // keeps the line as it was read.
    const QByteArray bytes = bytesOf(last).toByteArray();
    last.crlf = bytes.endsWith('\r');
    last.terminated = true;
    last.written = true;
    last.begin = qint32(m_added.size());
    m_added += bytes;
    if (last.crlf)
        m_added += '\r';
    m_added += '\n';
}
