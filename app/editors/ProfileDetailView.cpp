#include "ProfileDetailView.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "Appearance.h"

#include <QLabel>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

void setSecondary(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Appearance::foreground(Appearance::Level::Secondary, palette));
    label->setPalette(palette);
}

} // namespace

ProfileDetailView::ProfileDetailView(AppModel& model, const Profile& profile, QWidget* parent)
    : QWidget(parent)
    , m_pane(model, profile)
    , m_layout(new QVBoxLayout(this))
    , m_title(plainLabel(QString(), Appearance::font(Appearance::TextStyle::Title), this))
    , m_subtitle(plainLabel(QString(), Appearance::font(Appearance::TextStyle::Subheadline), this))
    , m_empty(new QWidget(this))
    , m_apply(new QShortcut(QKeySequence(Qt::Key_Return), this))
{
    setObjectName(QStringLiteral("profileDetail"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_title->setObjectName(QStringLiteral("title"));
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    setSecondary(m_subtitle);
    m_layout->addWidget(m_title);
    m_layout->addWidget(m_subtitle);

    m_empty->setObjectName(QStringLiteral("empty"));
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setSpacing(6);
    emptyLayout->addStretch(1);
    QLabel* emptyTitle =
        plainLabel(AppCopy::Profile::emptyTitle(),
                   Appearance::font(Appearance::TextStyle::Title3, QFont::DemiBold), m_empty);
    QLabel* emptyDetail = plainLabel(AppCopy::Profile::emptyDetail(),
                                     Appearance::font(Appearance::TextStyle::Subheadline), m_empty);
    setSecondary(emptyDetail);
    emptyLayout->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(emptyDetail, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    m_layout->addWidget(m_empty, 1);

    // Return applies at once: the desktop asks nothing per write, so there is nothing to confirm. A shortcut
    // of the pane and its children, so a focused field's own Return comes first.
    m_apply->setObjectName(QStringLiteral("apply"));
    m_apply->setKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    m_apply->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_apply, &QShortcut::activated, this, [this] { m_pane.apply(); });

    connect(&model, &AppModel::selectionChanged, this, [&model] {
        if (model.isSelecting())
            model.setIsSelecting(false);
    });
    for (auto signal : {&AppModel::profileRowsChanged, &AppModel::visibleProfileRowsChanged,
                        &AppModel::profilesChanged, &AppModel::isApplyingChanged, &AppModel::rowScopeChanged})
        connect(&model, signal, this, &ProfileDetailView::scheduleRefresh);
    refresh();
}

ProfileDetailView::~ProfileDetailView() = default;

void ProfileDetailView::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_refreshPending)
            refresh();
    });
}

void ProfileDetailView::refresh()
{
    m_refreshPending = false;
    m_title->setText(m_pane.title());
    m_subtitle->setText(m_pane.subtitle());
    m_empty->setVisible(m_pane.isEmpty());
    m_apply->setEnabled(m_pane.canApply());
}
