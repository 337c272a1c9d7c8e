#pragma once

#include "SectionHeading.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <functional>

class QMenu;
class QPainter;
class QPalette;

// The heading line of one section of a type list: an icon for what the section groups by, its title, a note
// when the heading's app is not installed, and an ellipsis that opens a one-entry menu ticking or unticking
// every line of the section. A value, painted and hit-tested by the list's delegate.
class SectionHeadingView
{
public:
    struct Layout
    {
        QRect icon;
        QRect title;
        // Empty but for a missing app.
        QRect note;
        QRect ellipsis;
    };

    // The menu's one entry.
    struct MenuEntry
    {
        QString text;
        std::function<void()> action;
    };

    SectionHeading heading;
    // The pane counts every line of the section as ticked.
    bool isAllSelected = false;
    std::function<void()> onSelectAll;
    std::function<void()> onDeselectAll;

    static constexpr int iconSize = 18;
    static constexpr int spacing = 8;
    static constexpr int ellipsisSize = 16;
    static constexpr int minimumFlexibleSpace = 8;
    // Around the heading within its line: from the list's edges, above the first section's heading and
    // every later one, and below.
    static constexpr int listInset = 28;
    static constexpr int firstTopInset = 8;
    static constexpr int topInset = 26;
    static constexpr int bottomInset = 4;

    static int contentHeight(const QFont& font);
    // The whole line, insets included.
    static int lineHeight(const QFont& font, bool firstSection);
    // The heading inside its line.
    static QRect contentRect(const QRect& line, bool firstSection);

    Layout layout(const QRect& content, const QFont& font) const;
    MenuEntry menuEntry() const;
    // Adds the one entry to a menu.
    void fillMenu(QMenu& menu) const;
    // Whether the heading shows the not-installed note.
    bool showsNote() const { return heading.kind() == SectionHeading::Kind::Missing; }

    void paint(QPainter& painter, const QRect& content, const QFont& font, const QPalette& palette) const;

    static inline const QString ellipsisSymbol = QStringLiteral("ellipsis");
};
