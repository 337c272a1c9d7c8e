#pragma once

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QToolBar>

#include <optional>

class AppModel;
class MainSplitViewController;
class QAction;
class QLineEdit;
class QMenu;
class QWidget;

// The main window's toolbar, kept in step with the model. Its fixed leading items (the sidebar toggle, a
// space as wide as the sidebar, a flexible space) always stay; after them come the items the sidebar's
// selection wants: the quick jump and What's New on the home page; Apply, the record menu, tick mode and the
// filter for a profile; the record menu, Add, tick mode and the filter for a category; tick mode and the
// filter for all types and for an app. Each item's state (enabled, highlighted, symbol, menu, filter text)
// follows the model. Changes of the model within one turn of the event loop lead to one update on the next.
class MainToolbar : public QObject
{
    Q_OBJECT

public:
    // The items' identifiers.
    static inline const QString jumpItem = QStringLiteral("jump");
    static inline const QString whatsNewItem = QStringLiteral("whatsNew");
    static inline const QString applyItem = QStringLiteral("apply");
    static inline const QString recordItem = QStringLiteral("record");
    static inline const QString searchItem = QStringLiteral("search");
    static inline const QString addItem = QStringLiteral("add");
    static inline const QString selectItem = QStringLiteral("select");
    // The fixed items' identifiers, in order.
    static const QStringList fixed;
    static constexpr int searchWidth = 220;

    explicit MainToolbar(AppModel& model, QObject* parent = nullptr);
    ~MainToolbar() override;

    // The bar to put on the window; the window takes it over.
    QToolBar* toolbar() const { return m_toolbar; }
    QMainWindow* window() const { return m_window; }
    // The window the delete question is asked for; without one nothing is deleted.
    void setWindow(QMainWindow* window) { m_window = window; }
    // The split view whose sidebar the toggle shows and hides and whose width the leading space follows.
    void trackSidebar(MainSplitViewController* split);

    // Keeps the bar in step with the model from now on; called once.
    void follow();
    // Puts the focus into the filter field with its text selected; nothing without the field.
    void focusFilter();

    // The identifiers the selection wants, and those shown after the fixed items.
    QStringList wanted() const;
    QStringList shown() const { return m_shown; }
    // The bar's item with an identifier (fixed ones included), and the widget that shows it.
    QAction* item(const QString& identifier) const;
    QWidget* itemWidget(const QString& identifier) const;
    QLineEdit* searchField() const;

    // The items' actions.
    void jump();
    void whatsNew();
    void applyProfile();
    void toggleSelecting();
    void addTypes(QWidget* anchor);
    void filterChanged(const QString& text);

Q_SIGNALS:
    // After every update of the bar.
    void updated();

private:
    void scheduleUpdate();
    void update();
    QWidget* makeItem(const QString& identifier);
    void configure(QAction* item);
    QMenu* recordMenu(QWidget* parent);
    void duplicateSelected();
    void confirmDelete(const QString& name);
    void placeSidebarSpace(int sidebarWidth);
    std::optional<QString> recordName() const;

    AppModel& m_model;
    QPointer<QToolBar> m_toolbar;
    QPointer<QMainWindow> m_window;
    QPointer<MainSplitViewController> m_split;
    QWidget* m_sidebarSpace = nullptr;
    QStringList m_shown;
    bool m_following = false;
    bool m_updateScheduled = false;
};
