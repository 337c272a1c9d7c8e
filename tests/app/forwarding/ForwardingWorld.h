#pragma once

#include "AssocEnvironment.h"
#include "ChooserWindowController.h"
#include "InMemoryBaselineStore.h"
#include "InMemoryDefaults.h"
#include "InMemoryRegistry.h"
#include "InMemoryRouteStore.h"
#include "InMemorySnapshotStore.h"
#include "InMemoryTypes.h"
#include "JSONFile.h"
#include "ModelDoubles.h"
#include "ProxyDispatcher.h"
#include "ScriptedWriter.h"
#include "TestApps.h"
#include "TestHome.h"
#include "ports/Workspace.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

// A workspace that logs every start into the world's one event log, can refuse the starts of one app, and
// lets a test look at the rest of the world at the moment of a start.
class LoggingWorkspace final : public Workspace
{
public:
    explicit LoggingWorkspace(QStringList& events)
        : m_events(events)
    {}

    std::expected<void, QString> open(const QList<QUrl>& urls, const QUrl& application) override
    {
        QStringList names;
        for (const QUrl& url : urls)
            names.append(url.isLocalFile() ? url.fileName() : url.toString());
        m_events.append(QStringLiteral("open %1: %2").arg(application.fileName(), names.join(u',')));
        if (onOpen)
            onOpen(urls, application);
        if (failing.contains(application))
            return std::unexpected(QStringLiteral("%1 could not be started.").arg(application.fileName()));
        return {};
    }
    std::expected<void, QString> reveal(const QList<QUrl>& urls) override
    {
        reveals.append(urls);
        return {};
    }
    std::expected<QString, QString> iconName(const QUrl&) const override { return QString(); }

    QList<QUrl> failing;
    QList<QList<QUrl>> reveals;
    std::function<void(const QList<QUrl>&, const QUrl&)> onOpen;

private:
    QStringList& m_events;
};

// Alerts that log into the world's event log and answer from a queue (the last button when it is empty, so
// an unscripted alert cancels).
class LoggingAlerts final : public Alerts
{
public:
    explicit LoggingAlerts(QStringList& events)
        : m_events(events)
    {}
    int run(const Alert& alert) override
    {
        shown.append(alert);
        m_events.append(QStringLiteral("alert: ") + alert.message);
        if (!answers.isEmpty())
            return answers.takeFirst();
        return firstButton + int(std::max<qsizetype>(alert.buttons.size(), 1)) - 1;
    }
    QList<int> answers;
    QList<Alert> shown;

private:
    QStringList& m_events;
};

// Forwarding over doubles: an in-memory desktop (registry, writer, content types), in-memory stores, the
// portable documents as files in a fresh folder, and the seams logging into one event log. As in router mode,
// Quorvalen is the default of web links and of every type a test names, until the test says otherwise.
struct ForwardingWorld
{
    QStringList events;
    std::shared_ptr<InMemoryRegistry> registry = std::make_shared<InMemoryRegistry>();
    std::shared_ptr<ScriptedWriter> writer = std::make_shared<ScriptedWriter>(registry);
    std::shared_ptr<InMemoryTypes> types = std::make_shared<InMemoryTypes>();
    std::shared_ptr<InMemoryRouteStore> routes = std::make_shared<InMemoryRouteStore>();
    std::shared_ptr<InMemorySnapshotStore> snapshots = std::make_shared<InMemorySnapshotStore>();
    std::shared_ptr<InMemoryDefaults> defaults = std::make_shared<InMemoryDefaults>();
    std::shared_ptr<LoggingWorkspace> workspace = std::make_shared<LoggingWorkspace>(events);
    std::shared_ptr<LoggingAlerts> alerts = std::make_shared<LoggingAlerts>(events);
    std::shared_ptr<ScriptedPanels> panels = std::make_shared<ScriptedPanels>();
    QString local = TestHome::makeFolder(QStringLiteral("local"));
    QString portable = TestHome::makeFolder(QStringLiteral("portable"));

    QString files = TestHome::makeFolder(QStringLiteral("received"));

