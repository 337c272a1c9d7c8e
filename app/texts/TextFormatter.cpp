#include "TextFormatter.h"

#include "PluralRule.h"

#include <optional>

namespace {

struct Placeholder
{
    enum class Kind
    {
        Object,
        Count,
        Plural,
        Unknown
    };
    Kind kind = Kind::Unknown;
    std::optional<qsizetype> position; // from 1
    QStringView variants;              // the inside of a plural block
    qsizetype end = 0;                 // index just after the placeholder
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Texts nested deeper than this are malformed: they render as empty text rather than recurse without end.
constexpr int maxNesting = 32;

// Where each "{" of a text is closed, found in one pass: closing[i] is the index of the "}" that closes the
// "{" at i, or -1. A "}" closes the latest "{" still open; one with none open is plain text. Empty when the
// nesting goes deeper than maxNesting.
std::optional<QList<qsizetype>> closingBraces(QStringView text)
{
    QList<qsizetype> closing(text.size(), -1);
    QList<qsizetype> open;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'{') {
            if (open.size() == maxNesting)
                return std::nullopt;
            open.append(i);
        } else if (text[i] == u'}' && !open.isEmpty()) {
            closing[open.takeLast()] = i;
        }
    }
    return closing;
}

// Reads the placeholder whose "%" is at `start` (not "%%") of `text`, which begins at `offset` in the whole
// text whose braces `closing` maps.
Placeholder readPlaceholder(QStringView text, qsizetype start, qsizetype offset,
                            const QList<qsizetype>& closing)
{
    Placeholder p;
    qsizetype i = start + 1;
    qsizetype digitsEnd = i;
    while (digitsEnd < text.size() && isDigit(text[digitsEnd]))
        ++digitsEnd;
    if (digitsEnd > i && digitsEnd < text.size() && text[digitsEnd] == u'$') {
        bool ok = false;
        const qlonglong position = text.sliced(i, digitsEnd - i).toLongLong(&ok);
        p.position = ok ? position : 0; // an absurd position names no argument
        i = digitsEnd + 1;
    }

    const QStringView rest = text.sliced(i);
    if (rest.startsWith(u'@')) {
        p.kind = Placeholder::Kind::Object;
        p.end = i + 1;
    } else if (rest.startsWith(u"ld")) {
        p.kind = Placeholder::Kind::Count;
        p.end = i + 2;
    } else if (rest.startsWith(u"lld")) {
        p.kind = Placeholder::Kind::Count;
        p.end = i + 3;
    } else if (rest.startsWith(u'{')) {
        const qsizetype closeInWhole = closing[offset + i];
        const qsizetype close = closeInWhole < 0 ? -1 : closeInWhole - offset;
        if (close < 0 || close >= text.size()) {
            p.end = text.size(); // an unclosed block swallows the rest rather than show half of it
        } else {
            p.kind = Placeholder::Kind::Plural;
            p.variants = text.sliced(i + 1, close - i - 1);
            p.end = close + 1;
        }
    } else {
        // Some other conversion: skip its flags, width, precision and length, then the conversion itself.
        static const QString modifiers = QStringLiteral("-+ #0123456789.*hlqLjzt'");
        while (i < text.size() && modifiers.contains(text[i]))
            ++i;
        p.end = i < text.size() ? i + 1 : i;
    }
    return p;
}

// The variants of a plural block, split at the "|" that are not inside a nested block.
QList<QStringView> splitVariants(QStringView block)
{
    QList<QStringView> parts;
    int depth = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i < block.size(); ++i) {
        if (block[i] == u'{')
            ++depth;
        else if (block[i] == u'}')
            --depth;
        else if (block[i] == u'|' && depth == 0) {
            parts.append(block.sliced(from, i - from));
            from = i + 1;
        }
    }
    parts.append(block.sliced(from));
    return parts;
}

class Formatting
{
public:
    Formatting(QStringView whole, QList<qsizetype> closing, const QList<FormatArgument>& arguments,
               const QLocale& locale, const QLocale& language)
        : m_whole(whole)
        , m_closing(std::move(closing))
        , m_arguments(arguments)
        , m_locale(locale)
        , m_language(language)
    {
        m_locale.setNumberOptions(m_locale.numberOptions() | QLocale::OmitGroupSeparator);
    }

    // Fills `text`, the whole text or a part of it.
    QString run(QStringView text)
    {
        const qsizetype offset = text.data() - m_whole.data();
        QString out;
        out.reserve(text.size());
        qsizetype i = 0;
        while (i < text.size()) {
            const qsizetype percent = text.indexOf(u'%', i);
            if (percent < 0) {
                out += text.sliced(i);
                break;
            }
            out += text.sliced(i, percent - i);
            if (percent + 1 < text.size() && text[percent + 1] == u'%') {
                out += u'%';
                i = percent + 2;
                continue;
            }
            const Placeholder placeholder = readPlaceholder(text, percent, offset, m_closing);
            out += fill(placeholder);
            i = placeholder.end;
        }
        return out;
    }

private:
    const FormatArgument* argument(const Placeholder& p)
    {
        const qsizetype index = p.position ? *p.position - 1 : m_next++;
        if (index < 0 || index >= m_arguments.size())
            return nullptr;
        return &m_arguments[index];
    }

    QString fill(const Placeholder& p)
    {
        switch (p.kind) {
        case Placeholder::Kind::Object: {
            const FormatArgument* value = argument(p);
            const QString* text = value ? std::get_if<QString>(value) : nullptr;
            return text ? *text : QString();
        }
        case Placeholder::Kind::Count: {
            const FormatArgument* value = argument(p);
            const qint64* count = value ? std::get_if<qint64>(value) : nullptr;
            return count ? m_locale.toString(*count) : QString();
        }
        case Placeholder::Kind::Plural:
            return plural(p);
        case Placeholder::Kind::Unknown:
            break;
        }
        return {};
    }

    QString plural(const Placeholder& p)
    {
        // A block chooses by a count it names; it never takes the next argument in turn.
        if (!p.position)
            return {};
        const FormatArgument* value = argument(p);
        const qint64* count = value ? std::get_if<qint64>(value) : nullptr;
        if (!count)
            return {};
        const QString category = PluralRule::category(*count, m_language);
        std::optional<QStringView> chosen;
        std::optional<QStringView> other;
        for (const QStringView variant : splitVariants(p.variants)) {
            const qsizetype colon = variant.indexOf(u':');
            if (colon < 0)
                return {};
            const QStringView name = variant.first(colon).trimmed();
            const QStringView body = variant.sliced(colon + 1);
            if (name == category && !chosen)
                chosen = body;
            if (name == u"other" && !other)
                other = body;
        }
        if (!chosen)
            chosen = other;
        return chosen ? run(*chosen) : QString();
    }

    QStringView m_whole;
    QList<qsizetype> m_closing;
    const QList<FormatArgument>& m_arguments;
    QLocale m_locale;
    // The language the text is written in: its plural forms are that language's.
    QLocale m_language;
    qsizetype m_next = 0;
};

} // namespace

QString TextFormatter::format(QStringView text, const QList<FormatArgument>& arguments, const QLocale& locale)
{
    return format(text, arguments, locale, locale);
}

QString TextFormatter::format(QStringView text, const QList<FormatArgument>& arguments, const QLocale& locale,
                              const QLocale& language)
{
    auto closing = closingBraces(text);
    if (!closing)
        return {};
    return Formatting(text, std::move(*closing), arguments, locale, language).run(text);
}
