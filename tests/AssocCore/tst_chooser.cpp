/*
 * Checks choosers, which pick an app for a file by its path, together with the set that keeps one
 * chooser per target and the named groups of apps. Path rules are tested through appForPath(),
 * where the order of the apps decides between several matches. The JSON tests settle which fields
 * may be left out and which make decoding fail, and encode complete values to read them back. The
 * set and the sorting by name are checked for order as well as content.
 */
#include "AppGroup.h"
#include "Chooser.h"
#include "ChooserSet.h"
#include "JSONFile.h"
#include "TestHome.h"

#include <QTest>

namespace {
// Path and name follow from the identifier: "org.a" gives "/apps/org.a" and "ORG.A". Two runners
// made here are thus equal when their identifiers are.
Runner runner(const QString& id)
{
    return Runner(id, QStringLiteral("/apps/") + id, id.toUpper());
}

const Runner a = runner(QStringLiteral("org.a"));
const Runner b = runner(QStringLiteral("org.b"));
const Runner c = runner(QStringLiteral("org.c"));

Chooser chooser(const QString& ext, const QList<Runner>& apps = {}, const QMap<QString, QString>& paths = {})
{
    return Chooser{Target::ext(ext), apps, paths};
}

// Parses an expected value so that the order of keys and the spacing do not matter in a
// comparison. The text has to be valid JSON, as the result is used without a check.
QJsonObject object(const QByteArray& json)
{
    return JSONFile::parse(json)->toObject();
}

using Rules = QMap<QString, QString>;
} // namespace

