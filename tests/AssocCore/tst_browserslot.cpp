/*
 * Checks how a BrowserSlot hands the web links and HTML over to an app, and how it tells whether
 * Quorvalen holds them. The tests seed an InMemoryRegistry, put a ScriptedWriter on top of it and
 * run the slot's coroutine to its end with QCoro::waitFor. Outcomes are read from the returned
 * Handover, from the writer's log and from the registry, which the slot and the writer share.
 * Refusals and seeded holders therefore have to be in place before give() starts.
 */
#include "BrowserSlot.h"
#include "InMemoryRegistry.h"
#include "ScriptedWriter.h"
#include "TestHome.h"

#include <QTest>

#include <memory>

namespace {

const AppRef browser{QStringLiteral("org.example.Browser"), QStringLiteral("Browser"),
                     QUrl::fromLocalFile(QStringLiteral("/opt/apps/org.example.Browser.desktop"))};
const AppRef otherBrowser{QStringLiteral("org.example.Other"), QStringLiteral("Other"),
                          QUrl::fromLocalFile(QStringLiteral("/opt/apps/org.example.Other.desktop"))};
// Stands for Quorvalen itself, the app that isHeldBySelf() looks for.
const ProxyApp proxy{QStringLiteral("org.quorvalen.Quorvalen"),
                     QUrl::fromLocalFile(QStringLiteral("/opt/apps/org.quorvalen.Quorvalen.desktop"))};

const Association http = Association::urlScheme(QStringLiteral("http"));
const Association https = Association::urlScheme(QStringLiteral("https"));
const Association html = Association::contentType(QStringLiteral("public.html"));

// Spells a write the way ScriptedWriter logs it, so that the log compares as plain strings. The
// app is fixed to `browser`, the one these tests pass to give().
QString writeOf(const Association& association)
{
    return browser.bundleID + QStringLiteral(" -> ") + association.key();
}

} // namespace

