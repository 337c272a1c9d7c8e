/*
 * Builds a scrolling page of sections with a status bar and turns clicks in it into calls on the
 * model. The constructor makes three tile models and hands each to a section, together with a
 * factory method that makes the tile for one row. Warnings take a separate path: refreshNotices()
 * reads the whole list from the model and rebuilds the cards only when it differs from the list
 * last shown. The profile and app factories copy what their click handlers need, so a click does
 * not go back to the row.
 */
#include "DashboardView.h"

#include "AppCopy.h"
#include "Appearance.h"
#include "CapsuleButton.h"
#include "CardBackground.h"
#include "EdgeBar.h"
#include "FloatingStatus.h"
#include "HomeSection.h"
#include "HomeTile.h"
#include "HomeTileModels.h"
#include "LabelStyle.h"
#include "LinkButton.h"
#include "RelativeTime.h"
#include "RouterModeRow.h"
#include "SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The one switch passed to the status bar, its edge bar and the warning cards, so all of them take
// the same look.
constexpr bool newestSystem = false;
constexpr int contentWidth = 880;

// The small bordered capsule of cards and tiles.
CapsuleButton* smallButton(const QString& title, const char* name)
{
    auto* button = new CapsuleButton(title);
    button->setObjectName(QString::fromLatin1(name));
    button->setSmall(true);
    return button;
}

} // namespace

QString DashboardView::detail(const HandlerSnapshot& change, const QDateTime& now)
{
    // Records of asking every time written before they were named so are clears that began the asking.
    const bool cleared = change.targetAppName == HandlerSnapshot::clearedName();
    // One entry that began asking is enough to make a cleared record count as asking; a cleared
    // record without such an entry keeps the "none" text.
    const bool asks =
        change.targetAppName == HandlerSnapshot::askingName() ||
        (cleared && std::any_of(change.entries.cbegin(), change.entries.cend(),
                                [](const HandlerSnapshotEntry& entry) { return entry.beganAsking; }));
    // Asking is tested before clearing because an older asking record satisfies both tests.
    const QString app = asks      ? AppCopy::Home::asks()
                        : cleared ? AppCopy::Picker::none()
                                  : change.targetAppName;
    // All names are collected, though two are shown, because the remainder is counted from the
    // full list.
    QStringList types;
    for (const HandlerSnapshotEntry& entry : change.entries)
        types.append(entry.target.display());
    // With five types the first two are joined by a comma and andMore() is given 3. With exactly
    // two nothing is added, and a single type stands alone, since mid() takes no more than there
    // is.
    QString typesPart = types.mid(0, 2).join(QStringLiteral(", "));
    if (types.size() > 2)
        typesPart = AppCopy::Common::andMore(typesPart, types.size() - 2);
    // A change is recorded when it is made, so it is never one still to come: a record dated after now (the
    // clock was set back since) reads as made just now.
    const QDateTime made = std::min(change.date, now);
    return QStringList{app, typesPart, relativeTime(made, now)}.join(QStringLiteral(" \u00B7 "));
}

QString DashboardView::syncValue(SyncMode mode)
{
    // Stays empty for a value outside the three cases. The switch has no default, so a compiler
    // can warn when a mode is added without a text.
    QString value;
    switch (mode) {
    case SyncMode::off:
        value = AppCopy::Dashboard::syncOff();
        break;
    case SyncMode::iCloud:
        value = AppCopy::Dashboard::syncICloud();
        break;
    case SyncMode::custom:
        value = AppCopy::Dashboard::syncCustom();
        break;
    }
    return AppCopy::Dashboard::sync() + QLatin1Char(' ') + value;
}

