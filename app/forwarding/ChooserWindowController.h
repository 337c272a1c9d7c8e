#pragma once

#include "AppRef.h"
#include "Chooser.h"
#include "ChooserState.h"
#include "HandlerRegistry.h"
#include "ProxyApp.h"
#include "Target.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

// The ask-every-time panel for one question: a small window on top of the others that offers the chooser's
// installed apps for the opened files and answers exactly once, with the app picked or with nothing. While it
// is the active window it takes the keys of the table below before any shortcut, also an application-wide
// one; keys typed into another window of Quorvalen (an alert on top of it, the main window) are that
// window's. Made on the heap; once shown it keeps itself until it has answered, then deletes
// itself. GUI thread only.
class ChooserWindowController : public QObject
{
    Q_OBJECT

public:
    using Completion = std::function<void(const std::optional<AppRef>&)>;
    using Reveal = std::function<void(const Target&)>;
    // Shows files in the file manager (the panel's reveal button).
    using ShowFiles = std::function<void(const QList<QUrl>&)>;

    // Offers the chooser's apps in its order, each as the registry finds it (the recorded path, else the
    // bundle identifier); apps not installed and Quorvalen itself are left out, duplicates stay. Shows
    // nothing yet. Without `reveal` the panel has no settings button.
    ChooserWindowController(const Chooser& chooser, QList<QUrl> urls, const HandlerRegistry& registry,
                            const ProxyApp& proxy, Reveal reveal, Completion completion,
                            ShowFiles showFiles = {}, QObject* parent = nullptr);
    ~ChooserWindowController() override;

    // Puts the panel on screen, centred, and activates it at once and again on the next turn of the event
    // loop, with the launcher's activation token when there is one. Called once.
    void show(const QString& activationToken = {});

    // A chooser panel of this process is on screen (from show() until its answer).
    static bool isShowing();

    ChooserState& state() { return *m_state; }
    const ChooserState& state() const { return *m_state; }
    // The panel while it is open.
    QWidget* panel() const { return m_panel; }
    bool hasFinished() const { return m_hasFinished; }

    // What a key does while a panel is open. Only Ctrl counts as a modifier; Shift, Alt and Meta are ignored,
    // except that Ctrl+Shift+C is not Ctrl+C.
    enum class KeyAction
    {
        None,
        Previous,
        Next,
        OpenSelected,
        Cancel,
        CopyPaths,
        OpenIndex
    };
    struct KeyCommand
    {
        KeyAction action = KeyAction::None;
        // For OpenIndex: the row, from 0.
        int index = -1;
        bool operator==(const KeyCommand&) const = default;
    };
    static KeyCommand command(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a key sent to `receiver` was typed into the panel (the panel is the active window).
    bool isInPanel(const QObject* receiver) const;
    bool handle(const QKeyEvent& key);
    void open(int index);
    void activate();
    void revealTarget();
    void finish(const std::optional<AppRef>& app, bool restoringFocus);
    void installMonitor();
    void removeMonitor();

    ChooserState* m_state;
    Completion m_completion;
    Reveal m_reveal;
    ShowFiles m_showFiles;
    QPointer<QWidget> m_panel;
    bool m_monitoring = false;
    bool m_hasFinished = false;
    bool m_shown = false;
};
