/*
 * Shows a column of applications, with optional action entries under it, and runs the callback of
 * the one chosen. Typed text goes to the model, whose matchesChanged signal leads to updateList(),
 * which swaps between the lines and the empty text. Pointer and keys share one highlight, held
 * either as the view's current index or as the flag of one entry, so code that sets one clears the
 * other. Return and clicks end in pick(). m_filter stays null when there are too few applications
 * to filter.
 */
#include "AppPickerList.h"

#include "AppCopy.h"
#include "AppPickerModel.h"
#include "Appearance.h"
#include "OneLineLabel.h"
#include "PickerItem.h"
#include "Shape.h"
#include "SymbolIcons.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sets three roles because widgets read different ones: a label paints with WindowText, a text
// field with Text, a tool button with ButtonText.
void setForeground(QWidget& widget, Appearance::Level level)
{
    QPalette palette = widget.palette();
    const QColor colour = Appearance::foreground(level, palette);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget.setPalette(palette);
}

// A hairline across the list, inset as the list's dividers are.
QWidget* divider()
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("divider"));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(8, 4, 8, 4);
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Appearance::separator(palette));
    line->setPalette(palette);
    layout->addWidget(line);
    return holder;
}

// The applications, with 2 px above the first and below the last.
class AppListView : public QListView
{
public:
    AppListView() { setViewportMargins(0, 2, 0, 2); }
};

// The filter field's capsule: the quaternary fill at 60 %.
class FilterCapsule : public QFrame
{
protected:
    void paintEvent(QPaintEvent* event) override
    {
        Q_UNUSED(event)
        QColor fill = Appearance::fill(Appearance::Level::Quaternary, palette());
        fill.setAlphaF(fill.alphaF() * 0.6f);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(CapsuleShape().path(rect()), fill);
    }
};

// One application line: its icon, its name cut to fit, and a tick for the current one; highlighted in a
// rounded row, 4 px inside the list's edges, while it is the view's current line: the one under the pointer
// or the one the arrow keys reached. The highlight is the selection's colour, as the chooser and the quick
// jump show theirs: it is all a keyboard user has to go by.
class AppLineDelegate : public QStyledItemDelegate
{
public:
    explicit AppLineDelegate(QAbstractItemView* view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        Q_UNUSED(index)
        return {option.rect.width(), AppPickerModel::lineHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect line =
            option.rect.adjusted(PickerItem::outerHorizontal, 0, -PickerItem::outerHorizontal, 0);
        // The view paints its lines with one shared painter, so the hint, font and pen set here
        // must be undone by the restore() at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Compared with the view's current index and not read from option.state: the view has
        // selection turned off, so moving the current line selects nothing.
        if (index == m_view->currentIndex())
            painter->fillPath(RowShape().path(line), Appearance::selectionFill(option.palette));

        const QRect content = line.adjusted(PickerItem::innerHorizontal, 0, -PickerItem::innerHorizontal, 0);
        const int iconSize = AppPickerModel::iconSize;
        const QPixmap icon = index.data(Qt::DecorationRole).value<QPixmap>();
        const QRect iconRect(content.left(), content.top() + (content.height() - iconSize) / 2, iconSize,
                             iconSize);
        painter->drawPixmap(iconRect, icon);

        // QRect::right() is the last pixel inside, one less than left plus width, hence the + 1
        // terms below. With content from 0 and 200 wide, right is 199; a 12 px tick starts at 188
        // and ends flush with the edge, and right then drops by 20 to 179.
        int right = content.right();
        if (index.data(AppPickerModel::IsCurrentRole).toBool()) {
            const QFont tickFont =
                Appearance::font(Appearance::TextStyle::Callout, option.font, QFont::DemiBold);
            const int tick = QFontMetrics(tickFont).capHeight() + 4;
            const QRectF tickRect(right + 1 - tick, content.top() + (content.height() - tick) / 2.0, tick,
                                  tick);
            SymbolIcons::paint(*painter, tickRect, QStringLiteral("checkmark"),
                               Appearance::accent(option.palette));
            // The flexible space before the tick is at least 8.
            right -= tick + 8;
        }
        // Continuing with a 16 px icon at 0: its right() is 15, so the name starts at 22 and is
        // 179 - 15 - 6 = 158 wide. Its last pixel is 179, which leaves 8 free before the tick at
        // 188.
        const QRect nameRect(iconRect.right() + 1 + 6, content.top(), right - iconRect.right() - 6,
                             content.height());
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        const QString name =
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, nameRect.width());
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
        painter->restore();
    }

private:
    QAbstractItemView* m_view;
};

