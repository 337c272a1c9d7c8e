/*
 * Checks how LaunchServicesWriter makes an application the default for a type or scheme, and how
 * it judges the outcome. Writer and registry share one fake database, which a test can tell to
 * refuse writes or to accept them and let another application take over. A write the database
 * accepts is not yet a success: the application that ends up as default must be the one asked for,
 * compared by bundle identifier.
 */
#include "FakeHandlerDatabase.h"
#include "LaunchServicesRegistry.h"
#include "LaunchServicesWriter.h"
#include "TestHome.h"

#include <QCoroTask>
#include <QTest>

namespace {

const QString editorPath = QStringLiteral("/a/Editor.app");
const QString editorCopyPath = QStringLiteral("/b/Editor.app");
const QString viewerPath = QStringLiteral("/a/Viewer.app");

// Two copies of the editor share org.editor, and the writer is always asked for the one in /a. The
// members depend on each other in the order declared: the registry needs the database, the writer
// needs both. The constructor's body runs after them, so the bundles are added once the registry
// already exists.
struct Fixture
{
    Fixture()
    {
        database->addType(QStringLiteral("com.adobe.pdf"));
        database->addBundle(editorPath, QStringLiteral("org.editor"));
        database->addBundle(editorCopyPath, QStringLiteral("org.editor"));
        database->addBundle(viewerPath, QStringLiteral("org.viewer"));
    }
    // The writer returns a coroutine task; waitFor() runs an event loop until it finishes, so the
    // tests can treat the call as an ordinary one.
    HandlerResult forType(const QString& type)
    {
        return QCoro::waitFor(writer.setDefaultApplicationForType(editor, type));
    }
    HandlerResult forScheme(const QString& scheme)
    {
        return QCoro::waitFor(writer.setDefaultApplicationForScheme(editor, scheme));
    }

    std::shared_ptr<FakeHandlerDatabase> database = std::make_shared<FakeHandlerDatabase>();
    std::shared_ptr<LaunchServicesRegistry> registry = std::make_shared<LaunchServicesRegistry>(database);
    LaunchServicesWriter writer{registry, database};
    AppRef editor{QStringLiteral("org.editor"), QStringLiteral("Editor"), QUrl::fromLocalFile(editorPath)};
};

} // namespace

class TestLaunchServicesWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only com.adobe.pdf is known to the fixture. The refusal has to come before the database is
    // asked to write, which the empty list of writes shows.
    void unknownType_failsWithoutWriting()
    {
        Fixture f;
        const auto result = f.forType(QStringLiteral("public.nothing"));
        QCOMPARE(result, std::unexpected(
                             HandlerError::workspace(QStringLiteral("unknown content type public.nothing"))));
        QVERIFY(f.database->writes.isEmpty());
    }

    // The desktop's sentence, and whether the write changed some lists before it failed at another: then it
    // counts as written, for the change to keep its record.
    void desktopError_isPassedOnUnchanged_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<bool>("partlyWritten");
        QTest::newRow("nothing written")
            << QStringLiteral("Cannot write /x/mimeapps.list: No space left on device") << false;
        QTest::newRow("one list written, another not")
            << QStringLiteral("Partly done: /x/mimeapps.list was changed, but /x/gnome-mimeapps.list could "
                              "not be written: Device or resource busy")
            << true;
    }
    void desktopError_isPassedOnUnchanged()
    {
        QFETCH(QString, sentence);
        QFETCH(bool, partlyWritten);
        Fixture f;
        f.database->failWrites(sentence, partlyWritten);
        // Both writes run before the first check, because the list is built whole before the loop
        // starts. Types and schemes are thus held to the same error.
        for (const HandlerResult& result :
             {f.forType(QStringLiteral("com.adobe.pdf")), f.forScheme(QStringLiteral("mailto"))}) {
            QVERIFY(!result);
            QCOMPARE(result.error().description(), sentence);
            QCOMPARE(result.error().isPartlyWritten(), partlyWritten);
            QVERIFY(!result.error().isNotVerified());
            // A failed result can still count as written. In the partly written row the result is
            // an error and wasWritten() is true, so neither may be derived from the other.
            QCOMPARE(wasWritten(result), partlyWritten);
        }
    }

    // The database reports no error here, but the default afterwards is the viewer or nobody. The
    // message names the application and the type or scheme as the caller gave it, without the
    // colon the database uses.
    void acceptedButNotTaken_isNotVerified_data()
    {
        QTest::addColumn<QString>("takes");
        QTest::newRow("another app") << viewerPath;
        QTest::newRow("nobody") << QString();
    }
    void acceptedButNotTaken_isNotVerified()
    {
        QFETCH(QString, takes);
        Fixture f;
        f.database->writesMake(takes);
        QCOMPARE(f.forType(QStringLiteral("com.adobe.pdf")).error().description(),
                 QStringLiteral("Editor did not take over com.adobe.pdf"));
        QCOMPARE(f.forScheme(QStringLiteral("mailto")).error().description(),
                 QStringLiteral("Editor did not take over mailto"));
    }

    // The writer asks for /a/Editor.app and /b/Editor.app takes over. Both are org.editor, so
    // comparing paths instead of identifiers would wrongly report a failure.
    void otherCopyTakingOver_succeeds()
    {
        Fixture f;
        f.database->writesMake(editorCopyPath);
        QVERIFY(f.forType(QStringLiteral("com.adobe.pdf")));
        QVERIFY(f.forScheme(QStringLiteral("mailto")));
    }

    // The capital letter has to survive: "web+Mail" reaches the database as "web+Mail:", with the
    // colon as the only addition.
    void scheme_isPassedUnchanged()
    {
        Fixture f;
        QVERIFY(f.forScheme(QStringLiteral("web+Mail")));
        QCOMPARE(f.database->writes, QStringList{QStringLiteral("web+Mail:")});
    }
};

QUORVALEN_TEST_MAIN(TestLaunchServicesWriter)
#include "tst_launchserviceswriter.moc"
