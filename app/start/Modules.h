#pragma once

#include "CannotOpen.h"
#include "OpenBatch.h"

#include <QList>
#include <QString>
#include <QUrl>

class InstanceElection;

// The program holds only what every start needs, over Qt Core. The rest comes in two modules, loaded when a
// start gets that far: the forward that needs no question (the platform: GIO, the keyring, property lists)
// and the shell (the window system: the graphical application, the delegate and the event loop). Each has its
// own copies of the libraries it is built from, and gets plain data.
namespace Modules {

// A module's file: beside the program in the build tree, else in the installed library folder.
QString file(const char* name);

// What a forward that needs no question left.
struct Forwarded
{
    // The URLs left for the shell, in order (all of them when the forward module cannot be loaded).
    QList<QUrl> left;
    // Those of them that nothing opens, to be told as such: files that do not exist, links no app opens.
    QList<QUrl> missing;
    QList<QUrl> noApp;
    // Those of them whose app could not be started; the shell tries once more.
    QList<CannotOpen::NotStarted> notStarted;
    // Whether any of them needs a window for more than being told.
    bool needsAWindow() const { return left.size() > missing.size() + noApp.size() + notStarted.size(); }
};

// Opens what needs no question.
Forwarded forwardWithoutQuestions(const QList<QUrl>& urls);

// Runs the shell with the batch left to forward (none: an interactive start) and the socket won at the
// election; its exit status, or 1 when the shell module cannot be loaded. Where the running Quorvalen did not
// answer, the shell forwards the batch and never becomes interactive.
int runShell(char* program, const OpenBatch& batch, bool hidesSetupWarnings, InstanceElection& election,
             bool runningDoesNotAnswer);

// Runs the shell only to say, in an alert, that the running Quorvalen does not answer; 1.
int tellRunningDoesNotAnswer(char* program, const QString& activationToken);

} // namespace Modules