bool isReturn(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// A heading without a title shows nothing, its subtitle included. Without details there is no
// disclosure button, only a small space at the bottom.
AppPickerList::AppPickerList(const AppPickerOptions& options, std::function<void()> dismiss,
                             const Heading& heading, const std::optional<AppRef>& current, QWidget* details,
                             QWidget* parent)
    : QWidget(parent)
    , m_options(options)
    , m_dismiss(std::move(dismiss))
    , m_model(new AppPickerModel(this))
{
    setFixedWidth(fixedWidth);
    m_model->setChoices(options.choices);
    m_model->setCurrent(current);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    if (heading.title) {
        auto* head = new QWidget;
        head->setObjectName(QStringLiteral("heading"));
        auto* headLayout = new QVBoxLayout(head);
        headLayout->setContentsMargins(12, 12, 12, 8);
        headLayout->setSpacing(2);
        auto* title = new QLabel(*heading.title);
        title->setObjectName(QStringLiteral("title"));
        // Plain text, because a label left to guess the format could render a title that contains
        // HTML instead of showing it as written.
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        title->setFont(Appearance::font(Appearance::TextStyle::Headline));
        headLayout->addWidget(title);
        if (heading.subtitle) {
            auto* subtitle = new QLabel(*heading.subtitle);
            subtitle->setObjectName(QStringLiteral("subtitle"));
            subtitle->setTextFormat(Qt::PlainText);
            subtitle->setWordWrap(true);
            subtitle->setFont(Appearance::font(Appearance::TextStyle::Callout));
            setForeground(*subtitle, Appearance::Level::Secondary);
            headLayout->addWidget(subtitle);
        }
        layout->addWidget(head);
    }

    // Counts the applications offered, not those matching, so the field is decided once and does
    // not vanish while the user types.
    if (options.choices.size() >= filterThreshold) {
        auto* outside = new QWidget;
        outside->setObjectName(QStringLiteral("filter"));
        auto* outsideLayout = new QVBoxLayout(outside);
        outsideLayout->setContentsMargins(8, heading.title ? 0 : 8, 8, 6);
        auto* capsule = new FilterCapsule;
        capsule->setObjectName(QStringLiteral("filterCapsule"));
        auto* capsuleLayout = new QHBoxLayout(capsule);
        capsuleLayout->setContentsMargins(8, 5, 8, 5);
        capsuleLayout->setSpacing(6);
        const QColor secondary = Appearance::foreground(Appearance::Level::Secondary, palette());
        auto* glass = new QLabel;
        glass->setObjectName(QStringLiteral("magnifyingglass"));
        const int glassSize = fontMetrics().capHeight() + 3;
        glass->setPixmap(SymbolIcons::pixmap(QStringLiteral("magnifyingglass"), glassSize, secondary));
        capsuleLayout->addWidget(glass);
        m_filter = new QLineEdit;
        m_filter->setObjectName(QStringLiteral("filterField"));
        m_filter->setFrame(false);
        m_filter->setPlaceholderText(AppCopy::Picker::filterApps());
        QPalette fieldPalette = m_filter->palette();
        fieldPalette.setColor(QPalette::Base, Qt::transparent);
        m_filter->setPalette(fieldPalette);
        capsuleLayout->addWidget(m_filter, 1);
        outsideLayout->addWidget(capsule);
        layout->addWidget(outside);
        // The arrows are caught before the field sees them; Return is left to the field, whose
        // returnPressed signal leads to submit().
        m_filter->installEventFilter(this);
        connect(m_filter, &QLineEdit::textChanged, m_model, &AppPickerModel::setQuery);
        connect(m_filter, &QLineEdit::returnPressed, this, &AppPickerList::submit);
        setFocusProxy(m_filter);
    }

    m_list = new AppListView;
    m_list->setObjectName(QStringLiteral("apps"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new AppLineDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // The field keeps the keyboard while there is one; without it the list takes the keys itself.
    m_list->setFocusPolicy(Qt::NoFocus);
    // With no selection, the highlight is the current index alone, which the delegate paints.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Without mouse tracking the entered signal would come only while a button is held down.
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The pointer's Leave events go to the viewport, not to the view around it.
    m_list->viewport()->installEventFilter(this);
    if (!m_filter) {
        // Without a field the list takes the keys itself, also when it shows no application.
        setFocusPolicy(Qt::StrongFocus);
        installEventFilter(this);
    }
    // One highlight for the pointer and the keys: the line the pointer enters becomes the current one.
    connect(m_list, &QListView::entered, this, [this](const QModelIndex& index) {
        setHighlightedEntry(-1);
        m_list->setCurrentIndex(index);
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        // Copied out before pick(), so the action keeps its application even if dismissing changes
        // the rows.
        const AppRef app = m_model->app(index.row());
        pick([this, app] { m_options.onSelect(app); });
    });

    m_empty = new QLabel;
    m_empty->setObjectName(QStringLiteral("empty"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    m_empty->setFont(Appearance::font(Appearance::TextStyle::Caption));
    m_empty->setContentsMargins(12, 6, 12, 6);
    m_empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setForeground(*m_empty, Appearance::Level::Secondary);
    // The text sits in a scroll area because updateList() fixes the height; a long message scrolls
    // instead of being cut off.
    auto* emptyArea = new QScrollArea;
    emptyArea->setObjectName(QStringLiteral("emptyArea"));
    emptyArea->setFrameShape(QFrame::NoFrame);
    emptyArea->setWidgetResizable(true);
    emptyArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    emptyArea->setFocusPolicy(Qt::NoFocus);
    emptyArea->viewport()->setAutoFillBackground(false);
    emptyArea->setWidget(m_empty);

    m_listArea = new QStackedWidget;
    m_listArea->setObjectName(QStringLiteral("listArea"));
    // Page 0 is the list and page 1 the empty text; updateList() switches by these numbers.
    m_listArea->addWidget(m_list);
    m_listArea->addWidget(emptyArea);
    layout->addWidget(m_listArea);
    // Connected only now that the list, the empty text and the stack exist, as updateList() uses
    // all three. The model was filled earlier, so the first state needs the direct call that
    // follows.
    connect(m_model, &AppPickerModel::matchesChanged, this, &AppPickerList::updateList);
    updateList();

    if (options.hasActions()) {
        layout->addWidget(divider());
        auto* actions = new QWidget;
        actions->setObjectName(QStringLiteral("actions"));
        auto* actionsLayout = new QVBoxLayout(actions);
        actionsLayout->setContentsMargins(0, 0, 0, 0);
        actionsLayout->setSpacing(0);
        // The action is captured by value, so the connection keeps its own copy after the
        // constructor's arguments are gone. Entries must be appended in the order they are laid
        // out: the arrow keys step through m_entries by index.
        auto addItem = [this, actionsLayout](const QString& name, const QString& text,
                                             const std::function<void()>& action) {
            auto* item = new PickerItem(new OneLineLabel(text));
            item->setObjectName(name);
            actionsLayout->addWidget(item);
            connect(item, &QAbstractButton::clicked, this, [this, action] { pick(action); });
            // The pointer takes the one highlight along from wherever the keys left it.
            connect(item, &PickerItem::hovered, this, [this, item] {
                m_list->setCurrentIndex({});
                setHighlightedEntry(int(m_entries.indexOf(item)));
            });
            m_entries.append(item);
        };
        // The order of these four tests is the order on screen and for the arrow keys; an option
        // that is not set adds no entry.
        if (options.onChoose)
            addItem(QStringLiteral("choose"), AppCopy::Picker::choose(), options.onChoose);
        if (options.restoreDefault) {
            const RestoreDefault& restore = *options.restoreDefault;
            addItem(QStringLiteral("restoreDefault"),
                    restore.name ? AppCopy::Picker::revertToDefault(*restore.name)
                                 : AppCopy::Picker::revertToDefault(),
                    restore.action);
        }
        if (options.onAskEveryTime)
            addItem(QStringLiteral("askEveryTime"), AppCopy::Chooser::action(), options.onAskEveryTime);
        if (options.onClear)
            addItem(QStringLiteral("clear"), AppCopy::Picker::none(), options.onClear);
        layout->addWidget(actions);
    }

    if (details) {
        layout->addWidget(divider());
        auto* disclosure = new QWidget;
        disclosure->setObjectName(QStringLiteral("disclosure"));
        auto* disclosureLayout = new QVBoxLayout(disclosure);
        disclosureLayout->setContentsMargins(12, 0, 12, 10);
        disclosureLayout->setSpacing(0);
        m_detailsToggle = new QToolButton;
        m_detailsToggle->setObjectName(QStringLiteral("detailsToggle"));
        m_detailsToggle->setText(AppCopy::Picker::details());
        m_detailsToggle->setCheckable(true);
        m_detailsToggle->setAutoRaise(true);
        m_detailsToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_detailsToggle->setArrowType(Qt::RightArrow);
        m_detailsToggle->setFocusPolicy(Qt::NoFocus);
        m_detailsToggle->setFont(Appearance::font(Appearance::TextStyle::Callout));
        setForeground(*m_detailsToggle, Appearance::Level::Secondary);
        disclosureLayout->addWidget(m_detailsToggle, 0, Qt::AlignLeft);
        m_details = new QWidget;
        m_details->setObjectName(QStringLiteral("details"));
        auto* detailsLayout = new QVBoxLayout(m_details);
        detailsLayout->setContentsMargins(0, 4, 0, 0);
        detailsLayout->setSpacing(6);
        details->setFont(Appearance::font(Appearance::TextStyle::Caption));
        setForeground(*details, Appearance::Level::Secondary);
        detailsLayout->addWidget(details);
        // Hidden explicitly, so showing the list does not show the details with it; the toggle
        // starts unchecked to match.
        m_details->setVisible(false);
        disclosureLayout->addWidget(m_details);
        connect(m_detailsToggle, &QToolButton::toggled, this, [this](bool expanded) {
            m_detailsToggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
            m_details->setVisible(expanded);
        });
        layout->addWidget(disclosure);
    } else {
        layout->addSpacing(6);
    }
}

// Return goes by what is highlighted: an entry, else an application, else the first match. With no
// match either, nothing is run and the list is not dismissed.
void AppPickerList::submit()
{
    if (const int entry = highlightedEntry(); entry >= 0) {
        m_entries.at(entry)->click();
        return;
    }
    const QModelIndex highlighted = m_list->currentIndex();
    if (highlighted.isValid()) {
        pick([this, app = m_model->app(highlighted.row())] { m_options.onSelect(app); });
        return;
    }
    const std::optional<AppRef> first = m_model->firstMatch();
    if (!first)
        return;
    pick([this, app = *first] { m_options.onSelect(app); });
}

// Returns false only when there is no line at all, and the key then goes on to its widget. The
// ends do not wrap.
bool AppPickerList::moveHighlight(int key)
{
    // The applications, then the entries under them, as one run of lines.
    const int apps = m_model->rowCount();
    const int count = apps + int(m_entries.size());
    if (count == 0)
        return false;
    const int entry = highlightedEntry();
    const int line = entry >= 0 ? apps + entry : m_list->currentIndex().row();
    // From none, Up starts at the last application, where there is one.
    const int next = key == Qt::Key_Down
                         ? (line < 0 ? 0 : std::min(line + 1, count - 1))
                         : (line < 0 ? (apps > 0 ? apps - 1 : count - 1) : std::max(line - 1, 0));
    if (next < apps) {
        setHighlightedEntry(-1);
        m_list->setCurrentIndex(m_model->index(next));
        m_list->scrollTo(m_model->index(next));
    } else {
        m_list->setCurrentIndex({});
        setHighlightedEntry(next - apps);
    }
    return true;
}

// The items themselves hold the state, so there is no separate index to keep in step; -1 means
// none.
int AppPickerList::highlightedEntry() const
{
    for (int entry = 0; entry < m_entries.size(); ++entry)
        if (m_entries.at(entry)->isHighlighted())
            return entry;
    return -1;
}

// Goes through all entries so that at most one stays highlighted; -1 matches none and clears them.
void AppPickerList::setHighlightedEntry(int entry)
{
    for (int other = 0; other < m_entries.size(); ++other)
        m_entries.at(other)->setHighlighted(other == entry);
}

// Sees the field's events, or this widget's own when there is no field, and those of the list's
// viewport. Returning true keeps an event from its target.
bool AppPickerList::eventFilter(QObject* watched, QEvent* event)
{
    // The field's events may come before the list exists.
    if (!m_list)
        return QWidget::eventFilter(watched, event);
    const bool keys = watched == m_filter || watched == this;
    if (keys && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down;
        // Qt can mark arrow presses with KeypadModifier, so that flag alone still counts as plain.
        // Shift+Down is not plain and goes on to the field or widget.
        const bool plain = !(press->modifiers() & ~Qt::KeypadModifier);
        // Qt sends ShortcutOverride ahead of the key press; accepting it makes the key arrive as
        // an ordinary press instead of triggering a shortcut. Nothing is moved or picked yet.
        if (event->type() == QEvent::ShortcutOverride) {
            // Return, Escape and the arrows are the list's before any shortcut or default button around it.
            if (isReturn(key) || key == Qt::Key_Escape || (plain && arrow))
                event->accept();
        } else if (plain && arrow) {
            return moveHighlight(key);
        } else if (isReturn(key) && watched == this) {
            // Only for a list without a field: with one, Return reaches submit() through
            // returnPressed.
            submit();
            return true;
        }
    }
    // The pointer leaving the lines takes its highlight along, as it always did.
    if (watched == m_list->viewport() && event->type() == QEvent::Leave)
        m_list->setCurrentIndex({});
    return QWidget::eventFilter(watched, event);
}

void AppPickerList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each showing starts unfiltered, typing into the field.
    if (m_filter) {
        m_filter->clear();
        m_filter->setFocus(Qt::PopupFocusReason);
    }
}

// The dismiss callback runs first and must leave this list alive until pick() returns, because the
// actions for an application read m_options through it. Either callback may be unset and is then
// skipped.
void AppPickerList::pick(const std::function<void()>& action)
{
    if (m_dismiss)
        m_dismiss();
    if (action)
        action();
}

void AppPickerList::updateList()
{
    // Typing starts the highlight afresh: Return picks the first match again until an arrow moves.
    m_list->setCurrentIndex({});
    setHighlightedEntry(-1);
    const bool empty = m_model->rowCount() == 0;
    m_empty->setText(empty ? m_model->emptyText(m_options.emptyMessage) : QString());
    m_listArea->setCurrentIndex(empty ? 1 : 0);
    // The height is set anew with each change of the matches, for the lines and the empty text
    // alike.
    m_listArea->setFixedHeight(m_model->listHeight());
}