DashboardView::DashboardView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("home"));
    // The tile models come before the sections because each section is given its model when it is
    // constructed. They are children of this view and go with it.
    m_profileTiles = new ProfileTilesModel(model, this);
    // The clock is a function and not a fixed time, so the moment can be read anew whenever it is
    // needed; setClock() replaces it.
    m_changeTiles = new ChangeTilesModel(
        model, [] { return QDateTime::currentDateTime(); }, this);
    m_appTiles = new AppTilesModel(model, this);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("homeContent"));
    page->setMaximumWidth(contentWidth);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(40, 28, 40, 24);
    column->setSpacing(28);
    column->addWidget(header());

    m_notices = new QWidget(page);
    m_notices->setObjectName(QStringLiteral("notices"));
    auto* noticeColumn = new QVBoxLayout(m_notices);
    noticeColumn->setContentsMargins(0, 0, 0, 0);
    noticeColumn->setSpacing(8);
    column->addWidget(m_notices);

    m_router = new RouterModeRow(model, page);
    column->addWidget(m_router);

    // The section calls back into this view for its tiles, so the factory methods may rely on the
    // index belonging to the model passed beside them.
    m_profiles = new HomeSection(
        AppCopy::Home::profiles(), 2, m_profileTiles,
        [this](const QModelIndex& line) { return profileTile(line); }, page);
    m_profiles->setObjectName(QStringLiteral("profiles"));
    column->addWidget(m_profiles);
    m_changes = new HomeSection(
        AppCopy::Home::recentChanges(), 1, m_changeTiles,
        [this](const QModelIndex& line) { return changeTile(line); }, page);
    m_changes->setObjectName(QStringLiteral("recentChanges"));
    column->addWidget(m_changes);
    m_apps = new HomeSection(
        AppCopy::Home::apps(), 2, m_appTiles, [this](const QModelIndex& line) { return appTile(line); },
        page);
    m_apps->setObjectName(QStringLiteral("apps"));
    column->addWidget(m_apps);
    column->addStretch(1);

    // The page sits at the leading edge of a frame as wide as the pane.
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("homeFrame"));
    auto* frameRow = new QHBoxLayout(frame);
    frameRow->setContentsMargins(0, 0, 0, 0);
    frameRow->addWidget(page, 1, Qt::AlignTop);
    // Takes the width left once the page has reached its maximum: in a frame 1200 wide the page
    // stops at 880 and the other 320 go here. Without it the page would not stay at the leading
    // edge.
    frameRow->addStretch(0);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("homeScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(frame);
    // The system's text background behind everything.
    QPalette background = m_scroll->palette();
    // Widgets inside inherit this palette, so one that fills itself with the window colour matches
    // the text background too.
    background.setColor(QPalette::Window, background.color(QPalette::Base));
    m_scroll->setPalette(background);
    m_scroll->setBackgroundRole(QPalette::Base);
    m_scroll->viewport()->setBackgroundRole(QPalette::Base);
    // Must follow setWidget(), which turns automatic filling on for the widget it is given. With
    // it off, the viewport's background shows through.
    frame->setAutoFillBackground(false);

    // statusBar() sets m_sync and m_settings as it builds, so it has to run before the connection
    // below that writes to m_sync.
    EdgeBar* withStatus =
        bottomBar(m_scroll, floatingStatus(statusBar(), newestSystem), palette().base(), newestSystem);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(withStatus);

    // The warnings' inputs: the sync place, the web routing and browser slot, the picture, the profiles and
    // the choosers.
    for (const auto signal :
         {&AppModel::syncModeChanged, &AppModel::isSyncAvailableChanged, &AppModel::webRoutingChanged,
          &AppModel::cacheChanged, &AppModel::profilesChanged, &AppModel::choosersChanged})
        connect(&model, signal, this, &DashboardView::refreshNotices);
    connect(&model, &AppModel::syncModeChanged, this,
            [this] { m_sync->setText(syncValue(m_model.syncMode())); });
    // The first fill. No list has been shown yet, so even an empty one gets past the comparison
    // and hides the notice area.
    refreshNotices();
}

void DashboardView::setClock(Clock now)
{
    m_changeTiles->setClock(std::move(now));
}

QWidget* DashboardView::header()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("header"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(LabelStyle::label(AppCopy::Home::title(), Appearance::TextStyle::LargeTitle,
                                        Appearance::Level::Primary, QFont::Bold));
    column->addWidget(LabelStyle::label(AppCopy::Home::subtitle(), Appearance::TextStyle::Title3,
                                        Appearance::Level::Secondary));
    return box;
}

// Besides returning the bar, this stores the sync label and the settings link in members. It is
// meant to run once, from the constructor: a second call would point them at a new bar.
QWidget* DashboardView::statusBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("status"));
    bar->setFixedHeight(46);
    bar->setFont(Appearance::font(Appearance::TextStyle::Callout));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    m_sync = LabelStyle::label(syncValue(m_model.syncMode()), Appearance::TextStyle::Callout,
                               Appearance::Level::Secondary);
    m_sync->setObjectName(QStringLiteral("syncValue"));
    row->addWidget(m_sync);
    row->addStretch(1);
    m_settings = new LinkButton(AppCopy::Home::settings());
    m_settings->setObjectName(QStringLiteral("settingsLink"));
    m_settings->setFont(Appearance::font(Appearance::TextStyle::Callout));
    row->addWidget(m_settings);
    connect(m_settings, &QAbstractButton::clicked, this,
            [this] { m_model.showPreferences(PreferencesTab::General); });
    return bar;
}

