#include "ReleaseRow.h"

#include "ChangeRow.h"
#include "LabelStyle.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace {

constexpr int versionColumnWidth = 80;

// "yyyy-MM-dd" and nothing else: ASCII digits only, no signs, no spaces, no short fields, a real day. The
// result is a day without a time, so no time zone can move it.
std::optional<QDate> strictDate(const QString& text)
{
    if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return std::nullopt;
    for (const qsizetype position : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const char16_t character = text.at(position).unicode();
        if (character < u'0' || character > u'9')
            return std::nullopt;
    }
    const QDate date(text.first(4).toInt(), text.sliced(5, 2).toInt(), text.sliced(8, 2).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The user's locale as ICU names it; the C locale is ICU's POSIX English.
icu::Locale icuLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US_POSIX");
    return icu::Locale(locale.name().toUtf8().constData());
}

// One formatter per locale, made on first use: the locale's own pattern for an abbreviated month and a
// four-digit year, in UTC (the dates are days, and a day at noon UTC is that day).
const icu::SimpleDateFormat* monthFormatter(const QLocale& locale)
{
    static QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formatters;
    const QString key = locale.name();
    if (const auto found = formatters.constFind(key); found != formatters.cend())
        return found->get();

    const icu::Locale where = icuLocale(locale);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(where, status));
    std::shared_ptr<icu::SimpleDateFormat> formatter;
    if (U_SUCCESS(status)) {
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"MMMyyyy"), status);
        if (U_SUCCESS(status)) {
            formatter = std::make_shared<icu::SimpleDateFormat>(pattern, where, status);
            if (U_SUCCESS(status))
                formatter->setTimeZone(*icu::TimeZone::getGMT());
            else
                formatter.reset();
        }
    }
    formatters.insert(key, formatter);
    return formatter.get();
}

} // namespace

QString ReleaseRow::month(const QString& date)
{
    const std::optional<QDate> day = strictDate(date);
    if (!day)
        return date;
    const icu::SimpleDateFormat* formatter = monthFormatter(QLocale());
    if (!formatter)
        return date;
    const QDateTime noon(*day, QTime(12, 0), Qt::UTC);
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(noon.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

ReleaseRow::ReleaseRow(const Changelog::Release& release, QWidget* parent)
    : QWidget(parent)
    , m_release(release)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->setSpacing(20);

    auto* left = new QWidget;
    left->setFixedWidth(versionColumnWidth);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(2);
    leftColumn->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* version = LabelStyle::selectableLabel(release.version, Appearance::TextStyle::Callout,
                                                Appearance::Level::Primary, QFont::DemiBold);
    version->setObjectName(QStringLiteral("version"));
    leftColumn->addWidget(version);
    auto* monthLabel = LabelStyle::selectableLabel(month(release.date), Appearance::TextStyle::Caption,
                                                   Appearance::Level::Secondary);
    monthLabel->setObjectName(QStringLiteral("month"));
    leftColumn->addWidget(monthLabel);
    layout->addWidget(left, 0, Qt::AlignTop);

    auto* right = new QVBoxLayout;
    right->setSpacing(14);
    right->setContentsMargins(0, 0, 0, 0);
    for (const Changelog::Change& change : release.changes)
        right->addWidget(new ChangeRow(change));
    right->addStretch(1);
    layout->addLayout(right, 1);
}
