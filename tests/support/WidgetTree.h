#pragma once

#include <QString>

class QWidget;

// The exact check of a widget: its tree, one line per widget, indented by depth, in child order:
//   ClassName #objectName "text" [enabled|disabled, visible|hidden]
// (no "#…" without an object name, no text where the class has no text property; "visible" is visibility
// relative to the root). Compared with a golden listing, rewritten only with QUORVALEN_UPDATE_REFERENCES=1.
namespace WidgetTree {

QString dump(const QWidget& root);
// An empty text when the listing equals the golden file, else the difference.
QString check(const QString& listing, const QString& goldenPath);

} // namespace WidgetTree

// Compares the widget's tree with the golden listing "<name>.txt" in the test folder's "golden".
#define QUORVALEN_COMPARE_TREE(widget, name)                                                                 \
    do {                                                                                                     \
        const QString treeFailure_ = WidgetTree::check(                                                      \
            WidgetTree::dump(widget), QStringLiteral(QUORVALEN_TEST_DATA_DIR "/golden/" name ".txt"));       \
        QVERIFY2(treeFailure_.isEmpty(), qPrintable(treeFailure_));                                          \
    } while (false)
