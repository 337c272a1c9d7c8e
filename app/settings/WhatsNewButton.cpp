/*
 * Makes a captioned capsule button with a symbol that runs the given callback when clicked.
 */
#include "WhatsNewButton.h"

#include "AppCopy.h"
#include "SymbolIcons.h"

WhatsNewButton::WhatsNewButton(std::function<void()> action, QWidget* parent)
    : CapsuleButton(AppCopy::Dashboard::whatsNew(), parent)
{
    setObjectName(QStringLiteral("WhatsNewButton"));
    setIcon(SymbolIcons::icon(QStringLiteral("sparkles")));
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        // Calling an empty function would throw; a click then does nothing.
        if (action)
            action();
    });
}
