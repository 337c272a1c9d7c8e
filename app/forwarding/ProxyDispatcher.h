#pragma once

#include "AppRef.h"
#include "AssocEnvironment.h"
#include "Chooser.h"
#include "ProxyRouter.h"
#include "Signposts.h"
#include "Target.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class Alerts;
class Panels;
class Workspace;

// Carries one batch of files and links that the desktop handed to Quorvalen in router mode to where the
// user's setup sends them: each app's items are opened in it, each ask-every-time question is put in a
// chooser panel, and each file no route covers gets the recovery alert (open it in the best other app and
// make that app the type's default, pick an app and route the type to it, or leave it). A file or link of a
// type Quorvalen does not hold opens in the desktop's own default, and files that do not exist and links no
// app opens are told as such. It touches neither the application model nor the handler cache. A value: make
// one per batch and call dispatch() once.
//
// Three promises beyond the plan itself: a chooser question that comes while another panel is on screen
// waits for its turn instead of being dropped; an app that cannot be started is told to the user with its
// files, and those files do not count as handled; and only installed applications are ever started.
class ProxyDispatcher
{
public:
    using Reveal = std::function<void(const Target&)>;
    using Completion = std::function<void(bool handled)>;

    // What forwarding asks of the desktop and of the user, each behind a seam whose answers a test sets.
    struct Seams
    {
        // Starts apps with files and links; shows files in the file manager.
        std::shared_ptr<Workspace> workspace;
        // The recovery alert and the alert of an app that could not be started.
        std::shared_ptr<Alerts> alerts;
        // The recovery's application panel.
        std::shared_ptr<Panels> panels;
    };

    ProxyDispatcher(AssocEnvironment env, Seams seams);

    // Shows a type in the main window; handed to every chooser panel of this batch, whose settings button
    // appears only when it is set.
    Reveal reveal;
    // The activation token of the launch that handed the batch over, for the panels it shows.
    QString activationToken;
    // Called once, before the completion, when something of the batch was not opened: a file that does not
    // exist, a link no app opens, or an app that could not be started.
    std::function<void()> notOpened;
    // Called once, on a later turn and before anything is told or asked, when the apps the plan names without
    // a question have been started: whether everything so far was opened (false when one of them could not be
    // started, a file does not exist or no app opens a link). A start that handed the batch over ends by it.
    std::function<void(bool allOpened)> launched;

    // Plans the batch now (the choosers and web routing as their files read at this moment), then works
    // through the plan on later turns of the event loop and calls `completion` exactly once, never from
    // within this call: true when anything was opened, a question was answered with an app that started, or
    // the batch held files no route covers, files that do not exist or links no app opens. Answers whether
    // the plan has somewhere to go for everything: false when a file does not exist or no app opens a link.
    bool dispatch(const QList<QUrl>& urls, Completion completion) const;

    // What the recovery alert answered.
    enum class RecoveryAnswer
    {
        HandBack,
        Choose,
        Cancelled
    };
    // The answer for an alert response, with or without an alternative app offered first.
    static RecoveryAnswer recoveryAnswer(int response, bool hasAlternative);

    // Where the application panel starts.
    static QString applicationsFolder();

private:
    static QCoro::Task<> run(ProxyDispatcher self, ProxyRouter::Plan plan, Signposts::IntervalState forward,
                             Completion completion);
    // Starts the app with the items; false (after telling the user) when it could not be started.
    bool open(const QList<QUrl>& urls, const AppRef& app) const;
    // Starts the app with the items; the desktop's reason when it could not be started.
    std::optional<QString> start(const QList<QUrl>& urls, const AppRef& app) const;
    // Tells the user that the app could not be started with the items.
    void tellNotStarted(const QList<QUrl>& urls, const AppRef& app, const QString& reason) const;
    // Tells the user that the files handed over do not exist.
    void tellMissing(const QList<QUrl>& files) const;
    // Tells the user that no app opens links of these links' schemes.
    void tellNoApp(const QList<QUrl>& links) const;
    QCoro::Task<std::optional<AppRef>> ask(Chooser chooser, QList<QUrl> urls) const;
    QCoro::Task<> recover(QUrl url) const;
    RecoveryAnswer askAbout(const QUrl& url, const std::optional<AppRef>& alternative) const;
    std::optional<AppRef> chooseApp() const;

    AssocEnvironment m_env;
    Seams m_seams;
};
