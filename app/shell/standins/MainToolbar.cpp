#include "MainToolbar.h"

#include <QToolBar>

MainToolbar::MainToolbar(ShellModel& model)
    : m_model(model)
    , m_toolbar(new QToolBar)
{
    m_toolbar->setObjectName(QStringLiteral("MainToolbar"));
    m_toolbar->setMovable(false);
}

MainToolbar::~MainToolbar()
{
    // A bar never handed to a window is still ours.
    if (QToolBar* bar = m_toolbar.data(); bar && !bar->parent())
        delete bar;
}

void MainToolbar::follow()
{}
