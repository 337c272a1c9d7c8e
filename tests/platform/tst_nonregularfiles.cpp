#include "DesktopBundleReader.h"
#include "DesktopWorkspace.h"
#include "FifoProbe.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "HandlerIndex.h"
#include "InstalledAppScanner.h"
#include "JSONFile.h"
#include "LinuxPlatform.h"
#include "MimeAppsFile.h"
#include "MimeContentTypes.h"
#include "MimeTypeSuffixes.h"
#include "OwnDesktopEntry.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "PlistWriter.h"
#include "RegularFile.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <memory>

#include <sys/stat.h>

// Other programs may leave anything where Quorvalen reads a file. A FIFO named like a desktop entry, an
// Info.plist, a list or a JSON file made open(2) wait for a writer for ever: the app scan, the index, a write
// of a default or the model's start hung. Only regular files are read; anything else reads as no file (GLib
// refuses such files too, once open), and a write that would need it fails with a sentence. Each FIFO here
// has a probe that notes any open and lets a reader go on, so a reader that still opens one fails the test
// instead of hanging it.
namespace {

bool isFifo(const QString& path)
{
    struct stat info
    {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

QByteArray entryText(const QString& name, const QByteArray& extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=true %U\n" + extra;
}

// A small desktop of its own: one config folder and two data folders (the user's, where other programs
// leave FIFOs, and a system one).
struct Desk
{
    QString root;
    HandlerIndex::Folders folders;

    explicit Desk(const QString& name)
        : root(TestHome::makeFolder(name))
    {
        folders.configDirs = {QFile::encodeName(config())};
        folders.dataDirs = {QFile::encodeName(root + QStringLiteral("/user")),
                            QFile::encodeName(root + QStringLiteral("/system"))};
        folders.desktops = {"gnome"};
        QDir().mkpath(config());
        QDir().mkpath(userApps());
        TestHome::writeFile(systemApps() + QStringLiteral("/viewer.desktop"),
                            entryText(QStringLiteral("Viewer"), "MimeType=text/plain;\n"));
        TestHome::writeFile(systemApps() + QStringLiteral("/editor.desktop"),
                            entryText(QStringLiteral("Editor"), "MimeType=text/plain;\n"));
        // The FIFO's name comes first, where GIO would try it first.
        TestHome::writeFile(systemApps() + QStringLiteral("/mimeinfo.cache"),
                            "[MIME Cache]\ntext/plain=fifo.desktop;editor.desktop;viewer.desktop;\n");
        TestHome::writeFile(systemApps() + QStringLiteral("/defaults.list"),
                            "[Default Applications]\ntext/plain=fifo.desktop;viewer.desktop;\n");
    }

    QString config() const { return root + QStringLiteral("/config"); }
    QString userApps() const { return root + QStringLiteral("/user/applications"); }
    QString systemApps() const { return root + QStringLiteral("/system/applications"); }

    // The index's answers, with each file given by its name.
    QStringList answers() const
    {
        HandlerIndex index(folders, std::make_shared<DesktopEntryCache>(), HandlerIndex::ChangeNotes::none);
        const auto name = [](const QByteArray& path) {
            return QFileInfo(QFile::decodeName(path)).fileName();
        };
        QStringList out;
        const auto defaultApp = index.defaultFor(QStringLiteral("text/plain"));
        const auto all = index.allFor(QStringLiteral("text/plain"));
        const auto fifo = index.installedEntry("fifo.desktop");
        if (!defaultApp || !all || !fifo)
            return {QStringLiteral("handed to GIO")};
        out.append(QStringLiteral("default: ") + (*defaultApp ? name(**defaultApp) : QStringLiteral("none")));
        for (const QByteArray& path : *all)
            out.append(QStringLiteral("candidate: ") + name(path));
        out.append(QStringLiteral("fifo.desktop installed: ") +
                   (*fifo ? name(**fifo) : QStringLiteral("no")));
        return out;
    }
};

// What a read gave, as text a failed comparison shows.
QString outcome(const std::expected<QByteArray, RegularFile::Failure>& read)
{
    if (read)
        return QStringLiteral("read: ") + QString::fromUtf8(*read);
    switch (read.error()) {
    case RegularFile::Failure::missing:
        return QStringLiteral("missing");
    case RegularFile::Failure::notRegular:
        return QStringLiteral("not regular");
    case RegularFile::Failure::unreadable:
        return QStringLiteral("unreadable");
    case RegularFile::Failure::tooLarge:
        return QStringLiteral("too large");
    }
    return {};
}

} // namespace

class TestNonRegularFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void regularFile_readsOnlyRegularFiles()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("kinds"));
        const QString file = folder + QStringLiteral("/file");
        TestHome::writeFile(file, "text");
        QVERIFY(QFile::link(file, folder + QStringLiteral("/link")));
        QDir().mkpath(folder + QStringLiteral("/folder"));
        const FifoProbe fifo(folder + QStringLiteral("/fifo"));
        QVERIFY(QFile::link(fifo.path(), folder + QStringLiteral("/link-to-fifo")));

