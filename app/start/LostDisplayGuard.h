#pragma once

#include <QByteArray>

// Qt ends a process whose platform cannot connect to its display with a fatal message, that is an abort,
// which reads as a crash and leaves a report. A display the start found (DisplayReach) can still go away
// before the application object has connected to it: the X server ended, its session closed. While a guard
// watches, around the making of the application object, a fatal message when no display can be reached any
// more ends the process as a start without a display ends: the sentence, status 1, and its socket removed.
// What Qt says meanwhile is held back and passed on once the object is made, so that a display that went away
// leaves the sentence alone on standard error. One guard at a time.
class LostDisplayGuard
{
public:
    // `socketPath`: the socket file this process listens on, removed when it ends here (empty: none).
    explicit LostDisplayGuard(QByteArray socketPath);
    // Passes on what was held back, if connected() has not.
    ~LostDisplayGuard();
    LostDisplayGuard(const LostDisplayGuard&) = delete;
    LostDisplayGuard& operator=(const LostDisplayGuard&) = delete;

    // The application object is made: stops watching and passes on what was held back, in order.
    void connected();

private:
    bool m_watching = true;
};
