#include "FileNameGlobs.h"

#include "MimeListLines.h"

#include <fnmatch.h>
#include <locale.h>

#include <algorithm>

namespace {

constexpr std::string_view wildcardCharacters = "*?[";

bool isAsciiUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (isAsciiUpper(c))
            c = char(c - 'A' + 'a');
    }
    return out;
}

// Whether `pattern` may match `name` (both ASCII in lower case), letter case aside. The C locale's matching
// is byte by byte, as an ASCII name needs, and many times quicker than a multibyte locale's.
bool mayMatch(const std::string& pattern, const std::string& name)
{
    static const locale_t plain = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const locale_t before = plain ? ::uselocale(plain) : locale_t(nullptr);
    const int result = ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD);
    if (plain)
        ::uselocale(before);
    return result != FNM_NOMATCH;
}

} // namespace

void FileNameGlobs::add(const QByteArray& globs2)
{
    for (const QByteArray& line : mimeListLines(globs2)) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3 || fields[1].isEmpty() || fields[2].isEmpty()) {
            m_unclear = true;
            continue;
        }
        const QString type = QString::fromUtf8(fields[1]);
        if (fields[2] == "__NOGLOBS__") {
            m_withoutGlobs.insert(type);
            continue;
        }
        const bool caseSensitive = fields.size() > 3 && fields[3].split(',').contains("cs");
        addPattern(type, fields[2], caseSensitive);
    }
}

void FileNameGlobs::addAliases(const QByteArray& aliases)
{
    for (const QByteArray& line : mimeListLines(aliases))
        m_aliases.insert(QString::fromUtf8(line.left(line.indexOf(' '))));
}

void FileNameGlobs::addPattern(const QString& type, const QByteArray& pattern, bool caseSensitive)
{
    const std::string_view text(pattern.constData(), size_t(pattern.size()));
    // Whether a backslash escapes is the database's call.
    if (text.find('\\') != std::string_view::npos) {
        m_unclear = true;
        return;
    }
    const std::string_view rest = text.substr(1);
    const bool plainSuffix = text.front() == '*' && !rest.empty() &&
                             rest.find_first_of(wildcardCharacters) == std::string_view::npos;
    if (plainSuffix && caseSensitive) {
        m_caseSensitiveSuffixes.insert(lowered(rest));
    } else if (plainSuffix && std::ranges::none_of(rest, isAsciiUpper)) {
        m_suffixes[std::string(rest)].append(type);
    } else if (text.find_first_of(wildcardCharacters) == std::string_view::npos) {
        m_names.insert(lowered(text));
    } else {
        const std::string lower = lowered(text);
        // A bracket left open may be read as plain text: the ends stop at either bracket.
        const size_t first = lower.find_first_of("*?[]");
        const size_t last = lower.find_last_of("*?[]");
        m_wildcards.append({std::string(text), lower.substr(0, first), lower.substr(last + 1)});
    }
}

FileNameGlobs::Match FileNameGlobs::match(const QString& fileName) const
{
    // Only plain ASCII names are answered here: the case rules of other letters are the database's.
    if (m_unclear || fileName.isEmpty() ||
        !std::ranges::all_of(fileName, [](QChar c) { return c.unicode() < 0x80; }))
        return {};
    const std::string lower = lowered(fileName.toStdString());
    if (m_names.contains(lower))
        return {};
    for (const Wildcard& wildcard : m_wildcards) {
        if (lower.starts_with(wildcard.head) && lower.ends_with(wildcard.tail) &&
            mayMatch(wildcard.pattern, lower))
            return {};
    }

    const QString* sole = nullptr;
    const std::string_view name(lower);
    for (size_t from = 0; from < name.size(); ++from) {
        const std::string_view suffix = name.substr(from);
        // The database keeps one pattern for a type's suffix in two cases, and matches a suffix that is the
        // whole name in its own way.
        if (m_caseSensitiveSuffixes.contains(suffix))
            return {};
        const auto found = m_suffixes.find(suffix);
        if (found == m_suffixes.end())
            continue;
        if (from == 0)
            return {};
        for (const QString& type : found->second) {
            if (sole && *sole != type)
                return {};
            sole = &type;
        }
    }
    if (!sole)
        return {Outcome::noMatch, {}};
    if (m_withoutGlobs.contains(*sole) || m_aliases.contains(*sole))
        return {};
    return {Outcome::oneType, *sole};
}
