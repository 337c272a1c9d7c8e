#include "DetailHeader.h"

#include "AppCopy.h"
#include "AppIconCache.h"
#include "AppModel.h"
#include "Appearance.h"
#include "OneLineLabel.h"
#include "SymbolIcons.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

#include <functional>

namespace {

bool isSubmitKey(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// Only the keypad bit may come with Return, Enter or Escape for the field to take them.
bool isFieldKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers others = key.modifiers() & ~Qt::KeypadModifier;
    return others == Qt::NoModifier && (isSubmitKey(key) || key.key() == Qt::Key_Escape);
}

// The rename field: Return submits, Escape cancels, and both stay here; a focus move to another control
// (not a window switch or a popup of the field's own) ends the edit too.
class RenameField final : public QLineEdit
{
public:
    std::function<void()> onSubmit;
    std::function<void()> onCancel;
    std::function<void()> onFocusLost;

protected:
    bool event(QEvent* event) override
    {
        // Claimed before the window's shortcuts and default buttons see the key.
        if (event->type() == QEvent::ShortcutOverride && isFieldKey(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QLineEdit::event(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (!isFieldKey(*event))
            return QLineEdit::keyPressEvent(event);
        event->accept();
        if (isSubmitKey(*event)) {
            if (onSubmit)
                onSubmit();
        } else if (onCancel) {
            onCancel();
        }
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        const Qt::FocusReason reason = event->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && onFocusLost)
            onFocusLost();
    }
};

void setForeground(QWidget& widget, Appearance::Level level)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, Appearance::foreground(level, palette));
    widget.setPalette(palette);
}

} // namespace

DetailHeader::DetailHeader(AppModel& model, const Content& content, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_icon(new QLabel)
    , m_title(new OneLineLabel)
    , m_field(new RenameField)
    , m_subtitle(new OneLineLabel)
{
    setObjectName(QStringLiteral("detailHeader"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(horizontalPadding, topPadding, horizontalPadding, bottomPadding);
    layout->setSpacing(4);

    auto* titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(titleSpacing);
    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setAlignment(Qt::AlignCenter);
    titleLine->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(Appearance::font(Appearance::TextStyle::LargeTitle, QFont::Bold));
    titleLine->addWidget(m_title, 0, Qt::AlignVCenter);
    m_field->setObjectName(QStringLiteral("renameField"));
    m_field->setFont(Appearance::font(Appearance::TextStyle::Title, QFont::Bold));
    m_field->setPlaceholderText(AppCopy::Header::namePlaceholder());
    m_field->setMaximumWidth(maximumFieldWidth);
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_field->hide();
    titleLine->addWidget(m_field, 1, Qt::AlignVCenter);
    titleLine->addStretch(0);
    layout->addLayout(titleLine);

    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setFont(Appearance::font(Appearance::TextStyle::Callout));
    setForeground(*m_subtitle, Appearance::Level::Secondary);
    layout->addWidget(m_subtitle);

    auto* field = static_cast<RenameField*>(m_field);
    // The model always holds what the field shows.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_renaming)
            m_model.setTitleDraft(text);
    });
    // Ending the edit clears the draft, the field goes away, and the focus loss that follows finds no draft:
    // a cancelled rename stays cancelled, a committed one is not applied twice.
    field->onSubmit = [this] { m_model.commitTitleEdit(); };
    field->onCancel = [this] { m_model.cancelTitleEdit(); };
    field->onFocusLost = [this] { m_model.commitTitleEdit(); };
    connect(&m_model, &AppModel::titleDraftChanged, this, &DetailHeader::followDraft);

    setContent(content);
    followDraft();
}

QLineEdit* DetailHeader::renameField() const
{
    return m_field;
}

void DetailHeader::setContent(const Content& content)
{
    m_content = content;
    m_title->setText(content.name);
    m_subtitle->setText(content.subtitle);
    refreshIcon();

    if (content.isFilterable && !m_find) {
        m_find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
        m_find->setContext(Qt::WindowShortcut);
        connect(m_find, &QShortcut::activated, this, [this] {
            if (const std::function<void()>& focusFilter = m_model.focusFilter())
                focusFilter();
        });
    } else if (!content.isFilterable && m_find) {
        delete m_find;
        m_find = nullptr;
    }
}

void DetailHeader::refreshIcon()
{
    const bool hasIcon = m_content.appIcon || m_content.icon;
    if (m_content.appIcon) {
        m_icon->setPixmap(AppIconCache::image(*m_content.appIcon, iconSize));
        m_icon->setFixedSize(iconSize, iconSize);
    } else if (m_content.icon) {
        const QColor colour = m_content.iconColor.value_or(Appearance::accent(palette()));
        m_icon->setPixmap(SymbolIcons::pixmap(*m_content.icon, symbolSize, colour, devicePixelRatioF()));
        m_icon->setFixedSize(iconSize, iconSize);
    } else {
        m_icon->clear();
    }
    m_icon->setVisible(hasIcon);
    // Under the title: 30 of icon and 10 of spacing.
    m_subtitle->setContentsMargins(hasIcon ? subtitleIndent : 0, 0, 0, 0);
}

void DetailHeader::followDraft()
{
    const std::optional<QString>& draft = m_model.titleDraft();
    if (draft && !m_renaming) {
        // Seeded each time the field shows, then focused so typing goes straight in.
        m_field->setText(*draft);
        m_renaming = true;
        m_title->hide();
        m_field->show();
        m_field->setFocus(Qt::OtherFocusReason);
    } else if (!draft && m_renaming) {
        m_renaming = false;
        m_title->show();
        m_field->hide();
    }
}

void DetailHeader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_renaming)
        m_field->setFocus(Qt::OtherFocusReason);
}