void DashboardView::refreshNotices()
{
    const QList<AppModel::SetupWarning> warnings = m_model.setupWarnings();
    // Several signals lead here and many of them change no warning. Stopping on an equal list
    // keeps the existing cards and their buttons in place; an unset optional never equals a list,
    // not even an empty one.
    if (m_shownWarnings == warnings)
        return;
    m_shownWarnings = warnings;
    auto* column = static_cast<QVBoxLayout*>(m_notices->layout());
    // takeAt(0) shifts the remaining items down and gives null once the layout is empty, which
    // ends the loop.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // A row may be in the middle of its Fix click: it goes on the next turn.
            old->hide();
            old->deleteLater();
        }
        // takeAt() passes ownership of the item to the caller. Deleting it frees only the layout's
        // wrapper; the card itself is left to deleteLater().
        delete item;
    }
    for (const AppModel::SetupWarning& warning : warnings) {
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        auto* symbol = new QLabel;
        symbol->setPixmap(SymbolIcons::pixmap(QStringLiteral("exclamationmark.circle"), 16,
                                              Appearance::color(Appearance::NamedColor::Orange, palette()),
                                              devicePixelRatioF()));
        row->addWidget(symbol, 0, Qt::AlignTop);
        QLabel* text = LabelStyle::wrapping(LabelStyle::label(warning.text, Appearance::TextStyle::Body));
        text->setObjectName(QStringLiteral("warningText"));
        row->addWidget(text, 1, Qt::AlignTop);
        // A warning without a target to fix gets its text alone.
        if (warning.fix) {
            CapsuleButton* fix = smallButton(AppCopy::Home::fix(), "fix");
            // Copied so that the click handler has its own target: the list it comes from is local
            // and gone by the time of a click.
            const Target target = *warning.fix;
            connect(fix, &QAbstractButton::clicked, this, [this, target] {
                // Selecting clears the filter text, so the filter comes second.
                AppModel& model = m_model;
                // For a warning about ".pdf", this opens the list of all types and then narrows it
                // to ".pdf".
                model.select(SidebarSelection::allTypes());
                model.setExtensionFilter(target.display());
            });
            row->addWidget(fix, 0, Qt::AlignTop);
        }
        CardBackground* card = cardBackground(content, newestSystem);
        card->setObjectName(QStringLiteral("warning"));
        column->addWidget(card);
    }
    // Hides the container itself when there are no cards, because a visible empty one would still
    // cost the page a second gap of 28 between header and router row.
    m_notices->setVisible(!warnings.isEmpty());
}

QWidget* DashboardView::profileTile(const QModelIndex& line)
{
    // The line must be a current row of m_profileTiles: the profile's id is read below without
    // testing the optional.
    const std::optional<Profile> profile = m_profileTiles->profile(line.row());
    CapsuleButton* apply = smallButton(AppCopy::Home::apply(), "apply");
    apply->setEnabled(line.data(HomeTileRole::CanAct).toBool());
    auto* tile = new HomeTile(symbolPlate(QStringLiteral("square.stack"), 20), line.data().toString(),
                              line.data(HomeTileRole::Detail).toString(), apply);
    // Applies the copy taken when the tile was built, while a click on the tile itself carries
    // only the id and leaves the lookup to the model.
    connect(apply, &QAbstractButton::clicked, this, [this, profile] { m_model.apply(*profile); });
    connect(tile, &HomeTile::clicked, this,
            [this, id = profile->id] { m_model.select(SidebarSelection::profile(id)); });
    return tile;
}

QWidget* DashboardView::changeTile(const QModelIndex& line)
{
    // Stays null for a line without an action, and the tile is then built without a button.
    // HasAction decides whether the button exists, CanAct only whether it can be pressed.
    QWidget* undo = nullptr;
    if (line.data(HomeTileRole::HasAction).toBool()) {
        CapsuleButton* button = smallButton(AppCopy::Home::undo(), "undo");
        button->setEnabled(line.data(HomeTileRole::CanAct).toBool());
        // revertLast() takes no argument, so the button undoes the model's latest change and not
        // the one named by its tile. It therefore belongs only on the newest line.
        connect(button, &QAbstractButton::clicked, this, [this] { m_model.revertLast(); });
        undo = button;
    }
    // Clicking a change does nothing.
    return new HomeTile(symbolPlate(QStringLiteral("clock.arrow.circlepath"), 18), line.data().toString(),
                        line.data(HomeTileRole::Detail).toString(), undo);
}

QWidget* DashboardView::appTile(const QModelIndex& line)
{
    auto* icon = new QLabel;
    // A fixed size keeps the titles of neighbouring tiles aligned even when a row has no picture.
    icon->setFixedSize(36, 36);
    icon->setPixmap(line.data(Qt::DecorationRole).value<QPixmap>());
    auto* tile = new HomeTile(icon, line.data().toString(), line.data(HomeTileRole::Detail).toString());
    // The id is captured as a string and not as the model index, since an index may no longer be
    // valid after the model changes.
    connect(tile, &HomeTile::clicked, this, [this, id = line.data(HomeTileRole::Id).toString()] {
        m_model.select(SidebarSelection::app(id));
    });
    return tile;
}
