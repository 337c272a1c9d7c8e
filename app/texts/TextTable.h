#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// One language's table of interface texts, read from a plain text file that a translator can edit:
//
//   # A comment.
//   sidebar.apps = Apps
//   handBack.report = Handed %1$ld file %1${one:type|other:types} back to other apps.
//
// One text per line: a key, "=", and the text (see TextFormatter for its placeholders). Blank lines and lines
// beginning with "#" are skipped. Spaces around keys and texts are dropped; in a text "\n" is a line break
// and
// "\\" a backslash. A line without "=" or with a key holding spaces is a problem and is skipped; when a key
// comes twice, the first text counts and the second is a problem.
class TextTable
{
public:
    static TextTable parse(const QString& content);
    // A missing or unreadable file gives an empty table.
    static TextTable load(const QString& path);

    std::optional<QString> text(const QString& key) const;
    QStringList keys() const;
    // One line per skipped line of the file, "line <n>: <why>".
    QStringList problems() const { return m_problems; }

private:
    QHash<QString, QString> m_texts;
    QStringList m_problems;
};
