/*
 * Builds the chooser panel's content once, in the constructor, from a ChooserState that the view
 * and its rows hold by reference and that must outlive them. Entering a row with the pointer sets
 * the selection in that state; its signal then makes every row refresh, so keys and pointer end in
 * the same redraw. Clicks leave through the callbacks given to the constructor, except copying,
 * which the state does itself. The glass background is outside the layout and follows the view's
 * size in resizeEvent().
 */
#include "ChooserView.h"

#include "AppCopy.h"
#include "AppIconCache.h"
#include "Appearance.h"
#include "Badge.h"
#include "ChooserState.h"
#include "PlainText.h"
#include "Shape.h"
#include "SymbolIcons.h"
#include "WindowGlass.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>

namespace {

// The panels never run on the newest system of the other desktops' sense; the glass takes the older look.
constexpr bool newestSystem = false;
constexpr int iconSize = 16;

// Plain text is forced so that an app or file name containing markup is shown literally instead of
// being rendered as rich text.
QLabel* label(const QString& text, Appearance::TextStyle style, Appearance::Level level, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(Appearance::font(style));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Appearance::foreground(level, palette));
    label->setPalette(palette);
    return label;
}

// The label must have a parent: the colour is worked out from the parent's palette, because the
// label's own WindowText may already hold the colour of an earlier level.
void setLevel(QLabel* label, Appearance::Level level)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     Appearance::foreground(level, QPalette(label->parentWidget()->palette())));
    label->setPalette(palette);
}

// One line of text cut in the middle to the width it is given; the whole text is its tooltip.
class MiddleElidedLabel : public QLabel
{
public:
    MiddleElidedLabel(const QString& text, QWidget* parent)
        : QLabel(parent)
        , m_full(text)
    {
        setTextFormat(Qt::PlainText);
        setToolTip(PlainText::toolTip(text));
        // Ignored keeps the length of the text out of the layout's width calculation, so a long
        // path takes only the space the badge and buttons leave.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(0);
        QLabel::setText(text);
    }
    const QString& fullText() const { return m_full; }

protected:
    // Each cut starts from m_full, not from the text on display, so a wider label shows the hidden
    // part again. The cut is made with the font of that moment; a font set later takes effect on
    // the text only at the next resize.
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, event->size().width()));
        QLabel::resizeEvent(event);
    }

private:
    QString m_full;
};

// One offered app: its row is highlighted while selected, hovering selects it, a click picks it.
class ChooserRow : public QWidget
{
public:
    // `index` must be a valid row of the state's apps. It is also the row's identity: selection,
    // hint and the app handed over on a click all follow from it.
    ChooserRow(ChooserState& state, int index, ChooserView::Open open, QWidget* parent)
        : QWidget(parent)
        , m_state(state)
        , m_index(index)
        , m_open(std::move(open))
    {
        const AppRef& app = state.apps().at(index);
        setObjectName(QStringLiteral("chooserRow%1").arg(index));
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 6, 8, 6);
        layout->setSpacing(10);
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("icon"));
        icon->setPixmap(AppIconCache::image(app, iconSize));
        icon->setFixedSize(iconSize, iconSize);
        layout->addWidget(icon);
        auto* name = label(app.name, Appearance::TextStyle::Body, Appearance::Level::Primary, this);
        name->setObjectName(QStringLiteral("name"));
        layout->addWidget(name);
        // The stretch pushes the hint to the right edge, so the hints of all rows line up whatever
        // the length of the names.
        layout->addStretch(1);
        layout->addSpacing(8);
        const QString hintText = ChooserView::hint(index);
        // From the tenth row on the hint is empty, no label is made and m_hint stays null, which
        // updateSelection() has to allow for.
        if (!hintText.isEmpty()) {
            QFont mono = Appearance::font(Appearance::TextStyle::Caption);
            mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
            mono.setStyleHint(QFont::Monospace);
            m_hint = label(hintText, Appearance::TextStyle::Caption, Appearance::Level::Secondary, this);
            m_hint->setObjectName(QStringLiteral("hint"));
            m_hint->setFont(mono);
            layout->addWidget(m_hint);
        }
        // The state starts with row 0 selected and sends no signal for it, so the row has to take
        // its first look from here.
        updateSelection();
    }

    // Sets the hint's colour at once, while update() only schedules the repaint in which
    // paintEvent() draws or omits the highlight.
    void updateSelection()
    {
        if (m_hint)
            setLevel(m_hint, isSelected() ? Appearance::Level::Primary : Appearance::Level::Secondary);
        update();
    }

protected:
    // A row that is not selected paints nothing of its own, which leaves the panel's background
    // visible behind it.
    void paintEvent(QPaintEvent*) override
    {
        if (!isSelected())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(RowShape().path(QRectF(rect())), Appearance::selectionFill(palette()));
    }
    void enterEvent(QEnterEvent* event) override
    {
        // Leaving changes nothing: the last row hovered stays selected.
        m_state.setSelected(m_index);
        QWidget::enterEvent(event);
    }
    // The pointer must still be inside the row when the button is let go, so pressing on a row and
    // dragging off it picks nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_open)
            m_open(m_state.apps().at(m_index));
    }

private:
    bool isSelected() const { return m_state.selected() == m_index; }

    ChooserState& m_state;
    int m_index;
    ChooserView::Open m_open;
    QLabel* m_hint = nullptr;
};

