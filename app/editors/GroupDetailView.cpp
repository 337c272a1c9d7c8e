#include "GroupDetailView.h"

#include "AppModel.h"
#include "Appearance.h"
#include "LinkButton.h"

#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel* plainLabel(const QString& text, Appearance::TextStyle style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Appearance::font(style));
    return label;
}

void setSecondary(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Appearance::foreground(Appearance::Level::Secondary, palette));
    label->setPalette(palette);
}

} // namespace

GroupDetailView::GroupDetailView(AppModel& model, const std::optional<FileGroup>& group,
                                 const std::optional<AppRef>& app, QWidget* parent)
    : QWidget(parent)
    , m_pane(model, group, app)
    , m_layout(new QVBoxLayout(this))
    , m_title(plainLabel(QString(), Appearance::TextStyle::Title, this))
    , m_subtitle(plainLabel(QString(), Appearance::TextStyle::Subheadline, this))
    , m_emptyArea(new QScrollArea(this))
    , m_elsewhere(nullptr)
{
    setObjectName(QStringLiteral("groupDetail"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_title->setObjectName(QStringLiteral("title"));
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    setSecondary(m_subtitle);
    m_layout->addWidget(m_title);
    m_layout->addWidget(m_subtitle);
    m_emptyArea->setObjectName(QStringLiteral("emptyArea"));
    m_emptyArea->setWidgetResizable(true);
    m_emptyArea->setFrameShape(QFrame::NoFrame);
    m_layout->addWidget(m_emptyArea, 1);

    // A change of the sidebar selection ends tick mode; the ticks stay.
    connect(&model, &AppModel::selectionChanged, this, [&model] { model.setIsSelecting(false); });
    for (auto signal : {&AppModel::rowsChanged, &AppModel::visibleRowsChanged, &AppModel::groupsChanged,
                        &AppModel::extensionFilterChanged, &AppModel::rowScopeChanged})
        connect(&model, signal, this, &GroupDetailView::scheduleRefresh);
    refresh();
}

GroupDetailView::~GroupDetailView() = default;

void GroupDetailView::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_refreshPending)
            refresh();
    });
}

void GroupDetailView::refresh()
{
    m_refreshPending = false;
    m_title->setText(m_pane.title());
    m_subtitle->setText(m_pane.subtitle());
    rebuildElsewhere();
}

void GroupDetailView::rebuildElsewhere()
{
    const bool empty = m_pane.model().visibleRows().isEmpty();
    m_emptyArea->setVisible(empty);
    if (!empty)
        return;
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("elsewhere"));
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(28, 16, 28, 16);
    layout->setSpacing(6);
    const GroupPane::Elsewhere elsewhere = m_pane.elsewhere();
    QLabel* note = plainLabel(elsewhere.note, Appearance::TextStyle::Body, area);
    note->setObjectName(QStringLiteral("note"));
    note->setWordWrap(true);
    setSecondary(note);
    layout->addWidget(note);
    for (const GroupPane::ElsewhereLink& link : elsewhere.links) {
        auto* button = new LinkButton(link.title, area);
        // The change of page replaces this pane: it runs once the click is over.
        connect(button, &QAbstractButton::clicked, this, [pane = m_pane, group = link.group] {
            QTimer::singleShot(0, &pane.model(), [pane, group] { pane.openMatch(group); });
        });
        layout->addWidget(button, 0, Qt::AlignLeading);
    }
    if (elsewhere.more) {
        QLabel* more = plainLabel(*elsewhere.more, Appearance::TextStyle::Caption, area);
        more->setObjectName(QStringLiteral("moreGroups"));
        setSecondary(more);
        layout->addWidget(more);
    }
    layout->addStretch(1);
    m_emptyArea->setWidget(area);
    m_elsewhere = area;
}
