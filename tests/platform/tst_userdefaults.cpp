/*
 * Runs JsonUserDefaults, a key and value store kept in one JSON file, on files in folders of the
 * test home. Most tests seed or write a file through one store, then look at the outcome through a
 * second store or in the raw bytes JSONFile reads, so a value that only lived in memory would not
 * pass. A write takes a lock file beside the settings, named after them with ".lock" added. The
 * result of setValue is not looked at here: a failed write shows by the critical message it logs
 * and by the value that stays readable afterwards.
 */
#include "FileSystemFaults.h"
#include "JSONFile.h"
#include "JsonUserDefaults.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTest>

class TestUserDefaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The identifier comes from an Info.plist the environment can replace: only a plain reverse-DNS one
    // names the file, anything else stays in the configuration home under the built-in name.
    void standardPath_isInConfigHome_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("file");
        const QString builtIn = QStringLiteral("org.quorvalen.Quorvalen.json");
        QTest::newRow("built-in") << QStringLiteral("org.quorvalen.Quorvalen") << builtIn;
        // Digits, an underscore and a hyphen are still plain: the file is the identifier with
        // ".json" added.
        QTest::newRow("other plain") << QStringLiteral("org.example.Test_App-2")
                                     << QStringLiteral("org.example.Test_App-2.json");
        // Joined to the configuration home as it stands, this would climb two folders up and name
        // a file outside it.
        QTest::newRow("parent folders") << QStringLiteral("../../.bashrc") << builtIn;
        QTest::newRow("absolute") << QStringLiteral("/tmp/settings") << builtIn;
        QTest::newRow("inner slash") << QStringLiteral("org.quorvalen/../../x") << builtIn;
        // Without a dot there is only one part, which is not a reverse-DNS name.
        QTest::newRow("one part") << QStringLiteral("quorvalen") << builtIn;
        QTest::newRow("empty") << QString() << builtIn;
        // In many regular expressions "$" also matches before a final line break, so a pattern
        // that ends in it would let this one through.
        QTest::newRow("line break") << QStringLiteral("org.quorvalen.Quorvalen\n") << builtIn;
        // The "å" is a letter to Unicode, so a check that asks only for letters would accept it.
        QTest::newRow("not ASCII") << QStringLiteral("org.quorvalen.Quorvål") << builtIn;
    }

    void standardPath_isInConfigHome()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, file);
        QCOMPARE(JsonUserDefaults::standardPath(identifier), TestHome::configHome() + u'/' + file);
    }

    void valuesKeepTheirTypes()
    {
        const QString path = TestHome::makeFolder(QStringLiteral("types")) + QStringLiteral("/d.json");
        JsonUserDefaults defaults(path);
        // Nothing is stored yet: a missing key is nullopt rather than false, and only isTrue folds
        // the two together.
        QCOMPARE(defaults.value(QStringLiteral("routerMode")), std::nullopt);
        QCOMPARE(defaults.boolValue(QStringLiteral("routerMode")), std::nullopt);
        QVERIFY(!defaults.isTrue(QStringLiteral("routerMode")));

        // A stored false has to stay distinct from a missing key, which a store of true could not
        // show.
        defaults.setValue(QStringLiteral("routerMode"), false);
        defaults.setValue(QStringLiteral("syncMode"), QStringLiteral("custom"));
        defaults.setValue(QStringLiteral("count"), qint64(3));
        // Text that spells a boolean: QVariant would convert "true" to true, so boolValue has to
        // look at the stored type and give nullopt below.
        defaults.setValue(QStringLiteral("text"), QStringLiteral("true"));

        // A second store on the same file (another process) sees every value with its type.
        JsonUserDefaults other(path);
        // QVariant can compare equal across numeric types, so the type is checked by its id.
        QCOMPARE(other.value(QStringLiteral("routerMode"))->typeId(), QMetaType::Bool);
        QCOMPARE(other.boolValue(QStringLiteral("routerMode")), std::optional<bool>(false));
        QCOMPARE(other.stringValue(QStringLiteral("syncMode")),
                 std::optional<QString>(QStringLiteral("custom")));
        QCOMPARE(other.value(QStringLiteral("count")), std::optional<QVariant>(QVariant(qint64(3))));
        QCOMPARE(other.boolValue(QStringLiteral("text")), std::nullopt);
        QCOMPARE(other.stringValue(QStringLiteral("routerMode")), std::nullopt);

        other.remove(QStringLiteral("syncMode"));
        // The first store set this key itself, so nullopt here means it sees the other store's
        // removal instead of answering from what it once wrote.
        QCOMPARE(defaults.value(QStringLiteral("syncMode")), std::nullopt);
        const auto tree = JSONFile::parse(JSONFile::read(path));
        QVERIFY(tree && tree->isObject());
        // Read without the store: the file holds a JSON false, not 0 or "false", and removing
        // syncMode left this key alone.
        QCOMPARE(tree->toObject().value(QStringLiteral("routerMode")), QJsonValue(false));
    }

    // Text holding a lone surrogate came from no real program: it reads as missing, and writing another key
    // neither drops it nor turns it into "?".
    void loneSurrogatesReadAsMissingAndStayAsWritten()
    {
        const QString path = TestHome::makeFolder(QStringLiteral("surrogates")) + QStringLiteral("/d.json");
        // The raw string keeps each escape as six characters, so the file holds the escape itself.
        // The surrogate stands in a plain value, inside an array and in a key, each of which could
        // be lost in its own way.
        QVERIFY(JSONFile::write(R"({"a":"x\ud800","b":["\udc01"],"c\ud800":1,"d":"ok"})", path));
        JsonUserDefaults defaults(path);
        QCOMPARE(defaults.value(QStringLiteral("a")), std::nullopt);
        // One bad element makes the whole array read as missing, not as a shorter array.
        QCOMPARE(defaults.value(QStringLiteral("b")), std::nullopt);
        QCOMPARE(defaults.stringValue(QStringLiteral("d")), std::optional<QString>(QStringLiteral("ok")));

        defaults.setValue(QStringLiteral("e"), true);
        const QByteArray written = *JSONFile::read(path);
        // These checks pin the written form too: a space on both sides of the colon and lower-case
        // hex digits in the escape.
        QVERIFY2(written.contains(R"("a" : "x\ud800")"), written.constData());
        QVERIFY2(written.contains(R"("\udc01")"), written.constData());
        QVERIFY2(written.contains(R"("c\ud800" : 1)"), written.constData());
        // Nothing put into this file has a question mark, so one anywhere would be a replaced
        // surrogate.
        QVERIFY(!written.contains('?'));
        QCOMPARE(JsonUserDefaults(path).value(QStringLiteral("a")), std::nullopt);
        QCOMPARE(JsonUserDefaults(path).boolValue(QStringLiteral("e")), std::optional<bool>(true));
    }

    // Past 2^53 a double rounds: a whole number is read and written back exactly.
    void largeWholeNumbersStayExact()
    {
        const QString path = TestHome::makeFolder(QStringLiteral("numbers")) + QStringLiteral("/d.json");
        // The first number is 2^53 + 1, which a double would turn into 9007199254740992. The
        // second is one above the lowest qint64 and sits in a nested object, so exactness must
        // hold at depth; 0.5 shows that fractions stay fractions.
        QVERIFY(
            JSONFile::write(R"({"big":9007199254740993,"nested":{"n":-9223372036854775807},"r":0.5})", path));
        JsonUserDefaults defaults(path);
        QCOMPARE(defaults.value(QStringLiteral("big")), std::optional<QVariant>(qint64(9007199254740993LL)));
        // Writing an unrelated key makes the store write out numbers the caller never touched.
        defaults.setValue(QStringLiteral("e"), true);
        const QByteArray written = *JSONFile::read(path);
        QVERIFY2(written.contains("\"big\" : 9007199254740993"), written.constData());
        QVERIFY2(written.contains("\"n\" : -9223372036854775807"), written.constData());
        QVERIFY2(written.contains("\"r\" : 0.5"), written.constData());
    }

    void unreadableFileReadsAsEmpty_andRemoveDomain()
    {
        const QString path = TestHome::makeFolder(QStringLiteral("broken")) + QStringLiteral("/d.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ nope");
        // QFile buffers what it writes, so the file is closed before the store reads it.
        file.close();
        JsonUserDefaults defaults(path);
        QCOMPARE(defaults.value(QStringLiteral("x")), std::nullopt);
        // A broken file does not block the store: the write goes through and the value reads back.
        defaults.setValue(QStringLiteral("x"), true);
        QCOMPARE(defaults.boolValue(QStringLiteral("x")), std::optional<bool>(true));
        // The file itself goes, rather than staying behind as an empty object.
        defaults.removeDomain();
        QVERIFY(!QFile::exists(path));
    }

    // Settings that do not read as settings are kept beside the file before the next write replaces them.
    void unreadableFile_isKeptAsideBeforeTheNextWrite_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The two ways to be unreadable: this one is cut off in the middle of a word and does not
        // parse, the next is valid JSON without an object at the top.
        QTest::newRow("not JSON") << QByteArray("{ \"routerMode\": tru");
        QTest::newRow("not an object") << QByteArray("[true]");
    }
    void unreadableFile_isKeptAsideBeforeTheNextWrite()
    {
        QFETCH(QByteArray, content);
        // Both rows use this folder name, and the count of one copy below relies on none being
        // left from the row before.
        const QString folder = TestHome::makeFolder(QStringLiteral("aside"));
        const QString path = folder + QStringLiteral("/org.quorvalen.Quorvalen.json");
        TestHome::writeFile(path, content);
        JsonUserDefaults defaults(path);

        defaults.setValue(QStringLiteral("routerMode"), true);

        QCOMPARE(defaults.boolValue(QStringLiteral("routerMode")), std::optional<bool>(true));
        // The mark may stand before ".json" or before ".Quorvalen.json", and what follows
        // "unreadable" is left open. The new settings file matches neither pattern.
        const QStringList aside =
            QDir(folder).entryList({QStringLiteral("org.quorvalen (unreadable *).Quorvalen.json"),
                                    QStringLiteral("org.quorvalen.Quorvalen (unreadable *).json")},
                                   QDir::Files);
        QCOMPARE(aside.size(), 1);
        // The copy holds the old bytes exactly, so broken settings can still be mended by hand.
        QCOMPARE(JSONFile::read(QDir(folder).filePath(aside.first())), std::optional(content));
    }

    // Another process holds the lock past the wait: the write fails and says so rather than going ahead.
    void lockNotHadInTime_failsTheWrite()
    {
        const QString path = TestHome::makeFolder(QStringLiteral("locked")) + QStringLiteral("/d.json");
        JsonUserDefaults defaults(path);
        // A first write that succeeds gives the failed one an old value to leave in place.
        defaults.setValue(QStringLiteral("syncMode"), QStringLiteral("off"));
        // A second QLockFile on the same path is refused even within one process, so the test
        // itself can play the other process.
        QLockFile other(path + QStringLiteral(".lock"));
        QVERIFY(other.tryLock(0));

        // Has to come before the write that logs it; the test also fails if this exact message
        // never arrives.
        QTest::ignoreMessage(QtCriticalMsg, "Could not save d.json: another process holds its lock");
        defaults.setValue(QStringLiteral("syncMode"), QStringLiteral("custom"));
        // Reading works while the lock is held, and gives "off": the refused value was neither
        // saved nor remembered.
        QCOMPARE(defaults.stringValue(QStringLiteral("syncMode")),
                 std::optional<QString>(QStringLiteral("off")));

        other.unlock();
        // The same store writes again once the lock is free, so one failure does not stick.
        defaults.setValue(QStringLiteral("syncMode"), QStringLiteral("custom"));
        QCOMPARE(defaults.stringValue(QStringLiteral("syncMode")),
                 std::optional<QString>(QStringLiteral("custom")));
    }

    // A lock that cannot be made is logged with the file system's own reason, not blamed on another process.
    void lockThatCannotBeMade_isLoggedWithItsReason_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("read-only folder") << QStringLiteral("read-only folder");
        QTest::newRow("full disk") << QStringLiteral("full disk");
        QTest::newRow("lock is a folder") << QStringLiteral("lock is a folder");
    }
    void lockThatCannotBeMade_isLoggedWithItsReason()
    {
        QFETCH(QString, cause);
        FileSystemFaults::RefusingFolder folder(cause, QStringLiteral("d.json.lock"));
        // Where this cause cannot be brought about, the row is skipped instead of passing without
        // having tested anything.
        if (folder.whyNot())
            QSKIP(qPrintable(*folder.whyNot()));
        JsonUserDefaults defaults(folder.path() + QStringLiteral("/d.json"));

        // The reason differs by cause, so the expected text is put together from the same cause
        // that set up the folder.
        const QByteArray expected =
            "Could not save d.json: its lock file d.json.lock could not be created (" +
            FileSystemFaults::RefusingFolder::reason(cause).toUtf8() + ")";
        QTest::ignoreMessage(QtCriticalMsg, expected.constData());
        defaults.setValue(QStringLiteral("syncMode"), QStringLiteral("custom"));
        // Ended before the read, so that nullopt speaks for the write that did not happen and not
        // for a folder that still refuses.
        folder.end();
        QCOMPARE(defaults.stringValue(QStringLiteral("syncMode")), std::nullopt);
    }
};

QUORVALEN_TEST_MAIN_WITH_OWN_MOUNTS(TestUserDefaults)
#include "tst_userdefaults.moc"
