#include "FixtureApps.h"
#include "ForwardAPdf.h"
#include "LiveModel.h"
#include "OpenedFiles.h"
#include "TestHome.h"
#include "WidgetTestMain.h"

#include "LinuxPlatform.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

// The real program forwarding a routed file in a home where its window has run: the first-seen apps the
// window recorded there serve the window and the uninstall, never a forward, and a forward does not read
// them. No display: a forward that needs no question loads none.
class TestUsedHomeForward : public QObject
{
    Q_OBJECT

    const QString readerID = QStringLiteral("org.example.Reader");
    const QString editorID = QStringLiteral("org.example.Editor");
    const QString pdf = QStringLiteral("application/pdf");

    static QString local(const QString& name) { return QDir(TestHome::localDataDir()).filePath(name); }

private Q_SLOTS:
    void forward_readsNoneOfWhatOnlyTheWindowUses()
    {
        const QString reader = FixtureApps::install({readerID, QStringLiteral("Reader"), {pdf}});
        FixtureApps::install({editorID, QStringLiteral("Editor"), {QStringLiteral("text/plain")}});
        FixtureApps::refreshDatabase();
        OwnBundle::install(PlistReader());
        const ProxyApp proxy = OwnEntryFixture::install();

        // The window's run: its first read of the handlers records the first-seen app of every type.
        startNextRun(proxy);
        const AssocEnvironment environment = AssocEnvironment::live(
            proxy, std::nullopt, LinuxPlatform::standardDefaults(), LinuxPlatform::ports());
        QVERIFY(environment.baselines()->handler(Association::contentType(pdf)));
        // The route the forward follows, stored as Quorvalen stores it.
        const auto app = environment.registry()->applicationAt(QUrl::fromLocalFile(reader));
        QVERIFY(app);
        environment.routes()->set(*app, pdf);
        QVERIFY(QCoro::waitFor(environment.routes()->commit()));

        OpenedFiles opened({TestHome::localDataDir(), local(QStringLiteral("integrity"))});
        forwardAPdf(readerID);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(opened.paths().filter(QStringLiteral("baselines")).join(u' '), QString());
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestUsedHomeForward)
#include "tst_usedhomeforward.moc"
