#pragma once

#include <QCursor>
#include <QObject>

#include <functional>

class QAbstractItemView;

// The question-mark pointer shown over help tags: the filled question mark at 16 px with its hot spot in the
// middle, made once; the arrow when the symbol set has no question mark.
namespace HelpCursor {
const QCursor& shared();
} // namespace HelpCursor

// Keeps an area's own cursor the help cursor exactly while the pointer is over a tag, working it out anew on
// every move, on leaving, and whenever the owner says the content changed (recompute()). Nothing is pushed
// or popped, so a rebuilt row can never leave the help cursor behind.
class HelpCursorTracker : public QObject
{
    Q_OBJECT

public:
    // `isOverTag` takes a position in the area's coordinates.
    HelpCursorTracker(QWidget* area, std::function<bool(const QPoint&)> isOverTag);
    // For a list: the view's viewport, worked out again after every change of the view's model and scroll.
    HelpCursorTracker(QAbstractItemView* view, std::function<bool(const QPoint&)> isOverTag);

    bool isShowingHelpCursor() const { return m_showing; }

public Q_SLOTS:
    // Works the cursor out for where the pointer is now.
    void recompute();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(bool overTag);

    // The tracker's parent: it lives as long as the area.
    QWidget* m_area;
    std::function<bool(const QPoint&)> m_isOverTag;
    bool m_showing = false;
};
