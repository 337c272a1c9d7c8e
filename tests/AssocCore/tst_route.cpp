/*
 * Checks a Route from its making to its use: built from an app, written to and read from JSON,
 * signed with an IntegrityKey, and resolved to an installed app. The signing tests start from the
 * unsigned pdfRoute(), sign it with the shared key and then change the route or the key. The
 * resolving tests fill an InMemoryRegistry from each row and ask the route which app it leads to.
 * Routes, edits and app lists travel through QTest data columns, so their types must be known to
 * Qt's meta-type system.
 */
#include "InMemoryRegistry.h"
#include "JSONFile.h"
#include "Route.h"
#include "TestHome.h"

#include <QJsonDocument>
#include <QTest>

#include <functional>

using RouteEdit = std::function<void(Route&)>;
// Lets a row carry a function, so that one test body can apply a different edit for each row.
Q_DECLARE_METATYPE(RouteEdit)

namespace {

// A fixed key makes the signatures repeatable within a run and between runs.
const IntegrityKey key(QByteArray(32, 'k'), false);

// Has neither bookmark nor mac; tests that need one add it to their own copy.
Route pdfRoute()
{
    return Route(QStringLiteral("application/pdf"), QStringLiteral("org.example.Viewer"),
                 QStringLiteral("/usr/share/applications/org.example.Viewer.desktop"));
}

// The identifier also fills the second field, as the checks here look only at the identifier and
// the path.
AppRef appAt(const QString& bundleID, const QString& path)
{
    return AppRef{bundleID, bundleID, QUrl::fromLocalFile(path)};
}

// The text must be a valid JSON object: anything else becomes an empty object, which lacks every
// key and would pass as unreadable for the wrong reason.
QJsonValue json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

class TestRoute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromApp_recordsBundleAndDecodedPathWithoutBookmarkOrMac()
    {
        const Route route(
            appAt(QStringLiteral("org.example.Viewer"), QStringLiteral("/opt/My Apps/viewer.desktop")),
            QStringLiteral("image/png"));
        QCOMPARE(route.typeIdentifier, QStringLiteral("image/png"));
        QCOMPARE(route.targetBundleID, QStringLiteral("org.example.Viewer"));
        // The app's location is a URL, and the space in "My Apps" shows that the route stores the
        // plain path without percent-encoding.
        QCOMPARE(route.targetPath, QStringLiteral("/opt/My Apps/viewer.desktop"));
        QCOMPARE(route.bookmark, std::nullopt);
        QCOMPARE(route.mac, std::nullopt);
    }

