// A translator's text table, and every text of it through the formatter with counts and names, in
// languages with different plural rules. Also the whole input as one text.

#include "FuzzSupport.h"
#include "TextFormatter.h"
#include "TextTable.h"

#include <QLocale>

QUORVALEN_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QList<QLocale> locales{QLocale(QLocale::English), QLocale(QLocale::Russian),
                                        QLocale(QLocale::Arabic), QLocale(QLocale::Japanese)};
    static const QList<FormatArgument> arguments{qint64(1), QStringLiteral("Viewer"), qint64(-3),
                                                 qint64(1000000), QStringLiteral("%1$@ %@ %%")};
    const QString content = QString::fromUtf8(Fuzz::bytes(data, size));
    const TextTable table = TextTable::parse(content);
    for (const QString& key : table.keys()) {
        const auto text = table.text(key);
        FUZZ_CHECK(text.has_value());
        for (const QLocale& locale : locales)
            (void)TextFormatter::format(*text, arguments, locale);
    }
    (void)TextFormatter::format(content, arguments, locales.first());
    return 0;
}
