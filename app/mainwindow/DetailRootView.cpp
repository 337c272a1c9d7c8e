/*
 * Shows one page at a time under the banner and swaps it as the model changes. pageKey() reduces
 * the selection to a string, route() compares it with the key on show, and makePage() builds the
 * page for it. A new selection forces a rebuild, while changes to groups, profiles or the cache
 * rebuild only when the key differs. Separately, an application-wide event filter watches mouse
 * releases and commits a title being edited one event-loop turn later.
 */
#include "DetailRootView.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "BrowserSlotBanner.h"
#include "LabelStyle.h"
#include "MainWindowPages.h"
#include "MainWindowSheets.h"
#include "StatusAlert.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

DetailRootView::DetailRootView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_banner(new BrowserSlotBanner(model, this))
{
    setObjectName(QStringLiteral("DetailRootView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_banner);
    // Needs the layout installed above, because route() puts the page into it.
    route(true);

    connect(&model, &AppModel::selectionChanged, this, [this] { route(true); });
    // The selected item can vanish, or an app come into use, without the selection changing.
    for (auto changed : {&AppModel::groupsChanged, &AppModel::profilesChanged, &AppModel::cacheChanged})
        connect(&model, changed, this, [this] { route(false); });

    m_sheets = new MainWindowSheets(model, this);
    m_statusAlert = new StatusAlert(model, this);
    // Installed on the application because releases go to the child under the cursor and may never
    // reach this widget. eventFilter() therefore sees events from every window and has to narrow
    // them down.
    qApp->installEventFilter(this);
}

DetailRootView::~DetailRootView()
{
    // Taken off before the base destructors run, so events sent while the child widgets are torn
    // down no longer reach this filter.
    qApp->removeEventFilter(this);
}

QString DetailRootView::pageKey(const AppModel& model)
{
    const std::optional<SidebarSelection>& selection = model.selection();
    if (!selection)
        return QStringLiteral("empty");
    switch (selection->kind()) {
    case SidebarSelection::Kind::Dashboard:
        return QStringLiteral("home");
    case SidebarSelection::Kind::AllTypes:
        return QStringLiteral("allTypes");
    case SidebarSelection::Kind::Group:
        // A selection can outlive its item. A group with payload "g1" gives "group:g1" while it
        // exists and "empty" once it is gone, and that difference is what makes route(false) swap
        // in the placeholder. Profiles and apps work the same way.
        return model.selectedGroup() ? QStringLiteral("group:") + selection->payload()
                                     : QStringLiteral("empty");
    case SidebarSelection::Kind::Profile:
        return model.selectedProfile() ? QStringLiteral("profile:") + selection->payload()
                                       : QStringLiteral("empty");
    case SidebarSelection::Kind::App:
        return model.selectedApp() ? QStringLiteral("app:") + selection->payload() : QStringLiteral("empty");
    }
    return QStringLiteral("empty");
}

QWidget* DetailRootView::emptyPlaceholder()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("emptyPlaceholder"));
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(6);
    layout->addStretch(1);
    auto* title = LabelStyle::label(AppCopy::Empty::title(), Appearance::TextStyle::Title3,
                                    Appearance::Level::Primary, QFont::DemiBold);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    auto* detail = LabelStyle::label(AppCopy::Empty::detail(), Appearance::TextStyle::Subheadline,
                                     Appearance::Level::Secondary);
    detail->setObjectName(QStringLiteral("detail"));
    detail->setAlignment(Qt::AlignHCenter);
    layout->addWidget(detail);
    layout->addStretch(1);
    return page;
}

void DetailRootView::route(bool always)
{
    const QString key = pageKey(m_model);
    if (!always && key == m_pageKey && m_page)
        return;
    // Stored before makePage(), which reads m_pageKey to choose between the placeholder and a real
    // page.
    m_pageKey = key;
    QWidget* next = makePage();
    if (m_page) {
        // The layout hands back the item that held the old page, for the caller to free.
        delete layout()->replaceWidget(m_page, next);
        // The change may come from a click on a control in the old page whose handler is still
        // running, so the page is hidden now and deleted from the event loop.
        m_page->hide();
        m_page->deleteLater();
        next->show();
    } else {
        // Taken only for the first page. The stretch gives the page all the height the banner
        // leaves, and later pages take over the same slot.
        static_cast<QVBoxLayout*>(layout())->addWidget(next, 1);
    }
    m_page = next;
}

QWidget* DetailRootView::makePage()
{
    const std::optional<SidebarSelection>& selection = m_model.selection();
    // Guards the profile case below, which dereferences selectedProfile(). route() has just
    // computed the key from the same model, so any key but "empty" means the selected item exists.
    if (m_pageKey == QLatin1String("empty") || !selection)
        return emptyPlaceholder();
    switch (selection->kind()) {
    case SidebarSelection::Kind::Dashboard:
        return MainWindowPages::home(m_model);
    case SidebarSelection::Kind::AllTypes:
        // Neither a group nor an app means no restriction; the group and app cases below fill in
        // one of the two.
        return MainWindowPages::types(m_model, std::nullopt, std::nullopt);
    case SidebarSelection::Kind::Group:
        return MainWindowPages::types(m_model, m_model.selectedGroup(), std::nullopt);
    case SidebarSelection::Kind::Profile:
        return MainWindowPages::profile(m_model, *m_model.selectedProfile());
    case SidebarSelection::Kind::App:
        return MainWindowPages::types(m_model, std::nullopt, m_model.selectedApp());
    }
    return emptyPlaceholder();
}

bool DetailRootView::eventFilter(QObject* watched, QEvent* event)
{
    // Sees every release inside the column and lets it go on to the control it was meant for.
    if (event->type() != QEvent::MouseButtonRelease || !m_model.titleDraft())
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The receiver may be a window object and not a widget, in which case the cast gives null.
    // isAncestorOf() accepts only widgets of the same window, so clicks in a dialog opened from
    // here do not count.
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    // A click that places the cursor in the text being typed is part of typing it.
    if (auto* field = qobject_cast<QLineEdit*>(widget); field && field->hasFocus())
        return false;
    commitRenameSoon();
    return false;
}

void DetailRootView::commitRenameSoon()
{
    // After the click has done its own work, so nothing it was delivered to is rebuilt under it.
    if (m_commitScheduled)
        return;
    // One click can pass the filter several times, as an unhandled release travels up through the
    // parent widgets. The flag folds these into a single commit.
    m_commitScheduled = true;
    // Having this object as context drops the call if the column is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the commit, so a click handled during it can schedule another.
        m_commitScheduled = false;
        m_model.commitTitleEdit();
    });
}
