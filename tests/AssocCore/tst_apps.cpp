/*
 * Checks the small value types that describe apps: AppRef and its naming and sorting, Runner, the
 * proxy's test for itself, and the web routing settings. The helper app() builds the references,
 * and the JSON cases send values through JSONFile and back, then feed it incomplete objects to see
 * them rejected.
 */
#include "AppRef.h"
#include "JSONFile.h"
#include "ProxyApp.h"
#include "Runner.h"
#include "TestHome.h"
#include "WebRouting.h"

#include <QTest>

namespace {
AppRef app(const QString& id, const QString& name, const QString& path = QStringLiteral("/opt/x.app"))
{
    // The path has a default, so two calls with the same id and name give equal references and a
    // test names a path only where it matters.
    return AppRef{id, name, QUrl::fromLocalFile(path)};
}
} // namespace

class TestApps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nameOf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("app") << QStringLiteral("/Applications/Editor.app") << QStringLiteral("Editor");
        // Only the text after the last dot goes: Foo.Bar.app becomes Foo.Bar, so dots inside a
        // name survive.
        QTest::newRow("last extension only")
            << QStringLiteral("/Applications/Foo.Bar.app") << QStringLiteral("Foo.Bar");
        QTest::newRow("no extension") << QStringLiteral("/opt/Tool") << QStringLiteral("Tool");
        // The slash at the end must not leave an empty last path part, which would give an app
        // without a name.
        QTest::newRow("trailing slash")
            << QStringLiteral("/Applications/Editor.app/") << QStringLiteral("Editor");
        // Without a bundle reader installed, a desktop entry is named from its path.
        QTest::newRow("desktop entry fallback")
            << QStringLiteral("/usr/share/applications/org.x.Viewer.desktop")
            << QStringLiteral("org.x.Viewer");
    }
    void nameOf()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(AppRef::nameOf(QUrl::fromLocalFile(path)), name);
    }

    void equalityComparesEveryField()
    {
        const AppRef a = app(QStringLiteral("org.x"), QStringLiteral("X"));
        QVERIFY(a != app(QStringLiteral("org.x"), QStringLiteral("X"), QStringLiteral("/elsewhere/x.app")));
        QVERIFY(a != app(QStringLiteral("org.x"), QStringLiteral("Other")));
        QCOMPARE(a.id(), QStringLiteral("org.x"));
        // Equal references must hash alike, or a hash container would hold the same app twice.
        QVERIFY(qHash(a) == qHash(app(QStringLiteral("org.x"), QStringLiteral("X"))));

        const Runner r1(QStringLiteral("org.x"), QStringLiteral("/a"), QStringLiteral("One"));
        const Runner r2(QStringLiteral("org.x"), QStringLiteral("/a"), QStringLiteral("Two"));
        QVERIFY(r1 != r2);
        // The runners differ in name only: they are unequal as values but share an identity, since
        // id() is the bundle ID.
        QCOMPARE(r1.id(), r2.id());
    }

    void proxy_isSelfByExactIdentifier()
    {
        const ProxyApp proxy{QStringLiteral("org.quorvalen.Quorvalen"),
                             QUrl::fromLocalFile(QStringLiteral("/q/org.quorvalen.Quorvalen.desktop"))};
        QVERIFY(proxy.isSelf(app(QStringLiteral("org.quorvalen.Quorvalen"), QStringLiteral("Anything"),
                                 QStringLiteral("/else"))));
        // The identifier differs in case only and the name matches, yet this is another app. The
        // check before it shows the reverse: the name and path may differ as long as the
        // identifier is exact.
        QVERIFY(!proxy.isSelf(app(QStringLiteral("org.quorvalen.quorvalen"), QStringLiteral("Quorvalen"))));
        QCOMPARE(proxy.ref().bundleID, proxy.bundleID);
        QCOMPARE(proxy.ref().url, proxy.url);
    }

    void runnerFromApp_decodesPercentEscapes()
    {
        const AppRef spaced{QStringLiteral("org.x"), QStringLiteral("My App"),
                            QUrl(QStringLiteral("file:///Applications/My%20App.app"))};
        // A runner holds a plain file path, so the URL's %20 has to become a space; a path with
        // the escape left in would name a file that does not exist.
        QCOMPARE(Runner(spaced).path, QStringLiteral("/Applications/My App.app"));
        QCOMPARE(Runner(spaced).name, QStringLiteral("My App"));
    }

    void byName_isStableAndCaseInsensitive()
    {
        const QList<AppRef> first{app(QStringLiteral("b"), QStringLiteral("beta")),
                                  app(QStringLiteral("A"), QStringLiteral("Alpha")),
                                  app(QStringLiteral("a"), QStringLiteral("alpha"))};
        auto names = [](const QList<AppRef>& apps) {
            QStringList out;
            for (const auto& a : apps)
                out.append(a.name);
            return out;
        };
        QCOMPARE(names(byName(first)),
                 (QStringList{QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("beta")}));
        // The two names that differ only in case change places in the input and also in the
        // result. Equal keys keep their input order, which an unstable sort would not promise.
        const QList<AppRef> second{first[0], first[2], first[1]};
        QCOMPARE(names(byName(second)),
                 (QStringList{QStringLiteral("alpha"), QStringLiteral("Alpha"), QStringLiteral("beta")}));
    }

    void runnerJson_requiresEveryKey()
    {
        const Runner r(QStringLiteral("org.x"), QStringLiteral("/Applications/X.app"), QStringLiteral("X"));
        QCOMPARE(JSONFile::decode<Runner>(JSONFile::encode(r)), std::optional<Runner>(r));
        // A missing name fails the whole decode, and so does a name of the wrong type in the next
        // check; no runner with a blank field comes out.
        QVERIFY(!JSONFile::decode<Runner>(QByteArray(R"({"bundleID":"a","path":"/b"})")));
        QVERIFY(!JSONFile::decode<Runner>(QByteArray(R"({"bundleID":"a","path":"/b","name":1})")));
        const AppRef a =
            app(QStringLiteral("org.x"), QStringLiteral("X"), QStringLiteral("/Applications/My App.app"));
        QCOMPARE(JSONFile::decode<AppRef>(JSONFile::encode(a)), std::optional<AppRef>(a));
        // The encoder writes each slash as \/ and keeps the URL's percent escape, so the stored
        // text stays a valid URL rather than a plain path.
        QVERIFY(JSONFile::encode(a).contains("file:\\/\\/\\/Applications\\/My%20App.app"));
    }

    void webRouting_browserOwnership()
    {
        QVERIFY(WebRouting::isBrowserOwned(Association::urlScheme(QStringLiteral("https"))));
        // The match is exact in case: HTTPS is not recognised, and neither is Public.html below.
        QVERIFY(!WebRouting::isBrowserOwned(Association::urlScheme(QStringLiteral("HTTPS"))));
        QVERIFY(!WebRouting::isBrowserOwned(Association::urlScheme(QStringLiteral("mailto"))));
        QVERIFY(WebRouting::isBrowserOwned(QStringLiteral("public.xhtml")));
        // The identifier form and the Association form go through the same question, so callers
        // may hold either.
        QVERIFY(WebRouting::isBrowserOwned(Association::contentType(QStringLiteral("org.w3.xhtml"))));
        QVERIFY(!WebRouting::isBrowserOwned(QStringLiteral("public.htm")));
        QVERIFY(!WebRouting::isBrowserOwned(QStringLiteral("Public.html")));
        QCOMPARE(WebRouting::webSchemes(), (QStringList{QStringLiteral("http"), QStringLiteral("https")}));
    }

    void webRouting_json()
    {
        const Runner link(QStringLiteral("org.browser"), QStringLiteral("/b"), QStringLiteral("Browser"));
        const WebRouting onlyLink{link, std::nullopt};
        const QByteArray bytes = JSONFile::encode(onlyLink);
        // A runner that is not set leaves its key out instead of writing null, and two unset
        // runners give an empty object.
        QVERIFY(bytes.contains("linkRunner") && !bytes.contains("fileRunner"));
        QCOMPARE(JSONFile::decode<WebRouting>(bytes), std::optional<WebRouting>(onlyLink));
        QCOMPARE(JSONFile::encode(WebRouting{}), QByteArray("{}"));
        // Unknown keys are ignored and both runners are optional, so this decodes to an empty
        // routing. A runner that is present must still be complete, as the next check shows.
        QCOMPARE(JSONFile::decode<WebRouting>(QByteArray(R"({"other":1})")),
                 std::optional<WebRouting>(WebRouting{}));
        QVERIFY(!JSONFile::decode<WebRouting>(QByteArray(R"({"linkRunner":{"bundleID":"a","path":"/b"}})")));
    }
};

QUORVALEN_TEST_MAIN(TestApps)
#include "tst_apps.moc"
