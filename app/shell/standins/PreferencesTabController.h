#pragma once

#include "ShellModel.h"

#include <QTabWidget>

// Stand-in for the settings window's tabs until the real pages are built: one empty page per tab. It names
// the window after the selected tab and fits the window to the page.
class PreferencesTabController : public QTabWidget
{
    Q_OBJECT

public:
    explicit PreferencesTabController(ShellModel& model, QWidget* parent = nullptr);

    // Selects `tab`; when it is already selected, only refits the window.
    void select(ShellModel::SettingsTab tab);
    ShellModel::SettingsTab selected() const;

private:
    void fitWindow();

    ShellModel& m_model;
};
