/*
 * Parses a table line by line into a hash from key to text, and notes each rejected line as a
 * problem instead of failing. Parsing never stops early, so one bad line costs only its own text.
 */
#include "TextTable.h"

#include <QFile>

#include <algorithm>

namespace {

// One pass from left to right, so an escaped backslash can't join the letter after it: the
// characters \\n become a backslash and "n", not a line break. Other pairs such as \t, and a lone
// backslash at the end, stay as written.
QString unescaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            if (next == u'n') {
                out += u'\n';
                ++i;
                continue;
            }
            if (next == u'\\') {
                out += u'\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool holdsSpace(QStringView key)
{
    return std::any_of(key.begin(), key.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

TextTable TextTable::parse(const QString& content)
{
    TextTable table;
    const QList<QStringView> lines = QStringView(content).split(u'\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // Trimming also removes the carriage return of files with Windows line ends.
        const QStringView line = lines[index].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QString where = QStringLiteral("line %1: ").arg(index + 1);
        // The first "=" divides the line, so a text may hold more of them: "a = b = c" gives key
        // "a" and text "b = c".
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            table.m_problems.append(where + QStringLiteral("no \"=\""));
            continue;
        }
        const QString key = line.first(equals).trimmed().toString();
        if (key.isEmpty() || holdsSpace(key)) {
            table.m_problems.append(where + QStringLiteral("the key is empty or holds spaces"));
            continue;
        }
        // Checked before inserting, because QHash::insert() would replace the first text.
        if (table.m_texts.contains(key)) {
            table.m_problems.append(where + QStringLiteral("\"%1\" comes twice").arg(key));
            continue;
        }
        // Trimmed before unescaping, so a line break written as \n at either end of a text
        // survives.
        table.m_texts.insert(key, unescaped(line.sliced(equals + 1).trimmed()));
    }
    return table;
}

TextTable TextTable::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(QString::fromUtf8(file.readAll()));
}

// A key with nothing after its "=" is present with an empty text, which differs from no value.
std::optional<QString> TextTable::text(const QString& key) const
{
    const auto found = m_texts.constFind(key);
    if (found == m_texts.constEnd())
        return std::nullopt;
    return *found;
}

QStringList TextTable::keys() const
{
    QStringList keys = m_texts.keys();
    // QHash keeps no stable order; sorting makes the list repeatable.
    keys.sort();
    return keys;
}
