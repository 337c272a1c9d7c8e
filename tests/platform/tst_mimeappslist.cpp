#include "MimeAppsList.h"
#include "TestHome.h"

#include <QTest>

class TestMimeAppsList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setDefault_touchesOnlyItsKeys_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("keeps comments, unknown groups and keys, and order")
            << QByteArray("# my defaults\n"
                          "[Default Applications]\n"
                          "x-foo/bar=keep.desktop\n"
                          "text/plain=old.desktop;other.desktop;\n"
                          "X-Unknown-Key[de]=wert\n"
                          "\n"
                          "[X-Custom]\n"
                          "anything = goes here\n"
                          "\n"
                          "[Added Associations]\n"
                          "image/png=a.desktop;\n"
                          "text/plain=old.desktop;new.desktop;\n"
                          "image/gif=b.desktop;\n"
                          "\n"
                          "[Removed Associations]\n"
                          "text/plain=new.desktop;gone.desktop;\n"
                          "image/png=c.desktop;\n")
            << QByteArray("# my defaults\n"
                          "[Default Applications]\n"
                          "x-foo/bar=keep.desktop\n"
                          "text/plain=new.desktop;\n"
                          "X-Unknown-Key[de]=wert\n"
                          "\n"
                          "[X-Custom]\n"
                          "anything = goes here\n"
                          "\n"
                          "[Added Associations]\n"
                          "image/png=a.desktop;\n"
                          "text/plain=old.desktop;new.desktop;\n"
                          "image/gif=b.desktop;\n"
                          "\n"
                          "[Removed Associations]\n"
                          "text/plain=gone.desktop;\n"
                          "image/png=c.desktop;\n");
        QTest::newRow("empty file") << QByteArray()
                                    << QByteArray("[Default Applications]\n"
                                                  "text/plain=new.desktop;\n"
                                                  "\n"
                                                  "[Added Associations]\n"
                                                  "text/plain=new.desktop;\n");
        QTest::newRow("no groups, only comments") << QByteArray("# nothing set yet\n")
                                                  << QByteArray("# nothing set yet\n"
                                                                "\n"
                                                                "[Default Applications]\n"
                                                                "text/plain=new.desktop;\n"
                                                                "\n"
                                                                "[Added Associations]\n"
                                                                "text/plain=new.desktop;\n");
        QTest::newRow("only removed associations, the last one leaving")
            << QByteArray("[Removed Associations]\n"
                          "image/png=x.desktop;\n"
                          "text/plain=new.desktop;\n")
            << QByteArray("[Removed Associations]\n"
                          "image/png=x.desktop;\n"
                          "\n"
                          "[Default Applications]\n"
                          "text/plain=new.desktop;\n"
                          "\n"
                          "[Added Associations]\n"
                          "text/plain=new.desktop;\n");
        QTest::newRow("repeated key: the first place is kept, the repeats go")
            << QByteArray("[Default Applications]\n"
                          "text/plain=first.desktop\n"
                          "image/png=a.desktop\n"
                          "text/plain=last.desktop\n"
                          "[Added Associations]\n"
                          "text/plain=new.desktop;\n")
            << QByteArray("[Default Applications]\n"
                          "text/plain=new.desktop;\n"
                          "image/png=a.desktop\n"
                          "[Added Associations]\n"
                          "text/plain=new.desktop;\n");
        QTest::newRow("new key goes before the blank line ending its group")
            << QByteArray("[Default Applications]\n"
                          "image/png=a.desktop;\n"
                          "# trailing comment\n"
                          "\n"
                          "[Added Associations]\n"
                          "\n")
            << QByteArray("[Default Applications]\n"
                          "image/png=a.desktop;\n"
                          "# trailing comment\n"
                          "text/plain=new.desktop;\n"
                          "\n"
                          "[Added Associations]\n"
                          "text/plain=new.desktop;\n"
                          "\n");
    }
    void setDefault_touchesOnlyItsKeys()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        auto list = MimeAppsList::parse(before, QStringLiteral("/x/mimeapps.list"));
        QVERIFY(list);
        QVERIFY(list->setDefault(QStringLiteral("text/plain"), QStringLiteral("new.desktop")));
        QCOMPARE(list->text(), after);
        // Already the default: nothing to write.
        QVERIFY(!list->setDefault(QStringLiteral("text/plain"), QStringLiteral("new.desktop")));
    }

    void setValues_emptyRemovesEveryOccurrenceOnly()
    {
        auto list =
            MimeAppsList::parse("# keep\n[Default Applications]\ntext/plain=a.desktop\nimage/png=b.desktop\n"
                                "text/plain=c.desktop\n",
                                QStringLiteral("/x/list"));
        QVERIFY(list);
        QVERIFY(list->setValues(MimeAppsList::defaultApplications, QStringLiteral("text/plain"), {}));
        QCOMPARE(list->text(), QByteArray("# keep\n[Default Applications]\nimage/png=b.desktop\n"));
        QVERIFY(!list->setValues(MimeAppsList::defaultApplications, QStringLiteral("text/plain"), {}));
    }

    void parse_refusesWhatTheDesktopCannotRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("key before any group") << QByteArray("text/plain=a.desktop\n");
        QTest::newRow("stray line") << QByteArray("[Default Applications]\nthis is no key\n");
    }
    void parse_refusesWhatTheDesktopCannotRead()
    {
        QFETCH(QByteArray, text);
        const auto list = MimeAppsList::parse(text, QStringLiteral("/home/u/.config/mimeapps.list"));
        QVERIFY(!list);
        QVERIFY(list.error().contains(QStringLiteral("/home/u/.config/mimeapps.list")));
    }

    void isWritableName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("writable");
        QTest::newRow("mime") << QStringLiteral("application/vnd.oasis.opendocument.text") << true;
        QTest::newRow("desktop id") << QStringLiteral("org.example.Editor-2.desktop") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("newline") << QStringLiteral("text/plain\n[Default Applications]") << false;
        QTest::newRow("tab") << QStringLiteral("text/\tplain") << false;
        QTest::newRow("open bracket") << QStringLiteral("text[de]") << false;
        QTest::newRow("close bracket") << QStringLiteral("text]") << false;
        QTest::newRow("equals") << QStringLiteral("text/plain=evil.desktop") << false;
        QTest::newRow("semicolon") << QStringLiteral("a.desktop;evil.desktop") << false;
    }
    void isWritableName()
    {
        QFETCH(QString, name);
        QFETCH(bool, writable);
        QCOMPARE(MimeAppsList::isWritableName(name), writable);
    }
};

QUORVALEN_TEST_MAIN(TestMimeAppsList)
#include "tst_mimeappslist.moc"
