#pragma once

#include <QList>
#include <QString>

// One list line made of one or more rows (never none), in the order the rows came.
template<class Row>
struct Merged
{
    QList<Row> rows;

    QString id() const { return rows.first().id(); }
};
