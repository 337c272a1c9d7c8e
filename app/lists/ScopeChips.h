#pragma once

#include "RowScope.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class SegmentedControl;

// The segmented control over a type list that narrows its lines to one scope. The pane chooses the
// segments; they are told apart by position, so equal titles or equal scopes all show. The chosen scope is
// read from and written to the pane's binding (the model's row scope); of several segments with the chosen
// scope, the first shows as chosen.
class ScopeChips : public QWidget
{
    Q_OBJECT

public:
    struct Option
    {
        RowScope scope;
        QString title;
    };

    ScopeChips(QList<Option> options, RowScope scope, std::function<void(RowScope)> writeScope,
               QWidget* parent = nullptr);

    const QList<Option>& options() const { return m_options; }
    SegmentedControl* control() const { return m_control; }
    // Follows the binding when the scope changed elsewhere.
    void setScope(RowScope scope);

private:
    QList<Option> m_options;
    std::function<void(RowScope)> m_setScope;
    SegmentedControl* m_control;
};
