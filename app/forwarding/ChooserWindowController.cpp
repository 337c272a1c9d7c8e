#include "ChooserWindowController.h"

#include "ActivationToken.h"
#include "ChooserView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace {

bool showing = false;

QList<AppRef> offeredApps(const Chooser& chooser, const HandlerRegistry& registry, const ProxyApp& proxy)
{
    QList<AppRef> apps;
    for (const Runner& runner : chooser.apps) {
        auto app = registry.application(runner);
        if (app && app->bundleID != proxy.bundleID)
            apps.append(std::move(*app));
    }
    return apps;
}

} // namespace

ChooserWindowController::ChooserWindowController(const Chooser& chooser, QList<QUrl> urls,
                                                 const HandlerRegistry& registry, const ProxyApp& proxy,
                                                 Reveal reveal, Completion completion, ShowFiles showFiles,
                                                 QObject* parent)
    : QObject(parent)
    , m_state(new ChooserState(chooser.target, offeredApps(chooser, registry, proxy), std::move(urls), this))
    , m_completion(std::move(completion))
    , m_reveal(std::move(reveal))
    , m_showFiles(std::move(showFiles))
{}

ChooserWindowController::~ChooserWindowController()
{
    removeMonitor();
    if (m_panel)
        delete m_panel.data();
    // A controller shown and destroyed before it answered still ends its panel's time on screen.
    if (m_shown && !m_hasFinished)
        showing = false;
}

bool ChooserWindowController::isShowing()
{
    return showing;
}

void ChooserWindowController::show(const QString& activationToken)
{
    if (m_shown)
        return;
    m_shown = true;
    showing = true;

    auto* panel = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    panel->setObjectName(QStringLiteral("chooserPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The panel is never a reason to quit: the dispatch that asked decides what happens after it.
    panel->setAttribute(Qt::WA_QuitOnClose, false);
    panel->setWindowTitle(QStringLiteral("Quorvalen"));

    QPointer<ChooserWindowController> self(this);
    ChooserView::Reveal revealAction;
    if (m_reveal) {
        revealAction = [self] {
            if (ChooserWindowController* controller = self.data())
                controller->revealTarget();
        };
    }
    auto* view = new ChooserView(
        *m_state,
        [self](const std::optional<AppRef>& app) {
            if (ChooserWindowController* controller = self.data())
                controller->finish(app, true);
        },
        std::move(revealAction), m_showFiles, panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(view);
    panel->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = panel->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        panel->move(frame.topLeft());
    }
    m_panel = panel;
    panel->installEventFilter(this);

    ActivationToken::prepare(panel, activationToken);
    panel->show();
    ActivationToken::complete(panel, activationToken);
    activate();
    // Window managers may hand the focus back to the window that had it once the panel is mapped; asking
    // again on the next turn settles it.
    QTimer::singleShot(0, this, [this] { activate(); });
    installMonitor();
}

void ChooserWindowController::revealTarget()
{
    // The panel answers first, without handing the focus away: the main window is about to take it.
    const Target target = m_state->target();
    const Reveal reveal = m_reveal;
    finish(std::nullopt, false);
    if (reveal)
        reveal(target);
}

void ChooserWindowController::activate()
{
    if (!m_panel || m_hasFinished)
        return;
    m_panel->raise();
    m_panel->activateWindow();
}

void ChooserWindowController::installMonitor()
{
    if (m_monitoring || !qApp)
        return;
    qApp->installEventFilter(this);
    m_monitoring = true;
}

void ChooserWindowController::removeMonitor()
{
    if (!m_monitoring)
        return;
    if (qApp)
        qApp->removeEventFilter(this);
    m_monitoring = false;
}

ChooserWindowController::KeyCommand ChooserWindowController::command(int key, Qt::KeyboardModifiers modifiers)
{
    if (!modifiers.testFlag(Qt::ControlModifier)) {
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            return {KeyAction::Previous};
        case Qt::Key_Right:
        case Qt::Key_Down:
            return {KeyAction::Next};
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return {KeyAction::OpenSelected};
        case Qt::Key_Escape:
            return {KeyAction::Cancel};
        default:
            return {};
        }
    }
    // With Ctrl: the character the key types. Qt names letters by their capital, so Shift tells "C" from "c".
    if (key == Qt::Key_C && !modifiers.testFlag(Qt::ShiftModifier))
        return {KeyAction::CopyPaths};
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return {KeyAction::OpenIndex, key - Qt::Key_1};
    return {};
}

bool ChooserWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel && event->type() == QEvent::Close && !m_hasFinished) {
        // The user closed the panel: it is closing already, so the finish must not close it again.
        m_panel = nullptr;
        finish(std::nullopt, true);
        return false;
    }
    if (!m_monitoring || m_hasFinished)
        return false;
    // Keys typed into another window (an alert on top, the main window) are that window's.
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        !isInPanel(watched))
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Claimed here, the key arrives as a key press instead of firing a shortcut of another window.
        auto* key = static_cast<QKeyEvent*>(event);
        if (command(key->key(), key->modifiers()).action == KeyAction::None)
            return false;
        key->accept();
        return true;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!handle(*key))
            return false;
        key->accept();
        return true;
    }
    default:
        return false;
    }
}

bool ChooserWindowController::isInPanel(const QObject* receiver) const
{
    if (!m_panel)
        return false;
    if (const auto* widget = qobject_cast<const QWidget*>(receiver))
        return widget->window() == m_panel;
    if (const auto* window = qobject_cast<const QWindow*>(receiver))
        return window == m_panel->windowHandle();
    return false;
}

bool ChooserWindowController::handle(const QKeyEvent& key)
{
    const KeyCommand command = ChooserWindowController::command(key.key(), key.modifiers());
    switch (command.action) {
    case KeyAction::None:
        return false;
    case KeyAction::Previous:
        m_state->move(-1);
        return true;
    case KeyAction::Next:
        m_state->move(1);
        return true;
    case KeyAction::OpenSelected:
        open(m_state->selected());
        return true;
    case KeyAction::Cancel:
        finish(std::nullopt, true);
        return true;
    case KeyAction::CopyPaths:
        m_state->copyPaths();
        return true;
    case KeyAction::OpenIndex:
        open(command.index);
        return true;
    }
    return false;
}

void ChooserWindowController::open(int index)
{
    if (index >= 0 && index < m_state->apps().size())
        finish(m_state->apps().at(index), true);
}

void ChooserWindowController::finish(const std::optional<AppRef>& app, bool restoringFocus)
{
    if (m_hasFinished)
        return;
    m_hasFinished = true;
    removeMonitor();
    if (QWidget* panel = m_panel) {
        m_panel = nullptr;
        panel->removeEventFilter(this);
        panel->close();
    }
    // Handing the focus back to the application that was in front has no counterpart on the Linux desktops:
    // closing the panel lets the window manager do it.
    Q_UNUSED(restoringFocus);
    showing = false;
    const Completion completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion)
        completion(app);
    if (m_shown)
        deleteLater();
}
