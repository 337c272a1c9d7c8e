/*
 * Keeps the dialog over the owner in line with the model's values. A model signal opens or closes
 * nothing itself: it goes through schedule(), whose zero timer runs refresh(), and that leaves the
 * current sheet, dismisses it or opens the first one due. A close reaches finished(), which
 * forgets the dialog, writes the value back if the user closed it, and schedules another look.
 * m_dialog and m_shown are set and cleared together, while m_dismissing tells the model's closes
 * from the user's.
 */
#include "MainWindowSheets.h"

#include "AppModel.h"
#include "ChooserSheet.h"
#include "JumpView.h"
#include "NewProfileSheet.h"
#include "RouterIntroView.h"
#include "WhatsNewView.h"

#include <QDialog>
#include <QTimer>


MainWindowSheets::MainWindowSheets(AppModel& model, QWidget* owner)
    : QObject(owner)
    , m_model(model)
    , m_owner(owner)
{
    for (auto changed : {&AppModel::newProfileNameChanged, &AppModel::editingChooserChanged,
                         &AppModel::isShowingWhatsNewChanged, &AppModel::isShowingJumpChanged,
                         &AppModel::isShowingRouterIntroChanged})
        connect(&model, changed, this, &MainWindowSheets::schedule);
    // Values set before this object existed send it no signal, so the first look is asked for
    // here.
    schedule();
}

MainWindowSheets::~MainWindowSheets()
{
    // The window is going: its sheet goes with it, and the model keeps its values for the next window.
    if (QDialog* dialog = m_dialog.data()) {
        m_dismissing = true;
        // Cut before the delete, so that nothing the dialog emits on its way out reaches
        // finished() and writes to the model.
        disconnect(dialog, nullptr, this, nullptr);
        delete dialog;
    }
}

bool MainWindowSheets::isDue(const AppModel& model, Sheet sheet)
{
    switch (sheet) {
    case Sheet::NewProfile:
        return model.newProfileName().has_value();
    case Sheet::Chooser:
        return model.editingChooser().has_value();
    case Sheet::WhatsNew:
        return model.isShowingWhatsNew();
    case Sheet::Jump:
        return model.isShowingJump();
    case Sheet::RouterIntro:
        return model.isShowingRouterIntro();
    }
    return false;
}

std::optional<MainWindowSheets::Sheet> MainWindowSheets::due(const AppModel& model)
{
    // The list's order is the priority: with the chooser and the jump both asked for, the chooser
    // is returned and the jump waits until it closes.
    for (Sheet sheet : {Sheet::NewProfile, Sheet::Chooser, Sheet::WhatsNew, Sheet::Jump, Sheet::RouterIntro})
        if (isDue(model, sheet))
            return sheet;
    return std::nullopt;
}

void MainWindowSheets::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before refresh(), so a value that changes while it runs gets a look of its own.
        m_scheduled = false;
        refresh();
    });
}

void MainWindowSheets::refresh()
{
    if (!m_owner)
        return;
    if (m_dialog && m_shown) {
        if (!isDue(m_model, *m_shown)) {
            dismiss();
        } else if (*m_shown == Sheet::Chooser && m_model.editingChooser()->target.key() != m_chooserKey) {
            dismiss();
        } else {
            // A sheet whose value still stands stays up, even if one earlier in the order has
            // become due meanwhile.
            return;
        }
    }
    if (const std::optional<Sheet> next = due(m_model))
        open(*next);
}

void MainWindowSheets::open(Sheet sheet)
{
    QDialog* dialog = make(sheet);
    // finished() and dismiss() delete the dialog, so Qt must not do it on close as well.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    m_dialog = dialog;
    m_shown = sheet;
    if (sheet == Sheet::Chooser)
        m_chooserKey = m_model.editingChooser()->target.key();
    connect(dialog, &QDialog::finished, this, &MainWindowSheets::finished);
    // The jump palette sets its own modality when shown: a window Qt blocks would drop its outside clicks.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

void MainWindowSheets::dismiss()
{
    QDialog* dialog = m_dialog.data();
    if (!dialog)
        return;
    m_dismissing = true;
    // Closed as the model asks, not as the user would: nothing is written back.
    dialog->done(QDialog::Rejected);
    m_dismissing = false;
    // A dialog already hidden tells no "finished"; forget it all the same.
    if (m_dialog == dialog) {
        disconnect(dialog, nullptr, this, nullptr);
        m_dialog = nullptr;
        m_shown.reset();
        dialog->deleteLater();
    }
}

void MainWindowSheets::finished()
{
    auto* dialog = qobject_cast<QDialog*>(sender());
    // Only the current dialog counts; a late signal from another must not clear its state.
    if (!dialog || dialog != m_dialog)
        return;
    // Copied because m_shown is emptied before the value is written back.
    const std::optional<Sheet> sheet = m_shown;
    disconnect(dialog, nullptr, this, nullptr);
    m_dialog = nullptr;
    m_shown.reset();
    // Not deleted at once: this runs inside the dialog's own signal.
    dialog->deleteLater();
    // A chooser sheet that closed because another type's rule replaced its own leaves that rule alone.
    const bool replaced = sheet == Sheet::Chooser &&
                          (!m_model.editingChooser() || m_model.editingChooser()->target.key() != m_chooserKey);
    if (!m_dismissing && sheet && !replaced)
        writeBack(*sheet);
    schedule();
}

void MainWindowSheets::writeBack(Sheet sheet)
{
    // A value the sheet's own action already cleared is left alone.
    if (!isDue(m_model, sheet))
        return;
    switch (sheet) {
    case Sheet::NewProfile:
        m_model.cancelNewProfile();
        break;
    case Sheet::Chooser:
        m_model.setEditingChooser(std::nullopt);
        break;
    case Sheet::WhatsNew:
        m_model.setIsShowingWhatsNew(false);
        break;
    case Sheet::Jump:
        m_model.setIsShowingJump(false);
        break;
    case Sheet::RouterIntro:
        m_model.setIsShowingRouterIntro(false);
        break;
    }
}

QDialog* MainWindowSheets::make(Sheet sheet)
{
    QWidget* owner = m_owner.data();
    switch (sheet) {
    case Sheet::NewProfile:
        return new NewProfileSheet(m_model, owner);
    case Sheet::Chooser:
        return new ChooserSheet(m_model, owner);
    case Sheet::WhatsNew:
        return new WhatsNewView(m_model.changelog(), owner);
    case Sheet::Jump:
        return new JumpView(m_model, owner);
    case Sheet::RouterIntro:
        return new RouterIntroView(m_model, owner);
    }
    return nullptr;
}