class TestBrowserSlot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Which failures the call reports: only a slot whose "https" ends up elsewhere fails, with the error of
    // the last link write that failed. Whether anything was written at all is told apart: only then is
    // there something to undo.
    void give_data()
    {
        QTest::addColumn<bool>("refuseHttp");
        QTest::addColumn<bool>("refuseHttps");
        QTest::addColumn<bool>("refuseHtml");
        // Empty when the handover has to succeed, otherwise the text the workspace error has to
        // carry.
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<bool>("wrote");

        const std::optional<QString> none;
        QTest::newRow("every write taken") << false << false << false << none << true;
        QTest::newRow("http refused, https taken") << true << false << false << none << true;
        QTest::newRow("HTML refused alone") << false << false << true << none << true;
        QTest::newRow("https refused")
            << false << true << false << std::optional(QStringLiteral("https refused")) << true;
        // HTML is refused last here, yet the expected error is the one for "https": a failed HTML
        // write is no link write and stays out of the report.
        QTest::newRow("every write refused: the https error, nothing written")
            << true << true << true << std::optional(QStringLiteral("https refused")) << false;
    }
    void give()
    {
        QFETCH(bool, refuseHttp);
        QFETCH(bool, refuseHttps);
        QFETCH(bool, refuseHtml);
        QFETCH(std::optional<QString>, error);
        QFETCH(bool, wrote);

        auto registry = std::make_shared<InMemoryRegistry>();
        auto writer = std::make_shared<ScriptedWriter>(registry);
        // With both links held by another browser beforehand, a refused "https" write leaves a
        // wrong holder behind and not merely an empty place.
        for (const Association& association : {http, https})
            registry->setDefault(association, otherBrowser);
        if (refuseHttp)
            writer->refuse(http, QStringLiteral("http refused"));
        if (refuseHttps)
            writer->refuse(https, QStringLiteral("https refused"));
        if (refuseHtml)
            writer->refuse(html, QStringLiteral("HTML refused"));

        const BrowserSlot::Handover given =
            QCoro::waitFor(BrowserSlot(registry, writer, proxy).give(browser));

        // Every write is tried, in this order, whatever the earlier ones gave.
        QCOMPARE(writer->writes, (QStringList{writeOf(http), writeOf(https), writeOf(html)}));
        QCOMPARE(given.taken.has_value(), !error.has_value());
        // An expected result has an error to ask for only when it holds no value. The comparison
        // above has already left the function if the two disagree.
        if (error)
            QCOMPARE(given.taken.error(), HandlerError::workspace(*error));
        QCOMPARE(given.wrote, wrote);
    }

    // A link write the desktop reports as not taken still counts when "https" opens with the app afterwards.
    // Either way it was written.
    void give_decidesByWhoHoldsHttpsAfterwards()
    {
        auto registry = std::make_shared<InMemoryRegistry>();
        auto writer = std::make_shared<ScriptedWriter>(registry);
        // The script leaves "https" with the app and "http" with the other browser, so a slot that
        // judged by "http" would report a failure here.
        writer->keep(https, browser);
        writer->keep(http, otherBrowser);

        BrowserSlot slot(registry, writer, proxy);
        QVERIFY(QCoro::waitFor(slot.give(browser)).taken.has_value());
        QCOMPARE(slot.currentHolder(), browser);

        // The same writes leaving "https" with another browser fail with the "https" write's own error.
        writer->keep(https, otherBrowser);
        // HTML is written after "https", so this refusal is the latest failure and still must not
        // displace the "https" error.
        writer->refuse(html);
        const BrowserSlot::Handover kept = QCoro::waitFor(slot.give(browser));
        QVERIFY(!kept.taken);
        QCOMPARE(kept.taken.error(), HandlerError::notVerified(browser.name, QStringLiteral("https")));
        QVERIFY(kept.wrote);
    }

    // The slot is a temporary that is destroyed at the end of the statement that creates the task.
    // The coroutine must keep what it needs in its own frame, since going through `this` after a
    // suspension would reach a dead object.
    void give_outlivesTheSlotItCameFrom()
    {
        auto registry = std::make_shared<InMemoryRegistry>();
        auto writer = std::make_shared<ScriptedWriter>(registry);
        auto task = BrowserSlot(registry, writer, proxy).give(browser);
        QVERIFY(QCoro::waitFor(std::move(task)).taken.has_value());
        QCOMPARE(registry->defaultApplication(https), browser);
    }

    void isHeldBySelf_data()
    {
        QTest::addColumn<std::optional<AppRef>>("holder");
        QTest::addColumn<bool>("held");

        QTest::newRow("nobody opens https") << std::optional<AppRef>() << false;
        QTest::newRow("another browser") << std::optional(otherBrowser) << false;
        QTest::newRow("Quorvalen") << std::optional(proxy.ref()) << true;
        // Name and path differ while the bundle identifier is the same, and that is enough to
        // count as held.
        QTest::newRow("a copy of Quorvalen elsewhere")
            << std::optional(AppRef{proxy.bundleID, QStringLiteral("Quorvalen (old)"),
                                    QUrl::fromLocalFile(QStringLiteral("/tmp/elsewhere.desktop"))})
            << true;
    }
    void isHeldBySelf()
    {
        QFETCH(std::optional<AppRef>, holder);
        QFETCH(bool, held);

        auto registry = std::make_shared<InMemoryRegistry>();
        // An empty holder leaves "https" without any app, which has to read as not held.
        registry->setDefault(https, holder);
        // "http" alone does not decide.
        registry->setDefault(http, proxy.ref());
        const BrowserSlot slot(registry, std::make_shared<ScriptedWriter>(registry), proxy);
        QCOMPARE(slot.currentHolder(), holder);
        QCOMPARE(slot.isHeldBySelf(), held);
    }
};

QUORVALEN_TEST_MAIN(TestBrowserSlot)
#include "tst_browserslot.moc"
