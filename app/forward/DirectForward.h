#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// A forward-only start opens at once what needs no question, with nothing of the window system loaded: the
// apps of its plan are started here, in the plan's order, over the live environment. What is left, in the
// batch's order, goes to the shell, which forwards it as a forward-only launch does: the ask-every-time
// questions, the files no route covers, and the files of an app that could not be started (the shell tries
// it once more and tells the user when it fails again).
namespace DirectForward {

struct Left
{
    // The URLs left for the shell, in the batch's order; all of them when Quorvalen has no desktop entry of
    // its own to route with.
    QList<QUrl> urls;
    // Those of them that nothing opens, to be told as such: files that do not exist, links no app opens.
    QList<QUrl> missing;
    QList<QUrl> noApp;
    // Those of them whose app could not be started, each with the app's name and the desktop's reason.
    struct NotStarted
    {
        QUrl url;
        QString appName;
        QString reason;
    };
    QList<NotStarted> notStarted;
};

// When no URL is left the process ends next, and what was read for the forward is left for the end to take.
Left openWhatNeedsNoQuestion(const QList<QUrl>& urls);

} // namespace DirectForward
