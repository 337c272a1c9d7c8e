#pragma once

#include <QPointer>
#include <QScrollArea>

// Hosts one settings page in a scroll area with an overlay scroller. The page keeps its natural size; the
// host under it is as wide as the viewport and as tall as the larger of the viewport and the page, so a short
// page fills the window and a tall one scrolls.
class SettingsPageController : public QScrollArea
{
    Q_OBJECT

public:
    // Takes the page.
    explicit SettingsPageController(QWidget* page, QWidget* parent = nullptr);

    QWidget* page() const { return m_page; }
    // The widget the page sits in (the scroll area's document).
    QWidget* host() const { return widget(); }

    // The size the page wants: its preferred size (its height for its width where it wraps text) when that
    // has a height, else its smallest size. Empty when neither has one.
    QSize wantedSize() const;

Q_SIGNALS:
    // The page wants another size than before (it grew or shrank).
    void wantedSizeChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutHost();

    // A child of the host, so it lives as long as this controller.
    QWidget* m_page;
    QSize m_wanted;
};
