#include "JSONFile.h"
#include "Profile.h"
#include "TestHome.h"

#include <QTest>

namespace {
Target ext(const char* text)
{
    return Target::ext(QString::fromLatin1(text));
}

Runner runner(const char* id, const char* path = "/apps/a", const char* name = "A")
{
    return Runner(QString::fromLatin1(id), QString::fromLatin1(path), QString::fromLatin1(name));
}

const QMap<QString, QString> rules{{QStringLiteral("org.a"), QStringLiteral("work")}};

QJsonObject object(const QByteArray& json)
{
    return JSONFile::parse(json)->toObject();
}
} // namespace

class TestProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clearingAsk_dropsPathRules()
    {
        ProfileEntry entry(ext("pdf"), std::nullopt, QList<Runner>{runner("org.a")}, rules);
        QVERIFY(entry.asks());

        entry.setAsk(QList<Runner>{});
        QVERIFY(!entry.asks());
        QCOMPARE(entry.paths(), rules);

        entry.setAsk(std::nullopt);
        QVERIFY(entry.paths().isEmpty());

        // Clearing an ask that was already clear drops rules too.
        ProfileEntry readWithRules =
            *JSONFile::decode<ProfileEntry>(QByteArray(R"({"target":"pdf","paths":{"org.a":"work"}})"));
        QCOMPARE(readWithRules.paths(), rules);
        readWithRules.setAsk(readWithRules.ask());
        QVERIFY(readWithRules.paths().isEmpty());
    }

    void readEntry_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        QTest::newRow("target") << QByteArray(R"({"target":"PDF"})") << QStringLiteral("pdf");
        QTest::newRow("legacy ext") << QByteArray(R"({"ext":".PDF"})") << QStringLiteral("pdf");
        QTest::newRow("legacy ext naming a scheme")
            << QByteArray(R"({"ext":"mailto:"})") << QStringLiteral("mailto:");
        QTest::newRow("target wins over ext")
            << QByteArray(R"({"target":"md","ext":"pdf"})") << QStringLiteral("md");
        QTest::newRow("null target falls back to ext")
            << QByteArray(R"({"target":null,"ext":"txt"})") << QStringLiteral("txt");
    }
    void readEntry()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        const auto entry = JSONFile::decode<ProfileEntry>(json);
        QVERIFY(entry);
        QCOMPARE(entry->target.key(), key);
        QCOMPARE(entry->id(), key);
    }

    void readEntryFailure_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("description");
        const QString noTarget = QStringLiteral("entry names no target");
        QTest::newRow("neither key") << QByteArray(R"({"runner":{"bundleID":"a","path":"/a","name":"A"}})")
                                     << noTarget;
        QTest::newRow("empty ext") << QByteArray(R"({"ext":""})") << noTarget;
        QTest::newRow("null ext") << QByteArray(R"({"ext":null})") << noTarget;
        QTest::newRow("target names nothing")
            << QByteArray(R"({"target":"*","ext":"pdf"})") << QStringLiteral("empty target");
        QTest::newRow("malformed runner") << QByteArray(R"({"target":"pdf","runner":{"bundleID":"a"}})")
                                          << QStringLiteral("No value for key \"path\"");
        QTest::newRow("paths not strings")
            << QByteArray(R"({"target":"pdf","paths":{"org.a":1}})") << QStringLiteral("Expected a string");
        QTest::newRow("ask not a list")
            << QByteArray(R"({"target":"pdf","ask":{}})") << QStringLiteral("Expected an array");
    }
    void readEntryFailure()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, description);
        const auto decoded =
            Json::decode<QList<ProfileEntry>>(QJsonArray{object(json)}, QStringLiteral("entries"));
        QVERIFY(!decoded);
        QCOMPARE(decoded.error().description, description);
        QVERIFY(decoded.error().codingPath.startsWith(QLatin1String("entries[0]")));
    }

    void writeEntry()
    {
        QCOMPARE(Json::encode(ProfileEntry(ext("pdf"), std::nullopt, std::nullopt, {})).toObject(),
                 object(R"({"target":"pdf"})"));
        const ProfileEntry full(Target::scheme(QStringLiteral("mailto")), runner("org.b"), QList<Runner>{},
                                rules);
        QCOMPARE(Json::encode(full).toObject(),
                 object(R"({"target":"mailto:","runner":{"bundleID":"org.b","path":"/apps/a","name":"A"},
                            "ask":[],"paths":{"org.a":"work"}})"));
        QCOMPARE(JSONFile::decode<ProfileEntry>(JSONFile::encode(full)), std::optional<ProfileEntry>(full));
        // The legacy key is never written back.
        const auto legacy = JSONFile::decode<ProfileEntry>(QByteArray(R"({"ext":"pdf"})"));
        QCOMPARE(Json::encode(*legacy).toObject(), object(R"({"target":"pdf"})"));
    }

    void profileJson()
    {
        const auto bare = JSONFile::decode<Profile>(QByteArray(R"({"id":"p","name":"Work"})"));
        QVERIFY(bare);
        QVERIFY(bare->entries.isEmpty());
        QCOMPARE(Json::encode(*bare).toObject(), object(R"({"id":"p","name":"Work","entries":[]})"));

        QVERIFY(!JSONFile::decode<Profile>(QByteArray(R"({"id":"p"})")));
        QVERIFY(!JSONFile::decode<Profile>(
            QByteArray(R"({"id":"p","name":"W","entries":[{"target":"pdf"},{}]})")));

        const auto legacy = JSONFile::decode<Profile>(
            QByteArray(R"({"id":"p","name":"W","entries":[{"ext":"pdf"},{"target":"mailto:"}]})"));
        QVERIFY(legacy);
        QCOMPARE(legacy->targets(), (QList<Target>{ext("pdf"), Target::scheme(QStringLiteral("mailto"))}));
    }

    void steps_data()
    {
        QTest::addColumn<QList<ProfileEntry>>("entries");
        QTest::addColumn<Profile::Steps>("expected");

        QTest::newRow("no entries") << QList<ProfileEntry>{} << Profile::Steps{};

        const Runner a1 = runner("org.a", "/apps/a1", "A");
        const Runner a2 = runner("org.a", "/apps/a2", "A Two");
        const Runner b = runner("org.b", "/apps/b", "B");
        QTest::newRow("grouped by bundle identifier, first runner kept")
            << QList<ProfileEntry>{ProfileEntry(ext("pdf"), a1), ProfileEntry(ext("txt"), b),
                                   ProfileEntry(ext("md"), a2)}
            << Profile::Steps{{{a1, {ext("pdf"), ext("md")}}, {b, {ext("txt")}}}, {}, {}};

        QTest::newRow("asking beats the runner; an empty ask does not ask")
            << QList<ProfileEntry>{ProfileEntry(ext("pdf"), a1, QList<Runner>{b, a1}, rules),
                                   ProfileEntry(ext("txt"), b, QList<Runner>{})}
            << Profile::Steps{{{b, {ext("txt")}}}, {{ext("pdf"), {b, a1}, rules}}, {}};

        QTest::newRow("unassigned") << QList<ProfileEntry>{ProfileEntry(ext("pdf")),
                                                           ProfileEntry(ext("txt"), std::nullopt,
                                                                        QList<Runner>{}),
                                                           ProfileEntry(ext("md"), b)}
                                    << Profile::Steps{{{b, {ext("md")}}}, {}, {ext("pdf"), ext("txt")}};
    }
    void steps()
    {
        QFETCH(QList<ProfileEntry>, entries);
        QFETCH(Profile::Steps, expected);
        const Profile profile{QStringLiteral("p"), QStringLiteral("P"), entries};
        const Profile::Steps plan = profile.steps();
        QCOMPARE(plan.steps, expected.steps);
        QCOMPARE(plan.asks, expected.asks);
        QCOMPARE(plan.unassigned, expected.unassigned);
    }
};

QUORVALEN_TEST_MAIN(TestProfile)
#include "tst_profile.moc"
