/*
 * Builds the About panel as one centred column and fills in the values read from the bundle. The
 * constructor lays out labels, links and the optional button once, then refresh() sets icon, name
 * and version, and does so again at each show event. The static helpers put a fixed text in place
 * of an Info value that is not a string.
 */
#include "AboutView.h"

#include "AppCopy.h"
#include "AppIconCache.h"
#include "AppRef.h"
#include "BundleInfo.h"
#include "LabelStyle.h"
#include "LinkButton.h"
#include "WhatsNewButton.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QVBoxLayout>

namespace {

LinkButton* link(const QString& text, const QUrl& address, const char* name)
{
    auto* button = new LinkButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(Appearance::font(Appearance::TextStyle::Subheadline));
    // The address is captured by value, since the parameter is only a reference and the click
    // comes long after this call.
    QObject::connect(button, &LinkButton::clicked, button, [address] { QDesktopServices::openUrl(address); });
    return button;
}

// Quorvalen's own icon: the application's window icon (its desktop entry's), else the icon its bundle names.
QPixmap applicationIcon(qreal ratio)
{
    const QIcon windowIcon = QApplication::windowIcon();
    if (!windowIcon.isNull())
        return windowIcon.pixmap(QSize(AboutView::iconSize, AboutView::iconSize), ratio);
    // Without a window icon the app is described as an AppRef built from its own bundle, which is
    // what the icon cache takes.
    const BundleInfo bundle = BundleInfo::main();
    const AppRef self{bundle.identifier, AboutView::name(), QUrl::fromLocalFile(bundle.bundlePath)};
    return AppIconCache::image(self, AboutView::iconSize);
}

} // namespace

AboutView::AboutView(AppModel& model, bool showsWhatsNew, std::function<void()> onWhatsNew, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("AboutView"));
    setMinimumWidth(280);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 8, 32, 20);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    m_icon = new QLabel;
    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setFixedSize(iconSize, iconSize);
    // A pixmap from the window icon can be smaller than asked for; scaling fills the fixed square
    // all the same.
    m_icon->setScaledContents(true);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);

    layout->addSpacing(10);
    // Created empty, like the version below; refresh() fills both.
    m_name = LabelStyle::label(QString(), Appearance::TextStyle::Headline);
    m_name->setObjectName(QStringLiteral("name"));
    layout->addWidget(m_name, 0, Qt::AlignHCenter);

    layout->addSpacing(4);
    m_version =
        LabelStyle::selectableLabel(QString(), Appearance::TextStyle::Caption, Appearance::Level::Secondary);
    m_version->setObjectName(QStringLiteral("version"));
    layout->addWidget(m_version, 0, Qt::AlignHCenter);

    layout->addSpacing(2);
    auto* legal = LabelStyle::label(AppCopy::App::legalLine(), Appearance::TextStyle::Caption,
                                    Appearance::Level::Secondary);
    legal->setObjectName(QStringLiteral("legal"));
    layout->addWidget(legal, 0, Qt::AlignHCenter);

    layout->addSpacing(14);
    auto* links = new QVBoxLayout;
    links->setSpacing(3);
    links->setAlignment(Qt::AlignHCenter);
    links->addWidget(link(AppCopy::App::websiteDomain(), AppCopy::App::websiteURL(), "website"), 0,
                     Qt::AlignHCenter);
    links->addWidget(link(AppCopy::App::supportAddress(), AppCopy::App::supportURL(), "support"), 0,
                     Qt::AlignHCenter);
    links->addWidget(link(AppCopy::About::termsOfUse(), AppCopy::App::termsURL(), "terms"), 0,
                     Qt::AlignHCenter);
    links->addWidget(
        link(AppCopy::About::acknowledgements(), AppCopy::App::acknowledgementsURL(), "acknowledgements"), 0,
        Qt::AlignHCenter);
    layout->addLayout(links);

    if (showsWhatsNew) {
        layout->addSpacing(20);
        // The callback is moved into the button, so onWhatsNew must not be used after this line.
        auto* whatsNew = new WhatsNewButton(std::move(onWhatsNew));
        whatsNew->setSmall(true);
        layout->addWidget(whatsNew, 0, Qt::AlignHCenter);
    }
    // Comes last because it writes to the icon, name and version labels, which must exist by then.
    refresh();
}

QString AboutView::name()
{
    const QVariant value = BundleInfo::main().value(QStringLiteral("CFBundleDisplayName"));
    // Tests the stored type and converts nothing: a number or a missing value gives the fixed
    // name, while an empty string counts as text and is returned.
    if (value.typeId() != QMetaType::QString)
        return QStringLiteral("Quorvalen");
    return value.toString();
}

QString AboutView::info(const QString& key)
{
    const QVariant value = BundleInfo::main().value(key);
    // By the same type test, a build held as the number 12 shows as "?", but as the text "12" it
    // shows as it is.
    if (value.typeId() != QMetaType::QString)
        return QStringLiteral("?");
    return value.toString();
}

void AboutView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void AboutView::refresh()
{
    // The pixel ratio is asked for at each refresh, because the panel may next be shown on a
    // screen with another scale.
    m_icon->setPixmap(applicationIcon(devicePixelRatioF()));
    m_name->setText(name());
    m_version->setText(AppCopy::About::version(info(QStringLiteral("CFBundleShortVersionString")),
                                               info(QStringLiteral("CFBundleVersion"))));
}
