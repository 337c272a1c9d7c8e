/*
 * Lays out a fixed sidebar and detail column in a horizontal splitter, and lets the sidebar be
 * hidden and shown.
 */
#include "MainSplitViewController.h"

#include <QLabel>
#include <QVBoxLayout>

MainSplitViewController::MainSplitViewController(ShellModel& model, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
    , m_model(model)
    , m_sidebar(new QWidget)
{
    setObjectName(QStringLiteral("MainSplit"));
    m_sidebar->setObjectName(QStringLiteral("Sidebar"));
    m_sidebar->setAutoFillBackground(true);
    m_sidebar->setBackgroundRole(QPalette::AlternateBase);
    auto* layout = new QVBoxLayout(m_sidebar);
    layout->addWidget(new QLabel(QStringLiteral("Quorvalen")));
    layout->addStretch();
    auto* detail = new QWidget;
    detail->setObjectName(QStringLiteral("Detail"));
    // The splitter becomes parent of both columns; the order of these calls makes the sidebar
    // index 0 and the detail index 1.
    addWidget(m_sidebar);
    addWidget(detail);
    // Index 1 alone stretches, so extra width goes to the detail.
    setStretchFactor(1, 1);
    setSizes({240, 700});
}

void MainSplitViewController::toggleSidebar()
{
    m_sidebar->setVisible(!m_sidebar->isVisible());
}