QToolButton* footerButton(const QString& objectName, const QString& symbol, const QString& tip,
                          QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(SymbolIcons::icon(symbol));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolTip(tip);
    // Without keyboard focus a footer button cannot be pressed by Space or reached by Tab while
    // the keys drive the rows.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

ChooserView::ChooserView(ChooserState& state, Open open, Reveal reveal, ShowFiles showFiles, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_open(std::move(open))
{
    setObjectName(QStringLiteral("chooserView"));
    setFixedWidth(width);
    m_background = new WindowGlass(newestSystem, this);
    m_background->setObjectName(QStringLiteral("background"));

    auto* column = new QVBoxLayout(this);
    // No side margins here, so the divider spans the full width; title, rows and footer each bring
    // their own.
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);

    auto* title = label(AppCopy::Chooser::title(state.name()), Appearance::TextStyle::Headline,
                        Appearance::Level::Primary, this);
    title->setObjectName(QStringLiteral("title"));
    title->setContentsMargins(16, 0, 16, 10);
    column->addWidget(title);

    // Without apps a sentence takes the place of the rows, and the selection signal is not
    // connected because nothing would need redrawing.
    if (state.apps().isEmpty()) {
        auto* none = label(AppCopy::Chooser::noApps(), Appearance::TextStyle::Subheadline,
                           Appearance::Level::Secondary, this);
        none->setObjectName(QStringLiteral("noApps"));
        none->setWordWrap(true);
        none->setContentsMargins(16, 0, 16, 12);
        column->addWidget(none);
    } else {
        auto* rows = new QVBoxLayout;
        // The 8 pixels here and the 8 inside each row add up to 16, the inset of the title and the
        // footer.
        rows->setContentsMargins(8, 0, 8, 10);
        rows->setSpacing(2);
        QList<ChooserRow*> made;
        for (int i = 0; i < state.apps().size(); ++i) {
            // Rows copy m_open, not the parameter `open`, which was already moved from in the
            // initializer list.
            auto* row = new ChooserRow(state, i, m_open, this);
            made.append(row);
            rows->addWidget(row);
        }
        column->addLayout(rows);
        // All rows refresh because the signal names only the new row, and the one that lost the
        // highlight must be redrawn too. The view as context ends the connection with the view, so
        // the captured row pointers are not used after it.
        connect(&state, &ChooserState::selectedChanged, this, [made] {
            for (ChooserRow* row : made)
                row->updateSelection();
        });
    }

    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    QPalette dividerPalette = divider->palette();
    // A plain line frame is drawn in the WindowText colour, so that is the role to change for the
    // separator.
    dividerPalette.setColor(QPalette::WindowText, Appearance::separator(dividerPalette));
    divider->setPalette(dividerPalette);
    column->addWidget(divider);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 10, 16, 10);
    footer->setSpacing(8);
    const QString firstPath = state.urls().isEmpty() ? QString() : AppRef::filePathOf(state.urls().first());
    auto* path = new MiddleElidedLabel(firstPath, this);
    path->setObjectName(QStringLiteral("path"));
    path->setFont(Appearance::font(Appearance::TextStyle::Caption));
    setLevel(path, Appearance::Level::Secondary);
    footer->addWidget(path, 1);
    // The badge counts the files beyond the one whose path is shown: 3 files give "+2", a single
    // file gives no badge.
    if (state.urls().size() >= 2) {
        auto* badge = new Badge(QStringLiteral("+%1").arg(state.urls().size() - 1), false, this);
        badge->setObjectName(QStringLiteral("moreFiles"));
        footer->addWidget(badge);
    }
    footer->addSpacing(8);

    m_copyButton = footerButton(QStringLiteral("copyPaths"), QStringLiteral("doc.on.doc"),
                                AppCopy::Chooser::copyPath(), this);
    connect(m_copyButton, &QToolButton::clicked, this, &ChooserView::copy);
    footer->addWidget(m_copyButton);

    auto* showButton = footerButton(QStringLiteral("revealFiles"), QStringLiteral("folder"),
                                    AppCopy::Chooser::revealInFinder(), this);
    connect(showButton, &QToolButton::clicked, this, [this, showFiles = std::move(showFiles)] {
        // The panel stays open.
        if (showFiles)
            showFiles(m_state.urls());
    });
    footer->addWidget(showButton);

    if (reveal) {
        auto* settings = footerButton(QStringLiteral("settings"), QStringLiteral("gearshape"),
                                      AppCopy::Chooser::settings(state.target().display()), this);
        connect(settings, &QToolButton::clicked, this, [reveal = std::move(reveal)] { reveal(); });
        footer->addWidget(settings);
    }
    column->addLayout(footer);
}

// The limit of 8 matches ChooserWindowController::command(), which maps Ctrl+1 to Ctrl+9 to rows 0
// to 8; change both together.
QString ChooserView::hint(int index)
{
    if (index < 0 || index > 8)
        return {};
    return QStringLiteral("Ctrl+%1").arg(index + 1);
}

void ChooserView::resizeEvent(QResizeEvent* event)
{
    // The glass lies behind everything, under the whole panel.
    m_background->setGeometry(rect());
    m_background->lower();
    QWidget::resizeEvent(event);
}

// Every click copies again, but the icon is swapped only on the first. Ctrl+C reaches
// ChooserState::copyPaths() through the controller, so it leaves the icon and didCopy() alone.
void ChooserView::copy()
{
    m_state.copyPaths();
    if (!m_didCopy) {
        m_didCopy = true;
        m_copyButton->setIcon(SymbolIcons::icon(QStringLiteral("checkmark")));
    }
}
