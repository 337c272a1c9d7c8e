#pragma once

#include <QCollator>
#include <QList>

#include <algorithm>

// Sorts anything with a `name` the way lists of apps and app groups are shown: case-insensitively in the
// user's locale, stable, so names that compare equal keep their input order.
template<class T>
QList<T> sortedByName(QList<T> items)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return collator.compare(a.name, b.name) < 0; });
    return items;
}
