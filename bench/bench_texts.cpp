#include "AppCopy.h"
#include "TestHome.h"

#include <QTest>

// What one text costs as the interface draws it: a plain text after its first use, and formatted texts that
// look their keys up and fill them at every call.
class BenchTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void plainText()
    {
        QString text;
        QBENCHMARK
        {
            text = AppCopy::Sidebar::apps();
        }
        QVERIFY(!text.isEmpty());
    }

    void singleKey()
    {
        QString text;
        QBENCHMARK
        {
            text = AppCopy::Footer::selected(12);
        }
        QVERIFY(!text.isEmpty());
    }

    void countLine()
    {
        QString text;
        QBENCHMARK
        {
            text = AppCopy::Profile::counts(12, 40, 3, 2);
        }
        QVERIFY(!text.isEmpty());
    }

    void builtInNames()
    {
        QList<FileGroup> groups;
        for (int i = 0; i < 20; ++i)
            groups.append(FileGroup{QStringLiteral("other"), QStringLiteral("Other Files"), {}, {}});
        QList<FileGroup> shown;
        QBENCHMARK
        {
            shown = AppCopy::Group::localized(groups);
        }
        QCOMPARE(shown.size(), groups.size());
    }
};

QUORVALEN_TEST_MAIN(BenchTexts)
#include "bench_texts.moc"
