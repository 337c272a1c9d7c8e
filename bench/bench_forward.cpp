#include "AssocEnvironment.h"
#include "DesktopWorkspace.h"
#include "FixtureApps.h"
#include "InMemoryDefaults.h"
#include "InMemoryKeychain.h"
#include "LinuxPlatform.h"
#include "ModelDoubles.h"
#include "OwnEntryFixture.h"
#include "ProxyDispatcher.h"
#include "TestHome.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <chrono>

// One routed file from the moment it is handed over to the moment its app's program runs, three ways, in the
// same temporary home: forwarded by Quorvalen's dispatcher in this process (the router's plan over the live
// environment, then the launch through GIO), `gio open FILE` with the app as the type's default, and the
// app's program started directly. The app's program writes the moment it started into a stamp file. Each way
// runs 20 times; the minimum counts. Then where the dispatcher's time goes: building the environment with its
// key, the plan, the launch.
namespace {

constexpr int runs = 20;
const QString type = QStringLiteral("application/pdf");

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The moment the stamp program started, once it has written it.
std::optional<qint64> stampedAt(const QString& path, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QFile stamp(path);
        if (stamp.open(QIODevice::ReadOnly)) {
            bool ok = false;
            const qint64 at = stamp.readAll().trimmed().toLongLong(&ok);
            if (ok)
                return at;
        }
        QThread::usleep(200);
    }
    return std::nullopt;
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

} // namespace

class BenchForward : public QObject
{
    Q_OBJECT

    QString m_stamp;
    QString m_file;
    QString m_entry;
    ProxyApp m_proxy;
    std::optional<AssocEnvironment> m_env;
    PlatformPorts m_ports;
    std::shared_ptr<Workspace> m_workspace;
    QList<qint64> m_forward, m_gio, m_direct;

    template<class Start>
    qint64 measure(Start start)
    {
        QFile::remove(m_stamp);
        const qint64 begun = nowNs();
        start();
        const auto stamped = stampedAt(m_stamp);
        if (!stamped)
            qFatal("The app never ran");
        // Let the launched program end before the next run.
        QThread::msleep(20);
        return *stamped - begun;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_stamp = QDir(TestHome::root()).filePath(QStringLiteral("stamp"));
        m_file = QDir(TestHome::makeFolder(QStringLiteral("files"))).filePath(QStringLiteral("report 1.pdf"));
        TestHome::writeFile(m_file, "%PDF-1.4\n");
        const QString applications = FixtureApps::applicationsFolder();
        QDir().mkpath(applications);
        m_entry = QDir(applications).filePath(QStringLiteral("org.example.Stamp.desktop"));
        TestHome::writeFile(m_entry, QStringLiteral("[Desktop Entry]\nType=Application\nName=Stamp\n"
                                                    "Exec=%1 %2 %f\nMimeType=%3;\n")
                                         .arg(QStringLiteral(FORWARD_STAMP), m_stamp, type)
                                         .toUtf8());
        FixtureApps::refreshDatabase();
        m_proxy = OwnEntryFixture::install();
        m_ports = LinuxPlatform::ports();
        m_ports.keychain = std::make_shared<InMemoryKeychain>();
        m_env = AssocEnvironment::live(m_proxy, std::nullopt, std::make_shared<InMemoryDefaults>(), m_ports);
        m_workspace = std::make_shared<DesktopWorkspace>(m_ports.handlers, m_ports.bundles);
        const auto stamp = m_env->registry()->applicationAt(QUrl::fromLocalFile(m_entry));
        QVERIFY(stamp);
        m_env->routes()->set(*stamp, type);
        auto writing = m_env->writer()->setDefaultApplicationForType(*stamp, type);
        QVERIFY(QCoro::waitFor(std::move(writing)));
    }

    void forwardedByTheDispatcher()
    {
        const ProxyDispatcher dispatcher(
            *m_env, {m_workspace, std::make_shared<ScriptedAlerts>(), std::make_shared<ScriptedPanels>()});
        for (int i = 0; i < runs; ++i) {
            bool done = false;
            m_forward.append(measure([&] {
                dispatcher.dispatch({QUrl::fromLocalFile(m_file)}, [&done](bool) { done = true; });
                QTRY_VERIFY(done);
            }));
        }
    }

    void gioOpen()
    {
        for (int i = 0; i < runs; ++i)
            m_gio.append(measure([&] {
                QProcess::startDetached(QStringLiteral("gio"), {QStringLiteral("open"), m_file});
            }));
    }

    void directExec()
    {
        for (int i = 0; i < runs; ++i)
            m_direct.append(measure([&] {
                QProcess::startDetached(QStringLiteral(FORWARD_STAMP), {m_stamp, m_file});
            }));
    }

    // Where a forward's time goes, each part alone.
    void parts()
    {
        QList<qint64> environment, plan, launch;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            const AssocEnvironment env =
                AssocEnvironment::live(m_proxy, std::nullopt, std::make_shared<InMemoryDefaults>(), m_ports);
            environment.append(timer.nsecsElapsed());
            timer.restart();
            const auto planned =
                env.router().plan({QUrl::fromLocalFile(m_file)}, env.webRoutingStore().load());
            plan.append(timer.nsecsElapsed());
            QCOMPARE(planned.grouped.size(), 1);
            launch.append(measure([&] {
                QVERIFY(m_workspace->open({QUrl::fromLocalFile(m_file)}, planned.grouped.first().app.url));
            }));
        }
        const qint64 forward = *std::ranges::min_element(m_forward);
        const qint64 gio = *std::ranges::min_element(m_gio);
        const qint64 direct = *std::ranges::min_element(m_direct);
        qInfo("minimum of %d: forward %.2f ms, gio open %.2f ms, direct exec %.2f ms", runs, ms(forward),
              ms(gio), ms(direct));
        qInfo("forward / gio open = %.2f, forward / direct exec = %.2f", double(forward) / double(gio),
              double(forward) / double(direct));
        qInfo("parts (minimum): environment and key %.2f ms, plan %.3f ms, launch to exec %.2f ms",
              ms(*std::ranges::min_element(environment)), ms(*std::ranges::min_element(plan)),
              ms(*std::ranges::min_element(launch)));
    }
};

int main(int argc, char** argv)
{
    TestHome::setUpProcess();
    QApplication app(argc, argv);
    BenchForward bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_forward.moc"
