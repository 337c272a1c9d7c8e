#pragma once

#include "BundleInfo.h"

#include <QString>

// Owner of the software updater. Quorvalen on Linux is updated by the distribution's package manager, so the
// updater only ever runs from an application bundle with an update feed, and an installed Quorvalen is a
// desktop entry: start() finds no bundle and nothing is started, and update checks do nothing.
class UpdateController
{
public:
    // The Info key that names the update feed.
    static inline const QString feedKey = QStringLiteral("SUFeedURL");

    // Starts the updater when `bundle` is an ".app" bundle naming a feed; a second call does nothing.
    void start(const BundleInfo& bundle = BundleInfo::main());
    // A user-initiated check; nothing without a started updater.
    void checkForUpdates();

    bool hasController() const { return m_hasController; }

private:
    bool m_hasController = false;
};
