#pragma once

#include <QSplitter>

#include <memory>
#include <optional>

class AppModel;
class DetailRootView;
class UserDefaults;

// The main window's content: the sidebar and the detail column side by side. The sidebar is 180 to 420 px
// wide and can be collapsed; the detail column is at least 520 px and takes every change of the window's
// width. The sidebar's width is kept in user defaults as the number "MainSplit" and restored by the next
// window; a stored value that is not a number, or lies outside the sidebar's limits, gives the default
// placement. Once per window, at the first layout, a sidebar narrower than 200 px is widened to 240 px.
class MainSplitViewController : public QSplitter
{
    Q_OBJECT

public:
    static inline const QString autosaveKey = QStringLiteral("MainSplit");
    static constexpr int sidebarMinimum = 180;
    static constexpr int sidebarMaximum = 420;
    static constexpr int detailMinimum = 520;
    // The width the one-time placement gives a narrow sidebar, and the width without a usable stored one.
    static constexpr int placedWidth = 240;
    static constexpr int narrowBelow = 200;

    MainSplitViewController(AppModel& model, std::shared_ptr<UserDefaults> defaults,
                            QWidget* parent = nullptr);

    QWidget* sidebar() const { return m_sidebar; }
    DetailRootView* detail() const { return m_detail; }
    // The sidebar's width now; 0 while it is collapsed.
    int sidebarWidth() const;
    bool hasPlacedDivider() const { return m_hasPlacedDivider; }

    // The stored width when it is a usable one.
    static std::optional<int> storedWidth(const UserDefaults& defaults);

public Q_SLOTS:
    // Collapses the sidebar, or brings it back at the width it had.
    void toggleSidebar();

Q_SIGNALS:
    // The sidebar's width changed (dragged, collapsed, restored or placed).
    void sidebarWidthChanged(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeDividerOnce();
    void dividerMoved();

    AppModel& m_model;
    std::shared_ptr<UserDefaults> m_defaults;
    QWidget* m_sidebar;
    DetailRootView* m_detail;
    bool m_hasPlacedDivider = false;
    // The width to bring a collapsed sidebar back at.
    int m_expandedWidth = placedWidth;
};
