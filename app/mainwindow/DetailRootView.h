#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;
class BrowserSlotBanner;
class MainWindowSheets;
class StatusAlert;

// The main window's detail column: the browser-slot banner when it is due, then the page for the sidebar's
// selection (the home page, the types of all, of a category or of an app, a profile, or the empty placeholder
// when nothing is selected or the selected item is gone). It also presents the window's sheets and its status
// alert, and a click anywhere in it ends a rename of the selected category or profile while still doing its
// own work. It keeps no state of its own: everything follows the model.
class DetailRootView : public QWidget
{
    Q_OBJECT

public:
    explicit DetailRootView(AppModel& model, QWidget* parent = nullptr);
    ~DetailRootView() override;

    // The page shown now, and the key of what it shows ("home", "allTypes", "group:<id>", "profile:<id>",
    // "app:<bundle id>", or "empty").
    QWidget* page() const { return m_page; }
    QString pageKey() const { return m_pageKey; }
    BrowserSlotBanner* banner() const { return m_banner; }
    MainWindowSheets* sheets() const { return m_sheets; }
    StatusAlert* statusAlert() const { return m_statusAlert; }

    // What the selection shows now.
    static QString pageKey(const AppModel& model);
    // The placeholder shown when there is nothing to show.
    static QWidget* emptyPlaceholder();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Rebuilds the page; with `always` false only when what it shows changed.
    void route(bool always);
    QWidget* makePage();
    void commitRenameSoon();

    AppModel& m_model;
    BrowserSlotBanner* m_banner;
    QWidget* m_page = nullptr;
    QString m_pageKey;
    MainWindowSheets* m_sheets = nullptr;
    StatusAlert* m_statusAlert = nullptr;
    bool m_commitScheduled = false;
};
