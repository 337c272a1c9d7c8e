/*
 * Maps the settings tabs to page indexes and refits the surrounding window whenever the page
 * changes.
 */
#include "PreferencesTabController.h"

#include "AppCopy.h"

PreferencesTabController::PreferencesTabController(ShellModel& model, QWidget* parent)
    : QTabWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("PreferencesTabs"));
    addTab(new QWidget, AppCopy::Preferences::general());
    addTab(new QWidget, AppCopy::Preferences::webLinks());
    // Connected after the pages are added, since the first addTab() already emits currentChanged.
    connect(this, &QTabWidget::currentChanged, this, &PreferencesTabController::fitWindow);
}

void PreferencesTabController::select(ShellModel::SettingsTab tab)
{
    const int index = tab == ShellModel::SettingsTab::general ? 0 : 1;
    // Setting the current index again emits no signal, so the window is fitted directly here.
    if (index == currentIndex())
        fitWindow();
    else
        setCurrentIndex(index);
}

ShellModel::SettingsTab PreferencesTabController::selected() const
{
    return currentIndex() == 1 ? ShellModel::SettingsTab::webLinks : ShellModel::SettingsTab::general;
}

void PreferencesTabController::fitWindow()
{
    QWidget* top = window();
    // Without a parent window() is this widget, and there is no window around it to fit.
    if (top == this)
        return;
    top->setWindowTitle(tabText(currentIndex()));
    top->adjustSize();
}
