/*
 * Builds the general settings page in four sections (start-up, sync, handing types back,
 * uninstall) and keeps its controls in step with the model. A control passes the user's action on,
 * and refresh() reads the state back, either straight after the action or when the model signals a
 * change; the widgets hold no settings of their own. The sections are built before the first
 * refresh(), which uses widgets from all of them. The sync question and the uninstall sheet open
 * on the page's window, each at most once at a time.
 */
#include "GeneralSettings.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "ElidedLabel.h"
#include "LabelStyle.h"
#include "Locations.h"
#include "ProgramCopy.h"
#include "ProgressSpinner.h"
#include "SymbolIcons.h"
#include "UninstallSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// A row of controls, centred vertically, 8 apart, pushed to the leading edge.
QHBoxLayout* row(QVBoxLayout* column)
{
    // The column becomes the owner of the new layout; the pointer returned is only for filling it.
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->setContentsMargins(0, 0, 0, 0);
    column->addLayout(line);
    return line;
}

// The flexible space that ends a row: at least 8, and all the room a stretching status text leaves.
void endRow(QHBoxLayout* line)
{
    line->addItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

// Gives the widget back in its own type, so it can be created, named and stored in one expression.
template<class Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

GeneralSettings::GeneralSettings(AppModel& model, QWidget* parent)
    : SettingsPage(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("GeneralSettings"));
    buildStartup();
    buildSync();
    buildHandBack();
    buildUninstall();

    // A property newly shown by refresh() needs its signal in this list, or the page goes stale.
    // The signals must share one signature, since the loop deduces a single type for them.
    for (const auto changed :
         {&AppModel::launchesAtLoginChanged, &AppModel::showsMenuBarItemChanged, &AppModel::syncModeChanged,
          &AppModel::syncFolderChanged, &AppModel::isSyncAvailableChanged,
          &AppModel::isHandingBackTypesChanged, &AppModel::handBackReportChanged,
          &AppModel::isUninstallingChanged, &AppModel::uninstallStepChanged})
        connect(&m_model, changed, this, &GeneralSettings::refresh);
    refresh();
}

bool GeneralSettings::hasCloudDrive()
{
    // Only whether a directory is reported counts here; the path itself is not used.
    return Locations::iCloudDirectory().has_value();
}

void GeneralSettings::buildStartup()
{
    auto* section = new SettingsSection(AppCopy::Preferences::startup());
    QVBoxLayout* content = section->content();

    m_launchAtLogin = named(new QCheckBox(AppCopy::Preferences::launchAtLogin()), "launchAtLogin");
    // clicked is not emitted by setChecked(), so the refresh() below cannot lead back into this
    // handler.
    connect(m_launchAtLogin, &QCheckBox::clicked, this, [this](bool checked) {
        m_model.setLaunchesAtLogin(checked);
        // A refused change leaves the model as it was and tells nobody: show the real state again.
        refresh();
    });
    content->addWidget(m_launchAtLogin);
    content->addWidget(settingDetail(AppCopy::Preferences::launchAtLoginDetail()));

    m_showsMenuBarItem = named(new QCheckBox(AppCopy::MenuBar::show()), "showsMenuBarItem");
    connect(m_showsMenuBarItem, &QCheckBox::clicked, this, [this](bool checked) {
        m_model.setShowsMenuBarItem(checked);
        // The click has already flipped the tick, so the model's state is shown again here too.
        refresh();
    });
    content->addWidget(m_showsMenuBarItem);
    content->addWidget(settingDetail(AppCopy::MenuBar::showHelp()));
    addSection(section);
}

