/*
 * Asks what to do with setup files found at a newly chosen sync location and passes the answer to
 * the model. Adopt and Replace go through finish(), which completes the waiting change and then
 * accepts. Each way of closing ends in done(), which cancels whatever is still waiting and
 * schedules the dialog's deletion, so create the dialog with new and keep no pointer to it after
 * it closes.
 */
#include "SyncAdoptionDialog.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "LabelStyle.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

SyncAdoptionDialog::SyncAdoptionDialog(AppModel& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("SyncAdoptionDialog"));
    setWindowTitle(AppCopy::Sync::title());
    setWindowModality(Qt::WindowModal);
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
    // Cleanup in done() can itself change the model's files. The isVisible() test keeps that from
    // rejecting a dialog that is already hidden.
    connect(&model, &AppModel::pendingCloudFilesChanged, this, [this] {
        if (!m_model.pendingCloudFiles() && isVisible())
            reject();
    });
}

void SyncAdoptionDialog::finish(Sync::SyncStart start)
{
    // With no change waiting there is nothing to finish: choosing a mode the user never chose would store it.
    if (const std::optional<AppModel::PendingSync> pending = m_model.pendingSync())
        m_model.finishSync(pending->mode, pending->folder, start);
    accept();
}

void SyncAdoptionDialog::done(int result)
{
    // Must be read before the base call, which hides the dialog. If finishSync() makes the model
    // drop its files, the handler above rejects first and the accept() in finish() comes second;
    // that second call finds the dialog hidden and stops here.
    const bool wasVisible = isVisible();
    QDialog::done(result);
    if (!wasVisible)
        return;
    m_model.cancelSync();
    // A button's click handler may still be running inside this dialog, so deletion waits for the
    // event loop.
    deleteLater();
}
