#pragma once

#include <QString>

// The order the lists of categories, profiles and apps in use are shown in: the user's locale, with numbers
// compared by value, so "Work 9" comes before "Work 10". GUI thread only.
class StandardOrder
{
public:
    StandardOrder() = delete;

    static int compare(const QString& a, const QString& b);
    static bool less(const QString& a, const QString& b) { return compare(a, b) < 0; }
};
