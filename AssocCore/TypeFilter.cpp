/*
 * Splits a typed search into a query and an optional kind, then tests targets against both. With a
 * kind, the query must begin the key of a target of that kind; without one, it may occur anywhere
 * in the key or, in the two-argument matches(), in the content type.
 */
#include "TypeFilter.h"

#include "Text.h"

#include <QLocale>

namespace {

// Case ignored the way the user's locale folds it.
bool containsInLocale(const QString& text, const QString& query)
{
    const QLocale locale;
    return locale.toLower(text).contains(locale.toLower(query));
}

} // namespace

TypeFilter::TypeFilter(const QString& text)
{
    const QString trimmed = Text::trimmedOf(text, [](QChar c) { return c == u' ' || c == u'\t'; });
    // The scheme marker is tested first: ".x:" searches schemes for ".x".
    if (trimmed.endsWith(u':')) {
        query = trimmed.chopped(1);
        kind = Target::Kind::UrlScheme;
    } else if (trimmed.startsWith(u'.')) {
        query = trimmed.mid(1);
        kind = Target::Kind::FileExtension;
    } else {
        query = trimmed;
    }
}

bool TypeFilter::matches(const Target& target, const std::optional<QString>& typeIdentifier) const
{
    if (query.isEmpty())
        return true;
    if (kind)
        return matches(target);
    return containsInLocale(target.key(), query) ||
           (typeIdentifier && containsInLocale(*typeIdentifier, query));
}

bool TypeFilter::matches(const Target& target) const
{
    // Tested before the kind, so a lone "." or ":" still shows targets of both kinds.
    if (query.isEmpty())
        return true;
    // ".do" finds "doc" and "docx", but not "odoc" or a scheme beginning with "do".
    if (kind)
        return target.kind() == *kind && target.key().startsWith(query, Qt::CaseInsensitive);
    return containsInLocale(target.key(), query);
}
