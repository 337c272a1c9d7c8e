/*
 * Builds a modal dialog for picking one application from a filtered list or from elsewhere through
 * a callback. Typed text goes to the model as its query, and the model's matchesChanged signal
 * then makes the first row current or swaps the list for a message. Activating a row and the
 * select button go through pickCurrent(), the browse button through browse(), and both end in
 * choose(), which closes the dialog. Cancelling leaves the chosen path unset.
 */
#include "ApplicationPanel.h"

#include "AppCopy.h"
#include "AppPickerModel.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

ApplicationPanel::ApplicationPanel(const QList<AppRef>& applications, const PanelRequest& request,
                                   Browse browse, QWidget* parent)
    : QDialog(parent)
    , m_browseFile(std::move(browse))
    , m_model(new AppPickerModel(this))
{
    setObjectName(QStringLiteral("ApplicationPanel"));
    setWindowTitle(request.message.isEmpty() ? AppCopy::Panel::chooseApp() : request.message);
    setWindowModality(Qt::ApplicationModal);
    setFixedWidth(fixedWidth);
    m_model->setChoices(applications);

    // The layout belongs to the dialog, so widgets created without a parent get one, and with it
    // an owner, when they are added.
    auto* layout = new QVBoxLayout(this);
    m_filter = new QLineEdit;
    m_filter->setObjectName(QStringLiteral("filterField"));
    m_filter->setPlaceholderText(AppCopy::Picker::filterApps());
    m_filter->setClearButtonEnabled(true);
    m_filter->installEventFilter(this);
    layout->addWidget(m_filter);

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("apps"));
    m_list->setModel(m_model);
    m_list->setUniformItemSizes(true);
    m_list->setIconSize(QSize(AppPickerModel::iconSize, AppPickerModel::iconSize));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_empty = new QLabel;
    m_empty->setObjectName(QStringLiteral("empty"));
    // Plain text shows markup characters in the message as they are.
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    // Page 0 is the list and page 1 the message; matchesChanged() and pickCurrent() rely on this
    // order.
    m_listArea = new QStackedWidget;
    m_listArea->addWidget(m_list);
    m_listArea->addWidget(m_empty);
    m_listArea->setFixedHeight(listHeight);
    layout->addWidget(m_listArea);

    auto* buttons = new QDialogButtonBox;
    m_browse = buttons->addButton(AppCopy::Panel::browse(), QDialogButtonBox::ResetRole);
    m_browse->setObjectName(QStringLiteral("browse"));
    // Without auto-default, a focused Browse or Cancel does not take Return over from the select
    // button.
    m_browse->setAutoDefault(false);
    // A text button, as Select is: a standard one would carry the icon theme's symbol.
    QPushButton* cancel = buttons->addButton(AppCopy::Common::cancel(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    m_select = buttons->addButton(request.prompt.isEmpty() ? AppCopy::Panel::select() : request.prompt,
                                  QDialogButtonBox::AcceptRole);
    m_select->setObjectName(QStringLiteral("select"));
    m_select->setDefault(true);
    layout->addWidget(buttons);

    connect(m_filter, &QLineEdit::textChanged, m_model, &AppPickerModel::setQuery);
    connect(m_model, &AppPickerModel::matchesChanged, this, &ApplicationPanel::matchesChanged);
    // A view gets a new selection model with setModel(), so this connection has to come after it.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { m_select->setEnabled(m_list->currentIndex().isValid()); });
    connect(m_list, &QListView::activated, this, &ApplicationPanel::pickCurrent);
    connect(m_browse, &QPushButton::clicked, this, &ApplicationPanel::browse);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_select, &QPushButton::clicked, this, &ApplicationPanel::pickCurrent);
    // The choices were set before the signals were connected, so the first state is brought in by
    // hand.
    matchesChanged();
    m_filter->setFocus();
}

void ApplicationPanel::matchesChanged()
{
    // As in the app picker, the first match is what Return picks.
    const bool any = m_model->rowCount() > 0;
    m_listArea->setCurrentIndex(any ? 0 : 1);
    m_empty->setText(any ? QString() : m_model->emptyText(std::nullopt));
    if (any)
        m_list->setCurrentIndex(m_model->index(0));
    m_select->setEnabled(any);
}

bool ApplicationPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Up and Down in the filter move through the list, the way a person keeps typing and steering.
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        // Page Up and Page Down steer the list too, while Home and End stay with the field for its
        // text cursor.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // Sent straight to the list, so focus stays in the field; returning true keeps the
            // field from handling the key as well.
            QCoreApplication::sendEvent(m_list, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ApplicationPanel::pickCurrent()
{
    const QModelIndex current = m_list->currentIndex();
    // With no current row, or with the message page showing, nothing is picked and the panel stays
    // open.
    if (!current.isValid() || m_listArea->currentIndex() != 0)
        return;
    choose(AppRef::filePathOf(m_model->app(current.row()).url));
}

void ApplicationPanel::browse()
{
    // Calling an empty std::function would throw, so without a callback the button does nothing.
    if (!m_browseFile)
        return;
    // A cancelled file dialog gives no path, and the panel stays open as it was.
    if (const std::optional<QString> path = m_browseFile(*this))
        choose(*path);
}

void ApplicationPanel::choose(const QString& path)
{
    // Stored before accept(), whose signals may run code at once that reads chosenPath().
    m_chosen = path;
    accept();
}
