#include "ProxyDispatcher.h"

#include "Alerts.h"
#include "AppCopy.h"
#include "Panels.h"

// A file that no route covers. The user decides, in one alert: open it in the best other app for its type,
// which also hands the type back to that app (Quorvalen then no longer receives such files); pick an app,
// which also becomes the type's route; or leave the file. A hand-back is recorded before it is written, like
// every default Quorvalen writes, so Undo puts the type back. A default written or a route stored here does
// not spare the later files of the same batch their own alerts: the plan is not made again.

ProxyDispatcher::RecoveryAnswer ProxyDispatcher::recoveryAnswer(int response, bool hasAlternative)
{
    if (response == Alerts::firstButton)
        return hasAlternative ? RecoveryAnswer::HandBack : RecoveryAnswer::Choose;
    if (response == Alerts::secondButton && hasAlternative)
        return RecoveryAnswer::Choose;
    return RecoveryAnswer::Cancelled;
}

QString ProxyDispatcher::applicationsFolder()
{
    return QStringLiteral("/usr/share/applications");
}

QCoro::Task<> ProxyDispatcher::recover(QUrl url) const
{
    // The file's own type, else the type its extension resolves to; there may be none.
    const std::optional<TypeRef> type = m_env.resolver().contentType(url);
    const std::optional<QString> identifier = type ? std::optional(type->identifier) : std::nullopt;
    const std::optional<AppRef> alternative =
        identifier ? m_env.reconciler({}).bestAlternative(*identifier) : std::nullopt;

    switch (askAbout(url, alternative)) {
    case RecoveryAnswer::HandBack: {
        // The default comes first, so the app that opens the file is already the type's default. A refused
        // write (or a record that could not be saved, which writes nothing) is dropped: the file still opens,
        // and the next file of the type asks again.
        auto handingBack = m_env.reconciler({}).handBack({Reconciler::HandBack{*identifier, *alternative}},
                                                         AppCopy::Dispatcher::openIn(alternative->name));
        co_await std::move(handingBack);
        open({url}, *alternative);
        co_return;
    }
    case RecoveryAnswer::Choose: {
        const std::optional<AppRef> app = chooseApp();
        if (!app)
            co_return;
        if (identifier)
            m_env.routes()->set(*app, *identifier);
        open({url}, *app);
        co_return;
    }
    case RecoveryAnswer::Cancelled:
        co_return;
    }
}

ProxyDispatcher::RecoveryAnswer ProxyDispatcher::askAbout(const QUrl& url,
                                                          const std::optional<AppRef>& alternative) const
{
    Alert alert;
    alert.message = AppCopy::Dispatcher::noApp(url.fileName());
    alert.informativeText = AppCopy::Dispatcher::noAppDetail();
    if (alternative)
        alert.buttons.append(AppCopy::Dispatcher::openIn(alternative->name));
    alert.buttons.append(AppCopy::Dispatcher::chooseApp());
    alert.buttons.append(AppCopy::Dispatcher::cancel());
    return recoveryAnswer(m_seams.alerts->run(alert), alternative.has_value());
}

std::optional<AppRef> ProxyDispatcher::chooseApp() const
{
    PanelRequest request;
    request.prompt = AppCopy::Panel::select();
    request.directory = applicationsFolder();
    request.nameFilters = {QStringLiteral("*.desktop")};
    const std::optional<QString> path = m_seams.panels->chooseApplication(request);
    if (!path || path->isEmpty())
        return std::nullopt;
    // Only an installed application counts, and Quorvalen itself cannot be chosen.
    std::optional<AppRef> app = m_env.registry()->applicationAt(QUrl::fromLocalFile(*path));
    if (!app || app->bundleID == m_env.proxy().bundleID)
        return std::nullopt;
    return app;
}
