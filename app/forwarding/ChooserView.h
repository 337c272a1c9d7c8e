#pragma once

#include "AppRef.h"

#include <QWidget>

#include <functional>
#include <optional>

class Badge;
class ChooserState;
class QLabel;
class QToolButton;
class WindowGlass;

// The content of the chooser panel: a title naming what is being opened, one row per offered app with its
// icon, name and Ctrl+digit hint, and a footer with the first file's path, the count of further files and
// three small buttons (copy the paths, show the files in the file manager, the type's settings). It reports
// a pick through `open` and never closes the panel itself. 420 wide; its height follows the rows.
class ChooserView : public QWidget
{
    Q_OBJECT

public:
    using Open = std::function<void(const std::optional<AppRef>&)>;
    using Reveal = std::function<void()>;
    // Shows files in the file manager; fails with a sentence.
    using ShowFiles = std::function<void(const QList<QUrl>&)>;

    static constexpr int width = 420;

    // Without `reveal` there is no settings button. Without `showFiles` the reveal button does nothing.
    ChooserView(ChooserState& state, Open open, Reveal reveal, ShowFiles showFiles = {},
                QWidget* parent = nullptr);

    // The copy button has been used: it shows a check mark for the rest of the panel's life.
    bool didCopy() const { return m_didCopy; }

    // The hint of the row at `index`, from 0: "Ctrl+1" to "Ctrl+9"; rows from the tenth on have none.
    static QString hint(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void copy();

    ChooserState& m_state;
    Open m_open;
    WindowGlass* m_background = nullptr;
    QToolButton* m_copyButton = nullptr;
    bool m_didCopy = false;
};
