/*
 * Lays out an optional icon and a one-line name side by side; the constructor does all the work,
 * and m_icon stays null without an application.
 */
#include "AppLabel.h"

#include "AppIconCache.h"
#include "OneLineLabel.h"

#include <QHBoxLayout>
#include <QLabel>

AppLabel::AppLabel(const std::optional<AppRef>& app, const QString& fallback, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_name(new OneLineLabel(app ? app->name : fallback))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    if (app) {
        m_icon = new QLabel;
        m_icon->setObjectName(QStringLiteral("icon"));
        m_icon->setPixmap(AppIconCache::image(*app, iconSize));
        // The fixed size keeps names aligned between rows, whatever the pixmap's own size.
        m_icon->setFixedSize(iconSize, iconSize);
        layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    }
    m_name->setObjectName(QStringLiteral("name"));
    layout->addWidget(m_name, 1, Qt::AlignVCenter);
}
