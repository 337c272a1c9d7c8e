#pragma once

#include "AppRef.h"

#include <QStringList>

// An app that opens at least one known type or link now: how many, in which categories, whether links.
struct AppUse
{
    AppRef app;
    int count = 0;
    // The categories of the extensions it opens, each name once, in the key order of their first extension.
    QStringList categories;
    bool opensLinks = false;

    const QString& id() const { return app.bundleID; }
};
