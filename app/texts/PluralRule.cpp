/*
 * Picks the plural category by asking ICU for the keyword of a count, with one parsed rule set
 * kept per locale name. One mutex covers both the lookup in that cache and the use of the rule set
 * it returns.
 */
#include "PluralRule.h"

#include <QHash>
#include <QMutex>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

// Guards the cache inside rulesFor(), which takes no lock itself: the caller must already hold
// this one.
QMutex rulesMutex;

// Building a rule set parses CLDR data; keep one per language for the whole run.
icu::PluralRules* rulesFor(const QString& localeName)
{
    static QHash<QString, std::shared_ptr<icu::PluralRules>> cache;
    if (const auto found = cache.constFind(localeName); found != cache.constEnd())
        return found->get();
    UErrorCode status = U_ZERO_ERROR;
    std::shared_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(localeName.toUtf8().constData()), status));
    if (U_FAILURE(status))
        rules.reset();
    // A failed load is stored too, as null, so a locale without rules is tried once and then gives
    // "other" each time.
    cache.insert(localeName, rules);
    return rules.get();
}

} // namespace

QString PluralRule::category(qint64 count, const QLocale& locale)
{
    QMutexLocker lock(&rulesMutex);
    icu::PluralRules* rules = rulesFor(locale.name());
    if (!rules)
        return QStringLiteral("other");
    const icu::UnicodeString keyword = rules->select(static_cast<double>(count));
    return QString::fromUtf16(keyword.getBuffer(), keyword.length());
}
