/*
 * Asks whether the files found at a new sync location are to be adopted or replaced. The dialog
 * follows the model's state: follow() watches pendingCloudFiles, opens a dialog when files are
 * waiting and none is visible, and rejects the visible one when they are gone. The two accepting
 * buttons go through finish(), which hands the choice to the model. Accepting and rejecting both
 * end in done(), which cancels what is still pending and deletes the dialog.
 */
#include "SyncAdoptionDialog.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "LabelStyle.h"

#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

SyncAdoptionDialog::SyncAdoptionDialog(AppModel& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("SyncAdoptionDialog"));
    setWindowTitle(AppCopy::Sync::title());
    auto* layout = new QVBoxLayout(this);
    auto* title = LabelStyle::label(AppCopy::Sync::title(), Appearance::TextStyle::Headline);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title);
    auto* message =
        LabelStyle::wrapping(LabelStyle::label(AppCopy::Sync::message(), Appearance::TextStyle::Body));
    message->setObjectName(QStringLiteral("message"));
    layout->addWidget(message);
    auto* buttons = new QDialogButtonBox;
    QPushButton* adopt = buttons->addButton(AppCopy::Sync::adopt(), QDialogButtonBox::AcceptRole);
    adopt->setObjectName(QStringLiteral("adopt"));
    QPushButton* replace = buttons->addButton(AppCopy::Sync::replace(), QDialogButtonBox::AcceptRole);
    replace->setObjectName(QStringLiteral("replace"));
    QPushButton* cancel = buttons->addButton(AppCopy::Common::cancel(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    adopt->setAutoDefault(false);
    replace->setAutoDefault(false);
    connect(adopt, &QPushButton::clicked, this, [this] { finish(Sync::SyncStart::adoptCloud); });
    connect(replace, &QPushButton::clicked, this, [this] { finish(Sync::SyncStart::replaceCloud); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    setFixedWidth(420);
}

void SyncAdoptionDialog::follow(AppModel& model, QWidget* owner)
{
    // The window is held by a guarded pointer, but the model by reference, so the model has to
    // outlive the calls queued for the owner.
    const auto look = [&model, owner = QPointer<QWidget>(owner)] {
        QWidget* window = owner.data();
        if (!window)
            return;
        // A closed dialog stays a child of the window until its deferred deletion runs, so only a
        // visible one counts as up.
        SyncAdoptionDialog* up = nullptr;
        for (SyncAdoptionDialog* dialog : window->findChildren<SyncAdoptionDialog*>())
            if (dialog->isVisible())
                up = dialog;
        if (model.pendingCloudFiles() && !up) {
            auto* dialog = new SyncAdoptionDialog(model, window);
            dialog->setWindowModality(Qt::WindowModal);
            dialog->open();
        } else if (!model.pendingCloudFiles() && up) {
            up->reject();
        }
    };
    // Queued, so the look runs from the event loop and acts on the state of that moment: files set
    // and cleared again before it runs open nothing.
    QObject::connect(&model, &AppModel::pendingCloudFilesChanged, owner, look, Qt::QueuedConnection);
    // Covers files that were already waiting before the connection was made.
    QMetaObject::invokeMethod(owner, look, Qt::QueuedConnection);
}

// Works on a copy of the pending switch, because finishSync() takes the folder by reference and
// the model's own field may change meanwhile. The switch is finished before accept(), since that
// leads to done() and its cancelSync().
void SyncAdoptionDialog::finish(Sync::SyncStart start)
{
    // With no change waiting there is nothing to finish: choosing a mode the user never chose would store it.
    if (const std::optional<AppModel::PendingSync> pending = m_model.pendingSync())
        m_model.finishSync(pending->mode, pending->folder, start);
    accept();
}

void SyncAdoptionDialog::done(int result)
{
    // Read before the base class hides the dialog. A second done() on a closed dialog then neither
    // cancels a later switch nor asks for deletion again.
    const bool wasVisible = isVisible();
    QDialog::done(result);
    if (!wasVisible)
        return;
    m_model.cancelSync();
    deleteLater();
}
