#include "GioHandlerDatabase.h"
#include "OwnDesktopEntry.h"
#include "OwnEntryFixture.h"
#include "Resources.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

class TestOwnDesktopEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingEntry_isRegisteredForTheUser()
    {
        const QString expected =
            QDir(TestHome::dataHome())
                .filePath(QStringLiteral("applications/org.quorvalen.Quorvalen.desktop"));
        const ProxyApp proxy = OwnEntryFixture::install();
        QCOMPARE(proxy.bundleID, QStringLiteral("org.quorvalen.Quorvalen"));
        QCOMPARE(proxy.url, QUrl::fromLocalFile(expected));
        QFile written(expected);
        QFile resource(Resources::path(OwnDesktopEntry::fileName));
        QVERIFY(written.open(QIODevice::ReadOnly) && resource.open(QIODevice::ReadOnly));
        // The installed entry, but started through this very executable, which the desktop can find.
        QString text = QString::fromUtf8(resource.readAll());
        text.replace(QRegularExpression(QStringLiteral("^Exec=.*$"), QRegularExpression::MultilineOption),
                     QStringLiteral("Exec=\"%1\" %U").arg(QCoreApplication::applicationFilePath()));
        // Marked as Quorvalen's own registration, the one entry uninstalling may remove.
        while (text.endsWith(u'\n'))
            text.chop(1);
        text += u'\n' + ProxyApp::selfRegisteredKey + QStringLiteral("=true\n");
        QCOMPARE(QString::fromUtf8(written.readAll()), text);
        // The desktop database was refreshed, so the entry's types count at once.
        QVERIFY(QFile::exists(
            QDir(TestHome::dataHome()).filePath(QStringLiteral("applications/mimeinfo.cache"))));
        QCOMPARE(GioHandlerDatabase(nullptr).applicationLocation(proxy.bundleID), proxy.url);
        // Registered once: asking again finds it and writes nothing.
        QCOMPARE(OwnDesktopEntry::ensureRegistered(), expected);
    }
};

QUORVALEN_TEST_MAIN(TestOwnDesktopEntry)
#include "tst_owndesktopentry.moc"
