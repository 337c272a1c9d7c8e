#include "DesktopBundleReader.h"
#include "FakeHandlerDatabase.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "HandlerIndex.h"
#include "IndexedHandlerDatabase.h"
#include "InstalledAppScanner.h"
#include "PlistReader.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// The handler index stays current without asking GIO: whatever changes behind its back (a list edited in
// place or replaced, an entry added, hidden or left without its program, a folder made later, a linked list
// edited where it lives) shows in the next answer, with or without the kernel's change notes, and only what
// changed is read again. Writes through our own editor show at once, what it cannot read goes to GIO, and the
// app scan and the index parse each entry once between them. That its answers are GIO's answers is
// tst_handlerindexgio's business.
namespace {

using Notes = HandlerIndex::ChangeNotes;

// Where a case's files live: a folder of the test home as it is; the same with stamps kept only to the
// minute, as a file system with a coarse clock keeps them, so that two writes of one size in a row leave one
// stamp; or a real ramfs, whose clock ticks coarsely (where this process may mount one).
enum class Clock
{
    fine,
    coarse,
    ramfs
};

// A ramfs folder, mounted in a mount namespace of this test's own (private, so the mount goes nowhere else
// and is gone with the process); none where mounting is not allowed.
std::optional<QString> ramfsFolder()
{
    static const std::optional<QString> folder = []() -> std::optional<QString> {
        const QString path = TestHome::makeFolder(QStringLiteral("ramfs"));
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("quorvalen-test", QFile::encodeName(path).constData(), "ramfs", 0, nullptr) != 0)
            return std::nullopt;
        return path;
    }();
    return folder;
}

// Stamps as the clock of a case has them, for as long as the case runs.
class ClockOfCase
{
public:
    explicit ClockOfCase(Clock clock)
    {
        if (clock == Clock::coarse)
            FileStamp::coarsenForTests(60'000'000'000);
    }
    ~ClockOfCase() { FileStamp::coarsenForTests(0); }
    ClockOfCase(const ClockOfCase&) = delete;
    ClockOfCase& operator=(const ClockOfCase&) = delete;
};

// A small desktop of its own: one config folder, one data folder, programs in bin/.
struct Desk
{
    QString root;
    HandlerIndex::Folders folders;

    explicit Desk(const QString& name, const QString& base = {})
        : root(base.isEmpty() ? TestHome::makeFolder(name)
                              : base + u'/' + name + u'-' + QUuid::createUuid().toString(QUuid::Id128))
    {
        folders.configDirs = {QFile::encodeName(root + QStringLiteral("/config"))};
        folders.dataDirs = {QFile::encodeName(root + QStringLiteral("/data"))};
        folders.desktops = {"gnome"};
        QDir().mkpath(root + QStringLiteral("/config"));
        QDir().mkpath(apps());
        program(QStringLiteral("tool"));
    }

    QString apps() const { return root + QStringLiteral("/data/applications"); }
    QString path(const QString& id) const { return apps() + u'/' + id + QStringLiteral(".desktop"); }
    QByteArray file(const QString& id) const { return QFile::encodeName(path(id)); }

    void program(const QString& name) const
    {
        const QString file = root + QStringLiteral("/bin/") + name;
        TestHome::writeFile(file, "#!/bin/sh\n");
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void entry(const QString& id, const QByteArray& extra = {}) const
    {
        TestHome::writeFile(path(id), "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() +
                                          "\nExec=" + QFile::encodeName(root) + "/bin/tool %U\n" + extra);
    }
    void cache(const QByteArray& lines) const
    {
        replace(apps() + QStringLiteral("/mimeinfo.cache"), "[MIME Cache]\n" + lines);
    }
    QString list() const { return root + QStringLiteral("/config/mimeapps.list"); }
    // Written the way most programs write: a new file renamed over the old one.
    static void replace(const QString& path, const QByteArray& bytes)
    {
        TestHome::writeFile(path + QStringLiteral(".new"), bytes);
        QFile::remove(path);
        QFile::rename(path + QStringLiteral(".new"), path);
    }
};

std::optional<QByteArray> defaultOf(HandlerIndex& index, const QString& type = QStringLiteral("text/plain"))
{
    const auto answer = index.defaultFor(type);
    if (!answer)
        qFatal("the index handed a question back");
    return *answer;
}

QList<QByteArray> allOf(HandlerIndex& index, const QString& type = QStringLiteral("text/plain"))
{
    const auto answer = index.allFor(type);
    if (!answer)
        qFatal("the index handed a question back");
    return *answer;
}

} // namespace

class TestHandlerIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Types of our own, declared before anything reads the MIME database.
    void initTestCase()
    {
        const QString mime = TestHome::dataHome() + QStringLiteral("/mime");
        TestHome::writeFile(
            mime + QStringLiteral("/packages/qv-parents.xml"),
            "<?xml version=\"1.0\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"text/x-qv-orphan\"/>\n"
            "  <mime-type type=\"text/x-qv-child\"><sub-class-of "
            "type=\"text/x-qv-orphan\"/></mime-type>\n"
            "  <mime-type type=\"text/x-qv-plain\"><sub-class-of type=\"text/plain\"/></mime-type>\n"
            "  <mime-type type=\"application/x-qv-binary\">"
            "<sub-class-of type=\"application/octet-stream\"/></mime-type>\n"
            "  <mime-type type=\"application/x-qv-grandchild\">"
            "<sub-class-of type=\"text/x-qv-child\"/></mime-type>\n"
            "</mime-info>\n");
        QCOMPARE(QProcess::execute(QStringLiteral("update-mime-database"), {mime}), 0);
    }

