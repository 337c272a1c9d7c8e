/*
 * Checks whether NameMatch::contains finds a typed text in a name, row by row under a chosen
 * locale. contains_data supplies the locale, name, text and expected answer; contains makes that
 * locale the process default, because the function under test is handed only the two strings, and
 * compares. The default is shared by the whole process, so it is saved once before the first row
 * and put back after each one.
 */
#include "NameMatch.h"
#include "TestHome.h"

#include <QLocale>
#include <QTest>

// Names hold a typed text as the user's language reads it: case ignored, letters and accents told apart, by
// the locale's own rules.
class TestNameMatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_before = QLocale(); }
    // Runs after each row, also when a failed QCOMPARE has left the test function early, so a
    // Turkish row cannot affect the next.
    void cleanup() { QLocale::setDefault(m_before); }

    void contains_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");

        const QString english = QStringLiteral("en_US");
        QTest::newRow("case ignored")
            << english << QStringLiteral("Text Editor") << QStringLiteral("EDITOR") << true;
        QTest::newRow("anywhere in the name")
            << english << QStringLiteral("Viewer") << QStringLiteral("ew") << true;
        QTest::newRow("not there") << english << QStringLiteral("Viewer") << QStringLiteral("x") << false;
        QTest::newRow("accents count")
            << english << QStringLiteral("Café") << QStringLiteral("cafe") << false;
        QTest::newRow("accents count, the other way")
            << english << QStringLiteral("Resume") << QStringLiteral("résumé") << false;
        QTest::newRow("accented, case ignored")
            << english << QStringLiteral("Café") << QStringLiteral("CAFÉ") << true;
        // The name spells é as e followed by the combining accent U+0301; comparing code unit by
        // code unit would miss it.
        QTest::newRow("composed or not")
            << english << QStringLiteral("Cafe\u0301") << QStringLiteral("café") << true;
        QTest::newRow("sharp s, case ignored")
            << english << QStringLiteral("Straße Maps") << QStringLiteral("STRAßE") << true;
        // Full Unicode case folding turns ß into ss and would find this text, so a switch to it
        // would fail here.
        QTest::newRow("sharp s is a letter of its own")
            << english << QStringLiteral("Straße Maps") << QStringLiteral("STRASSE") << false;
        QTest::newRow("empty text") << english << QStringLiteral("Viewer") << QString() << true;
        QTest::newRow("empty name") << english << QString() << QStringLiteral("a") << false;
        QTest::newRow("dotless i is a letter of its own")
            << english << QStringLiteral("IRMAK") << QStringLiteral("ırmak") << false;
        // Same name and text as the row above: only the locale turns the answer from false to
        // true.
        QTest::newRow("Turkish: dotless i is I's small letter")
            << QStringLiteral("tr_TR") << QStringLiteral("IRMAK") << QStringLiteral("ırmak") << true;
        QTest::newRow("Turkish: dotted capital I")
            << QStringLiteral("tr_TR") << QStringLiteral("izmir haritası") << QStringLiteral("İZMİR") << true;
        QTest::newRow("C locale: as English")
            << QStringLiteral("C") << QStringLiteral("Café") << QStringLiteral("CAFÉ") << true;
    }
    void contains()
    {
        QFETCH(QString, locale);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, found);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(NameMatch::contains(name, text), found);
    }

private:
    QLocale m_before;
};

QUORVALEN_TEST_MAIN(TestNameMatch)
#include "tst_namematch.moc"