        const auto read = [&](const QString& name) { return outcome(RegularFile::readAll(folder + name)); };
        QCOMPARE(read(QStringLiteral("/file")), QStringLiteral("read: text"));
        QCOMPARE(read(QStringLiteral("/link")), QStringLiteral("read: text"));
        QCOMPARE(read(QStringLiteral("/absent")), QStringLiteral("missing"));
        QCOMPARE(read(QStringLiteral("/file/below")), QStringLiteral("missing"));
        QCOMPARE(read(QStringLiteral("/folder")), QStringLiteral("not regular"));
        QCOMPARE(read(QStringLiteral("/fifo")), QStringLiteral("not regular"));
        QCOMPARE(read(QStringLiteral("/link-to-fifo")), QStringLiteral("not regular"));
        QCOMPARE(outcome(RegularFile::readAll(QStringLiteral("/dev/null"))), QStringLiteral("not regular"));
        QVERIFY(!fifo.wasOpened());
    }

    // A FIFO named like a desktop entry or standing for an Info.plist hung the app scan.
    void appScan_passesOverFifos()
    {
        const QString apps = TestHome::makeFolder(QStringLiteral("scan"));
        const FifoProbe entry(apps + QStringLiteral("/org.example.Fifo.desktop"));
        const FifoProbe plist(apps + QStringLiteral("/Fifo.app/Contents/Info.plist"));
        FixtureApps::Entry real;
        real.id = QStringLiteral("org.example.Real");
        real.name = QStringLiteral("Real");
        real.mimeTypes = {QStringLiteral("application/pdf")};
        FixtureApps::install(real, apps);
        TestHome::writeFile(apps + QStringLiteral("/Bundle.app/Contents/Info.plist"),
                            PlistWriter::xml(QVariantMap{
                                {QStringLiteral("CFBundleDocumentTypes"),
                                 QVariantList{QVariantMap{{QStringLiteral("CFBundleTypeExtensions"),
                                                           QVariantList{QStringLiteral("qvtest")}}}}}}));

        const auto reader = std::make_shared<DesktopBundleReader>(std::make_shared<PlistReader>());
        const DiscoveredTypes found = InstalledAppScanner({apps}, 3, reader).discover();
        QVERIFY(found.extensions.contains(QStringLiteral("pdf")));
        QVERIFY(found.extensions.contains(QStringLiteral("qvtest")));
        QCOMPARE(reader->infoDictionary(entry.path()), std::nullopt);
        QCOMPARE(reader->displayName(entry.path()), std::nullopt);
        QCOMPARE(reader->infoDictionary(apps + QStringLiteral("/Fifo.app")), std::nullopt);
        QCOMPARE(PlistReader().readFile(plist.path()), std::nullopt);
        QVERIFY(!entry.wasOpened());
        QVERIFY(!plist.wasOpened());
    }

    // FIFOs at every place the index reads (the lists, the desktop's own list, defaults.list, mimeinfo.cache,
    // an entry that the system's lists name first) hung it. Each reads as no file, so the answers are the
    // ones of the same desk without them: nothing is handed to GIO, which would hang on them.
    void index_answersAsIfFifosWereAbsent()
    {
        const Desk plain(QStringLiteral("plain-desk"));
        const QStringList expected = plain.answers();
        QCOMPARE(expected, (QStringList{QStringLiteral("default: viewer.desktop"),
                                        QStringLiteral("candidate: editor.desktop"),
                                        QStringLiteral("candidate: viewer.desktop"),
                                        QStringLiteral("fifo.desktop installed: no")}));

        const Desk desk(QStringLiteral("fifo-desk"));
        const FifoProbe probes[] = {
            FifoProbe(desk.config() + QStringLiteral("/mimeapps.list")),
            FifoProbe(desk.config() + QStringLiteral("/gnome-mimeapps.list")),
            FifoProbe(desk.userApps() + QStringLiteral("/mimeapps.list")),
            FifoProbe(desk.userApps() + QStringLiteral("/defaults.list")),
            FifoProbe(desk.userApps() + QStringLiteral("/mimeinfo.cache")),
            FifoProbe(desk.userApps() + QStringLiteral("/fifo.desktop")),
        };
        QCOMPARE(desk.answers(), expected);
        for (const FifoProbe& probe : probes)
            QVERIFY2(!probe.wasOpened(), qPrintable(probe.path()));
    }

    // A FIFO where the user's list belongs held a write, and its lock, for ever. Now the write fails with a
    // sentence naming the list and leaves the FIFO as it is; a desktop's own list that is a FIFO is one the
    // desktop cannot read either, so the write goes on without it.
    void editor_refusesAFifoInTheListsPlace()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("editor"));
        const FifoProbe userList(folder + QStringLiteral("/mimeapps.list"));
        const auto setDefault = [](MimeAppsList& list) {
            return list.setDefault(QStringLiteral("text/plain"), QStringLiteral("viewer.desktop"));
        };
        const auto refused = MimeAppsFile::update(userList.path(), setDefault);
        QVERIFY(!refused);
        QVERIFY2(refused.error().sentence.startsWith(userList.path()), qPrintable(refused.error().sentence));
        QVERIFY(isFifo(userList.path()));

        const QString real = folder + QStringLiteral("/real-mimeapps.list");
        const FifoProbe desktopList(folder + QStringLiteral("/gnome-mimeapps.list"));
        QVERIFY(MimeAppsFile::update({{real, setDefault, false}, {desktopList.path(), setDefault, true}}));
        QVERIFY(QFile(real).exists());
        QVERIFY(isFifo(desktopList.path()));
        QVERIFY(!userList.wasOpened());
        QVERIFY(!desktopList.wasOpened());
    }

    // A FIFO where the desktop keeps a list of default applications (the user's own, or the desktop's): GIO
    // opens every list as a file before it answers anything about applications, and would wait for ever.
    // While it is there GIO is not asked: the index answers, Quorvalen's own entry is found through it, an
    // app starts with its file, and a write is refused with a sentence that names the file and says why.
    void desktop_passesOverAFifoInAListsPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("the user's list") << QStringLiteral("mimeapps.list");
        QTest::newRow("the desktop's own list") << QStringLiteral("x-quorvalen-test-mimeapps.list");
    }
    void desktop_passesOverAFifoInAListsPlace()
    {
        QFETCH(QString, name);
        const QString readerID = QStringLiteral("org.example.Reader");
        const QString pdf = QStringLiteral("application/pdf");
        // Registered while every list is still a file.
        static const ProxyApp own = OwnEntryFixture::install();
        const QString filesID = QStringLiteral("org.example.Files");
        const QString reader = FixtureApps::install(
            {readerID, QStringLiteral("Reader"), {pdf}, false, false, QStringLiteral("%F")});
        FixtureApps::install({filesID, QStringLiteral("Files"), {QStringLiteral("inode/directory")}});
        FixtureApps::refreshDatabase();
        const QString folder = TestHome::makeFolder(name);
        const QString file = folder + QStringLiteral("/a.pdf");
        TestHome::writeFile(file, "%PDF-1.4\n");
        const qsizetype launched = FixtureApps::recordedLaunches(readerID).size();
        const qsizetype shown = FixtureApps::recordedLaunches(filesID).size();

        const FifoProbe fifo(QDir(TestHome::configHome()).filePath(name));
        const auto removeFifo = qScopeGuard([&] { QFile::remove(fifo.path()); });
        const QString why =
            fifo.path() + QStringLiteral(" is a FIFO where the desktop keeps a list of default "
                                         "applications, so no default is changed while it is "
                                         "there.");
        // Said in the log.
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(why));
        const PlatformPorts ports = LinuxPlatform::portsForOneTask();
        QCOMPARE(ports.handlers->defaultApplicationForType(pdf), std::optional(QUrl::fromLocalFile(reader)));
        QCOMPARE(ports.handlers->applicationLocation(readerID), std::optional(QUrl::fromLocalFile(reader)));
        const auto proxy = OwnDesktopEntry::proxyApp();
        QVERIFY(proxy);
        QCOMPARE(proxy->url, own.url);
        DesktopWorkspace::prepareToOpen();

        QVERIFY(ports.handlers->open({QUrl::fromLocalFile(file)}, QUrl::fromLocalFile(reader)));
        QVERIFY(FixtureApps::waitForLaunches(readerID, int(launched) + 1));
        QCOMPARE(FixtureApps::recordedLaunches(readerID).last(), QStringList{file});
        // With no file manager on a bus, the file's folder opens in the folder's application.
        QVERIFY(DesktopWorkspace(ports.handlers, ports.bundles).reveal({QUrl::fromLocalFile(file)}));
        QVERIFY(FixtureApps::waitForLaunches(filesID, int(shown) + 1));
        QCOMPARE(FixtureApps::recordedLaunches(filesID).last(), QStringList{folder});

        const auto written = ports.handlers->setDefaultApplicationForType(QUrl::fromLocalFile(reader), pdf);
        QVERIFY(!written);
        QCOMPARE(written.error().sentence, why);
        const auto removed = ports.handlers->removeApplication(QUrl::fromLocalFile(reader));
        QVERIFY(!removed);
        QCOMPARE(removed.error().sentence, why);
        QVERIFY(isFifo(fifo.path()));
        QVERIFY(!fifo.wasOpened());
    }

    // The glob weights come from the globs2 files of the MIME folders, where a FIFO hung the first question.
    void contentTypes_passOverAFifoForGlobs2()
    {
        const FifoProbe globs(TestHome::dataHome() + QStringLiteral("/mime/globs2"));
        const MimeContentTypes types;
        const QList<TypeRef> found = types.typesWithExtension(QStringLiteral("pdf"));
        QVERIFY(!found.isEmpty());
        QCOMPARE(found.first().identifier, QStringLiteral("application/pdf"));
        QVERIFY(!globs.wasOpened());
    }

    // Each type's suffixes come from its own file in a MIME folder, opened from the folder: a FIFO there
    // reads as no file, and the next folder's file is read.
    void typeSuffixes_passOverAFifoForATypesFile()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("fifo-mime"));
        QDir().mkpath(folder + QStringLiteral("/application"));
        const FifoProbe file(folder + QStringLiteral("/application/pdf.xml"));
        const QStringList system = QStandardPaths::locateAll(
            QStandardPaths::GenericDataLocation, QStringLiteral("mime"), QStandardPaths::LocateDirectory);
        QByteArray buffer;
        QCOMPARE(MimeTypeSuffixes::of(QStringList{folder}, QStringLiteral("application/pdf"), buffer),
                 std::nullopt);
        const std::optional<QStringList> read =
            MimeTypeSuffixes::of(QStringList{folder} + system, QStringLiteral("application/pdf"), buffer);
        QVERIFY(read);
        QVERIFY(read->contains(QStringLiteral("pdf")));
        QVERIFY(!file.wasOpened());
    }

    // Every JSON file (the data folders, a sync folder another program fills, the settings file, a backup).
    void jsonFile_readsAFifoAsNoFile()
    {
        const FifoProbe file(TestHome::makeFolder(QStringLiteral("json")) + QStringLiteral("/groups.json"));
        QCOMPARE(JSONFile::read(file.path()), std::nullopt);
        QVERIFY(!file.wasOpened());
    }
};

QUORVALEN_TEST_MAIN(TestNonRegularFiles)
#include "tst_nonregularfiles.moc"
