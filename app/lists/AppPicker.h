#pragma once

#include "AppPickerOptions.h"

#include <QAbstractButton>

class AppPickerList;
class Popover;

// A borderless button showing the caller's label and a small chevron; a click opens a popover with the
// filterable list of its applications. Every choice made there closes the popover, then goes straight to the
// callbacks given.
class AppPicker : public QAbstractButton
{
    Q_OBJECT

public:
    // Takes `label`.
    AppPicker(const AppPickerOptions& options, QWidget* label, QWidget* parent = nullptr);

    const AppPickerOptions& options() const { return m_options; }
    QWidget* label() const { return m_label; }

    // Whether the popover is open: from a click until a choice, a click elsewhere or Escape closes it.
    bool isShowing() const { return m_popover != nullptr; }
    // The open popover's list; none while it is closed.
    AppPickerList* list() const;
    Popover* popover() const { return m_popover; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int spacing = 4;

Q_SIGNALS:
    void showingChanged(bool showing);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Opens the popover; a click while it is open leaves it open.
    void show();

    AppPickerOptions m_options;
    QWidget* m_label;
    // Set from the click until the popover says it closed.
    Popover* m_popover = nullptr;
};
