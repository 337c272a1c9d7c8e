/*
 * Lets the user choose the apps that web links and HTML files are forwarded to, and take or give
 * back the default browser slot. Controls call the model and change nothing on the page
 * themselves; the model's change signals run refresh(), which reads everything again and updates
 * the widgets. The pickers do not exist until the first refresh() builds them through
 * showPicker(), which later replaces one only when its contents differ. Showing the page makes the
 * model reload, so changes made elsewhere come in the same way.
 */
#include "WebRoutingView.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "LabelStyle.h"
#include "MenuButton.h"
#include "PlainText.h"
#include "RunnerPicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

WebRoutingView::WebRoutingView(AppModel& model, QWidget* parent)
    : SettingsPage(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("WebRoutingView"));

    auto* apps = new SettingsSection;
    apps->content()->addWidget(settingDetail(AppCopy::WebLinks::detail()));
    m_rows = new QWidget;
    m_rows->setObjectName(QStringLiteral("appRows"));
    auto* rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    // Both callbacks must be set before the refresh() that ends the constructor: showPicker()
    // copies onSelect into the picker it builds, so a later change would not reach that picker.
    m_links.onSelect = [this](const AppRef& app) { m_model.setLinkRunner(app); };
    m_files.onSelect = [this](const AppRef& app) { m_model.setHTMLRunner(app); };
    rows->addWidget(row(AppCopy::WebLinks::links(), AppCopy::WebLinks::linksDetail(), "linksRow", m_links));
    rows->addWidget(row(AppCopy::WebLinks::files(), AppCopy::WebLinks::filesDetail(), "filesRow", m_files));
    apps->content()->addWidget(m_rows);
    addSection(apps);

    auto* slot = new SettingsSection(AppCopy::WebLinks::slotTitle());
    m_status = LabelStyle::label(QString(), Appearance::TextStyle::Subheadline);
    m_status->setObjectName(QStringLiteral("status"));
    slot->content()->addWidget(m_status);
    m_heldDetail = settingDetail(AppCopy::WebLinks::heldDetail());
    m_heldDetail->setObjectName(QStringLiteral("heldDetail"));
    slot->content()->addWidget(m_heldDetail);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_take = new QPushButton(AppCopy::WebLinks::take());
    m_take->setObjectName(QStringLiteral("take"));
    connect(m_take, &QPushButton::clicked, this, [this] { m_model.takeBrowserSlot(); });
    buttons->addWidget(m_take);
    m_systemSettings = new QPushButton(AppCopy::WebLinks::systemSettings());
    m_systemSettings->setObjectName(QStringLiteral("systemSettings"));
    connect(m_systemSettings, &QPushButton::clicked, this, [this] { m_model.openDefaultBrowserSettings(); });
    buttons->addWidget(m_systemSettings);
    m_giveBack = new MenuButton;
    m_giveBack->setObjectName(QStringLiteral("giveBack"));
    m_giveBack->setText(AppCopy::WebLinks::giveBack());
    m_giveBack->setShowsMenuIndicator(true);
    m_giveBackMenu = new QMenu(m_giveBack);
    m_giveBack->setMenu(m_giveBackMenu);
    m_giveBack->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttons->addWidget(m_giveBack);
    auto* refreshButton = new QPushButton(AppCopy::WebLinks::refresh());
    refreshButton->setObjectName(QStringLiteral("refresh"));
    connect(refreshButton, &QPushButton::clicked, this, [this] { m_model.reload(); });
    buttons->addWidget(refreshButton);
    buttons->addStretch(1);
    slot->content()->addLayout(buttons);
    addSection(slot);

    // The take button is the page's default: Return takes the slot, only while this page is shown (a
    // shortcut of a hidden page does not fire) and only while the slot is not held.
    m_takeShortcut = new QShortcut(this);
    // Qt tells the main Return key from the keypad's Enter, so both are listed.
    m_takeShortcut->setKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    m_takeShortcut->setContext(Qt::WindowShortcut);
    // Goes through the button's click, so the keys and the mouse share one handler.
    connect(m_takeShortcut, &QShortcut::activated, m_take, &QPushButton::click);

    // One slot serves all of these because refresh() does not depend on which value changed.
    // Several signals in a row only repeat the work, and showPicker() skips pickers that would
    // look the same.
    for (const auto changed : {&AppModel::cacheChanged, &AppModel::webRoutingChanged,
                               &AppModel::linkRunnerChanged, &AppModel::htmlRunnerChanged})
        connect(&m_model, changed, this, &WebRoutingView::refresh);
    refresh();
}

// Builds the text half of a row and keeps its layout in appRow.line. The picker is appended at the
// right end later by showPicker(), so this must run before the first refresh().
QWidget* WebRoutingView::row(const QString& title, const QString& detail, const char* name, AppRow& appRow)
{
    auto* line = new QWidget;
    line->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(LabelStyle::label(title, Appearance::TextStyle::Body));
    texts->addWidget(LabelStyle::wrapping(
        LabelStyle::label(detail, Appearance::TextStyle::Caption, Appearance::Level::Secondary)));
    layout->addLayout(texts, 1);
    layout->addSpacing(12);
    appRow.line = layout;
    return line;
}

