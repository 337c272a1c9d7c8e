#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;
class LinkButton;
#include "Popover.h"
class QLabel;
class ToggleSwitch;

// What the explanation popover of the router-mode row says, read from the model each time it is drawn: what
// router mode is, the text for on or off, and with router mode on the counts line and two remarks; with it
// off and routes still stored, that they are kept.
class RouterModeDetail final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int fixedWidth = 380;

    explicit RouterModeDetail(AppModel& model, QWidget* parent = nullptr);

    // The texts shown, in order.
    QStringList texts() const;

private:
    void refresh();

    AppModel& m_model;
};

// The home page's card with the router-mode switch: the router symbol (in the accent colour while on), the
// title, a summary with a "how it works" link that opens the explanation popover, and the switch, which sets
// router mode in the model and can be used while a change runs.
class RouterModeRow final : public QWidget
{
    Q_OBJECT

public:
    explicit RouterModeRow(AppModel& model, QWidget* parent = nullptr);

    ToggleSwitch* toggle() const { return m_switch; }
    LinkButton* howItWorks() const { return m_howItWorks; }
    bool isShowingDetail() const { return m_isShowingDetail; }
    // The explanation popover while it is open.
    Popover* detailPopover() const { return m_popover; }
    // The colour the router symbol is drawn in now.
    QColor symbolColor() const;

    void showDetail();

private:
    void refresh();

    AppModel& m_model;
    QLabel* m_symbol;
    ToggleSwitch* m_switch;
    LinkButton* m_howItWorks;
    QPointer<Popover> m_popover;
    bool m_isShowingDetail = false;
};
