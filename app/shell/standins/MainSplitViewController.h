#pragma once

#include <QSplitter>

class ShellModel;

// Stand-in for the main window's content until the real split view is built: a sidebar and a detail column,
// both empty but for the product name, with the same interface.
class MainSplitViewController : public QSplitter
{
    Q_OBJECT

public:
    explicit MainSplitViewController(ShellModel& model, QWidget* parent = nullptr);

    QWidget* sidebar() const { return m_sidebar; }

public Q_SLOTS:
    void toggleSidebar();

private:
    ShellModel& m_model;
    QWidget* m_sidebar;
};
