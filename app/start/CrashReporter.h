#pragma once

#include "CrashFilters.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <functional>
#include <string_view>

// Quorvalen's own small crash client. It keeps the newest breadcrumbs (Qt's warnings and worse) in memory,
// and when the process dies of a fatal signal or std::terminate it writes one plain-text report into
// $XDG_STATE_HOME/Quorvalen/crash-reports (made then), using only async-signal-safe calls. The filters run on
// every breadcrumb as it is kept and on the crash event before a byte is written. Nothing is ever sent: there
// is no endpoint, and the reports stay on the machine for the user to pass on or delete.
class CrashReporter
{
public:
    CrashReporter() = delete;

    struct Options
    {
        // Where reports would be sent; empty, and never used by this client.
        QString endpoint;
        bool sendDefaultPersonalData = true;
        std::function<Breadcrumb&(Breadcrumb&)> beforeBreadcrumb;
        std::function<CrashEvent&(CrashEvent&)> beforeSend;
    };

    static constexpr int keptBreadcrumbs = 100;
    static constexpr int keptReports = 5;

    // Runs `configure` on the calling thread, then installs the handlers. Call it once, first thing.
    static void start(const std::function<void(Options&)>& configure);

    // A process whose display went away is ended by what it uses of the display, often in a way that reads
    // as a crash (Qt reads a reply that never came, or takes itself apart as it exits). When a fatal signal
    // comes after the other side closed `displayConnection` (the start's own connection to the display), the
    // display was lost: `message` goes to standard error, `socketPath` (when not empty) is removed, and the
    // process ends with status 1, without a report.
    static void treatLostDisplayAsNoCrash(int displayConnection, const QByteArray& message,
                                          const QByteArray& socketPath);

    // The client's own collection point (Qt's messages arrive here); runs the breadcrumb filter first.
    static void addBreadcrumb(Breadcrumb breadcrumb);
    static QList<Breadcrumb> breadcrumbs();

    static QString reportsFolder();
    // Deletes all but the `keep` newest reports of `folder`.
    static void prune(const QString& folder, int keep);

    // Byte-level twin of CrashFilters::withoutHome for the moment of the crash, where nothing may allocate:
    // writes `text` with every `home` replaced by "~" into `out` (cut at `capacity`, always terminated) and
    // returns the length written.
    static std::size_t withoutHome(std::string_view text, std::string_view home, char* out,
                                   std::size_t capacity);
};