void GeneralSettings::buildSync()
{
    auto* section = new SettingsSection(AppCopy::Sync::menu());
    QVBoxLayout* content = section->content();

    // The group's own label is the section title; the choices stand alone.
    auto* choices = new QVBoxLayout;
    choices->setSpacing(4);
    m_syncModes = new QButtonGroup(this);
    m_syncModes->setExclusive(true);
    const struct
    {
        SyncMode mode;
        QString text;
        const char* name;
    } options[] = {{SyncMode::off, AppCopy::Sync::off_(), "syncOff"},
                   {SyncMode::iCloud, AppCopy::Sync::iCloud(), "syncICloud"},
                   {SyncMode::custom, AppCopy::Sync::custom(), "syncCustom"}};
    for (const auto& option : options) {
        auto* choice = named(new QRadioButton(option.text), option.name);
        // The mode's number serves as the button's id, by which refresh() finds the button to
        // check. No mode may be -1, which QButtonGroup takes as a request to pick an id itself.
        m_syncModes->addButton(choice, static_cast<int>(option.mode));
        choices->addWidget(choice);
        // Kept apart because refresh() enables or disables this one choice.
        if (option.mode == SyncMode::iCloud)
            m_syncICloud = choice;
        // Choosing the mode in force again is the model's to judge: a custom folder is asked for anew.
        connect(choice, &QRadioButton::clicked, this, [this, mode = option.mode] { chooseSync(mode); });
    }
    content->addLayout(choices);

    m_folderRow = named(new QWidget, "syncFolderRow");
    auto* folderLine = new QHBoxLayout(m_folderRow);
    folderLine->setContentsMargins(0, 0, 0, 0);
    folderLine->setSpacing(8);
    m_folder = named(new ElidedLabel, "syncFolder");
    LabelStyle::setTextColor(*m_folder,
                             Appearance::foreground(Appearance::Level::Secondary, m_folder->palette()));
    // Ignored keeps the length of the path out of the layout: a long one is cut in the middle and
    // does not widen the window.
    m_folder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    folderLine->addWidget(m_folder, 1);
    folderLine->addSpacing(8);
    auto* change = named(new QPushButton(AppCopy::Preferences::changeFolder()), "changeFolder");
    // Takes the same way as the custom radio button, so another folder can be picked while that
    // mode is already in force.
    connect(change, &QPushButton::clicked, this, [this] { chooseSync(SyncMode::custom); });
    folderLine->addWidget(change);
    content->addWidget(m_folderRow);

    m_unavailable = named(new QWidget, "syncUnavailable");
    auto* warningLine = new QHBoxLayout(m_unavailable);
    warningLine->setContentsMargins(0, 0, 0, 0);
    warningLine->setSpacing(4);
    auto* symbol = new QLabel;
    const QFont caption = Appearance::font(Appearance::TextStyle::Caption);
    // The symbol is as high as a line of caption text, so it grows and shrinks with that font.
    const int symbolSize = QFontMetrics(caption).height();
    symbol->setPixmap(SymbolIcons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), symbolSize,
                                          Appearance::foreground(Appearance::Level::Secondary, palette()),
                                          devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignTop);
    warningLine->addWidget(symbol, 0, Qt::AlignTop);
    warningLine->addWidget(settingDetail(AppCopy::Dashboard::syncUnavailable()), 1);
    content->addWidget(m_unavailable);

    content->addWidget(settingDetail(AppCopy::Sync::customHelp()));
    addSection(section);
}

void GeneralSettings::chooseSync(SyncMode mode)
{
    m_model.setSync(mode);
    // The click has already moved the radio mark; if the model kept its old mode, this moves the
    // mark back.
    refresh();
    // Asked where the place was chosen, whatever other window is open; a sheet up here would have kept the
    // choice from being made, so this is the one sheet of the window.
    if (m_model.pendingCloudFiles() && !m_syncQuestion) {
        auto* question = new SyncAdoptionDialog(m_model, window());
        // open() returns without waiting for the answer, so this pointer is what keeps another
        // choice from putting a second question on top.
        m_syncQuestion = question;
        question->open();
    }
}

void GeneralSettings::buildHandBack()
{
    auto* section = new SettingsSection(AppCopy::HandBack::title());
    QVBoxLayout* content = section->content();
    QHBoxLayout* line = row(content);
    m_handBack = named(new QPushButton(AppCopy::HandBack::button()), "handBack");
    // No refresh() is needed here: the disabled button and the spinner follow from the model's
    // change signals.
    connect(m_handBack, &QPushButton::clicked, this, [this] { m_model.handBackUnroutedTypes(); });
    line->addWidget(m_handBack);
    m_handBackProgress = named(new ProgressSpinner, "handBackProgress");
    line->addWidget(m_handBackProgress);
    m_handBackStatus = named(secondaryText(QString()), "handBackStatus");
    line->addWidget(m_handBackStatus, 1);
    endRow(line);
    content->addWidget(settingDetail(AppCopy::HandBack::detail()));
    addSection(section);
}

