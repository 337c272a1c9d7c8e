#pragma once

#include "OutsideClickMonitor.h"

#include <QDialog>
#include <QPointer>

class AppModel;
class JumpModel;
class QLabel;
class QLineEdit;
class QListView;

// The quick jump palette over the main window: a query field and the matching profiles, apps and file types.
// Arrows move the highlight (wrapping), Return or a click jumps, Escape closes; the pointer over a row
// highlights it and typing puts the highlight back on the first row. A press in the main window behind it
// closes it and goes no further. Open while the model's isShowingJump is set; it closes itself when that
// clears, and clears it when it closes.
//
// Window-modal in effect: it is shown as a plain dialog over its parent (a window Qt itself blocked would
// drop the presses the palette must see), and the window behind takes no clicks while it is up.
class JumpView : public QDialog
{
    Q_OBJECT

public:
    static constexpr int paletteWidth = 440;

    explicit JumpView(AppModel& model, QWidget* parent = nullptr);
    ~JumpView() override;

    JumpModel* entries() const { return m_entries; }
    QLineEdit* queryField() const { return m_query; }
    QListView* list() const { return m_list; }
    int highlighted() const { return m_highlighted; }
    // Whether an outside-click monitor is installed.
    bool isMonitoringClicks() const { return m_monitor != nullptr; }

    void setVisible(bool visible) override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves the highlight by `delta` among `count` rows, wrapping; false (the key is left alone) without
    // rows.
    bool moveHighlight(int delta, int count);
    void setHighlighted(int row);
    void choose(int row);
    void queryChanged(const QString& text);
    void refresh();
    void closeOnClickOutside();
    void placeOverParent();

    AppModel& m_model;
    JumpModel* m_entries;
    QLineEdit* m_query = nullptr;
    QWidget* m_divider = nullptr;
    QLabel* m_noMatches = nullptr;
    QWidget* m_listBox = nullptr;
    QListView* m_list = nullptr;
    int m_highlighted = 0;
    QPointer<OutsideClickMonitor> m_monitor;
};
