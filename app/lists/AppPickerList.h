#pragma once

#include "AppPickerOptions.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppPickerModel;
class PickerItem;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

// The content of the popover in which an application is picked: an optional heading, a filter field when
// there are 6 or more applications, the matching applications (the current one ticked), the optional action
// entries and an optional details disclosure. It changes nothing itself: every choice first calls `dismiss`
// (which closes the popover), then the caller's callback. Typing filters at once. Down and Up move a
// highlight over the applications and on to the entries under them (from none: the first line and the last
// application), in the field or, without one, in the list; Return picks the highlighted line, else in the
// field the first match.
class AppPickerList : public QWidget
{
    Q_OBJECT

public:
    struct Heading
    {
        std::optional<QString> title;
        // Shown only under a title.
        std::optional<QString> subtitle;
    };

    // `details` (taken, may be null) is the disclosure's content.
    AppPickerList(const AppPickerOptions& options, std::function<void()> dismiss, const Heading& heading = {},
                  const std::optional<AppRef>& current = std::nullopt, QWidget* details = nullptr,
                  QWidget* parent = nullptr);

    AppPickerModel* model() const { return m_model; }
    // None with fewer than 6 applications.
    QLineEdit* filterField() const { return m_filter; }
    QListView* listView() const { return m_list; }
    QLabel* emptyLabel() const { return m_empty; }
    // None without details.
    QToolButton* detailsToggle() const { return m_detailsToggle; }
    QWidget* details() const { return m_details; }

    // What Return does: dismiss and pick the highlighted application or entry; with none highlighted, the
    // first match.
    void submit();

    static constexpr int fixedWidth = 280;
    static constexpr int filterThreshold = 6;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void pick(const std::function<void()>& action);
    // Down or Up: the highlight one line further, held at the ends; false when there are no lines.
    bool moveHighlight(int key);
    // The position of the highlighted entry among the entries; -1 for none.
    int highlightedEntry() const;
    // Highlights that entry alone; -1 highlights none.
    void setHighlightedEntry(int entry);
    void updateList();

    AppPickerOptions m_options;
    std::function<void()> m_dismiss;
    AppPickerModel* m_model;
    QLineEdit* m_filter = nullptr;
    QListView* m_list = nullptr;
    QStackedWidget* m_listArea = nullptr;
    QLabel* m_empty = nullptr;
    QToolButton* m_detailsToggle = nullptr;
    QWidget* m_details = nullptr;
    // The entries under the applications, in their order.
    QList<PickerItem*> m_entries;
};
