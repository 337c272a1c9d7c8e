#include "Changelog.h"

#include <QStringList>

namespace {

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// Every line-break character ends a line, so "\r\n" leaves an empty line between the two.
QStringList linesOf(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text.at(i))) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.mid(start));
    return lines;
}

// Four numeric characters, a dash, two, a dash, two. Only the shape is checked, not the calendar.
bool isDay(const QString& text)
{
    const QStringList pieces = text.split(u'-', Qt::KeepEmptyParts);
    if (pieces.size() != 3)
        return false;
    const qsizetype widths[] = {4, 2, 2};
    for (qsizetype i = 0; i < 3; ++i) {
        // Counted by code point, so a digit outside the basic plane counts once.
        const QList<uint> chars = pieces[i].toUcs4();
        if (chars.size() != widths[i])
            return false;
        for (const uint c : chars) {
            if (!QChar::isNumber(char32_t(c)))
                return false;
        }
    }
    return true;
}

struct Heading
{
    QString version;
    QString date;
};

// "<version> (<day>)"; the version ends at the last "(", so it may hold parentheses itself.
std::optional<Heading> releaseHeading(const QString& text)
{
    if (!text.endsWith(u')'))
        return std::nullopt;
    const qsizetype open = text.lastIndexOf(u'(');
    if (open < 0)
        return std::nullopt;
    const QString version = text.left(open).trimmed();
    const QString date = text.mid(open + 1, text.size() - open - 2);
    if (version.isEmpty() || !isDay(date))
        return std::nullopt;
    return Heading{version, date};
}

} // namespace

QString Changelog::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::Fix:
        return QStringLiteral("Fix");
    case Kind::Improved:
        return QStringLiteral("Improved");
    case Kind::New:
        return QStringLiteral("New");
    }
    return {};
}

std::optional<Changelog::Kind> Changelog::kindFromRawValue(const QString& raw)
{
    for (const Kind kind : allKinds()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QList<Changelog::Release> Changelog::parse(const QString& text)
{
    QList<Release> releases;
    std::optional<Heading> release;
    QList<Change> changes;
    std::optional<Change> change;
    QStringList details;

    auto closeChange = [&] {
        if (change) {
            change->detail = details.join(u' ');
            changes.append(*change);
        }
        change.reset();
        details.clear();
    };
    auto closeRelease = [&] {
        if (release)
            releases.append({release->version, release->date, changes});
        release.reset();
        changes.clear();
    };

    for (const QString& raw : linesOf(text)) {
        // With the line breaks gone, this trims exactly tabs and space separators.
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("### "))) {
            closeChange();
            if (!release)
                continue;
            // The kind is taken exactly as written: "fix" or "Fix " name no kind.
            const QString rest = line.mid(4);
            const qsizetype colon = rest.indexOf(u':');
            if (colon < 0)
                continue;
            const auto kind = kindFromRawValue(rest.left(colon));
            const QString title = rest.mid(colon + 1).trimmed();
            if (kind && !title.isEmpty())
                change = Change{*kind, title, {}};
        } else if (line.startsWith(QLatin1String("## "))) {
            closeChange();
            closeRelease();
            release = releaseHeading(line.mid(3));
        } else if (change && !line.isEmpty()) {
            details.append(line);
        }
    }
    closeChange();
    closeRelease();
    return releases;
}
