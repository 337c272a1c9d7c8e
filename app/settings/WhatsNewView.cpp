/*
 * Shows the release notes in a dialog of fixed size, with a list that creates its rows only as
 * scrolling comes near them. The dialog makes the model and passes it to the list, which starts
 * empty. buildAhead() appends rows whenever the list is shown, resized or scrolled or its range
 * changes, and m_built marks the next release to add. A change in the model discards every row and
 * starts again from the first.
 */
#include "WhatsNewView.h"

#include "AppCopy.h"
#include "LabelStyle.h"
#include "ReleaseNotesModel.h"
#include "ReleaseRow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QFrame* separator()
{
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    LabelStyle::setTextColor(*line, Appearance::separator(line->palette()));
    return line;
}

} // namespace

ReleaseList::ReleaseList(ReleaseNotesModel* model, QWidget* parent)
    : QScrollArea(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("releases"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport's width steady as rows are added, so heights
    // measured at that width stay right.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWidgetResizable(true);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("releaseRows"));
    m_rows = new QVBoxLayout(m_content);
    m_rows->setContentsMargins(24, 0, 24, 0);
    m_rows->setSpacing(0);
    // This stretch must stay the last item: new rows go in just before it, and it keeps a short
    // list at the top.
    m_rows->addStretch(1);
    setWidget(m_content);

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ReleaseList::buildAhead);
    // Added rows lengthen the range, which calls buildAhead() again with the real layout, until
    // enough is built.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ReleaseList::buildAhead);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ReleaseList::rebuild);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ReleaseList::rebuild);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ReleaseList::rebuild);
}

int ReleaseList::builtRows() const
{
    return m_built;
}

void ReleaseList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    buildAhead();
}

void ReleaseList::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    buildAhead();
}

void ReleaseList::rebuild()
{
    // Stops at one item, leaving the stretch. takeAt() only detaches the item, so the widget and
    // the item are each deleted here.
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    m_built = 0;
    buildAhead();
}

void ReleaseList::buildAhead()
{
    const int width = std::max(
        viewport()->width() - m_rows->contentsMargins().left() - m_rows->contentsMargins().right(), 1);
    // Half a screenful beyond the visible part, so scrolling shows built rows while the next are made.
    const int visible = std::max(viewport()->height(), 1);
    // For example, a viewport 400 high scrolled to 1000 wants rows down to 1000 + 400 + 200 =
    // 1600.
    const int wanted = verticalScrollBar()->value() + visible + visible / 2;
    const int count = m_model->rowCount();
    // What is built so far as laid out now, then each new row measured once at the width it will have.
    int built = m_built == 0
                    ? 0
                    : (m_content->hasHeightForWidth() ? m_content->heightForWidth(viewport()->width())
                                                      : m_content->sizeHint().height());
    bool added = false;
    // The count is tested first, so an empty model builds nothing and release() gets a valid
    // index. With 1500 built and 1600 wanted, a row of 150 and its line of 1 give 1651, and the
    // loop ends.
    while (m_built < count && (m_built == 0 || built < wanted)) {
        auto* row = new ReleaseRow(m_model->release(m_built));
        row->setObjectName(QStringLiteral("release"));
        m_rows->insertWidget(m_rows->count() - 1, row);
        QFrame* line = separator();
        m_rows->insertWidget(m_rows->count() - 1, line);
        built += (row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height()) +
                 line->sizeHint().height();
        ++m_built;
        added = true;
    }
    // Tells the scroll area that the content's size has changed, so its range follows.
    if (added)
        m_content->updateGeometry();
}

// The model is a child of the dialog; the list has no parent until the layout takes it in below.
WhatsNewView::WhatsNewView(const QList<Changelog::Release>& releases, QWidget* parent)
    : QDialog(parent)
    , m_releases(new ReleaseNotesModel(releases, this))
    , m_list(new ReleaseList(m_releases))
{
    setObjectName(QStringLiteral("WhatsNewView"));
    setWindowTitle(AppCopy::Dashboard::whatsNew());
    setFixedSize(sheetSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* title = LabelStyle::label(AppCopy::Dashboard::whatsNew(), Appearance::TextStyle::Title2,
                                    Appearance::Level::Primary, QFont::DemiBold);
    title->setObjectName(QStringLiteral("title"));
    title->setContentsMargins(24, 24, 24, 12);
    layout->addWidget(title);
    layout->addWidget(separator());
    layout->addWidget(m_list, 1);
    layout->addWidget(separator());

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    footer->addStretch(1);
    auto* done = new QPushButton(AppCopy::Common::done());
    done->setObjectName(QStringLiteral("done"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(done);
    layout->addLayout(footer);
    // With the focus here as well as the default, Space and Return both close the dialog from the
    // start.
    done->setFocus();
}