void WebRoutingView::showPicker(AppRow& row, const QList<AppRef>& choices,
                                const std::optional<AppRef>& selected, const std::optional<QString>& missing)
{
    // The test for a picker makes the first call build one even when there are no choices, no
    // selection and no missing name, which would equal the row's initial values. After that, an
    // unchanged row returns here, whichever model signal led to the call.
    if (row.picker && row.choices == choices && row.selected == selected && row.missing == missing)
        return;
    row.choices = choices;
    row.selected = selected;
    row.missing = missing;
    RunnerPicker::Options options;
    options.choices = choices;
    options.selected = selected;
    options.missingName = missing;
    // The callbacks are copied into the options and the lambda below, so the picker does not refer
    // back to the row.
    options.onSelect = row.onSelect;
    // Another application from disk; a cancelled panel (or Quorvalen itself) changes nothing.
    options.onChoose = [this, onSelect = row.onSelect] {
        if (const std::optional<AppRef> app = m_model.chooseApp())
            onSelect(*app);
    };
    auto* picker = new RunnerPicker(options);
    picker->setFixedWidth(pickerWidth);
    if (row.picker) {
        // The layout hands back the item that held the old picker, for the caller to free.
        delete row.line->replaceWidget(row.picker, picker);
        // Not deleted at once: this may be the very picker whose selection is being handled, since
        // a choice changes the model, whose signal can lead back here through refresh().
        row.picker->deleteLater();
    } else {
        // Only the first picker is added this way; later ones take over its place in the layout.
        row.line->addWidget(picker, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    row.picker = picker;
}

// Quorvalen's own hold is tested first, so the cached holder is named only when the slot is not
// held here. With neither, the text says there is no browser.
QString WebRoutingView::status() const
{
    if (m_model.holdsBrowserSlot())
        return AppCopy::WebLinks::held();
    if (const std::optional<AppRef>& holder = m_model.cache().browserHolder)
        return AppCopy::WebLinks::heldBy(holder->name);
    return AppCopy::WebLinks::noBrowser();
}

void WebRoutingView::showEvent(QShowEvent* event)
{
    SettingsPage::showEvent(event);
    m_model.reload();
}

// One flag splits the page. While the slot is held, the app rows are enabled and the destinations
// and give-back menu show; otherwise the take and system settings buttons show and the Return
// shortcut works.
void WebRoutingView::refresh()
{
    const bool held = m_model.holdsBrowserSlot();
    m_rows->setEnabled(held);
    m_status->setText(status());
    m_heldDetail->setVisible(held);
    if (held) {
        // Where links and files go now, which is the apps chosen above only where those are installed.
        const auto destination = [](const std::optional<AppRef>& goesTo,
                                    const std::optional<AppRef>& chosen) {
            // The flag is true only when both apps exist and share a bundle ID. If A was chosen
            // but links go to B, the result is false with B's name; with no destination it is
            // false with no name.
            return AppCopy::WebLinks::Destination{goesTo && chosen && goesTo->bundleID == chosen->bundleID,
                                                  goesTo ? std::optional(goesTo->name) : std::nullopt};
        };
        m_heldDetail->setText(
            AppCopy::WebLinks::destinations(destination(m_model.webLinkDestination(), m_model.linkRunner()),
                                            destination(m_model.webFileDestination(), m_model.htmlRunner())));
    }
    m_take->setVisible(!held);
    m_systemSettings->setVisible(!held);
    m_giveBack->setVisible(held);
    // Hiding the button is not enough: click() also works on a hidden button, so the shortcut
    // itself is switched off.
    m_takeShortcut->setEnabled(!held);

    const WebRouting& routing = m_model.webRouting();
    // The name kept in the routing, which showPicker() passes on as the picker's missingName
    // beside the selected app.
    const auto storedName = [](const std::optional<Runner>& runner) {
        return runner ? std::optional(runner->name) : std::nullopt;
    };
    showPicker(m_links, m_model.cache().browserCandidates, m_model.linkRunner(),
               storedName(routing.linkRunner));
    showPicker(m_files, m_model.cache().htmlCandidates, m_model.htmlRunner(), storedName(routing.fileRunner));

    // Clearing deletes the menu's own entries and their connections with them, so repeated
    // refreshes do not pile up duplicates.
    m_giveBackMenu->clear();
    for (const AppRef& browser : m_model.cache().browserCandidates) {
        QAction* item = m_giveBackMenu->addAction(PlainText::menuText(browser.name));
        // The browser is captured by value, because the cached list may have been replaced by the
        // time the entry is chosen.
        connect(item, &QAction::triggered, this, [this, browser] { m_model.releaseBrowserSlot(browser); });
    }
}
