#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

// The plural category of a count in a language ("zero", "one", "two", "few", "many" or "other"), by the
// language's own rules as ICU knows them.
class PluralRule
{
public:
    PluralRule() = delete;

    static QString category(qint64 count, const QLocale& locale);
};
