#include "ActionMenuItem.h"

ActionMenuItem::ActionMenuItem(const QString& title, std::function<void()> handler, QObject* parent)
    : QAction(parent)
    , m_handler(std::move(handler))
{
    // Names come from the user's data: "&" is a letter, not a mnemonic.
    setText(QString(title).replace(QLatin1Char('&'), QLatin1String("&&")));
    connect(this, &QAction::triggered, this, &ActionMenuItem::run);
}

void ActionMenuItem::run()
{
    if (m_handler)
        m_handler();
}