    void json_writtenForm_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<QByteArray>("expected");
        // The comparison is byte for byte: sorted keys, a space on both sides of the colon,
        // escaped slashes and no final line break. An absent bookmark or mac leaves its key out
        // instead of writing null.
        QTest::newRow("unsigned, no bookmark")
            << pdfRoute()
            << QByteArray(
                   "{\n  \"targetBundleID\" : \"org.example.Viewer\",\n"
                   "  \"targetPath\" : \"\\/usr\\/share\\/applications\\/org.example.Viewer.desktop\",\n"
                   "  \"typeIdentifier\" : \"application\\/pdf\"\n}");
        Route carried(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("p"), QByteArray("bm"));
        // The length is given because the second byte is zero, where a plain C string would end.
        // The bytes FF 00 become "/wA=" in Base64, and the slash is then escaped in the JSON text.
        carried.mac = QByteArray("\xff\x00", 2);
        QTest::newRow("bookmark and mac as Base64")
            << carried
            << QByteArray(
                   "{\n  \"bookmark\" : \"Ym0=\",\n  \"mac\" : \"\\/wA=\",\n  \"targetBundleID\" : \"b\",\n"
                   "  \"targetPath\" : \"p\",\n  \"typeIdentifier\" : \"t\"\n}");
    }
    void json_writtenForm()
    {
        QFETCH(Route, route);
        QFETCH(QByteArray, expected);
        QCOMPARE(JSONFile::encode(route), expected);
        // Reading the expected text back must give an equal route, so the two directions cannot
        // drift apart.
        QCOMPARE(JSONFile::decode<Route>(expected), route);
    }

    void json_reading_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("readable");
        QTest::newRow("other keys ignored")
            << json(R"({"typeIdentifier":"t","targetBundleID":"b","targetPath":"p","extra":1})") << true;
        // Although the writer leaves absent fields out, the reader must take an explicit null as
        // the same thing.
        QTest::newRow("null bookmark and mac read as absent")
            << json(
                   R"({"typeIdentifier":"t","targetBundleID":"b","targetPath":"p","bookmark":null,"mac":null})")
            << true;
        QTest::newRow("no typeIdentifier") << json(R"({"targetBundleID":"b","targetPath":"p"})") << false;
        QTest::newRow("no targetBundleID") << json(R"({"typeIdentifier":"t","targetPath":"p"})") << false;
        QTest::newRow("no targetPath") << json(R"({"typeIdentifier":"t","targetBundleID":"b"})") << false;
        QTest::newRow("path not text")
            << json(R"({"typeIdentifier":"t","targetBundleID":"b","targetPath":7})") << false;
        // A bookmark that is present but malformed makes the whole route unreadable; it is not
        // dropped quietly as if absent.
        QTest::newRow("bookmark not Base64")
            << json(R"({"typeIdentifier":"t","targetBundleID":"b","targetPath":"p","bookmark":"no base64!"})")
            << false;
        // Three characters without padding are no complete Base64 group, so the reader has to be
        // strict about length as well as about the alphabet.
        QTest::newRow("mac not Base64")
            << json(R"({"typeIdentifier":"t","targetBundleID":"b","targetPath":"p","mac":"abc"})") << false;
        QTest::newRow("mac a number")
            << json(R"({"typeIdentifier":"t","targetBundleID":"b","targetPath":"p","mac":12})") << false;
        QTest::newRow("not an object") << QJsonValue(QStringLiteral("t")) << false;
    }
    void json_reading()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, readable);
        QCOMPARE(Route::fromJson(value, QStringLiteral("[0]")).has_value(), readable);
    }

    void signing_roundTripsThroughTheStoredForm()
    {
        const Route signedRoute = pdfRoute().signedWith(key);
        QCOMPARE(signedRoute.mac->size(), 32);
        QVERIFY(signedRoute.isSignedBy(key));
        // Signing has to survive storage: a field changed by writing or reading would make the mac
        // fail here.
        const auto readBack = JSONFile::decode<Route>(JSONFile::encode(signedRoute));
        QVERIFY(readBack);
        QVERIFY(readBack->isSignedBy(key));
    }

    void signing_anyEditBreaksIt_data()
    {
        QTest::addColumn<RouteEdit>("edit");
        QTest::newRow("type") << RouteEdit([](Route& r) { r.typeIdentifier = QStringLiteral("image/png"); });
        QTest::newRow("bundle identifier")
            << RouteEdit([](Route& r) { r.targetBundleID = QStringLiteral("org.example.Other"); });
        QTest::newRow("path") << RouteEdit([](Route& r) { r.targetPath += u'x'; });
        QTest::newRow("bookmark added") << RouteEdit([](Route& r) { r.bookmark = QByteArray("bm"); });
        // Turns "application/pdf" and "org.example.Viewer" into "application/pdfo" and
        // "rg.example.Viewer". Joined end to end, both pairs give the same text, so this row fails
        // unless the signed data marks where each part ends.
        QTest::newRow("byte moved between parts") << RouteEdit([](Route& r) {
            r.typeIdentifier += r.targetBundleID.front();
            r.targetBundleID.remove(0, 1);
        });
        QTest::newRow("mac removed") << RouteEdit([](Route& r) { r.mac.reset(); });
        // Inverting the bits changes the byte whatever its value is; a fixed replacement could
        // happen to equal it.
        QTest::newRow("mac altered") << RouteEdit(
            [](Route& r) { (*r.mac)[0] = static_cast<char>(~r.mac->at(0)); });
        QTest::newRow("mac truncated") << RouteEdit([](Route& r) { r.mac->chop(1); });
        // With the truncated row above, this shows that the length counts too: a comparison over
        // only the shared bytes would accept both.
        QTest::newRow("mac lengthened") << RouteEdit([](Route& r) { r.mac->append('\0'); });
        // Present but empty, unlike the removed mac above; neither may count as a signature.
        QTest::newRow("mac empty") << RouteEdit([](Route& r) { r.mac = QByteArray(); });
    }
    void signing_anyEditBreaksIt()
    {
        QFETCH(RouteEdit, edit);
        Route route = pdfRoute().signedWith(key);
        edit(route);
        QVERIFY(!route.isSignedBy(key));
    }

    void signing_noBookmarkSignsAsAnEmptyOne()
    {
        // The mac is made for a route without a bookmark and placed on one with an empty bookmark.
        // It must hold, so absent and empty look alike to the signature, although any bookmark
        // with content breaks it.
        Route withEmpty = pdfRoute();
        withEmpty.bookmark = QByteArray();
        withEmpty.mac = pdfRoute().signedWith(key).mac;
        QVERIFY(withEmpty.isSignedBy(key));
    }

    void signing_isPerKeyAndRepeatable()
    {
        const IntegrityKey other(QByteArray(32, 'o'), false);
        const Route signedRoute = pdfRoute().signedWith(key);
        QVERIFY(!signedRoute.isSignedBy(other));
        // Signing a route that already carries a mac gives the same mac, so the old one is not
        // part of what is signed and nothing random enters.
        QCOMPARE(signedRoute.signedWith(key).mac, signedRoute.mac);
        const Route resigned = signedRoute.signedWith(other);
        QVERIFY(resigned.isSignedBy(other));
        QVERIFY(!resigned.isSignedBy(key));
    }

    void resolveTarget_data()
    {
        QTest::addColumn<QList<AppRef>>("installed");
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("expectedPath");
        const QString viewerID = QStringLiteral("org.example.Viewer");
        const QString recorded = QStringLiteral("/opt/viewer/viewer.desktop");
        const QString elsewhere = QStringLiteral("/usr/share/applications/viewer.desktop");
        const Route route(appAt(viewerID, recorded), QStringLiteral("application/pdf"));
        Route withBookmark = route;
        // The bytes mean nothing on this system; the row using them expects the recorded path to
        // decide as if no bookmark were there.
        withBookmark.bookmark = QByteArray("made elsewhere");
        Route noPath = route;
        noPath.targetPath.clear();

        // The copy elsewhere is registered first, so taking the first app with the right
        // identifier would give the wrong path.
        QTest::newRow("app at the recorded path")
            << QList<AppRef>{appAt(viewerID, elsewhere), appAt(viewerID, recorded)} << route << recorded;
        QTest::newRow("path dead, another copy installed")
            << QList<AppRef>{appAt(viewerID, elsewhere)} << route << elsewhere;
        // The recorded path is tried before the identifier, so the app found there wins even
        // though its identifier is another and the right app is installed elsewhere.
        QTest::newRow("path now holds another app")
            << QList<AppRef>{appAt(QStringLiteral("org.example.Other"), recorded), appAt(viewerID, elsewhere)}
            << route << recorded;
        QTest::newRow("bookmark passed over")
            << QList<AppRef>{appAt(viewerID, recorded)} << withBookmark << recorded;
        QTest::newRow("no path recorded") << QList<AppRef>{appAt(viewerID, elsewhere)} << noPath << elsewhere;
        // Neither the path nor the identifier matches; the empty path stands for no app at all.
        QTest::newRow("gone everywhere")
            << QList<AppRef>{appAt(QStringLiteral("org.example.Other"), elsewhere)} << route << QString();
    }
    void resolveTarget()
    {
        QFETCH(QList<AppRef>, installed);
        QFETCH(Route, route);
        QFETCH(QString, expectedPath);
        InMemoryRegistry registry;
        for (const AppRef& app : installed)
            registry.addApp(app);
        const auto app = route.resolveTarget(registry);
        // Comparing paths tells copies with one identifier apart.
        QCOMPARE(app ? app->url.toLocalFile() : QString(), expectedPath);
    }
};

QUORVALEN_TEST_MAIN(TestRoute)
#include "tst_route.moc"
