#pragma once

#include <QStringList>

// What handing the recorded handlers back did, entry by entry.
struct UninstallReport
{
    // Association keys whose recorded app was written back.
    QStringList restored;
    // Association keys whose recorded app already was the handler.
    QStringList unchanged;
    // Association keys with no recorded app whose lines from Quorvalen's changes were taken out, so that they
    // follow their parent or the desktop's default again.
    QStringList released;
    // Recorded names of apps that could not be found, each once, in the order first met.
    QStringList missingApps;
    // Association keys whose write failed.
    QStringList failed;

    // Restored, unchanged and released keys do not matter; anything missing or failed does.
    bool isClean() const { return missingApps.isEmpty() && failed.isEmpty(); }

    bool operator==(const UninstallReport&) const = default;
};
