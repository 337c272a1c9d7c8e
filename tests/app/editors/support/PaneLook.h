#pragma once

#include "GrabCheck.h"
#include "WidgetTree.h"

#include <QString>
#include <QWidget>

// Why a pane's look differs from its reference grab "references/<name>.png" and its tree from
// "golden/<name>.txt"; empty when both match. For looks checked in a table.
inline QString lookFailure(QWidget& widget, const QString& name)
{
    const QString folder = QStringLiteral(QUORVALEN_TEST_DATA_DIR);
    QString failure = GrabCheck::check(widget.grab().toImage(), folder + QStringLiteral("/references/") +
                                                                    name + QStringLiteral(".png"));
    const QString tree = WidgetTree::check(WidgetTree::dump(widget), folder + QStringLiteral("/golden/") +
                                                                         name + QStringLiteral(".txt"));
    if (!tree.isEmpty())
        failure += (failure.isEmpty() ? QString() : QStringLiteral("\n")) + tree;
    return failure;
}