void GeneralSettings::buildUninstall()
{
    auto* section = new SettingsSection(AppCopy::Uninstall::title());
    QVBoxLayout* content = section->content();
    QHBoxLayout* line = row(content);
    m_uninstall = named(destructiveButton(AppCopy::Uninstall::button()), "uninstall");
    // The click calls nothing on the model; it only brings up the sheet, which is given the model.
    connect(m_uninstall, &QPushButton::clicked, this, [this] { setConfirmingUninstall(true); });
    line->addWidget(m_uninstall);
    m_uninstallProgress = named(new ProgressSpinner, "uninstallProgress");
    line->addWidget(m_uninstallProgress);
    m_uninstallStep = named(new ElidedLabel, "uninstallStep");
    LabelStyle::setTextColor(
        *m_uninstallStep, Appearance::foreground(Appearance::Level::Secondary, m_uninstallStep->palette()));
    // As with the sync folder, a long step text is cut and does not push the row wider.
    m_uninstallStep->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    line->addWidget(m_uninstallStep, 1);
    endRow(line);
    content->addWidget(settingDetail(AppCopy::Uninstall::detail(ProgramCopy::running())));
    addSection(section);
}

void GeneralSettings::setConfirmingUninstall(bool confirming)
{
    // Asking for the state already in force does nothing, so a second request while the sheet is
    // up does not build another.
    if (confirming == m_isConfirmingUninstall)
        return;
    m_isConfirmingUninstall = confirming;
    if (!confirming) {
        // The sheet is closed but not deleted here; that is left to the finished handler below.
        if (m_sheet)
            m_sheet->close();
        return;
    }
    // A sheet of the settings window: window-modal, built afresh each time.
    auto* sheet = new UninstallSheet(m_model, window());
    m_sheet = sheet;
    // Runs however the dialog ended. The sheet is still emitting its signal at this point, so it
    // is deleted later from the event loop, and clearing the flag lets the next click build a new
    // one.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        sheet->deleteLater();
        m_isConfirmingUninstall = false;
    });
    sheet->open();
}

void GeneralSettings::refresh()
{
    {
        // Both boxes stay silent until the end of this scope, so setting the ticks sends out no
        // toggled signal.
        const QSignalBlocker blockLogin(m_launchAtLogin);
        m_launchAtLogin->setChecked(m_model.launchesAtLogin());
        const QSignalBlocker blockMenuBar(m_showsMenuBarItem);
        m_showsMenuBarItem->setChecked(m_model.showsMenuBarItem());
    }

    const SyncMode mode = m_model.syncMode();
    // button() gives null for a mode without a radio button, and the marks then stay as they are.
    // Checking one button unchecks the others, as the group is exclusive.
    if (QAbstractButton* current = m_syncModes->button(static_cast<int>(mode)))
        current->setChecked(true);
    // While iCloud is the mode in force the choice stays enabled even without a drive, so the
    // current setting is not greyed out.
    m_syncICloud->setEnabled(mode == SyncMode::iCloud || hasCloudDrive());
    m_folderRow->setVisible(mode == SyncMode::custom);
    // Set in every mode, also while the row is hidden; without a folder the general label takes
    // its place.
    m_folder->setText(m_model.syncFolder().value_or(AppCopy::Sync::locationFolder()));
    m_unavailable->setVisible(!m_model.isSyncAvailable());

    const bool handingBack = m_model.isHandingBackTypes();
    m_handBack->setEnabled(!handingBack);
    m_handBackProgress->setVisible(handingBack);
    const std::optional<QString>& report = m_model.handBackReport();
    // While a run is going on, its progress text wins over a report still held. With neither, the
    // text is empty and the label is hidden.
    m_handBackStatus->setText(handingBack ? AppCopy::HandBack::inProgress() : report.value_or(QString()));
    m_handBackStatus->setVisible(handingBack || report.has_value());

    const bool uninstalling = m_model.isUninstalling();
    m_uninstall->setEnabled(!uninstalling);
    m_uninstallProgress->setVisible(uninstalling);
    m_uninstallStep->setVisible(uninstalling);
    // Until the model names a step, the general progress text is shown.
    m_uninstallStep->setText(m_model.uninstallStep().value_or(AppCopy::Uninstall::inProgress()));
}
