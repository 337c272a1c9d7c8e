#include "NameMatch.h"

#include <QHash>
#include <QLocale>

#include <unicode/ucol.h>
#include <unicode/usearch.h>

#include <memory>

namespace {

const UChar* icuText(const QString& text)
{
    return reinterpret_cast<const UChar*>(text.utf16());
}

// The locale's collator at the secondary strength (case ignored, accents not), made once per locale; none
// where ICU has none.
UCollator* collator()
{
    // The C locale names no language: names are compared as English ones, as the name orders do.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    thread_local QHash<QString, std::shared_ptr<UCollator>> byLocale;
    const QString name = locale.name();
    if (const auto found = byLocale.constFind(name); found != byLocale.cend())
        return found->get();
    UErrorCode status = U_ZERO_ERROR;
    std::shared_ptr<UCollator> made(ucol_open(name.toUtf8().constData(), &status), &ucol_close);
    if (U_FAILURE(status))
        made.reset();
    else
        ucol_setStrength(made.get(), UCOL_SECONDARY);
    byLocale.insert(name, made);
    return made.get();
}

} // namespace

bool NameMatch::contains(const QString& name, const QString& text)
{
    if (text.isEmpty())
        return true;
    if (name.isEmpty())
        return false;
    UCollator* const rules = collator();
    if (!rules)
        return name.contains(text, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UStringSearch, decltype(&usearch_close)> search(
        usearch_openFromCollator(icuText(text), int32_t(text.size()), icuText(name), int32_t(name.size()),
                                 rules, nullptr, &status),
        &usearch_close);
    if (U_FAILURE(status) || !search)
        return name.contains(text, Qt::CaseInsensitive);
    const int32_t found = usearch_first(search.get(), &status);
    return U_SUCCESS(status) && found != USEARCH_DONE;
}