class TestChooser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void appForPath_data()
    {
        QTest::addColumn<QList<Runner>>("apps");
        QTest::addColumn<Rules>("paths");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("picked"); // bundle identifier, or empty for none

        const QString work = QStringLiteral("/Users/me/work/report.pdf");
        // The rule is trimmed to "Work" and then found in "/Users/me/work/report.pdf" without
        // regard to case.
        const Rules padded{{QStringLiteral("org.b"), QStringLiteral(" Work ")}};
        QTest::newRow("trimmed, ignoring case")
            << QList<Runner>{a, b} << padded << work << QStringLiteral("org.b");
        QTest::newRow("not contained")
            << QList<Runner>{a, b} << padded << QStringLiteral("/Users/me/Documents/report.pdf") << QString();
        // Trimmed, this rule is an empty text, which any path contains. It has to be skipped, or
        // org.a would win for each file.
        QTest::newRow("blank rule skipped") << QList<Runner>{a, b}
                                            << Rules{{QStringLiteral("org.a"), QStringLiteral(" \n\t ")},
                                                     {QStringLiteral("org.b"), QStringLiteral("me")}}
                                            << work << QStringLiteral("org.b");
        QTest::newRow("first in list order wins, not the longest")
            << QList<Runner>{a, b, c}
            << Rules{{QStringLiteral("org.a"), QStringLiteral("me")},
                     {QStringLiteral("org.c"), QStringLiteral("/Users/me/work")}}
            << work << QStringLiteral("org.a");
        // The rules are those of the row above and both match again. Only the order of the apps
        // has changed, and the pick changes with it.
        QTest::newRow("order follows apps, not rules")
            << QList<Runner>{c, a}
            << Rules{{QStringLiteral("org.a"), QStringLiteral("me")},
                     {QStringLiteral("org.c"), QStringLiteral("/Users/me/work")}}
            << work << QStringLiteral("org.c");
        // The rule matches the path, but its app is not in the list, so there is nothing to pick.
        QTest::newRow("rule for an app not offered")
            << QList<Runner>{a} << Rules{{QStringLiteral("org.b"), QStringLiteral("work")}} << work
            << QString();
        QTest::newRow("no apps") << QList<Runner>{}
                                 << Rules{{QStringLiteral("org.a"), QStringLiteral("work")}} << work
                                 << QString();
        QTest::newRow("no rules") << QList<Runner>{a} << Rules{} << work << QString();
        // Ignoring case has to reach beyond ASCII: "ÄRGER" is found in "ärger".
        QTest::newRow("non-ASCII case")
            << QList<Runner>{a} << Rules{{QStringLiteral("org.a"), QStringLiteral("ÄRGER")}}
            << QStringLiteral("/home/me/ärger/x.pdf") << QStringLiteral("org.a");
    }
    void appForPath()
    {
        QFETCH(QList<Runner>, apps);
        QFETCH(Rules, paths);
        QFETCH(QString, path);
        QFETCH(QString, picked);
        const auto app = chooser(QStringLiteral("pdf"), apps, paths).appForPath(path);
        QCOMPARE(app ? app->bundleID : QString(), picked);
    }

    void chooserJson()
    {
        // The target is normalised while decoding, so "PDF" equals "pdf". Missing apps and paths
        // read as empty.
        const auto bare = JSONFile::decode<Chooser>(QByteArray(R"({"target":"PDF"})"));
        QCOMPARE(bare, std::optional<Chooser>(chooser(QStringLiteral("pdf"))));
        // An empty app list is written out, while empty paths are left out.
        QCOMPARE(Json::encode(*bare).toObject(), object(R"({"target":"pdf","apps":[]})"));
        QCOMPARE(JSONFile::decode<Chooser>(QByteArray(R"({"target":"pdf","apps":null,"paths":null})")), bare);

        const Chooser full =
            chooser(QStringLiteral("md"), {a, b}, {{QStringLiteral("org.b"), QStringLiteral("notes")}});
        QCOMPARE(JSONFile::decode<Chooser>(JSONFile::encode(full)), std::optional<Chooser>(full));
        QCOMPARE(full.id(), QStringLiteral("md"));

        // Decoding fails as a whole for a missing or empty target, for paths that are no object,
        // and for an app without path and name. No half-filled chooser comes back.
        QVERIFY(!JSONFile::decode<Chooser>(QByteArray(R"({"apps":[]})")));
        QVERIFY(!JSONFile::decode<Chooser>(QByteArray(R"({"target":""})")));
        QVERIFY(!JSONFile::decode<Chooser>(QByteArray(R"({"target":"pdf","paths":["x"]})")));
        QVERIFY(!JSONFile::decode<Chooser>(QByteArray(R"({"target":"pdf","apps":[{"bundleID":"x"}]})")));
    }

    void chooserSet_laterReplacesAndAllIsInKeyOrder()
    {
        const Chooser first = chooser(QStringLiteral("pdf"), {a});
        const Chooser second = chooser(QStringLiteral("pdf"), {b});
        const Chooser mail{Target::scheme(QStringLiteral("mailto")), {c}, {}};
        const Chooser md = chooser(QStringLiteral("md"));
        ChooserSet set({first, mail, second, md});

        // In key order "mailto" comes before "md" and "pdf". Of the two choosers for pdf, the one
        // given later is left.
        QCOMPARE(set.all(), (QList<Chooser>{mail, md, second}));
        QCOMPARE(set.chooser(Target::ext(QStringLiteral("pdf"))), std::optional<Chooser>(second));
        // An extension and a scheme with the same text are different targets.
        QVERIFY(!set.chooser(Target::scheme(QStringLiteral("pdf"))));

        set.set(first);
        QCOMPARE(set.chooser(Target::ext(QStringLiteral("pdf"))), std::optional<Chooser>(first));
        // Removing a target the set does not hold changes nothing.
        set.remove(Target::ext(QStringLiteral("png")));
        set.remove(Target::ext(QStringLiteral("md")));
        QVERIFY(!set.contains(Target::ext(QStringLiteral("md"))));
        // Equality looks at the choosers held, not at the steps that led there.
        QCOMPARE(set, ChooserSet({mail, first}));
        set.remove(Target::ext(QStringLiteral("pdf")));
        set.remove(mail.target);
        QVERIFY(set.isEmpty());
        QCOMPARE(set, ChooserSet());
    }

    void appGroupJson()
    {
        const AppGroup group{QStringLiteral("g"), QStringLiteral("Editors"), {a, b}};
        QCOMPARE(JSONFile::decode<AppGroup>(JSONFile::encode(group)), std::optional<AppGroup>(group));
        // Unlike a chooser, an app group must have its apps, and its id and name as well. One app
        // of the wrong shape refuses the whole group.
        QVERIFY(!JSONFile::decode<AppGroup>(QByteArray(R"({"id":"g","name":"Editors"})")));
        QVERIFY(!JSONFile::decode<AppGroup>(QByteArray(R"({"id":"g","apps":[]})")));
        QVERIFY(!JSONFile::decode<AppGroup>(QByteArray(R"({"name":"n","apps":[]})")));
        QVERIFY(!JSONFile::decode<AppGroup>(
            QByteArray(R"({"id":"g","name":"n","apps":[{"bundleID":1,"path":"/","name":"x"}]})")));
    }

    void appGroupsByName_isStableAndCaseInsensitive()
    {
        const AppGroup work{QStringLiteral("1"), QStringLiteral("Work"), {}};
        const AppGroup lower{QStringLiteral("2"), QStringLiteral("work"), {}};
        const AppGroup art{QStringLiteral("3"), QStringLiteral("art"), {}};
        // "Work" and "work" count as equal and keep the order they came in, as the swapped input
        // below shows. A plain comparison by character code would put "Work" ahead of "art".
        QCOMPARE(byName(QList<AppGroup>{work, lower, art}), (QList<AppGroup>{art, work, lower}));
        QCOMPARE(byName(QList<AppGroup>{lower, art, work}), (QList<AppGroup>{art, lower, work}));
    }
};

QUORVALEN_TEST_MAIN(TestChooser)
#include "tst_chooser.moc"