    void foldersComeFromTheEnvironmentAsGLibSeesThem()
    {
        const auto folders = HandlerIndex::Folders::fromEnvironment();
        QCOMPARE(folders.configDirs.first(), QFile::encodeName(TestHome::configHome()));
        QCOMPARE(folders.dataDirs.first(), QFile::encodeName(TestHome::dataHome()));
        QCOMPARE(folders.dataDirs.at(1), QFile::encodeName(TestHome::fixtureData()));
        QCOMPARE(folders.desktops, QList<QByteArray>{"x-quorvalen-test"});
    }

    void changeBehindItsBack_nextAnswerSeesIt_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<Notes>("notes");
        QTest::addColumn<Clock>("clock");
        for (const QString& change :
             {QStringLiteral("default edited in place"), QStringLiteral("list replaced"),
              QStringLiteral("entry added"), QStringLiteral("entry hidden in place"),
              QStringLiteral("entry's program changed in place"), QStringLiteral("program removed"),
              QStringLiteral("linked program's target removed"),
              QStringLiteral("applications folder made later"),
              QStringLiteral("linked list edited where it lives"),
              QStringLiteral("list edited in a folder named with slashes at its end"),
              QStringLiteral("desktop's own list added")}) {
            for (const auto& [clock, name] :
                 {std::pair{Clock::fine, "fine stamps"}, std::pair{Clock::coarse, "coarse stamps"},
                  std::pair{Clock::ramfs, "ramfs"}}) {
                QTest::addRow("%s, change notes, %s", qPrintable(change), name)
                    << change << Notes::kernel << clock;
                QTest::addRow("%s, no change notes, %s", qPrintable(change), name)
                    << change << Notes::none << clock;
            }
        }
    }
    void changeBehindItsBack_nextAnswerSeesIt()
    {
        QFETCH(QString, change);
        QFETCH(Notes, notes);
        QFETCH(Clock, clock);
        const std::optional<QString> ramfs = clock == Clock::ramfs ? ramfsFolder() : std::nullopt;
        if (clock == Clock::ramfs && !ramfs)
            QSKIP("this process may not mount a ramfs");
        const ClockOfCase stamps(clock);
        const Desk desk(QStringLiteral("change"), ramfs.value_or(QString()));
        const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
        const bool folderLater = change == QLatin1String("applications folder made later");
        if (folderLater)
            QDir(desk.apps()).removeRecursively();
        else {
            desk.entry(a);
            desk.entry(b);
            desk.cache("text/plain=a.desktop;b.desktop;\n");
        }
        const QString linkedTool = desk.root + QStringLiteral("/store/tool");
        if (change == QLatin1String("linked program's target removed")) {
            // The program is a link to where a package keeps it.
            TestHome::writeFile(linkedTool, "#!/bin/sh\n");
            QFile::setPermissions(linkedTool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::remove(desk.root + QStringLiteral("/bin/tool"));
            QFile::link(linkedTool, desk.root + QStringLiteral("/bin/tool"));
        }
        const QString dotfiles = desk.root + QStringLiteral("/dotfiles/mimeapps.list");
        if (change == QLatin1String("linked list edited where it lives")) {
            TestHome::writeFile(dotfiles, "[Default Applications]\ntext/plain=a.desktop\n");
            QFile::link(dotfiles, desk.list());
        } else {
            TestHome::writeFile(desk.list(), "[Default Applications]\ntext/plain=a.desktop\n");
        }

        HandlerIndex::Folders folders = desk.folders;
        const bool slashes = change == QLatin1String("list edited in a folder named with slashes at its end");
        if (slashes)
            folders.configDirs.first() += "//";
        HandlerIndex index(folders, std::make_shared<DesktopEntryCache>(), notes);
        const auto before = defaultOf(index);
        QCOMPARE(before, folderLater ? std::nullopt : std::optional(desk.file(a)));

        std::optional<QByteArray> expectedDefault = desk.file(a);
        QList<QByteArray> expectedAll{desk.file(a), desk.file(b)};
        if (change == QLatin1String("default edited in place")) {
            // Same size, same second: only the stamp's finer parts tell.
            TestHome::writeFile(desk.list(), "[Default Applications]\ntext/plain=b.desktop\n");
            expectedDefault = desk.file(b);
        } else if (change == QLatin1String("list replaced")) {
            Desk::replace(desk.list(), "[Removed Associations]\ntext/plain=a.desktop\n");
            expectedDefault = desk.file(b);
            expectedAll = {desk.file(b)};
        } else if (change == QLatin1String("entry added")) {
            desk.entry(c);
            desk.cache("text/plain=a.desktop;b.desktop;c.desktop;\n");
            expectedAll.append(desk.file(c));
        } else if (change == QLatin1String("entry's program changed in place")) {
            // Same size: only what the file says now tells.
            TestHome::writeFile(desk.path(a), "[Desktop Entry]\nType=Application\nName=a\nExec=" +
                                                  QFile::encodeName(desk.root) + "/bin/toot %U\n");
            expectedDefault = desk.file(b);
            expectedAll = {desk.file(b)};
        } else if (change == QLatin1String("entry hidden in place")) {
            // GIO still names a hidden default (the registry reads it as no application) but lists it no
            // more.
            desk.entry(a, "Hidden=true\n");
            expectedAll = {desk.file(b)};
        } else if (change == QLatin1String("program removed") ||
                   change == QLatin1String("linked program's target removed")) {
            QFile::remove(change == QLatin1String("program removed") ? desk.root + QStringLiteral("/bin/tool")
                                                                     : linkedTool);
            expectedDefault = std::nullopt;
            expectedAll = {};
        } else if (folderLater) {
            desk.entry(a);
            desk.entry(b);
            desk.cache("text/plain=a.desktop;b.desktop;\n");
        } else if (slashes) {
            Desk::replace(desk.list(), "[Default Applications]\ntext/plain=b.desktop\n");
            expectedDefault = desk.file(b);
        } else if (change == QLatin1String("linked list edited where it lives")) {
            TestHome::writeFile(dotfiles, "[Default Applications]\ntext/plain=b.desktop\n");
            expectedDefault = desk.file(b);
        } else if (change == QLatin1String("desktop's own list added")) {
            TestHome::writeFile(desk.root + QStringLiteral("/config/gnome-mimeapps.list"),
                                "[Default Applications]\ntext/plain=b.desktop\n");
            expectedDefault = desk.file(b);
        }

        QCOMPARE(defaultOf(index), expectedDefault);
        QCOMPARE(allOf(index), expectedAll);
    }

    // Types reach the applications of the parents the MIME database declares for them, and of no others:
    // neither text/plain for a text type that declares none, nor the catch-all for any other.
    void parentTypes_areTheDeclaredOnes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("text type that declares no parent")
            << QStringLiteral("text/x-qv-orphan") << QStringList{QStringLiteral("orphan")};
        QTest::newRow("text type of the system that declares no parent")
            << QStringLiteral("text/x-imelody") << QStringList{};
        QTest::newRow("text type whose parent declares none")
            << QStringLiteral("text/x-qv-child") << QStringList{QStringLiteral("orphan")};
        QTest::newRow("text type that declares text/plain")
            << QStringLiteral("text/x-qv-plain") << QStringList{QStringLiteral("plain")};
        QTest::newRow("type that declares the catch-all")
            << QStringLiteral("application/x-qv-binary") << QStringList{QStringLiteral("any")};
        QTest::newRow("parents of parents")
            << QStringLiteral("application/x-qv-grandchild") << QStringList{QStringLiteral("orphan")};
        QTest::newRow("type the database does not know")
            << QStringLiteral("text/x-qv-unknown") << QStringList{};
    }
    void parentTypes_areTheDeclaredOnes()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, expected);
        const Desk desk(QStringLiteral("parents"));
        for (const QString& id : {QStringLiteral("plain"), QStringLiteral("any"), QStringLiteral("orphan")})
            desk.entry(id);
        desk.cache("text/plain=plain.desktop;\napplication/octet-stream=any.desktop;\n"
                   "text/x-qv-orphan=orphan.desktop;\n");
        HandlerIndex index(desk.folders, std::make_shared<DesktopEntryCache>());

        QList<QByteArray> files;
        for (const QString& id : std::as_const(expected))
            files.append(desk.file(id));
        QCOMPARE(allOf(index, type), files);
        QCOMPARE(defaultOf(index, type), files.isEmpty() ? std::nullopt : std::optional(files.first()));
    }

    // Files and folders of odd shape in the applications folders, answered as GIO answers them: an entry
    // whose first group is another loads not, a folder named like an entry is no folder of entries but still
    // hides its id's associations further down, and folders named with doubled or trailing slashes show in
    // the paths as GIO joins them.
    void oddShapes_answeredAsGio()
    {
        const QString root = TestHome::makeFolder(QStringLiteral("odd-shapes"));
        const QByteArray tool = QFile::encodeName(root) + "/bin/tool";
        TestHome::writeFile(QFile::decodeName(tool), "#!/bin/sh\n");
        QFile::setPermissions(QFile::decodeName(tool),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray entry = "[Desktop Entry]\nType=Application\nName=x\nExec=" + tool + "\n";
        const QString d1 = root + QStringLiteral("/d1/applications/"),
                      d2 = root + QStringLiteral("/d2/applications/");
        TestHome::writeFile(d1 + QStringLiteral("odd.desktop"), "[Other]\nA=1\n" + entry);
        TestHome::writeFile(d2 + QStringLiteral("odd.desktop"), entry);
        TestHome::writeFile(d1 + QStringLiteral("s.desktop/t.desktop"), entry);
        TestHome::writeFile(d2 + QStringLiteral("s.desktop"), entry);
        TestHome::writeFile(d1 + QStringLiteral("plain.desktop"), entry);
        TestHome::writeFile(d1 + QStringLiteral("mimeinfo.cache"),
                            "[MIME Cache]\ntext/plain=odd.desktop;s.desktop;plain.desktop;\n");
        TestHome::writeFile(d2 + QStringLiteral("mimeinfo.cache"),
                            "[MIME Cache]\ntext/plain=odd.desktop;s.desktop;\n");
        HandlerIndex::Folders folders;
        folders.configDirs = {QFile::encodeName(root) + "/config"};
        folders.dataDirs = {QFile::encodeName(root) + "//d1//", QFile::encodeName(root) + "/d2/"};
        HandlerIndex index(folders, std::make_shared<DesktopEntryCache>());

        const QByteArray odd = QFile::encodeName(d2) + "odd.desktop";
        const QByteArray s = QFile::encodeName(d2) + "s.desktop";
        const QByteArray plain = QFile::encodeName(root) + "//d1/applications/plain.desktop";
        QCOMPARE(allOf(index), (QList<QByteArray>{odd, s, plain}));
        QCOMPARE(defaultOf(index), odd);
        QCOMPARE(index.installedEntry("odd.desktop").value(), std::optional(odd));
        QCOMPARE(index.installedEntry("s.desktop").value(), std::optional(s));
        QCOMPARE(index.installedEntry("s.desktop-t.desktop").value(), std::optional<QByteArray>());
        QCOMPARE(index.installedEntry("plain.desktop").value(), std::optional(plain));
        QCOMPARE(index.isInstalledEntry(QFile::encodeName(d1) + "odd.desktop").value(), false);
        QCOMPARE(index.isInstalledEntry(QFile::encodeName(d1) + "s.desktop/t.desktop").value(), true);
    }

    // A desktop name in XDG_CURRENT_DESKTOP other than letters, digits, "-" and "_" ("../evil", "Qv.Desk")
    // names no list to read, as in GIO.
    void desktopNamesOfOtherCharacters_nameNoList()
    {
        const QByteArray desktops = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("XDG_CURRENT_DESKTOP", "../evil:Qv.Desk:" + desktops + ":a/b");
        Desk desk(QStringLiteral("desktop-names"));
        desk.folders.desktops = HandlerIndex::Folders::fromEnvironment().desktops;
        qputenv("XDG_CURRENT_DESKTOP", desktops);
        desk.entry(QStringLiteral("a"));
        desk.entry(QStringLiteral("b"));
        desk.cache("text/plain=a.desktop;b.desktop;\n");
        for (const QString& list :
             {QStringLiteral("/evil-mimeapps.list"), QStringLiteral("/config/qv.desk-mimeapps.list")})
            TestHome::writeFile(desk.root + list, "[Default Applications]\ntext/plain=b.desktop\n");
        HandlerIndex index(desk.folders, std::make_shared<DesktopEntryCache>());
        QCOMPARE(desk.folders.desktops, QList<QByteArray>{desktops.toLower()});
        QCOMPARE(defaultOf(index), desk.file(QStringLiteral("a")));
    }

    void nothingChanged_answersWithoutReadingAgain()
    {
        const Desk desk(QStringLiteral("unchanged"));
        desk.entry(QStringLiteral("a"));
        desk.cache("text/plain=a.desktop;\ntext/html=a.desktop;\n");
        const auto entries = std::make_shared<DesktopEntryCache>();
        HandlerIndex index(desk.folders, entries);
        QCOMPARE(defaultOf(index), desk.file(QStringLiteral("a")));
        const qsizetype parses = entries->parses();
        for (int i = 0; i < 100; ++i) {
            QCOMPARE(allOf(index, QStringLiteral("text/html")).size(), 1);
            QCOMPARE(defaultOf(index), desk.file(QStringLiteral("a")));
        }
        QCOMPARE(index.rebuilds(), 1);
        QCOMPARE(entries->parses(), parses);
    }

    void oneListChanged_readsOnlyThatAgain()
    {
        const Desk desk(QStringLiteral("one-list"));
        for (int i = 0; i < 20; ++i)
            desk.entry(QStringLiteral("app%1").arg(i));
        QByteArray cache = "text/plain=";
        for (int i = 0; i < 20; ++i)
            cache += "app" + QByteArray::number(i) + ".desktop;";
        desk.cache(cache + '\n');
        const auto entries = std::make_shared<DesktopEntryCache>();
        HandlerIndex index(desk.folders, entries);
        QCOMPARE(allOf(index).size(), 20);
        const qsizetype parses = entries->parses();
        QCOMPARE(parses, 20);

        TestHome::writeFile(desk.list(), "[Default Applications]\ntext/plain=app7.desktop\n");
        QCOMPARE(defaultOf(index), desk.file(QStringLiteral("app7")));
        QCOMPARE(allOf(index).size(), 20);
        QCOMPARE(index.rebuilds(), 2);
        QCOMPARE(entries->parses(), parses);
    }

    // A changed list works out again only the answers that look at a type it names, before or after the
    // change (a type or one of its parents); a note about a file nothing reads costs nothing.
    void oneListChanged_worksOutOnlyTheAnswersOfItsTypes_data()
    {
        QTest::addColumn<Notes>("notes");
        QTest::newRow("kernel notes") << Notes::kernel;
        QTest::newRow("no notes") << Notes::none;
    }
    void oneListChanged_worksOutOnlyTheAnswersOfItsTypes()
    {
        QFETCH(Notes, notes);
        const Desk desk(QStringLiteral("answers-of-types"));
        desk.entry(QStringLiteral("a"));
        desk.entry(QStringLiteral("b"));
        desk.cache("text/plain=a.desktop;b.desktop;\nimage/png=a.desktop;b.desktop;\n");
        TestHome::writeFile(desk.list(), "[Default Applications]\nimage/gif=b.desktop\n");
        HandlerIndex index(desk.folders, std::make_shared<DesktopEntryCache>(), notes);
        const QStringList types{QStringLiteral("text/plain"), QStringLiteral("text/x-csrc"),
                                QStringLiteral("image/png"), QStringLiteral("image/gif")};
        const auto askAll = [&](HandlerIndex& asked) {
            QList<std::pair<std::optional<QByteArray>, QList<QByteArray>>> answers;
            for (const QString& type : types)
                answers.append({defaultOf(asked, type), allOf(asked, type)});
            return answers;
        };
        const auto fresh = [&] {
            HandlerIndex other(desk.folders, std::make_shared<DesktopEntryCache>(), notes);
            return askAll(other);
        };
        QCOMPARE(askAll(index), fresh());
        QCOMPARE(defaultOf(index), desk.file(QStringLiteral("a")));
        // Without notes a file read within a tick of its last change is read again, and what hangs on it
        // worked out again: only the answers themselves are compared then.
        const bool counts = notes == Notes::kernel;
        const qsizetype workedOut = index.answersWorkedOut();
        if (counts)
            QCOMPARE(workedOut, 8);

        // text/plain and its child text/x-csrc gain a default, image/gif loses its own: those three defaults
        // again. A default is never one of a type's applications unless associated, so those stay.
        Desk::replace(desk.list(), "[Default Applications]\ntext/plain=b.desktop\n");
        QCOMPARE(askAll(index), fresh());
        QCOMPARE(defaultOf(index, QStringLiteral("text/x-csrc")), desk.file(QStringLiteral("b")));
        if (counts)
            QCOMPARE(index.answersWorkedOut(), workedOut + 3);

        // An association removed from text/plain changes both answers of text/plain and text/x-csrc.
        Desk::replace(
            desk.list(),
            "[Default Applications]\ntext/plain=b.desktop\n[Removed Associations]\ntext/plain=a.desktop\n");
        QCOMPARE(askAll(index), fresh());
        QCOMPARE(allOf(index, QStringLiteral("text/x-csrc")), QList{desk.file(QStringLiteral("b"))});
        if (counts)
            QCOMPARE(index.answersWorkedOut(), workedOut + 7);

        const qsizetype rebuilds = index.rebuilds();
        TestHome::writeFile(desk.root + QStringLiteral("/config/unrelated.conf"), "x=1\n");
        QCOMPARE(askAll(index), fresh());
        if (counts) {
            QCOMPARE(index.answersWorkedOut(), workedOut + 7);
            QCOMPARE(index.rebuilds(), rebuilds);
        }
    }

    // Held still for one read, a thread does not look for changes itself: its answers lag behind the desktop
    // at most until it lets go. Other threads, and our own writes, see changes as before.
    // Also without notes, as a process that reads for one task holds it.
    void heldStill_answersAsTheReadBegan_data()
    {
        QTest::addColumn<Notes>("notes");
        QTest::newRow("kernel notes") << Notes::kernel;
        QTest::newRow("no notes") << Notes::none;
    }
    void heldStill_answersAsTheReadBegan()
    {
        QFETCH(Notes, notes);
        const Desk desk(QStringLiteral("held-still"));
        desk.entry(QStringLiteral("a"));
        desk.entry(QStringLiteral("b"));
        desk.cache("text/plain=a.desktop;b.desktop;\n");
        const QByteArray a = desk.file(QStringLiteral("a"));
        const QByteArray b = desk.file(QStringLiteral("b"));
        HandlerIndex index(desk.folders, std::make_shared<DesktopEntryCache>(), notes);
        QCOMPARE(defaultOf(index), a);
        {
            const std::shared_ptr<void> still = index.holdStill();
            Desk::replace(desk.list(), "[Default Applications]\ntext/plain=b.desktop\n");
            QCOMPARE(defaultOf(index), a);
            Desk::replace(desk.list(), "[Default Applications]\ntext/plain=a.desktop\n");
            index.noteWrite();
            QCOMPARE(defaultOf(index), a);
            Desk::replace(desk.list(), "[Default Applications]\ntext/plain=b.desktop\n");
            QCOMPARE(defaultOf(index), a);
            std::optional<QByteArray> elsewhere;
            std::thread([&] { elsewhere = defaultOf(index); }).join();
            QCOMPARE(elsewhere, b);
            Desk::replace(desk.list(), "[Default Applications]\ntext/plain=a.desktop\n");
            QCOMPARE(defaultOf(index), b);
        }
        QCOMPARE(defaultOf(index), a);
    }

    void askedFromSeveralThreadsWhileTheListChanges_staysWhole()
    {
        const Desk desk(QStringLiteral("threads"));
        desk.entry(QStringLiteral("a"));
        desk.entry(QStringLiteral("b"));
        desk.cache("text/plain=a.desktop;b.desktop;\ntext/html=b.desktop;\n");
        HandlerIndex index(desk.folders, std::make_shared<DesktopEntryCache>());
        std::atomic<bool> done{false};
        std::atomic<int> wrong{0};
        std::vector<std::thread> askers;
        for (int t = 0; t < 4; ++t) {
            askers.emplace_back([&] {
                while (!done) {
                    const auto answer = index.defaultFor(QStringLiteral("text/plain"));
                    const auto all = index.allFor(QStringLiteral("text/html"));
                    // text/html: its own b, then a and b of its parent text/plain.
                    if (!answer || !*answer || !all || all->size() != 2)
                        ++wrong;
                }
            });
        }
        for (int i = 0; i < 200; ++i) {
            Desk::replace(desk.list(), "[Default Applications]\ntext/plain=" + QByteArray(i % 2 ? "a" : "b") +
                                           ".desktop\n");
        }
        done = true;
        for (std::thread& asker : askers)
            asker.join();
        QCOMPARE(wrong.load(), 0);
        QCOMPARE(defaultOf(index), desk.file(QStringLiteral("a")));
    }

    void scanAndIndex_parseEachEntryOnce()
    {
        const Desk desk(QStringLiteral("shared-parse"));
        for (int i = 0; i < 10; ++i)
            desk.entry(QStringLiteral("app%1").arg(i), "MimeType=text/plain;x-scheme-handler/qv;\n");
        QByteArray cache = "text/plain=";
        for (int i = 0; i < 10; ++i)
            cache += "app" + QByteArray::number(i) + ".desktop;";
        desk.cache(cache + "\nx-scheme-handler/qv=app3.desktop;\n");
        const auto entries = std::make_shared<DesktopEntryCache>();
        const auto reader = std::make_shared<DesktopBundleReader>(std::make_shared<PlistReader>(),
                                                                  MimeContentTypes::shared(), entries);
        const InstalledAppScanner scanner({desk.apps()}, InstalledAppScanner::defaultMaxDepth, reader);
        HandlerIndex index(desk.folders, entries);
        // A file read within a tick of the clock of its last change is read again: the files are left to age.
        QThread::msleep(50);

        const DiscoveredTypes found = scanner.discover();
        QVERIFY(found.schemes.contains(QStringLiteral("qv")));
        QCOMPARE(allOf(index).size(), 10);
        QCOMPARE(allOf(index, QStringLiteral("x-scheme-handler/qv")), {desk.file(QStringLiteral("app3"))});
        QCOMPARE(reader->displayName(desk.path(QStringLiteral("app4"))), QStringLiteral("app4"));
        QCOMPARE(entries->parses(), 10);
    }

    void unreadableList_questionsGoToTheDesktop()
    {
        if (::geteuid() == 0)
            QSKIP("root reads every file, so no list can be made unreadable");
        const Desk desk(QStringLiteral("unreadable"));
        desk.entry(QStringLiteral("a"));
        desk.cache("text/plain=a.desktop;\n");
        TestHome::writeFile(desk.list(), "[Default Applications]\ntext/plain=a.desktop\n");
        QFile::setPermissions(desk.list(), {});
        const auto desktop = std::make_shared<FakeHandlerDatabase>();
        desktop->setDefault(QStringLiteral("text/plain"), QStringLiteral("/elsewhere/gio.desktop"));
        IndexedHandlerDatabase database(
            desktop, std::make_shared<HandlerIndex>(desk.folders, std::make_shared<DesktopEntryCache>()));

        QCOMPARE(database.defaultApplicationForType(QStringLiteral("text/plain")),
                 QUrl::fromLocalFile(QStringLiteral("/elsewhere/gio.desktop")));
        QCOMPARE(desktop->typeQueries.load(), 1);

        QFile::setPermissions(desk.list(), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(database.defaultApplicationForType(QStringLiteral("text/plain")),
                 QUrl::fromLocalFile(desk.path(QStringLiteral("a"))));
        QCOMPARE(desktop->typeQueries.load(), 1);
    }

    // What the desktop would answer were no line naming Quorvalen there: the user's lines name it the
    // default of plain text, the system's and the desktop's lists name their own; the user's folder lists
    // Code first. Each row: the user's list, the system's mimeapps.list, the system's desktop list, the type
    // asked about, and the app answered.
    void defaultWithout_passesOverTheAppSetAside_data()
    {
        QTest::addColumn<QByteArray>("userList");
        QTest::addColumn<QByteArray>("systemList");
        QTest::addColumn<QByteArray>("desktopList");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("answer");

        const QByteArray held = "[Default Applications]\ntext/plain=self.desktop;\n"
                                "[Added Associations]\ntext/plain=self.desktop;\n";
        const QByteArray editor = "[Default Applications]\ntext/plain=editor.desktop;\n";
        const QString plain = QStringLiteral("text/plain");
        QTest::newRow("the system list's default") << held << editor << QByteArray() << plain << "editor";
        QTest::newRow("the desktop's own list") << held << QByteArray() << editor << plain << "editor";
        QTest::newRow("no other default: the first association")
            << held << QByteArray() << QByteArray() << plain << "code";
        QTest::newRow("the user's next default")
            << QByteArray("[Default Applications]\ntext/plain=self.desktop;editor.desktop;\n") << QByteArray()
            << QByteArray() << plain << "editor";
        QTest::newRow("a type that follows it")
            << held << editor << QByteArray() << QStringLiteral("text/x-qv-plain") << "editor";
        QTest::newRow("a system list naming it too")
            << held << QByteArray("[Default Applications]\ntext/plain=self.desktop;editor.desktop;\n")
            << QByteArray() << plain << "editor";
        QTest::newRow("no other app")
            << held << QByteArray() << QByteArray() << QStringLiteral("text/x-qv-orphan") << QString();
    }
    void defaultWithout_passesOverTheAppSetAside()
    {
        QFETCH(QByteArray, userList);
        QFETCH(QByteArray, systemList);
        QFETCH(QByteArray, desktopList);
        QFETCH(QString, type);
        QFETCH(QString, answer);
        const Desk desk(QStringLiteral("set-aside"));
        const QString system = desk.root + QStringLiteral("/system");
        const QString systemApps = system + QStringLiteral("/applications");
        const QByteArray entry =
            "[Desktop Entry]\nType=Application\nName=x\nExec=" + QFile::encodeName(desk.root) +
            "/bin/tool %U\n";
        desk.entry(QStringLiteral("self"));
        desk.entry(QStringLiteral("code"));
        desk.cache("text/plain=code.desktop;\n");
        TestHome::writeFile(systemApps + QStringLiteral("/editor.desktop"), entry);
        TestHome::writeFile(systemApps + QStringLiteral("/mimeinfo.cache"),
                            "[MIME Cache]\ntext/plain=editor.desktop;\n");
        if (!systemList.isEmpty())
            TestHome::writeFile(systemApps + QStringLiteral("/mimeapps.list"), systemList);
        if (!desktopList.isEmpty())
            TestHome::writeFile(desk.root + QStringLiteral("/xdg/gnome-mimeapps.list"), desktopList);
        TestHome::writeFile(desk.list(), userList);
        HandlerIndex::Folders folders = desk.folders;
        folders.configDirs.append(QFile::encodeName(desk.root + QStringLiteral("/xdg")));
        folders.dataDirs.append(QFile::encodeName(system));
        HandlerIndex index(folders, std::make_shared<DesktopEntryCache>());

        if (type == u"text/plain")
            QCOMPARE(defaultOf(index, type), std::optional(desk.file(QStringLiteral("self"))));
        const auto without = index.defaultWithout(type, "self.desktop");
        QVERIFY(without);
        const QByteArray expected = answer == u"editor"
                                        ? QFile::encodeName(systemApps + QStringLiteral("/editor.desktop"))
                                        : desk.file(answer);
        QCOMPARE(*without, answer.isEmpty() ? std::nullopt : std::optional(expected));
        // The answers without it are not remembered as the answers.
        if (type == u"text/plain")
            QCOMPARE(defaultOf(index, type), std::optional(desk.file(QStringLiteral("self"))));
    }

    void writeThroughOurEditor_indexAnswersItAtOnce()
    {
        const QString text = QStringLiteral("text/plain");
        const QString editor =
            FixtureApps::install({QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), {text}});
        const QString viewer =
            FixtureApps::install({QStringLiteral("org.example.Viewer"), QStringLiteral("Viewer"), {text}});
        FixtureApps::refreshDatabase();
        const auto gio = std::make_shared<GioHandlerDatabase>(
            std::make_shared<DesktopBundleReader>(std::make_shared<PlistReader>()));
        const auto index = std::make_shared<HandlerIndex>();
        IndexedHandlerDatabase database(gio, index);
        QCOMPARE(database.applicationsForType(text), gio->applicationsForType(text));
        const qsizetype rebuilds = index->rebuilds();

        for (const QString& chosen : {viewer, editor, viewer}) {
            QVERIFY(database.setDefaultApplicationForType(QUrl::fromLocalFile(chosen), text));
            QCOMPARE(database.defaultApplicationForType(text), QUrl::fromLocalFile(chosen));
            QCOMPARE(database.defaultApplicationForType(text), gio->defaultApplicationForType(text));
        }
        QCOMPARE(index->rebuilds(), rebuilds + 3);
    }
};

QUORVALEN_TEST_MAIN(TestHandlerIndex)
#include "tst_handlerindex.moc"
