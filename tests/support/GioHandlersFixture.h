#pragma once

#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "LaunchServicesRegistry.h"
#include "LaunchServicesWriter.h"

#include <memory>

// The real handler stack over GIO in the test home, with a few fixture applications:
// Editor (text/plain, C source, mailto), Viewer "Document Viewer" (text/plain, PDF; NoDisplay),
// Ghost (text/plain, PDF; Hidden), Browser (HTML, http, https) and Opener (text/plain, started with file
// paths).
class GioHandlersFixture
{
public:
    GioHandlersFixture();

    AppRef app(const QString& bundleID) const;
    // An application as the registry would make it for the entry, even one the desktop does not list.
    static AppRef entry(const QString& bundleID, const QString& name);
    HandlerResult setDefault(const AppRef& app, const QString& type);
    HandlerResult setDefaultForScheme(const AppRef& app, const QString& scheme);

    static QString entryPath(const QString& bundleID);

    std::shared_ptr<GioHandlerDatabase> database;
    std::shared_ptr<LaunchServicesRegistry> registry;
    std::shared_ptr<LaunchServicesWriter> writer;
};
