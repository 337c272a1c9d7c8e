#pragma once

#include "FormatArgument.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>

// Fills the placeholders of a text from the text tables. The tables are edited by translators, so a text is
// outside input: every placeholder is checked against the argument list, and one that names a missing
// argument, an argument of the other type, or a conversion the tables do not use renders as empty text.
//
// Placeholders:
//   %@  %ld        the next argument, as text or as a count (also %lld)
//   %2$@  %1$ld    the argument at that position (from 1), so a translation may reorder them
//   %%             a percent sign
//   %1${one:type|other:types}
//                  the variant for the plural category of the count at that position, by the rules of the
//                  text's language; "other" stands in for a missing category. A variant may hold
//                  placeholders.
// Counts are written in the locale's digits without group separators.
class TextFormatter
{
public:
    TextFormatter() = delete;

    static QString format(QStringView text, const QList<FormatArgument>& arguments, const QLocale& locale);
    // As above, with the plural forms of `language`, the language the text is written in, which need not be
    // the locale's (a French locale may read the English table).
    static QString format(QStringView text, const QList<FormatArgument>& arguments, const QLocale& locale,
                          const QLocale& language);
};
