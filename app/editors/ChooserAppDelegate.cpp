#include "ChooserAppDelegate.h"

#include "AppCopy.h"
#include "Appearance.h"
#include "ChooserAppsModel.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>

namespace {

constexpr int margin = 8;
constexpr int spacing = 8;

QFont positionFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(Appearance::pixelSize(Appearance::TextStyle::Caption, QApplication::font()));
    return font;
}

// What a field's text stores: a blank text stores no rule.
QString stored(const QString& text)
{
    return text.trimmed().isEmpty() ? QString() : text;
}

} // namespace

void ChooserAppDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette& palette = option.palette;
    QRect rect = option.rect.adjusted(margin, 0, -(margin + pathFieldWidth + spacing), 0);

    painter->save();
    const QFont position = positionFont();
    painter->setFont(position);
    painter->setPen(selected ? palette.color(QPalette::HighlightedText)
                             : Appearance::foreground(Appearance::Level::Secondary, palette));
    const QString label = index.data(ChooserAppsModel::PositionRole).toString();
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, label);
    rect.setLeft(rect.left() + QFontMetrics(position).horizontalAdvance(label) + spacing);

    painter->setFont(option.font);
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QString name = index.data(Qt::DisplayRole).toString();
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(option.font).elidedText(name, Qt::ElideRight, rect.width()));
    painter->restore();
}

QSize ChooserAppDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option);
    Q_UNUSED(index);
    // Lines take the list's width whatever their hint; a wider hint would push the path fields out of sight.
    return {1, lineHeight};
}

QWidget* ChooserAppDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    Q_UNUSED(option);
    Q_UNUSED(index);
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("path"));
    field->setFont(Appearance::font(Appearance::TextStyle::Caption));
    field->setPlaceholderText(AppCopy::Chooser::pathPlaceholder());
    field->setFixedWidth(pathFieldWidth);
    // Every edit is written at once; the view finds the line the field belongs to now.
    connect(field, &QLineEdit::textEdited, this,
            [this, field] { Q_EMIT const_cast<ChooserAppDelegate*>(this)->commitData(field); });
    return field;
}

void ChooserAppDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* field = qobject_cast<QLineEdit*>(editor);
    if (!field)
        return;
    const QString path = index.data(ChooserAppsModel::PathRole).toString();
    // A field holding only spaces already says "no rule": keep what the user is typing.
    if (stored(field->text()) != path)
        field->setText(path);
}

void ChooserAppDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const
{
    if (auto* field = qobject_cast<QLineEdit*>(editor))
        model->setData(index, field->text(), ChooserAppsModel::PathRole);
}

void ChooserAppDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    Q_UNUSED(index);
    const int height = std::min(editor->sizeHint().height(), option.rect.height() - 4);
    editor->setGeometry(option.rect.right() - margin - pathFieldWidth + 1,
                        option.rect.top() + (option.rect.height() - height) / 2, pathFieldWidth, height);
}

bool ChooserAppDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The fields stay open and write on every edit, so the usual commit on Return, revert on Escape and
    // hand-over on focus loss have nothing to do; the keys belong to the sheet.
    Q_UNUSED(object);
    Q_UNUSED(event);
    return false;
}
