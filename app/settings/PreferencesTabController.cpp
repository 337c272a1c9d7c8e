/*
 * Builds one scrolling page per preferences tab and keeps three things following the current tab:
 * the model's stored tab, the window title and the window size. A tab change, from a click, a
 * shortcut or select(), goes through currentChanged to tabSelected(), which ends in fitWindow();
 * that adds chrome() to the page's wanted size and lets WindowFit work out the new geometry. Tab
 * indexes are positions in allPreferencesTabs(), so pages must be added in that order with none
 * inserted between.
 */
#include "PreferencesTabController.h"

#include "AppModel.h"
#include "GeneralSettings.h"
#include "Screens.h"
#include "SettingsPageController.h"
#include "SymbolIcons.h"
#include "WebRoutingView.h"
#include "WindowFit.h"

#include <QLayout>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace {

QString symbolName(PreferencesTab tab)
{
    return tab == PreferencesTab::WebLinks ? QStringLiteral("safari") : QStringLiteral("gearshape");
}

QWidget* makePage(PreferencesTab tab, AppModel& model)
{
    if (tab == PreferencesTab::WebLinks)
        return new WebRoutingView(model);
    return new GeneralSettings(model);
}

} // namespace

PreferencesTabController::PreferencesTabController(AppModel& model, QWidget* parent)
    : QTabWidget(parent)
    , m_model(model)
    , m_screens(Screens::desktop())
{
    setObjectName(QStringLiteral("PreferencesTabs"));
    setDocumentMode(true);
    tabBar()->setExpanding(false);
    for (const PreferencesTab tab : allPreferencesTabs()) {
        auto* page = new SettingsPageController(makePage(tab, model));
        page->setObjectName(labelKey(tab));
        // A page that grows or shrinks while it is shown (a row appears, a text gets longer) gets its window
        // fitted again.
        connect(page, &SettingsPageController::wantedSizeChanged, this, [this, page] {
            // Hidden pages may report a new size too; only the current one may resize the window,
            // and tabSelected() or showEvent() fits the others later.
            if (isVisible() && currentWidget() == page)
                fitWindow();
        });
        const int index = addTab(page, SymbolIcons::icon(symbolName(tab)), label(tab));
        setTabToolTip(index, label(tab).toHtmlEscaped());
    }
    // Built before the tabs are reported, so building them writes nothing.
    connect(this, &QTabWidget::currentChanged, this, &PreferencesTabController::tabSelected);

    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    next->setContext(Qt::WindowShortcut);
    connect(next, &QShortcut::activated, this, [this] {
        if (count() > 0)
            setCurrentIndex((currentIndex() + 1) % count());
    });
    // Qt reports Tab pressed with Shift as Key_Backtab, so that is the key to bind.
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
    previous->setContext(Qt::WindowShortcut);
    connect(previous, &QShortcut::activated, this, [this] {
        // Adding count() keeps the left side from going negative: from tab 0 of 2, (0 - 1 + 2) % 2
        // gives 1, the last tab.
        if (count() > 0)
            setCurrentIndex((currentIndex() - 1 + count()) % count());
    });
}

void PreferencesTabController::select(PreferencesTab tab)
{
    const int index = static_cast<int>(allPreferencesTabs().indexOf(tab));
    // Setting the same index again emits no currentChanged, so tabSelected() would not run and the
    // window must be fitted here.
    if (index != currentIndex())
        setCurrentIndex(index);
    else
        fitWindow();
}

std::optional<PreferencesTab> PreferencesTabController::selected() const
{
    const QList<PreferencesTab> tabs = allPreferencesTabs();
    if (currentIndex() < 0 || currentIndex() >= tabs.size())
        return std::nullopt;
    return tabs.at(currentIndex());
}

SettingsPageController* PreferencesTabController::pageController(PreferencesTab tab) const
{
    return qobject_cast<SettingsPageController*>(widget(static_cast<int>(allPreferencesTabs().indexOf(tab))));
}

void PreferencesTabController::setScreens(std::shared_ptr<const Screens> screens)
{
    m_screens = std::move(screens);
}

void PreferencesTabController::showEvent(QShowEvent* event)
{
    QTabWidget::showEvent(event);
    // The window takes the title of the tab it first shows; later titles come with tab changes only.
    if (!m_titled) {
        m_titled = true;
        if (const std::optional<PreferencesTab> tab = selected())
            window()->setWindowTitle(label(*tab));
    }
    fitWindow();
}

void PreferencesTabController::tabSelected(int index)
{
    const QList<PreferencesTab> tabs = allPreferencesTabs();
    // QTabWidget reports -1 when no tab is left.
    if (index < 0 || index >= tabs.size())
        return;
    const PreferencesTab tab = tabs.at(index);
    if (m_model.preferencesTab() != tab)
        m_model.setPreferencesTab(tab);
    window()->setWindowTitle(label(tab));
    // Also set here, so that a tab change before the first show keeps showEvent() from titling the
    // window again.
    m_titled = true;
    fitWindow();
}

QSize PreferencesTabController::chrome() const
{
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    // Any size larger than the chrome measures it.
    const QSize probe(1000, 1000);
    option.rect = QRect(QPoint(0, 0), probe);
    const QRect contents = style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
    // With a contents rectangle of 996 by 960, the tab bar and frame take 4 by 40; a window 30
    // taller than this controller then makes it 4 by 70.
    QSize around = probe - contents.size();

    QWidget* top = window();
    // The controller may itself be the window, and then nothing surrounds it.
    if (top != this) {
        // What the window lays out around this controller (a menu bar, margins), once its layout has run.
        if (QLayout* layout = top->layout())
            layout->activate();
        around += top->size() - size();
    }
    return around;
}

void PreferencesTabController::fitWindow()
{
    const std::optional<PreferencesTab> tab = selected();
    if (!tab)
        return;
    const SettingsPageController* page = pageController(*tab);
    if (!page)
        return;
    const QSize wanted = page->wantedSize();
    // A page with no usable size yet leaves the window as it is rather than shrinking it to the
    // chrome.
    if (wanted.width() <= 0 || wanted.height() <= 0)
        return;

    QWidget* top = window();
    const std::optional<WindowFit> fit =
        WindowFit::fit(wanted + chrome(), top->frameGeometry(), top->size(), m_screens->visibleArea(*top),
                       m_screens->placesWindows());
    if (!fit)
        return;
    // Applied at once: window managers do not animate a client's own resize.
    top->resize(fit->contentSize);
    if (fit->framePosition)
        top->move(*fit->framePosition);
}
