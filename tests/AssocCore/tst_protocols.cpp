#include "Async.h"
#include "HandlerError.h"
#include "HandlerWriter.h"
#include "InMemoryRegistry.h"
#include "RecordingSignpostSink.h"
#include "Signposts.h"
#include "TestHome.h"

#include <QCoroTask>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <stdexcept>

namespace {

AppRef app(const QString& id, const QString& path)
{
    return AppRef{id, id, QUrl::fromLocalFile(path)};
}

// Records which of the two requirements the shared operation picked.
class RecordingWriter final : public HandlerWriter
{
public:
    QCoro::Task<HandlerResult> setDefaultApplicationForType(AppRef app, QString type) override
    {
        calls.append(QStringLiteral("type:") + type);
        co_return std::unexpected(HandlerError::notVerified(app.name, type));
    }
    QCoro::Task<HandlerResult> setDefaultApplicationForScheme(AppRef, QString scheme) override
    {
        calls.append(QStringLiteral("scheme:") + scheme);
        co_return HandlerResult{};
    }
    QCoro::Task<HandlerResult> removeApplication(AppRef app) override
    {
        calls.append(QStringLiteral("remove:") + app.bundleID);
        co_return HandlerResult{};
    }
    QStringList calls;
};

} // namespace

class TestProtocols : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handlerError_descriptions()
    {
        QCOMPARE(
            HandlerError::notVerified(QStringLiteral("Viewer"), QStringLiteral("public.html")).description(),
            QStringLiteral("Viewer did not take over public.html"));
        QCOMPARE(HandlerError::workspace(QStringLiteral("The file couldn't be opened.")).description(),
                 QStringLiteral("The file couldn't be opened."));
        QVERIFY(HandlerError::workspace(QStringLiteral("a")) !=
                HandlerError::notVerified(QStringLiteral("a"), {}));
    }

    void isHandler_comparesBundleIdentifiers()
    {
        InMemoryRegistry registry;
        const auto pdf = Association::contentType(QStringLiteral("com.adobe.pdf"));
        const AppRef viewer = app(QStringLiteral("org.viewer"), QStringLiteral("/a/Viewer.app"));
        QVERIFY(!registry.isHandler(viewer, pdf));
        registry.setDefault(pdf, viewer);
        QVERIFY(registry.isHandler(app(QStringLiteral("org.viewer"), QStringLiteral("/b/Viewer.app")), pdf));
        QVERIFY(!registry.isHandler(app(QStringLiteral("org.other"), QStringLiteral("/a/Viewer.app")), pdf));
    }

    void sharedReads_pickTypeOrScheme()
    {
        InMemoryRegistry registry;
        const AppRef mail = app(QStringLiteral("org.mail"), QStringLiteral("/a/Mail.app"));
        registry.setDefault(Association::urlScheme(QStringLiteral("mailto")), mail);
        registry.setCandidates(Association::urlScheme(QStringLiteral("mailto")), {mail});
        QCOMPARE(registry.defaultApplication(Association::fromKey(QStringLiteral("mailto:"))),
                 std::optional<AppRef>(mail));
        QCOMPARE(registry.defaultApplication(Association::contentType(QStringLiteral("mailto"))),
                 std::nullopt);
        QVERIFY(registry.canHandle(mail, Association::urlScheme(QStringLiteral("mailto"))));
        QVERIFY(!registry.canHandle(mail, Association::contentType(QStringLiteral("public.text"))));
    }

    void applicationForRunner_pathFirstThenIdentifier()
    {
        InMemoryRegistry registry;
        const AppRef moved = app(QStringLiteral("org.x"), QStringLiteral("/new/X.app"));
        registry.addApp(moved);
        const Runner recorded(QStringLiteral("org.x"), QStringLiteral("/old/X.app"), QStringLiteral("X"));
        QCOMPARE(registry.application(recorded), std::optional<AppRef>(moved));
        const AppRef there = app(QStringLiteral("org.y"), QStringLiteral("/old/X.app"));
        registry.addApp(there);
        QCOMPARE(registry.application(recorded), std::optional<AppRef>(there));
        QCOMPARE(registry.application(Runner(QStringLiteral("gone"), QStringLiteral("/gone"), QString())),
                 std::nullopt);
    }

    void writer_sharedOperationPicksRequirement()
    {
        RecordingWriter writer;
        const AppRef viewer = app(QStringLiteral("org.viewer"), QStringLiteral("/a/Viewer.app"));
        const auto typed = QCoro::waitFor(
            writer.setDefaultApplication(viewer, Association::contentType(QStringLiteral("public.png"))));
        QVERIFY(!typed);
        QCOMPARE(typed.error().description(), QStringLiteral("org.viewer did not take over public.png"));
        const auto scheme = QCoro::waitFor(
            writer.setDefaultApplication(viewer, Association::fromKey(QStringLiteral("ftp:"))));
        QVERIFY(scheme);
        QCOMPARE(writer.calls,
                 (QStringList{QStringLiteral("type:public.png"), QStringLiteral("scheme:ftp")}));
    }

    void signposts_intervalWrapsBodyOnce()
    {
        ScopedSignpostRecording recording;
        int runs = 0;
        const int value = Signposts::interval("App scan", [&] { return ++runs * 42; });
        QCOMPARE(value, 42);
        QCOMPARE(runs, 1);
        Signposts::interval("Rows", [] {});
        QCOMPARE(recording.events(),
                 (QStringList{QStringLiteral("begin:App scan"), QStringLiteral("end:App scan"),
                              QStringLiteral("begin:Rows"), QStringLiteral("end:Rows")}));
    }

    void signposts_throwingBodyEmitsNoEnd()
    {
        ScopedSignpostRecording recording;
        bool caught = false;
        try {
            Signposts::interval("Apply", []() -> int { throw std::runtime_error("boom"); });
        } catch (const std::runtime_error& error) {
            caught = QByteArray(error.what()) == "boom";
        }
        QVERIFY(caught);
        QCOMPARE(recording.events(), QStringList{QStringLiteral("begin:Apply")});
    }

    void signposts_spanningInterval()
    {
        ScopedSignpostRecording recording;
        const auto state = Signposts::beginInterval("Forward");
        Signposts::endInterval(state);
        QCOMPARE(recording.events(),
                 (QStringList{QStringLiteral("begin:Forward"), QStringLiteral("end:Forward")}));
    }

    void detached_runsOffThreadAndHandsBackPartialWork()
    {
        const QThread* gui = QThread::currentThread();
        CancellationToken token;
        token.cancel();
        bool resumedOnGui = false;
        const auto task = [&]() -> QCoro::Task<std::pair<int, bool>> {
            auto work = [gui](const CancellationToken& t) {
                int done = 0;
                for (int i = 0; i < 10 && !t.isCancelled(); ++i)
                    ++done;
                return std::pair{done, QThread::currentThread() != gui};
            };
            const auto result = co_await Async::detached(token, work);
            // Resumed on the thread that awaited.
            resumedOnGui = QThread::currentThread() == gui;
            co_return result;
        };
        const auto [done, offThread] = QCoro::waitFor(task());
        QCOMPARE(done, 0);
        QVERIFY(offThread);
        QVERIFY(resumedOnGui);
    }

    void completion_resumesExactlyOnce()
    {
        Async::Completion<int> completion;
        QTimer::singleShot(0, [completion] {
            completion.resume(1);
            completion.resume(2);
        });
        QCOMPARE(QCoro::waitFor(completion.wait()), 1);
    }
};

QUORVALEN_TEST_MAIN(TestProtocols)
#include "tst_protocols.moc"