    ForwardingWorld()
    {
        registry->addApp(TestApps::app(QStringLiteral("Quorvalen")));
        for (const QString& scheme : {QStringLiteral("http"), QStringLiteral("https")})
            registry->setDefault(Association::urlScheme(scheme), TestApps::app(QStringLiteral("Quorvalen")));
    }

    AssocEnvironment environment() const
    {
        const Locations locations(local, portable);
        return AssocEnvironment(
            TestApps::proxy(), registry, writer, UTIResolver(types), nullptr, locations, routes, snapshots,
            std::make_shared<InMemoryBaselineStore>(), GroupStore{locations.groupsFile(), std::nullopt},
            ProfileStore{locations.profilesFile()}, WebRoutingStore(locations.webRoutingFile(), std::nullopt),
            ChooserStore(locations.choosersFile(), std::nullopt), AppGroupStore{locations.appGroupsFile()},
            SyncSettings(defaults), RouterSettings(defaults), std::nullopt);
    }

    ProxyDispatcher dispatcher() const { return ProxyDispatcher(environment(), {workspace, alerts, panels}); }

    // An installed app (TestApps naming: "Viewer" is org.example.Viewer).
    AppRef app(const QString& name) const
    {
        const AppRef made = TestApps::app(name);
        if (!registry->application(made.bundleID))
            registry->addApp(made);
        return made;
    }
    // A content type with its extensions, preferred by each of them, held by Quorvalen.
    void type(const QString& identifier, const QStringList& extensions) const
    {
        types->add(identifier, extensions);
        for (const QString& extension : extensions)
            types->prefer(extension, identifier);
        registry->setDefault(Association::contentType(identifier),
                             TestApps::app(QStringLiteral("Quorvalen")));
    }
    void route(const QString& type, const AppRef& app) const { routes->set(app, type); }
    void writeChoosers(const QList<Chooser>& choosers) const
    {
        QVERIFY(JSONFile::save(choosers, Locations(local, portable).choosersFile()));
    }
    void writeWebRouting(const WebRouting& routing) const
    {
        QVERIFY(JSONFile::save(routing, Locations(local, portable).webRoutingFile()));
    }

    static QUrl file(const QString& path) { return QUrl::fromLocalFile(path); }
    // A file that exists, as every file the desktop hands over does: "/d/a.pdf" is made as "a.pdf" in a
    // folder "d" of the world's own.
    QUrl received(const QString& path) const
    {
        const QString made = files + path;
        if (!QFile::exists(made))
            TestHome::writeFile(made, {});
        return QUrl::fromLocalFile(made);
    }
};

// One batch and what its completion received.
struct Forward
{
    std::shared_ptr<std::optional<bool>> result = std::make_shared<std::optional<bool>>();
    bool calledWithinDispatch = false;
    // What the dispatch answered at once, and how often it told that something was not opened.
    bool everythingHasSomewhereToGo = false;
    std::shared_ptr<int> toldNotOpened = std::make_shared<int>(0);
    // What it told once the apps that need no question were started: whether everything so far was opened.
    std::shared_ptr<std::optional<bool>> launched = std::make_shared<std::optional<bool>>();

    static Forward start(const ProxyDispatcher& dispatcher, const QList<QUrl>& urls)
    {
        Forward forward;
        auto result = forward.result;
        ProxyDispatcher telling = dispatcher;
        telling.notOpened = [told = forward.toldNotOpened, result] {
            if (result->has_value())
                qFatal("Something not opened was told after the completion");
            ++*told;
        };
        telling.launched = [previous = dispatcher.launched, launched = forward.launched,
                            result](bool allOpened) {
            if (launched->has_value() || result->has_value())
                qFatal("The launches were told twice, or after the completion");
            *launched = allOpened;
            if (previous)
                previous(allOpened);
        };
        forward.everythingHasSomewhereToGo = telling.dispatch(urls, [result](bool handled) {
            if (result->has_value())
                qFatal("A completion was called twice");
            *result = handled;
        });
        forward.calledWithinDispatch = forward.result->has_value();
        return forward;
    }
    bool finished() const { return result->has_value(); }
    bool handled() const { return result->value_or(false); }
};

// The chooser panel on screen, if any.
inline QWidget* openPanel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == u"chooserPanel" && widget->isVisible())
            return widget;
    }
    return nullptr;
}
