#pragma once

#include "AppRef.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class AppModel;
class OneLineLabel;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QShortcut;

// The header at the top of a detail pane: an icon (an application's, else a symbol), the name in large bold
// type, a subtitle under it. While the model holds a title draft the name becomes a rename field: every edit
// writes the model's titleDraft, Return and a focus move elsewhere commit the rename through the model,
// Escape cancels it; the field keeps Return and Escape to itself, so no default button, pane or bar shortcut
// fires with them. The header never starts a rename: another control sets the draft
// (AppModel::beginTitleEdit).
//
// On a filterable pane Ctrl+F is a window shortcut of the header, present only while the header is shown: it
// calls the model's focusFilter hook when one is installed.
//
// Owners (the detail panes) make one at the top of the pane and call setContent() when what they show
// changes:
//     auto* header = new DetailHeader(model, {.icon = GroupIcon::symbol(group), .name = group.name,
//                                             .subtitle = counts, .isFilterable = true});
class DetailHeader : public QWidget
{
    Q_OBJECT

public:
    struct Content
    {
        // A symbol name, shown when there is no application icon.
        std::optional<QString> icon;
        // The symbol's colour; none means the accent colour.
        std::optional<QColor> iconColor;
        // An application whose icon is shown; wins over `icon`.
        std::optional<AppRef> appIcon;
        QString name;
        QString subtitle;
        // The pane has a filter field: only then Ctrl+F is taken.
        bool isFilterable = false;

        bool operator==(const Content&) const = default;
    };

    DetailHeader(AppModel& model, const Content& content, QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    void setContent(const Content& content);

    // Whether the rename field shows (the model holds a draft).
    bool isRenaming() const { return m_renaming; }
    QLineEdit* renameField() const;

    static constexpr int horizontalPadding = 28;
    static constexpr int topPadding = 22;
    static constexpr int bottomPadding = 10;
    static constexpr int iconSize = 30;
    static constexpr int symbolSize = 22;
    static constexpr int titleSpacing = 10;
    static constexpr int subtitleIndent = iconSize + titleSpacing;
    static constexpr int maximumFieldWidth = 360;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followDraft();
    void refreshIcon();

    AppModel& m_model;
    Content m_content;
    bool m_renaming = false;
    QLabel* m_icon;
    OneLineLabel* m_title;
    QLineEdit* m_field;
    OneLineLabel* m_subtitle;
    QShortcut* m_find = nullptr;
};
