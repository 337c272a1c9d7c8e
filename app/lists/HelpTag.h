#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;
class QPalette;
class QWidget;
class Popover;

// The small tinted capsule of a type row that names a state in a word and a question mark, and explains it
// in a popover when clicked. A row delegate lays it out, paints it and hit-tests it; it is not a widget, so
// rebuilt rows never leave one behind.
class HelpTag
{
public:
    HelpTag(const QString& text, const QString& help, const std::optional<QColor>& tint = std::nullopt);

    const QString& text() const { return m_text; }
    const QString& help() const { return m_help; }
    const std::optional<QColor>& tint() const { return m_tint; }

    // The tag's type: 10 px, semibold.
    static QFont font(const QFont& base);
    // The tag at its natural size: never wrapped or stretched.
    QSize sizeHint(const QFont& base) const;

    // The word's colour: the tint, else the secondary text colour.
    QColor foreground(const QPalette& palette) const;
    // The capsule's fill: the tint at 18 %, else the quaternary fill.
    QColor fill(const QPalette& palette) const;

    // Paints the tag into `rect` (laid out at sizeHint's size).
    void paint(QPainter& painter, const QRect& rect, const QFont& base, const QPalette& palette) const;
    // Whether a point lies on the capsule in `rect`: its rounded ends' corners do not count.
    static bool contains(const QRect& rect, const QPointF& point);

    // Opens the tag's explanation against `rect` of `anchor`; the popover closes on a click elsewhere.
    Popover* showHelp(QWidget* anchor, const QRect& rect) const;
    // The explanation's content: the text wrapped at 280 px, never cut short.
    static QWidget* helpContent(const QString& help);

    static constexpr int horizontalInset = 7;
    static constexpr int verticalInset = 2;
    static constexpr int spacing = 3;
    static constexpr int fontPixelSize = 10;
    static constexpr int helpWidth = 280;
    static constexpr int helpPadding = 14;
    static inline const QString symbol = QStringLiteral("questionmark.circle");

private:
    QString m_text;
    QString m_help;
    std::optional<QColor> m_tint;
};
