/*
 * Checks the values that report one change of a default app: ApplyResult, which joins a target,
 * its association, a status and the previous handler, and ApplyStatus, which carries a failure
 * sentence only when it failed. The tables feed targets and statuses through the accessors, and a
 * set then shows what counts as equal.
 */
#include "ApplyResult.h"
#include "TestHome.h"

#include <QSet>
#include <QTest>

class TestApplyResult : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void result_isIdentifiedByTargetKey_data()
    {
        QTest::addColumn<Target>("target");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("display");
        QTest::newRow("extension") << Target::ext(QStringLiteral("pdf")) << QStringLiteral("pdf")
                                   << QStringLiteral(".pdf");
        // A scheme's key keeps its colon, so mailto: cannot collide with an extension called
        // mailto. Its display form is the key itself, while an extension gains a leading dot.
        QTest::newRow("scheme") << Target::scheme(QStringLiteral("mailto")) << QStringLiteral("mailto:")
                                << QStringLiteral("mailto:");
    }
    void result_isIdentifiedByTargetKey()
    {
        QFETCH(Target, target);
        QFETCH(QString, key);
        QFETCH(QString, display);
        // The association is rebuilt from the same key, so the test also needs
        // Association::fromKey to accept both the plain and the colon form.
        const ApplyResult result{target, Association::fromKey(key), ApplyStatus::native(),
                                 QStringLiteral("Viewer")};
        QCOMPARE(result.id(), key);
        QCOMPARE(result.key(), key);
        QCOMPARE(result.display(), display);
    }

    void status_forms_data()
    {
        QTest::addColumn<ApplyStatus>("status");
        QTest::addColumn<ApplyStatus::Kind>("kind");
        QTest::addColumn<std::optional<QString>>("sentence");
        QTest::newRow("native") << ApplyStatus::native() << ApplyStatus::Kind::Native
                                << std::optional<QString>();
        QTest::newRow("proxied") << ApplyStatus::proxied() << ApplyStatus::Kind::Proxied
                                 << std::optional<QString>();
        QTest::newRow("unhandled") << ApplyStatus::unhandled() << ApplyStatus::Kind::Unhandled
                                   << std::optional<QString>();
        QTest::newRow("unchanged") << ApplyStatus::unchanged() << ApplyStatus::Kind::Unchanged
                                   << std::optional<QString>();
        QTest::newRow("failed") << ApplyStatus::failed(QStringLiteral("Viewer did not take over .pdf"))
                                << ApplyStatus::Kind::Failed
                                << std::optional<QString>(QStringLiteral("Viewer did not take over .pdf"));
        // A failure with a null sentence still reports a sentence that is present, unlike the
        // other kinds, which report none. Callers can therefore tell a failure without words from
        // a success.
        QTest::newRow("failed without words") << ApplyStatus::failed(QString()) << ApplyStatus::Kind::Failed
                                              << std::optional<QString>(QString());
    }
    void status_forms()
    {
        QFETCH(ApplyStatus, status);
        QFETCH(ApplyStatus::Kind, kind);
        QFETCH(std::optional<QString>, sentence);
        QCOMPARE(status.kind(), kind);
        QCOMPARE(status.isFailed(), kind == ApplyStatus::Kind::Failed);
        QCOMPARE(status.failureSentence(), sentence);
    }

    void equality_isMemberWise()
    {
        const Target pdf = Target::ext(QStringLiteral("pdf"));
        const Association type = Association::contentType(QStringLiteral("application/pdf"));
        const ApplyResult failedA{pdf, type, ApplyStatus::failed(QStringLiteral("a"))};
        const QSet<ApplyResult> results{
            failedA,
            ApplyResult{pdf, type, ApplyStatus::failed(QStringLiteral("a"))},
            ApplyResult{pdf, type, ApplyStatus::failed(QStringLiteral("b"))},
            ApplyResult{pdf, type, ApplyStatus::native()},
            ApplyResult{pdf, type, ApplyStatus::native(), QStringLiteral("Viewer")},
            ApplyResult{pdf, type, ApplyStatus::native(), QString()},
        };
        // Six values go in and five remain: the second repeats failedA. The last one survives
        // because a previous handler that is present but null differs from no previous handler at
        // all.
        QCOMPARE(results.size(), 5);
        QVERIFY(ApplyStatus::failed(QString()) != ApplyStatus::native());
    }
};

QUORVALEN_TEST_MAIN(TestApplyResult)
#include "tst_applyresult.moc"
