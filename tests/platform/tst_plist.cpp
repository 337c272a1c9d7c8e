#include "AppRef.h"
#include "BundleInfo.h"
#include "DesktopBundleReader.h"
#include "OwnBundle.h"
#include "PlistReader.h"
#include "Resources.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// An Info.plist with one value of every kind the reader converts.
QByteArray viewerPlist()
{
    QFile file(QFINDTESTDATA("fixtures/Viewer-Info.plist"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture Viewer-Info.plist");
    return file.readAll();
}

} // namespace

class TestPlist : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_xmlGivesQtValues()
    {
        const auto value = PlistReader().parse(viewerPlist());
        QVERIFY(value);
        const QVariantMap map = value->toMap();
        QCOMPARE(map.value(QStringLiteral("CFBundleIdentifier")).toString(),
                 QStringLiteral("com.example.Viewer"));
        QCOMPARE(map.value(QStringLiteral("Count")).toLongLong(), 7);
        QCOMPARE(map.value(QStringLiteral("Ratio")).toDouble(), 0.5);
        QCOMPARE(map.value(QStringLiteral("Flag")).typeId(), QMetaType::Bool);
        QCOMPARE(map.value(QStringLiteral("Blob")).toByteArray(), QByteArray("\x01\x02\x03"));
        const QVariantList types = map.value(QStringLiteral("CFBundleDocumentTypes")).toList();
        QCOMPARE(types.size(), 1);
        QCOMPARE(types.first().toMap().value(QStringLiteral("CFBundleTypeExtensions")).toStringList(),
                 (QStringList{QStringLiteral("pdf"), QStringLiteral("ps")}));
    }

    void parse_binaryPlist()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("binary"));
        TestHome::writeFile(folder + QStringLiteral("/in.plist"), viewerPlist());
        QProcess convert;
        convert.start(QStringLiteral("plistutil"),
                      {QStringLiteral("-i"), folder + QStringLiteral("/in.plist"), QStringLiteral("-o"),
                       folder + QStringLiteral("/out.plist"), QStringLiteral("-f"), QStringLiteral("bin")});
        QVERIFY(convert.waitForFinished());
        QCOMPARE(convert.exitCode(), 0);
        const auto value = PlistReader().readFile(folder + QStringLiteral("/out.plist"));
        QVERIFY(value);
        QCOMPARE(value->toMap().value(QStringLiteral("CFBundleIdentifier")).toString(),
                 QStringLiteral("com.example.Viewer"));
    }

    void parse_garbageGivesNothing()
    {
        QVERIFY(!PlistReader().parse(QByteArray()));
        QVERIFY(!PlistReader().parse(QByteArray("not a plist at all")));
        QVERIFY(!PlistReader().parse(QByteArray("bplist00\x01\x02", 10)));
        QVERIFY(!PlistReader().readFile(TestHome::root() + QStringLiteral("/absent.plist")));
    }

    void ownBundle_readsInfoPlist()
    {
        const BundleInfo bundle = OwnBundle::install(PlistReader());
        QCOMPARE(bundle.identifier, QStringLiteral("org.quorvalen.Quorvalen"));
        QCOMPARE(bundle.value(QStringLiteral("CFBundleDisplayName")).toString(), QStringLiteral("Quorvalen"));
        QVERIFY(!bundle.value(QStringLiteral("CFBundleShortVersionString")).toString().isEmpty());
        QCOMPARE(BundleInfo::main(), bundle);
    }

    void ownBundle_resourcesOverride()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("resources"));
        TestHome::writeFile(folder + QStringLiteral("/Info.plist"), viewerPlist());
        qputenv("QUORVALEN_RESOURCES_DIR", QFile::encodeName(folder));
        const BundleInfo bundle = OwnBundle::load(PlistReader());
        qunsetenv("QUORVALEN_RESOURCES_DIR");
        QCOMPARE(Resources::path(QStringLiteral("x")).startsWith(folder), false);
        QCOMPARE(bundle.identifier, QStringLiteral("com.example.Viewer"));
    }

    void bundleReader_desktopEntryNameAndAppFolders()
    {
        const auto reader = std::make_shared<DesktopBundleReader>(std::make_shared<PlistReader>());
        const QString apps = TestHome::makeFolder(QStringLiteral("apps"));
        const QString entry = apps + QStringLiteral("/org.example.Viewer.desktop");
        TestHome::writeFile(
            entry, "[Desktop Entry]\nType=Application\nName=Viewer\nName[de]=Betrachter\nExec=true %U\n");
        QCOMPARE(reader->displayName(entry), std::optional<QString>(QStringLiteral("Viewer")));
        QCOMPARE(reader->displayName(apps + QStringLiteral("/absent.desktop")), std::nullopt);

        BundleReading::install(reader);
        QCOMPARE(AppRef::nameOf(QUrl::fromLocalFile(entry)), QStringLiteral("Viewer"));
        BundleReading::install(nullptr);
        QCOMPARE(AppRef::nameOf(QUrl::fromLocalFile(entry)), QStringLiteral("org.example.Viewer"));

        TestHome::writeFile(apps + QStringLiteral("/Viewer.app/Contents/Info.plist"), viewerPlist());
        const auto info = reader->infoDictionary(apps + QStringLiteral("/Viewer.app"));
        QVERIFY(info);
        QCOMPARE(info->value(QStringLiteral("CFBundleIdentifier")).toString(),
                 QStringLiteral("com.example.Viewer"));
        QCOMPARE(reader->infoDictionary(apps + QStringLiteral("/Missing.app")), std::nullopt);
    }
};

QUORVALEN_TEST_MAIN(TestPlist)
#include "tst_plist.moc"
