#pragma once

#include "SectionHeading.h"

#include <QList>
#include <QString>

// One headed section of a type list and its items, in order.
template<class Item>
struct TypeSection
{
    SectionHeading heading;
    QList<Item> items;

    QString id() const { return heading.key(); }
};
