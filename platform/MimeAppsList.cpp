#include "MimeAppsList.h"

#include <QStringDecoder>

#include <glib.h>

namespace {

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// Items of a key file list: separated by ";" unless escaped, kept as written.
QStringList splitItems(const QString& value)
{
    QStringList items;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            current += value[i];
            current += value[++i];
        } else if (value[i] == u';') {
            items.append(current);
            current.clear();
        } else {
            current += value[i];
        }
    }
    items.append(current);
    items.removeIf([](const QString& item) { return item.isEmpty(); });
    return items;
}

QStringList withFirst(const QString& first, QStringList rest)
{
    rest.removeAll(first);
    rest.prepend(first);
    return rest;
}

} // namespace

std::expected<MimeAppsList, QString> MimeAppsList::parse(const QByteArray& bytes, const QString& fileName)
{
    const auto unreadable = [&] {
        return std::unexpected(
            QStringLiteral("%1 cannot be read as a list of default applications, so it was left unchanged.")
                .arg(fileName));
    };
    // Exactly the parser the desktop reads the file with decides what counts as readable.
    GKeyFile* keyFile = g_key_file_new();
    const bool parsed =
        g_key_file_load_from_data(keyFile, bytes.constData(), gsize(bytes.size()), G_KEY_FILE_NONE, nullptr);
    g_key_file_free(keyFile);
    if (!parsed && !bytes.trimmed().isEmpty())
        return unreadable();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return unreadable();

    MimeAppsList list;
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString group;
    for (const QString& raw : std::as_const(lines)) {
        Line line{raw, group, {}, false};
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(u'[')) {
            group = trimmed.mid(1, trimmed.lastIndexOf(u']') - 1);
            line.group = group;
            line.isGroup = true;
        } else if (!trimmed.isEmpty() && !trimmed.startsWith(u'#')) {
            line.key = trimmed.left(trimmed.indexOf(u'=')).trimmed();
        }
        list.m_lines.append(line);
    }
    return list;
}

QByteArray MimeAppsList::text() const
{
    QByteArray bytes;
    for (const Line& line : m_lines)
        bytes += line.text.toUtf8() + '\n';
    return bytes;
}

QStringList MimeAppsList::values(const QString& group, const QString& key) const
{
    for (auto it = m_lines.crbegin(); it != m_lines.crend(); ++it) {
        if (it->group == group && it->key == key)
            return splitItems(it->text.mid(it->text.indexOf(u'=') + 1).trimmed());
    }
    return {};
}

bool MimeAppsList::setValues(const QString& group, const QString& key, const QStringList& values)
{
    const QList<Line> before = m_lines;
    qsizetype first = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].group != group || m_lines[i].key != key)
            continue;
        if (first < 0 && !values.isEmpty()) {
            first = i;
            // A key that already says this keeps its own spelling.
            if (splitItems(m_lines[i].text.mid(m_lines[i].text.indexOf(u'=') + 1).trimmed()) != values)
                m_lines[i] = lineFor(group, key, values);
        } else {
            m_lines.removeAt(i--);
        }
    }
    if (first < 0 && !values.isEmpty()) {
        // New keys go after the last line of the group's first section that is not blank.
        qsizetype insertAt = -1;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].isGroup && insertAt >= 0)
                break;
            if (m_lines[i].isGroup && m_lines[i].group == group)
                insertAt = i + 1;
            else if (insertAt >= 0 && !isBlank(m_lines[i].text))
                insertAt = i + 1;
        }
        if (insertAt < 0) {
            if (!m_lines.isEmpty() && !isBlank(m_lines.last().text))
                m_lines.append(Line{QString(), m_lines.last().group, {}, false});
            m_lines.append(Line{u'[' + group + u']', group, {}, true});
            insertAt = m_lines.size();
        }
        m_lines.insert(insertAt, lineFor(group, key, values));
    }
    return !(before.size() == m_lines.size() &&
             std::equal(before.begin(), before.end(), m_lines.begin(),
                        [](const Line& a, const Line& b) { return a.text == b.text; }));
}

bool MimeAppsList::setDefault(const QString& type, const QString& desktopFile)
{
    bool changed =
        setValues(defaultApplications, type, withFirst(desktopFile, values(defaultApplications, type)));
    changed |= setValues(addedAssociations, type, withFirst(desktopFile, values(addedAssociations, type)));
    QStringList removed = values(removedAssociations, type);
    if (removed.removeAll(desktopFile) > 0)
        changed |= setValues(removedAssociations, type, removed);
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

MimeAppsList::Line MimeAppsList::lineFor(const QString& group, const QString& key, const QStringList& values)
{
    return Line{key + u'=' + values.join(u';') + u';', group, key, false};
}
