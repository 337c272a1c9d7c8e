#pragma once

#include <QStyledItemDelegate>

// Draws one line of the chooser sheet's app list (its position label and the app's name) and gives it a path
// field at the trailing edge, kept open for every line. A field writes its rule on every edit, and leaves
// Return and Escape to the sheet: Return is the sheet's Save, Escape its Cancel.
class ChooserAppDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int pathFieldWidth = 180;
    static constexpr int lineHeight = 30;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};
