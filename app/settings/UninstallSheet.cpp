/*
 * Offers two ways to uninstall, one that resets the handlers and one that keeps them, and hands
 * the choice to the model. The constructor builds the widgets once; refresh() then sets what is
 * shown, enabled and written, and runs again when the model's reset count or sync mode changes.
 * Showing the sheet asks the model for a new count, and reset stays disabled until there is one.
 * Both choices end in uninstall(), which closes the sheet before the model starts.
 */
#include "UninstallSheet.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "LabelStyle.h"
#include "ProgramCopy.h"
#include "ProgressSpinner.h"
#include "SettingsPage.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A plain frame draws its line in the palette's text colour, which is why a text colour setter
// colours it.
QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    LabelStyle::setTextColor(*line, Appearance::separator(line->palette()));
    return line;
}

// Buttons here are never the default: Return must not uninstall.
QPushButton* plain(QPushButton* button, const char* name)
{
    button->setObjectName(QString::fromLatin1(name));
    // Inside a dialog, a button with no explicit setting counts as auto-default, and Return could
    // press it. Setting it off here still holds after the layout has moved the button into the
    // sheet.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

UninstallSheet::UninstallSheet(AppModel& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("UninstallSheet"));
    setWindowTitle(AppCopy::Uninstall::confirmTitle());
    setFixedWidth(sheetWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    layout->addWidget(LabelStyle::label(AppCopy::Uninstall::confirmTitle(), Appearance::TextStyle::Headline));
    layout->addWidget(LabelStyle::wrapping(LabelStyle::label(
        AppCopy::Uninstall::confirmMessage(ProgramCopy::running()), Appearance::TextStyle::Body)));

    // Only while the setup is synced: whether the synced copy goes too.
    m_synced = new QWidget;
    m_synced->setObjectName(QStringLiteral("syncedSetup"));
    auto* synced = new QVBoxLayout(m_synced);
    synced->setContentsMargins(0, 0, 0, 0);
    synced->setSpacing(14);
    // This divider belongs to the group, so hiding m_synced removes it along with the box and the
    // message.
    synced->addWidget(divider());
    m_deletesSharedSetup = new QCheckBox(AppCopy::Uninstall::deleteSharedSetup());
    m_deletesSharedSetup->setObjectName(QStringLiteral("deleteSharedSetup"));
    synced->addWidget(m_deletesSharedSetup);
    // Empty until refresh() fills in the model's description of the sync.
    m_syncedMessage = settingDetail(QString());
    synced->addWidget(m_syncedMessage);
    layout->addWidget(m_synced);

    layout->addWidget(divider());

    auto* reset = new QVBoxLayout;
    reset->setSpacing(6);
    m_reset = plain(destructiveButton(AppCopy::Uninstall::resetButton()), "resetButton");
    connect(m_reset, &QPushButton::clicked, this, [this] { uninstall(true); });
    reset->addWidget(m_reset, 0, Qt::AlignLeft);
    reset->addWidget(settingDetail(AppCopy::Uninstall::resetDetail()));
    // The counting row and the warning below take turns: refresh() shows the first while there is
    // no count and the second once there is one.
    m_counting = new QWidget;
    m_counting->setObjectName(QStringLiteral("resetCounting"));
    auto* counting = new QHBoxLayout(m_counting);
    counting->setContentsMargins(0, 0, 0, 0);
    counting->setSpacing(6);
    counting->addWidget(new ProgressSpinner);
    counting->addWidget(settingDetail(AppCopy::Uninstall::resetCounting()), 1);
    reset->addWidget(m_counting);
    m_warning = LabelStyle::wrapping(LabelStyle::label(QString(), Appearance::TextStyle::Caption));
    m_warning->setObjectName(QStringLiteral("resetWarning"));
    reset->addWidget(m_warning);
    layout->addLayout(reset);

    auto* keep = new QVBoxLayout;
    keep->setSpacing(6);
    auto* keepButton = plain(destructiveButton(AppCopy::Uninstall::keepButton()), "keepButton");
    connect(keepButton, &QPushButton::clicked, this, [this] { uninstall(false); });
    keep->addWidget(keepButton, 0, Qt::AlignLeft);
    keep->addWidget(settingDetail(AppCopy::Uninstall::keepDetail()));
    layout->addLayout(keep);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* cancel = plain(new QPushButton(AppCopy::Common::cancel()), "cancel");
    // Escape rejects the dialog too; both only close it.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);

    connect(&m_model, &AppModel::resetPromptCountChanged, this, &UninstallSheet::refresh);
    connect(&m_model, &AppModel::syncModeChanged, this, &UninstallSheet::refresh);
    refresh();
}

// Asks whether the group would show within the sheet, so the answer does not depend on the sheet
// itself being on screen. A box ticked while synced stays ticked when sync goes off, but then
// counts as no.
bool UninstallSheet::deletesSharedSetup() const
{
    // Without sync the box is not shown, and nothing synced is deleted.
    return m_synced->isVisibleTo(this) && m_deletesSharedSetup->isChecked();
}

void UninstallSheet::uninstall(bool restoring)
{
    // Taken down before the sheet closes. Whatever is directly connected to the dialog's accepted
    // or finished signals runs inside accept(), so before the model begins.
    const bool removingSyncedSetup = deletesSharedSetup();
    accept();
    m_model.uninstall(restoring, removingSyncedSetup);
}

QColor UninstallSheet::warningColor() const
{
    return m_warning->palette().color(QPalette::Active, QPalette::WindowText);
}

void UninstallSheet::showEvent(QShowEvent* event)
{
    // The constructor's refresh() could only show the count the model had at that time. The new
    // one arrives through resetPromptCountChanged.
    QDialog::showEvent(event);
    m_model.countResetPrompts();
}

void UninstallSheet::refresh()
{
    const bool synced = m_model.syncMode() != SyncMode::off;
    m_synced->setVisible(synced);
    if (synced)
        m_syncedMessage->setText(AppCopy::Uninstall::syncedMessage(m_model.syncDescription()));

    const std::optional<int>& count = m_model.resetPromptCount();
    // Zero is a count too. With no value the button is off and the spinner shows; with 0 or 1 the
    // button is on and the warning is in the secondary colour; from 2 on the warning turns yellow.
    m_reset->setEnabled(count.has_value());
    m_counting->setVisible(!count);
    m_warning->setVisible(count.has_value());
    if (count) {
        m_warning->setText(AppCopy::Uninstall::resetWarning(*count));
        // Measured against the sheet's palette: the label's own carries the colour set last time. The yellow
        // is small text on the sheet's background, and the light shade barely shows on a light one.
        LabelStyle::setTextColor(
            *m_warning,
            *count < 2 ? Appearance::foreground(Appearance::Level::Secondary, palette())
                       : Appearance::readable(Appearance::color(Appearance::NamedColor::Yellow, palette()),
                                              palette().color(QPalette::Window)));
    }
    // Must come last: the height depends on which parts are visible and how their text wraps. The
    // width was fixed in the constructor before the first refresh.
    LabelStyle::fitHeightToWidth(*this);
}
