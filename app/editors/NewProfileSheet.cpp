/*
 * Asks for a name, passes it to the model and lets the model decide when the sheet closes. Create
 * stores the typed text in the model and confirms it, while Cancel and Escape tell the model to
 * drop the profile. Both paths end in the model's name change signal, where followModel() closes
 * the dialog with a result taken from m_confirmed.
 */
#include "NewProfileSheet.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "SheetLabels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewProfileSheet::NewProfileSheet(AppModel& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("NewProfileSheet"));
    setWindowTitle(AppCopy::Profile::newTitle());
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    QLabel* title = SheetLabels::label(AppCopy::Profile::newTitle(), Appearance::TextStyle::Title3,
                                       Appearance::Level::Primary, QFont::DemiBold);
    title->setObjectName(QStringLiteral("title"));
    heading->addWidget(title);
    QLabel* detail = SheetLabels::wrapping(AppCopy::Profile::newDetail(), Appearance::TextStyle::Subheadline,
                                           Appearance::Level::Secondary);
    detail->setObjectName(QStringLiteral("detail"));
    heading->addWidget(detail);
    layout->addLayout(heading);

    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(AppCopy::Header::namePlaceholder());
    layout->addWidget(m_name);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(AppCopy::Common::cancel());
    cancel->setObjectName(QStringLiteral("cancel"));
    // Push buttons in a dialog are auto-default, so without this a focused Cancel would take
    // Return from Create.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { m_model.cancelNewProfile(); });
    buttons->addWidget(cancel);
    m_create = new QPushButton(AppCopy::Profile::create());
    m_create->setObjectName(QStringLiteral("create"));
    // The field's Return reaches the dialog, which clicks this button: one press, one confirmation, and
    // none while the button is disabled.
    m_create->setDefault(true);
    m_create->setEnabled(false);
    connect(m_create, &QPushButton::clicked, this, &NewProfileSheet::create);
    buttons->addWidget(m_create);
    layout->addLayout(buttons);

    // Text of spaces alone counts as blank: "  " leaves Create disabled, " a " enables it.
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_create->setEnabled(!text.trimmed().isEmpty()); });
    connect(&m_model, &AppModel::newProfileNameChanged, this, &NewProfileSheet::followModel);

    SheetLabels::fitHeightToWidth(*this);
}

void NewProfileSheet::showEvent(QShowEvent* event)
{
    // Every showing starts afresh, whatever the model or an earlier showing held.
    m_confirmed = false;
    // Clearing a leftover name also disables Create again, through textChanged.
    m_name->clear();
    m_name->setFocus();
    QDialog::showEvent(event);
}

void NewProfileSheet::create()
{
    const QString name = m_name->text();
    if (name.trimmed().isEmpty())
        return;
    // Set before the model is called, because followModel() may run inside confirmNewProfile() and
    // reads the flag to choose Accepted over Rejected.
    m_confirmed = true;
    // The model trims the name itself.
    m_model.setNewProfileName(name);
    m_model.confirmNewProfile();
}

void NewProfileSheet::reject()
{
    // Cancelling through the model closes the sheet as the model's name goes.
    if (m_model.newProfileName()) {
        m_model.cancelNewProfile();
        return;
    }
    // With no name in the model there is no change to wait for, so the dialog closes directly.
    QDialog::reject();
}

void NewProfileSheet::followModel()
{
    // A name that is still present was only edited, as create() does just before confirming, and a
    // hidden sheet has nothing to close.
    if (m_model.newProfileName() || !isVisible())
        return;
    done(m_confirmed ? QDialog::Accepted : QDialog::Rejected);
}
