#include "DeclaredMimeTypes.h"
#include "FileLock.h"
#include "GioHandlersFixture.h"
#include "GioMime.h"
#include "MimeAppsFile.h"
#include "MimeContentTypes.h"
#include "TestHome.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString editorFile = QStringLiteral("org.example.Editor.desktop");
const QString textPlain = QStringLiteral("text/plain");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("Cannot write %s", qPrintable(path));
}

QString desktopList()
{
    return GioHandlerDatabase::desktopSpecificLists().first();
}

// Starts a case from the given lists (empty: no file), written behind GIO's back, and waits until GIO reports
// `expectedDefault` for `type`, so the case begins from a known state.
void startFrom(const GioHandlersFixture& f, const QByteArray& userList,
               const QByteArray& desktopSpecific = {}, const QString& expectedDefault = {},
               const QString& type = textPlain)
{
    QFile::remove(GioHandlerDatabase::userList());
    QFile::remove(desktopList());
    if (!userList.isEmpty())
        writeAll(GioHandlerDatabase::userList(), userList);
    if (!desktopSpecific.isEmpty())
        writeAll(desktopList(), desktopSpecific);
    if (expectedDefault.isEmpty())
        return;
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        const auto current = f.database->defaultApplicationForType(type);
        if (current && GioHandlerDatabase::desktopFileId(current->toLocalFile()) == expectedDefault)
            return;
        QThread::msleep(5);
    }
    qFatal("GIO did not follow the case's starting lists");
}

void verifyGioAgrees(const GioHandlersFixture& f, const QString& type, const QString& bundleID)
{
    QCOMPARE(f.registry->defaultApplicationForType(type)->bundleID, bundleID);
    QCOMPARE(GioMime::query(type).defaultDesktopFile, bundleID + QStringLiteral(".desktop"));
}

// After an outside change to image/png under an edit of text/plain: both are there.
void verifyBothChangesKept(const QString& list)
{
    const auto parsed = MimeAppsList::parse(readAll(list), list);
    QVERIFY(parsed);
    QCOMPARE(parsed->values(MimeAppsList::defaultApplications, QStringLiteral("image/png")),
             QStringList{QStringLiteral("org.example.Viewer.desktop")});
    QCOMPARE(parsed->values(MimeAppsList::defaultApplications, textPlain), QStringList{editorFile});
}

} // namespace

class TestHandlerWrites : public QObject
{
    Q_OBJECT

    // One round of the race: `gio mime` writes `gioWrites` types of its own while the editor writes its own,
    // at a busy desktop's pace. How many of gio's changes the editor lost, told in `told` with what gio lost
    // of the editor's; none when the round itself failed.
    std::optional<int> gioLostInARace(int round, int gioWrites, QStringList& told)
    {
        startFrom(*m_fixture, {});
        const QString list = GioHandlerDatabase::userList();
        const QString gioTypes = QStringLiteral("x-test/gio-%1-").arg(round) + QStringLiteral("%1");
        const QString ourTypes = QStringLiteral("x-test/ours-%1-").arg(round) + QStringLiteral("%1");
        QProcess gio;
        gio.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("i=0; while [ $i -lt %1 ]; do gio mime x-test/gio-%2-$i %3 >/dev/null || exit 1; "
                            "i=$((i+1)); done")
                 .arg(gioWrites)
                 .arg(round)
                 .arg(editorFile)});
        if (!gio.waitForStarted()) {
            QTest::qFail("sh could not be started", __FILE__, __LINE__);
            return std::nullopt;
        }
        int ours = 0;
        while (gio.state() != QProcess::NotRunning) {
            const QString type = ourTypes.arg(ours);
            const auto written = MimeAppsFile::update(
                list, [&](MimeAppsList& parsed) { return parsed.setDefault(type, editorFile); });
            if (!written) {
                gio.kill();
                gio.waitForFinished(10000);
                QTest::qFail(qPrintable(written.error().sentence), __FILE__, __LINE__);
                return std::nullopt;
            }
            ++ours;
            // A busy desktop's pace, not a tight loop.
            gio.waitForFinished(2);
        }
        if (gio.exitStatus() != QProcess::NormalExit || gio.exitCode() != 0) {
            QTest::qFail("gio mime failed", __FILE__, __LINE__);
            return std::nullopt;
        }
        const auto parsed = MimeAppsList::parse(readAll(list), list);
        if (!parsed) {
            QTest::qFail("the list cannot be read after the race", __FILE__, __LINE__);
            return std::nullopt;
        }
        const auto count = [&](const QString& types, int total) {
            int lost = 0;
            for (int i = 0; i < total; ++i) {
                if (parsed->values(MimeAppsList::defaultApplications, types.arg(i)) !=
                    QStringList{editorFile})
                    ++lost;
            }
            return lost;
        };
        const int gioLost = count(gioTypes, gioWrites);
        const int oursLost = count(ourTypes, ours);
        told.append(
            QStringLiteral("round %1: gio mime lost %2 of %3 changes to the editor (%4 %), the editor "
                           "lost %5 of %6 to gio mime (%7 %)")
                .arg(round + 1)
                .arg(gioLost)
                .arg(gioWrites)
                .arg(100.0 * gioLost / gioWrites, 0, 'f', 1)
                .arg(oursLost)
                .arg(ours)
                .arg(100.0 * oursLost / std::max(ours, 1), 0, 'f', 1));
        qInfo("%s", qPrintable(told.last()));
        return gioLost;
    }

    // The undo of a change that made `opener` the default of plain text in lists that are one file, a link
    // leading from `link` to `file`: the file as it was, `list`, the link a link, and the viewer the default.
    void undoOfOneFile(const ListLines& lines, const AppRef& opener, const QString& link, const QString& file,
                       const QByteArray& list)
    {
        const auto restored = m_fixture->database->restoreUserLinesForType(
            lines, textPlain, {opener.bundleID}, PreviousDefault::WhereItStands);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(file), list);
        QCOMPARE(restored, RestoredLines::AsRecorded);
        m_fixture->database->awaitDefault(lines, m_viewer.url);
        verifyGioAgrees(*m_fixture, textPlain, m_viewer.bundleID);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QFileInfo(desktopList()).fileName(), QStringLiteral("gnome-mimeapps.list"));
        // Two more applications for types that have aliases; the fixture refreshes the desktop database.
        for (const QString& id : {QStringLiteral("org.example.Notes"), QStringLiteral("org.example.Writer")})
            FixtureApps::install(
                {id, id.mid(12), {QStringLiteral("text/markdown"), QStringLiteral("application/pdf")}});
        m_fixture = std::make_unique<GioHandlersFixture>();
        m_editor = m_fixture->app(QStringLiteral("org.example.Editor"));
        m_viewer = m_fixture->app(QStringLiteral("org.example.Viewer"));
    }

    // 1. Setting one default keeps everything else; the app leaves the type's removed associations.
    void write_keepsEveryOtherLineGroupAndComment()
    {
        startFrom(*m_fixture,
                  QByteArray("# Managed by hand. Do not sort.\n"
                             "[Default Applications]\n"
                             "x-unknown/key=whatever.desktop\n"
                             "text/plain=org.example.Editor.desktop\n"
                             "\n"
                             "[X-Private]\n"
                             "Token=kept\n"
                             "\n"
                             "[Added Associations]\n"
                             "image/png=b.desktop;a.desktop;\n"
                             "text/plain=org.example.Editor.desktop;\n"
                             "application/pdf=a.desktop;\n"
                             "\n"
                             "[Removed Associations]\n"
                             "image/gif=c.desktop;\n"
                             "text/plain=org.example.Viewer.desktop;other.desktop;\n"
                             "# end\n"),
                  {}, editorFile);
        QVERIFY(m_fixture->setDefault(m_viewer, textPlain));
        QCOMPARE(readAll(GioHandlerDatabase::userList()),
                 QByteArray("# Managed by hand. Do not sort.\n"
                            "[Default Applications]\n"
                            "x-unknown/key=whatever.desktop\n"
                            "text/plain=org.example.Viewer.desktop;\n"
                            "\n"
                            "[X-Private]\n"
                            "Token=kept\n"
                            "\n"
                            "[Added Associations]\n"
                            "image/png=b.desktop;a.desktop;\n"
                            "text/plain=org.example.Editor.desktop;org.example.Viewer.desktop;\n"
                            "application/pdf=a.desktop;\n"
                            "\n"
                            "[Removed Associations]\n"
                            "image/gif=c.desktop;\n"
                            "text/plain=other.desktop;\n"
                            "# end\n"));
        verifyGioAgrees(*m_fixture, textPlain, m_viewer.bundleID);
        QVERIFY(GioMime::query(textPlain).registered.contains(QStringLiteral("org.example.Viewer.desktop")));
    }

    // 2. Lists without groups, or with only removed associations, are added to, not wiped.
    void write_neverWipesSparseLists_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("no groups") << QByteArray("# written by a setup script\n\n# nothing yet\n");
        QTest::newRow("only removed") << QByteArray("[Removed Associations]\nimage/png=a.desktop;\n");
    }
    void write_neverWipesSparseLists()
    {
        QFETCH(QByteArray, before);
        startFrom(*m_fixture, before);
        QVERIFY(m_fixture->setDefault(m_editor, textPlain));
        const QByteArray after = readAll(GioHandlerDatabase::userList());
        QVERIFY2(after.startsWith(before), after.constData());
        QVERIFY(after.contains("[Default Applications]\ntext/plain=org.example.Editor.desktop;\n"));
        verifyGioAgrees(*m_fixture, textPlain, m_editor.bundleID);
    }

    // 3. Unparseable or unwritable lists stay as they are; the sentence names the file.
    void write_leavesUnusableListAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("unparseable") << QStringLiteral("unparseable");
        QTest::newRow("folder in its place") << QStringLiteral("folder");
        QTest::newRow("target under a regular file") << QStringLiteral("unwritable");
    }
    void write_leavesUnusableListAlone()
    {
        QFETCH(QString, kind);
        const QString list = GioHandlerDatabase::userList();
        QByteArray before;
        if (kind == QLatin1String("unparseable"))
            before = "[Default Applications]\ntext/plain=org.example.Editor.desktop\nthis line is no key\n";
        startFrom(*m_fixture, before);
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(list));
        if (kind == QLatin1String("unwritable")) {
            const QString regular =
                QDir(TestHome::makeFolder(QStringLiteral("blocked"))).filePath(QStringLiteral("file"));
            writeAll(regular, "x");
            QVERIFY(QFile::link(regular + QStringLiteral("/mimeapps.list"), list));
        }

        const auto result = m_fixture->setDefault(m_viewer, textPlain);
        QVERIFY(!result);
        QVERIFY(!result.error().isNotVerified());
        QVERIFY2(result.error().description().startsWith(list + u' '),
                 qPrintable(result.error().description()));
        if (!before.isEmpty())
            QCOMPARE(readAll(list), before);
        if (kind == QLatin1String("folder"))
            QVERIFY(QFileInfo(list).isDir() && QDir().rmdir(list));
    }

    // 4. A symlinked list is written through; the link stays a link and the read-back sees the change.
    void write_throughSymlink()
    {
        startFrom(*m_fixture, {});
        const QString target =
            QDir(TestHome::makeFolder(QStringLiteral("dotfiles"))).filePath(QStringLiteral("mimeapps.list"));
        writeAll(target,
                 "# from my dotfiles\n[Default Applications]\ntext/plain=org.example.Editor.desktop;\n");
        QVERIFY(QFile::link(target, GioHandlerDatabase::userList()));
        QVERIFY(m_fixture->setDefault(m_viewer, textPlain));
        QVERIFY(QFileInfo(GioHandlerDatabase::userList()).isSymLink());
        QCOMPARE(QFileInfo(GioHandlerDatabase::userList()).symLinkTarget(), target);
        QCOMPARE(readAll(target), QByteArray("# from my dotfiles\n"
                                             "[Default Applications]\n"
                                             "text/plain=org.example.Viewer.desktop;\n"
                                             "\n"
                                             "[Added Associations]\n"
                                             "text/plain=org.example.Viewer.desktop;\n"));
        verifyGioAgrees(*m_fixture, textPlain, m_viewer.bundleID);
        QVERIFY(m_fixture->setDefault(m_editor, textPlain));
        verifyGioAgrees(*m_fixture, textPlain, m_editor.bundleID);
    }

    // 5. A desktop-specific default that would shadow the new one loses that key only.
    void write_clearsShadowingDesktopDefaultOnly()
    {
        const QByteArray desktopSpecific("# the desktop's own choices\n"
                                         "[Default Applications]\n"
                                         "image/png=org.example.Viewer.desktop;\n"
                                         "text/plain=org.example.Editor.desktop;\n"
                                         "[X-Other]\n"
                                         "text/plain=kept\n");
        startFrom(*m_fixture, {}, desktopSpecific, editorFile);
        QVERIFY(m_fixture->setDefault(m_viewer, textPlain));
        QCOMPARE(readAll(desktopList()), QByteArray("# the desktop's own choices\n"
                                                    "[Default Applications]\n"
                                                    "image/png=org.example.Viewer.desktop;\n"
                                                    "[X-Other]\n"
                                                    "text/plain=kept\n"));
        verifyGioAgrees(*m_fixture, textPlain, m_viewer.bundleID);
    }

    // A desktop name in XDG_CURRENT_DESKTOP other than letters, digits, "-" and "_" ("../evil") names no
    // list: the write leaves a file it would lead to outside the config folder as it was.
    void write_leavesListsOfOddDesktopNamesAlone()
    {
        const QString outside =
            QDir(TestHome::configHome()).filePath(QStringLiteral("../evil-mimeapps.list"));
        const QByteArray evil("[Default Applications]\ntext/plain=org.example.Editor.desktop;\n");
        writeAll(outside, evil);
        startFrom(*m_fixture, {}, evil, editorFile);
        const QByteArray desktops = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("XDG_CURRENT_DESKTOP", "../evil:" + desktops + ":a/b");
        const QStringList lists = GioHandlerDatabase::desktopSpecificLists();
        const bool written = m_fixture->setDefault(m_viewer, textPlain).has_value();
        qputenv("XDG_CURRENT_DESKTOP", desktops);
        QCOMPARE(lists, QStringList{desktopList()});
        QVERIFY(written);
        QCOMPARE(readAll(outside), evil);
        QFile::remove(outside);
    }

    // 6. A write returns only when GIO in this process reports it, so an immediate read is never stale.
    void write_completesOnlyWhenGioReportsIt()
    {
        startFrom(*m_fixture, {});
        for (int round = 0; round < 20; ++round) {
            const AppRef& app = round % 2 ? m_editor : m_viewer;
            QVERIFY(m_fixture->setDefault(app, textPlain));
            const auto current = m_fixture->database->defaultApplicationForType(textPlain);
            QVERIFY(current);
            QCOMPARE(GioHandlerDatabase::desktopFileId(current->toLocalFile()),
                     app.bundleID + QStringLiteral(".desktop"));
        }
    }

    // 7. Two processes writing at once lose neither change.
    void concurrentWriters_loseNothing()
    {
        startFrom(*m_fixture, "# shared\n");
        const QString list = GioHandlerDatabase::userList();
        const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/locked_writer");
        constexpr int count = 40;
        QProcess first;
        QProcess second;
        first.start(writer, {QStringLiteral("mimeapps"), list, QStringLiteral("a"), QString::number(count)});
        second.start(writer, {QStringLiteral("mimeapps"), list, QStringLiteral("b"), QString::number(count)});
        QVERIFY(first.waitForFinished(60000) && second.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
        const auto parsed = MimeAppsList::parse(readAll(list), list);
        QVERIFY(parsed);
        QVERIFY(readAll(list).startsWith("# shared\n"));
        for (const QString& prefix : {QStringLiteral("a"), QStringLiteral("b")}) {
            for (int i = 0; i < count; ++i) {
                const QString type = QStringLiteral("x-test/%1-%2").arg(prefix).arg(i);
                QCOMPARE(parsed->values(MimeAppsList::defaultApplications, type), QStringList{editorFile});
                QCOMPARE(parsed->values(MimeAppsList::addedAssociations, type), QStringList{editorFile});
            }
        }
    }

    // 7. A file changed under an edit is read again, and the edit applied on top of the other change.
    void changeUnderEdit_isReadAgain()
    {
        startFrom(*m_fixture, "[Default Applications]\n");
        const QString list = GioHandlerDatabase::userList();
        int edits = 0;
        const auto written = MimeAppsFile::update(list, [&](MimeAppsList& parsed) {
            if (edits++ == 0)
                writeAll(list, "[Default Applications]\nimage/png=org.example.Viewer.desktop;\n");
            return parsed.setDefault(textPlain, editorFile);
        });
        QVERIFY(written);
        QCOMPARE(edits, 2);
        verifyBothChangesKept(list);
    }

    // 8. Names that could break the list's syntax are refused with a sentence and never written.
    void unsafeNames_areRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        const QString dynamic = MimeContentTypes::dynamicPrefix;
        QTest::newRow("type with newline")
            << QStringLiteral("type") << dynamic + QStringLiteral("a\n[Default Applications]");
        QTest::newRow("type with control character")
            << QStringLiteral("type") << dynamic + QStringLiteral("a\x01");
        QTest::newRow("type with [") << QStringLiteral("type") << dynamic + QStringLiteral("a[b");
        QTest::newRow("type with ]") << QStringLiteral("type") << dynamic + QStringLiteral("a]b");
        QTest::newRow("type with =") << QStringLiteral("type") << dynamic + QStringLiteral("a=b");
        QTest::newRow("type with ;") << QStringLiteral("type") << dynamic + QStringLiteral("a;b");
        QTest::newRow("scheme with =") << QStringLiteral("scheme") << QStringLiteral("web=evil");
        QTest::newRow("scheme with ;") << QStringLiteral("scheme") << QStringLiteral("web;evil");
        QTest::newRow("scheme with tab") << QStringLiteral("scheme") << QStringLiteral("web\tevil");
        QTest::newRow("desktop id with ;") << QStringLiteral("app") << QStringLiteral("org.example.Bad;Id");
        QTest::newRow("desktop id with [") << QStringLiteral("app") << QStringLiteral("org.example.Bad[Id]");
        QTest::newRow("extension outside the allowed letters")
            << QStringLiteral("type") << dynamic + QStringLiteral("a<b>");
        QTest::newRow("extension with a space") << QStringLiteral("type") << dynamic + QStringLiteral("a b");
    }
    void unsafeNames_areRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        startFrom(*m_fixture, "# untouched\n");
        const QString packages = QDir(TestHome::dataHome()).filePath(QStringLiteral("mime/packages"));
        const QStringList packagesBefore = QDir(packages).entryList(QDir::Files);
        HandlerResult result;
        if (kind == QLatin1String("type")) {
            result = m_fixture->setDefault(m_editor, name);
        } else if (kind == QLatin1String("scheme")) {
            result = m_fixture->setDefaultForScheme(m_editor, name);
        } else {
            const QString path = FixtureApps::install({name, QStringLiteral("Bad"), {textPlain}},
                                                      TestHome::makeFolder(QStringLiteral("bad")));
            result = m_fixture->setDefault(AppRef{name, QStringLiteral("Bad"), QUrl::fromLocalFile(path)},
                                           textPlain);
        }
        QVERIFY(!result);
        QVERIFY(!result.error().isNotVerified());
        QVERIFY(!result.error().description().isEmpty());
        QCOMPARE(readAll(GioHandlerDatabase::userList()), QByteArray("# untouched\n"));
        QCOMPARE(QDir(packages).entryList(QDir::Files), packagesBefore);
    }

    void dynamicType_isDeclaredBeforeItsDefault()
    {
        startFrom(*m_fixture, {});
        const QString type = MimeContentTypes::dynamicPrefix + QStringLiteral("qv-test.1");
        QVERIFY(m_fixture->setDefault(m_editor, type));
        const QString package =
            QDir(TestHome::dataHome()).filePath(QStringLiteral("mime/packages/user-extension-qv-test.1.xml"));
        QVERIFY(readAll(package).contains("<mime-type type=\"application/x-extension-qv-test.1\">"));
        QVERIFY(readAll(package).contains("<glob pattern=\"*.qv-test.1\"/>"));
        QVERIFY(readAll(QDir(TestHome::dataHome()).filePath(QStringLiteral("mime/globs2")))
                    .contains("application/x-extension-qv-test.1:*.qv-test.1"));
        verifyGioAgrees(*m_fixture, type, m_editor.bundleID);
    }

    // 10. Every list a write touches is locked and parsed before any is written. A desktop-specific list GLib
    // cannot read (a byte order mark is no key file to it) shadows nothing and stays as it is; a list GIO
    // reads that cannot be written safely refuses the whole write before anything changed.
    void desktopListGLibCannotRead_shadowsNothingAndStays()
    {
        const QByteArray bom("\xef\xbb\xbf[Default Applications]\ntext/plain=org.example.Viewer.desktop;\n");
        startFrom(*m_fixture, "[Default Applications]\ntext/plain=org.example.Editor.desktop;\n", bom,
                  editorFile);
        const AppRef opener = m_fixture->app(QStringLiteral("org.example.Opener"));
        const auto result = m_fixture->setDefault(opener, textPlain);
        QVERIFY2(result, qPrintable(result ? QString() : result.error().description()));
        QCOMPARE(readAll(desktopList()), bom);
        verifyGioAgrees(*m_fixture, textPlain, opener.bundleID);
    }

    void listThatCannotBeWritten_refusesTheWholeWrite_data()
    {
        QTest::addColumn<QString>("readOnly");
        QTest::addColumn<QByteArray>("desktopSpecific");
        QTest::addColumn<bool>("refused");
        const QByteArray shadowing("[Default Applications]\ntext/plain=org.example.Editor.desktop;\n");
        const QByteArray unrelated("[Default Applications]\nimage/png=org.example.Viewer.desktop;\n");
        QTest::newRow("user list read-only") << QStringLiteral("user") << QByteArray() << true;
        QTest::newRow("desktop list read-only, holding the key")
            << QStringLiteral("desktop") << shadowing << true;
        QTest::newRow("desktop list read-only, nothing to remove")
            << QStringLiteral("desktop") << unrelated << false;
    }
    // 15. For root too: a list whose owner may not write it is refused, as for an ordinary user.
    void listThatCannotBeWritten_refusesTheWholeWrite()
    {
        QFETCH(QString, readOnly);
        QFETCH(QByteArray, desktopSpecific);
        QFETCH(bool, refused);
        const QByteArray user("# mine\n[Default Applications]\ntext/plain=org.example.Editor.desktop;\n");
        startFrom(*m_fixture, user, desktopSpecific, editorFile);
        const QString locked =
            readOnly == QLatin1String("user") ? GioHandlerDatabase::userList() : desktopList();
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

        const auto result = m_fixture->setDefault(m_viewer, textPlain);
        QFile::setPermissions(locked,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QCOMPARE(!result, refused);
        if (refused) {
            QVERIFY2(result.error().description().startsWith(locked + QStringLiteral(" is read-only")),
                     qPrintable(result.error().description()));
            QCOMPARE(readAll(GioHandlerDatabase::userList()), user);
            verifyGioAgrees(*m_fixture, textPlain, m_editor.bundleID);
        } else {
            verifyGioAgrees(*m_fixture, textPlain, m_viewer.bundleID);
        }
        if (!desktopSpecific.isEmpty())
            QCOMPARE(readAll(desktopList()), desktopSpecific);
    }

    // 15. A rewrite keeps the list's mode, and its owner where the process may set one (root).
    void rewrite_keepsModeAndOwner()
    {
        startFrom(*m_fixture, "[Default Applications]\ntext/plain=org.example.Editor.desktop;\n", {},
                  editorFile);
        const QByteArray list = QFile::encodeName(GioHandlerDatabase::userList());
        QCOMPARE(::chmod(list.constData(), 0640), 0);
        const bool root = ::geteuid() == 0;
        if (root)
            QCOMPARE(::chown(list.constData(), 4321, 4322), 0);
        struct stat before
        {};
        QCOMPARE(::stat(list.constData(), &before), 0);
        QVERIFY(m_fixture->setDefault(m_viewer, textPlain));
        struct stat after
        {};
        QCOMPARE(::stat(list.constData(), &after), 0);
        QVERIFY(after.st_ino != before.st_ino); // replaced, not written in place
        QCOMPARE(after.st_mode & 07777, mode_t(0640));
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        verifyGioAgrees(*m_fixture, textPlain, m_viewer.bundleID);
        if (!root)
            QSKIP("Mode checked; only root can give the list another owner to keep");
    }

    // 11. GIO reads alias keys as the type, in file order: in both lists they are folded into the type's key
    // (or, in the desktop-specific list, removed with it), so the new app wins.
    void aliasKeys_areFoldedInBothLists_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("alias");
        QTest::newRow("markdown") << QStringLiteral("text/markdown") << QStringLiteral("text/x-markdown");
        QTest::newRow("pdf") << QStringLiteral("application/pdf") << QStringLiteral("application/x-pdf");
    }
    void aliasKeys_areFoldedInBothLists()
    {
        QFETCH(QString, type);
        QFETCH(QString, alias);
        const auto line = [](const QString& key, const QString& items) {
            return (key + u'=' + items + QStringLiteral(";\n")).toUtf8();
        };
        const QString notes = QStringLiteral("org.example.Notes.desktop");
        const QString writer = QStringLiteral("org.example.Writer.desktop");
        startFrom(*m_fixture,
                  "[Default Applications]\n" + line(alias, notes) + line(type, writer) +
                      "[Added Associations]\n" + line(alias, notes) + "[Removed Associations]\n" +
                      line(alias, writer),
                  "[Default Applications]\n" + line(alias, notes), notes, type);
        const AppRef app = m_fixture->app(QStringLiteral("org.example.Writer"));
        const auto result = m_fixture->setDefault(app, type);
        QVERIFY2(result, qPrintable(result ? QString() : result.error().description()));
        verifyGioAgrees(*m_fixture, type, app.bundleID);
        QCOMPARE(readAll(GioHandlerDatabase::userList()),
                 "[Default Applications]\n" + line(type, writer) + "[Added Associations]\n" +
                     line(type, notes + u';' + writer) + "[Removed Associations]\n");
        QCOMPARE(readAll(desktopList()), QByteArray("[Default Applications]\n"));
    }

    // 12. A list GLib reads is edited whatever bytes it holds elsewhere; untouched lines stay byte for byte.
    void listWithOtherEncodings_isEditedAndKept()
    {
        const QByteArray desktopSpecific(
            "# r\xe9glages du bureau\n[Default Applications]\nimage/png=caf\xe9.desktop\n");
        startFrom(*m_fixture,
                  "# caf\xe9 cr\xe8me\n[Default Applications]\nimage/png=caf\xe9.desktop\n"
                  "text/plain=org.example.Editor.desktop;\n",
                  desktopSpecific, editorFile);
        QVERIFY(m_fixture->setDefault(m_viewer, textPlain));
        QCOMPARE(readAll(GioHandlerDatabase::userList()),
                 QByteArray("# caf\xe9 cr\xe8me\n[Default Applications]\nimage/png=caf\xe9.desktop\n"
                            "text/plain=org.example.Viewer.desktop;\n\n"
                            "[Added Associations]\ntext/plain=org.example.Viewer.desktop;\n"));
        QCOMPARE(readAll(desktopList()), desktopSpecific);
        verifyGioAgrees(*m_fixture, textPlain, m_viewer.bundleID);
    }

    // 13. The check that nobody changed the list comes after the new list is on disk, immediately before it
    // replaces the old one: a change made while it was being written is read again, not lost.
    void changeWhileWriting_isReadAgain()
    {
        startFrom(*m_fixture, "[Default Applications]\n");
        const QString list = GioHandlerDatabase::userList();
        int checks = 0;
        MimeAppsFile::setBeforeChangeCheck([&](const QString& path) {
            // What GIO does: a whole new file renamed into place, without our lock.
            if (checks++ == 0 && path == list) {
                writeAll(list + QStringLiteral(".other"),
                         "[Default Applications]\nimage/png=org.example.Viewer.desktop;\n");
                QVERIFY(::rename(QFile::encodeName(list + QStringLiteral(".other")).constData(),
                                 QFile::encodeName(list).constData()) == 0);
            }
        });
        const auto written = MimeAppsFile::update(
            list, [&](MimeAppsList& parsed) { return parsed.setDefault(textPlain, editorFile); });
        MimeAppsFile::setBeforeChangeCheck({});
        QVERIFY(written);
        QCOMPARE(checks, 2);
        verifyBothChangesKept(list);
        QVERIFY(QDir(QFileInfo(list).path())
                    .entryList({QStringLiteral(".mimeapps.list.*")}, QDir::Hidden | QDir::Files)
                    .isEmpty());
    }

    // 13. Another program removes the list's lock file each time the editor is about to replace the list: the
    // lock is taken again and the list read again a few times, and then the write is given up, saying what
    // happened rather than that the list kept changing. The list is left as it was.
    void lockFileRemovedAgainAndAgain_isWhatTheFailureSays()
    {
        const QByteArray user("# mine\n[Default Applications]\n");
        startFrom(*m_fixture, user);
        const QString list = GioHandlerDatabase::userList();
        int removed = 0;
        MimeAppsFile::setBeforeChangeCheck([&](const QString& path) {
            if (path == list && QFile::remove(list + QStringLiteral(".lock")))
                ++removed;
        });
        const HandlerResult written = m_fixture->setDefault(m_editor, textPlain);
        MimeAppsFile::setBeforeChangeCheck({});
        QVERIFY(!written);
        QCOMPARE(written.error().description(),
                 list +
                     QStringLiteral(" was left unchanged: its lock file mimeapps.list.lock was removed while "
                                    "it was held, again and again."));
        QCOMPARE(removed, FileLock::takenAgainAtMost);
        QCOMPARE(readAll(list), user);
    }

    // 13. `gio mime` takes no lock. Raced against the editor it can lose a change only in the instant between
    // the editor's last check and its rename; the editor's changes it loses are GIO's own read-modify-write.
    // The instant is short, but a loaded machine can stretch one (a rename waiting for the disk while gio's
    // lands): of up to three rounds, the one that lost least counts. A check made before the flush loses a
    // quarter of gio's changes in every round.
    void raceWithGioMime_losesAtMostTheInstant()
    {
        constexpr int gioWrites = 150;
        constexpr int rounds = 3;
        QStringList told;
        int leastLost = gioWrites;
        for (int round = 0; round < rounds && leastLost > gioWrites / 10; ++round) {
            const std::optional<int> lost = gioLostInARace(round, gioWrites, told);
            if (!lost)
                return; // failed, and said why
            leastLost = std::min(leastLost, *lost);
        }
        // What is left is a rename of gio's landing while ours waits for it in the kernel. Checked before the
        // flush, as it once was, a quarter of gio's changes were lost.
        QVERIFY2(
            leastLost <= gioWrites / 10,
            qPrintable(QStringLiteral("gio mime lost more than the instant before a rename can explain: ") +
                       told.join(QStringLiteral("; "))));
    }

    // 14. A symlink loop is refused with a sentence naming the list, never replaced by a regular file; a
    // desktop-specific list that is a loop shadows nothing.
    void symlinkLoop_isRefusedAndKept_data()
    {
        QTest::addColumn<bool>("userList");
        QTest::newRow("user list") << true;
        QTest::newRow("desktop-specific list") << false;
    }
    void symlinkLoop_isRefusedAndKept()
    {
        QFETCH(bool, userList);
        startFrom(*m_fixture, userList ? QByteArray() : QByteArray("[Default Applications]\n"));
        const QString list = userList ? GioHandlerDatabase::userList() : desktopList();
        const QString other = list + QStringLiteral(".loop");
        QFile::remove(list);
        QVERIFY(QFile::link(other, list) && QFile::link(list, other));
        const auto result = m_fixture->setDefault(m_viewer, textPlain);
        const bool stayedLinks = QFileInfo(list).isSymLink() && QFileInfo(other).isSymLink();
        QFile::remove(list);
        QFile::remove(other);
        QVERIFY(stayedLinks);
        if (userList) {
            QVERIFY(!result);
            QCOMPARE(result.error().description(),
                     list + QStringLiteral(
                                " is a symbolic link that leads back to itself, so it was left unchanged."));
        } else {
            QVERIFY(result);
            verifyGioAgrees(*m_fixture, textPlain, m_viewer.bundleID);
        }
    }

    // 16. A lock file that cannot be made is named as the reason, not blamed on another program.
    void lockThatCannotBeCreated_isTheReason()
    {
        startFrom(*m_fixture, "[Default Applications]\n");
        const QString lock = GioHandlerDatabase::userList() + QStringLiteral(".lock");
        QVERIFY(QDir().mkpath(lock));
        const auto result = m_fixture->setDefault(m_viewer, textPlain);
        QVERIFY(QDir().rmdir(lock));
        QVERIFY(!result);
        QCOMPARE(
            result.error().description(),
            GioHandlerDatabase::userList() + QStringLiteral(" was left unchanged: its lock file ") + lock +
                QStringLiteral(" could not be created (something that is not a lock file is in its place)."));
    }

    // 16. A writer killed between making its lock file and writing its name into it leaves an empty lock.
    // Nobody holds it, however young it is: it is taken at once, rather than every type of every change
    // waiting for it until it looks stale by age alone.
    void emptyLockLeftBehind_isTakenOver_data()
    {
        QTest::addColumn<int>("ageSeconds");
        QTest::newRow("left just now") << 0;
        QTest::newRow("left five seconds ago") << 5;
        QTest::newRow("left twenty seconds ago") << 20;
    }
    void emptyLockLeftBehind_isTakenOver()
    {
        QFETCH(int, ageSeconds);
        startFrom(*m_fixture, "[Default Applications]\n");
        const QString lock = GioHandlerDatabase::userList() + QStringLiteral(".lock");
        writeAll(lock, {});
        {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                     QFileDevice::FileModificationTime));
        }

        QElapsedTimer took;
        took.start();
        const QList<std::pair<AppRef, QString>> change{{m_viewer, textPlain},
                                                       {m_viewer, QStringLiteral("application/pdf")},
                                                       {m_editor, QStringLiteral("text/x-csrc")}};
        for (const auto& [app, type] : change) {
            const auto result = m_fixture->setDefault(app, type);
            QVERIFY2(result, qPrintable(result ? QString() : result.error().description()));
        }
        QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
        for (const auto& [app, type] : change)
            verifyGioAgrees(*m_fixture, type, app.bundleID);
        QVERIFY(!QFileInfo::exists(lock));
    }

    // 16. A lock held by a running program is waited for once: the other types of the change fail at once,
    // and the sentence names the program that holds the list.
    void lockHeldByARunningProgram_isWaitedForOnceAndNamesIt()
    {
        startFrom(*m_fixture, "[Default Applications]\n");
        const QString list = GioHandlerDatabase::userList();
        QLockFile held(list + QStringLiteral(".lock"));
        QVERIFY(held.tryLock(0));

        const QString sentence =
            list + QStringLiteral(" is locked by %1 (process %2), so it was left unchanged.")
                       .arg(QCoreApplication::applicationName(),
                            QString::number(QCoreApplication::applicationPid()));
        QElapsedTimer took;
        took.start();
        QList<qint64> ends;
        for (const QString& type :
             {textPlain, QStringLiteral("application/pdf"), QStringLiteral("text/x-csrc")}) {
            const auto result = m_fixture->setDefault(m_viewer, type);
            ends.append(took.elapsed());
            QVERIFY(!result);
            QCOMPARE(result.error().description(), sentence);
        }
        held.unlock();
        // The first write waited for the holder; the others did not wait again.
        QVERIFY2(ends.last() - ends.first() < 2000, qPrintable(QString::number(ends.last() - ends.first())));
        QCOMPARE(readAll(list), QByteArray("[Default Applications]\n"));

        // Once it lets go, writes go ahead.
        QVERIFY(m_fixture->setDefault(m_viewer, textPlain));
        verifyGioAgrees(*m_fixture, textPlain, m_viewer.bundleID);
    }

    // 17. The default holds the new app alone, as GIO writes it, so giving a type away leaves the previous
    // app (Quorvalen itself, in router mode) no place as a fallback default.
    void givingTypeAway_leavesTheNewAppAlone()
    {
        startFrom(*m_fixture, {});
        QVERIFY(m_fixture->setDefault(m_editor, textPlain));
        QVERIFY(m_fixture->setDefault(m_viewer, textPlain));
        const QString list = GioHandlerDatabase::userList();
        const auto parsed = MimeAppsList::parse(readAll(list), list);
        QCOMPARE(parsed->values(MimeAppsList::defaultApplications, textPlain),
                 QStringList{QStringLiteral("org.example.Viewer.desktop")});
        QCOMPARE(parsed->values(MimeAppsList::addedAssociations, textPlain),
                 (QStringList{editorFile, QStringLiteral("org.example.Viewer.desktop")}));
        verifyGioAgrees(*m_fixture, textPlain, m_viewer.bundleID);
    }

    // 18. Taking an app out of the user's lists (Quorvalen, at uninstall) removes it from every default and
    // added association of the user's list and of the desktop's own list there, keeps everything else, and
    // GIO falls back to what the desktop offers.
    void removeApplication_leavesNoTraceInTheUsersLists()
    {
        startFrom(*m_fixture,
                  "# mine\n[Default Applications]\nimage/png=org.example.Viewer.desktop;\n"
                  "[Removed Associations]\ntext/html=org.example.Viewer.desktop;\n",
                  "[Default Applications]\napplication/pdf=org.example.Viewer.desktop;\n");
        QVERIFY(m_fixture->setDefault(m_editor, textPlain));
        QVERIFY(m_fixture->setDefault(m_viewer, textPlain));
        verifyGioAgrees(*m_fixture, textPlain, m_viewer.bundleID);

        auto removing = m_fixture->writer->removeApplication(m_viewer);
        QVERIFY(QCoro::waitFor(std::move(removing)));

        QCOMPARE(readAll(GioHandlerDatabase::userList()),
                 QByteArray("# mine\n"
                            "[Default Applications]\n"
                            "[Removed Associations]\n"
                            "text/html=org.example.Viewer.desktop;\n"
                            "\n"
                            "[Added Associations]\n"
                            "text/plain=org.example.Editor.desktop;\n"));
        QCOMPARE(readAll(desktopList()), QByteArray("[Default Applications]\n"));
        // GIO notices an edit of its lists after a moment; then the Editor, the one app the user added, is
        // what opens text.
        QTRY_COMPARE(GioMime::query(textPlain).defaultDesktopFile, editorFile);
        QVERIFY(!GioMime::query(QStringLiteral("image/png")).defaultDesktopFile.contains(u"Viewer"));
    }

    // 19. A write first removes the new lists that earlier writes of this editor left behind when their
    // process ended before the rename: only its own hidden names, and only those older than the lock's wait
    // (a younger one may belong to a write under way).
    void write_removesItsOwnStaleCopies()
    {
        startFrom(*m_fixture, "[Default Applications]\n", "[Default Applications]\n");
        const QDir config(TestHome::configHome());
        const QStringList stale{QStringLiteral(".mimeapps.list.0123456789abcdef.new"),
                                QStringLiteral(".gnome-mimeapps.list.fedcba9876543210.new")};
        const QStringList kept{QStringLiteral(".mimeapps.list.00000000000000aa.new"), // young
                               QStringLiteral(".mimeapps.list.0123456789ABCDEF.new"), // not of its making
                               QStringLiteral(".mimeapps.list.mine.new"),
                               QStringLiteral(".other.list.0123456789abcdef.new"),
                               QStringLiteral("mimeapps.list.0123456789abcdef.new")};
        const QDateTime old = QDateTime::currentDateTime().addSecs(-60);
        for (const QString& name : stale + kept) {
            writeAll(config.filePath(name), "[Default Applications]\n");
            if (name != kept.first()) {
                QFile file(config.filePath(name));
                QVERIFY(file.open(QIODevice::ReadWrite));
                QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
            }
        }
        // A stale name that is a folder is not a copy of the editor's.
        QVERIFY(config.mkdir(QStringLiteral(".mimeapps.list.1111111111111111.new")));

        QVERIFY(m_fixture->setDefault(m_viewer, textPlain));
        for (const QString& name : stale)
            QVERIFY2(!QFileInfo::exists(config.filePath(name)), qPrintable(name));
        for (const QString& name : kept)
            QVERIFY2(QFileInfo::exists(config.filePath(name)), qPrintable(name));
        QVERIFY(QFileInfo(config.filePath(QStringLiteral(".mimeapps.list.1111111111111111.new"))).isDir());
        for (const QString& name : kept)
            QFile::remove(config.filePath(name));
        QVERIFY(config.rmdir(QStringLiteral(".mimeapps.list.1111111111111111.new")));
    }

    // 20. The lines of the user's lists that name a type, read before a write, are put back exactly: both
    // lists read as before, and GIO reports the first default again.
    void userLines_readBeforeAWrite_arePutBackExactly()
    {
        const QByteArray user("# mine\n[Default Applications]\nimage/png=org.example.Viewer.desktop;\n\n"
                              "[Added Associations]\ntext/plain=org.example.Viewer.desktop;\n");
        const QByteArray gnome("[Default Applications]\ntext/plain=org.example.Viewer.desktop;\n"
                               "application/pdf=org.example.Viewer.desktop;\n");
        startFrom(*m_fixture, user, gnome, QStringLiteral("org.example.Viewer.desktop"));
        const auto lines = m_fixture->database->userLinesForType(textPlain);
        QVERIFY(lines);
        QCOMPARE(lines->lists.size(), 2);

        QVERIFY(m_fixture->setDefault(m_editor, textPlain));
        QVERIFY(readAll(desktopList()) != gnome);

        const auto restored = m_fixture->database->restoreUserLinesForType(
            *lines, textPlain, {m_editor.bundleID}, PreviousDefault::WhereItStands);
        QCOMPARE(restored, RestoredLines::AsRecorded);
        m_fixture->database->awaitDefault(*lines, m_viewer.url);
        QCOMPARE(readAll(GioHandlerDatabase::userList()), user);
        QCOMPARE(readAll(desktopList()), gnome);
        verifyGioAgrees(*m_fixture, textPlain, m_viewer.bundleID);
    }

    // 21. A record names only the user's own lists and only lines of its own type in the handler groups:
    // anything else is refused, and no list is touched.
    void restoreUserLines_refusesWhatIsNotTheTypesOwn_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("text");
        const QString defaults = MimeAppsList::defaultApplications;
        const QString line = QStringLiteral("text/plain=org.example.Editor.desktop;");
        QTest::newRow("a list outside the config folder")
            << textPlain << QStringLiteral("../evil-mimeapps.list") << defaults << line;
        QTest::newRow("a file that is no list of defaults")
            << textPlain << QStringLiteral("user-dirs.dirs") << defaults << line;
        QTest::newRow("a line of another type") << textPlain << QStringLiteral("mimeapps.list") << defaults
                                                << QStringLiteral("image/png=org.example.Editor.desktop;");
        QTest::newRow("two lines in one") << textPlain << QStringLiteral("mimeapps.list") << defaults
                                          << line + QStringLiteral("\n[X-Evil]");
        QTest::newRow("another group")
            << textPlain << QStringLiteral("mimeapps.list") << QStringLiteral("X-Other") << line;
        // Undone as a change of text/plain, a record of another type's lines would write them there.
        QTest::newRow("the lines of another type's record")
            << QStringLiteral("image/png") << QStringLiteral("mimeapps.list") << defaults
            << QStringLiteral("image/png=org.example.Editor.desktop;");
        // A change records the desktops' own lists under their names in lower case, as the desktop reads
        // them.
        QTest::newRow("a desktop's list in capitals")
            << textPlain << QStringLiteral("GNOME-mimeapps.list") << defaults << line;
        // A line holds no control character and no line or paragraph separator, wherever in it.
        const QList<std::pair<const char*, QChar>> controls{{"a tab", QChar(u'\t')},
                                                            {"an escape", QChar(0x1b)},
                                                            {"a delete", QChar(0x7f)},
                                                            {"a C1 control", QChar(0x85)},
                                                            {"a line separator", QChar(0x2028)},
                                                            {"a paragraph separator", QChar(0x2029)}};
        for (const auto& [name, control] : controls) {
            QTest::newRow(name) << textPlain << QStringLiteral("mimeapps.list") << defaults
                                << QStringLiteral("text/plain=org.example.Editor.desktop;") + control;
            QTest::newRow((QByteArray(name) + " in the key").constData())
                << textPlain << QStringLiteral("mimeapps.list") << defaults
                << QStringLiteral("text/plain") + control + QStringLiteral("=org.example.Editor.desktop;");
        }
    }
    void restoreUserLines_refusesWhatIsNotTheTypesOwn()
    {
        QFETCH(QString, key);
        QFETCH(QString, list);
        QFETCH(QString, group);
        QFETCH(QString, text);
        const QByteArray user("[Default Applications]\ntext/plain=org.example.Viewer.desktop;\n");
        startFrom(*m_fixture, user, {}, QStringLiteral("org.example.Viewer.desktop"));
        // A list other than the user's comes after it, as a change records it.
        ListLines lines{key, {ListLines::List{list, true, 2, {group}, {{1, group, text}}}}};
        if (list != u"mimeapps.list")
            lines.lists.prepend(ListLines::List{QStringLiteral("mimeapps.list"), true, 1, {}, {}});

        const auto restored = m_fixture->database->restoreUserLinesForType(
            lines, textPlain, {m_editor.bundleID}, PreviousDefault::WhereItStands);
        QVERIFY(!restored);
        QVERIFY2(restored.error().forGood, qPrintable(restored.error().sentence));
        QCOMPARE(readAll(GioHandlerDatabase::userList()), user);
        QVERIFY(!QFile::exists(QDir(TestHome::configHome()).filePath(list)) || list == u"mimeapps.list");
    }

    // 22. The associations whose default in the user's lists names an app, before it is taken out of them: in
    // the user's list and the desktop's own list there, a type named by an alias under its own name, schemes
    // as schemes and HTML by its type identifier; an added association alone names none.
    void userDefaultsNaming_readsTheDefaultsOfTheUsersLists()
    {
        startFrom(*m_fixture,
                  "[Default Applications]\n"
                  "text/plain=org.example.Viewer.desktop;\n"
                  "image/png=org.example.Editor.desktop;org.example.Viewer.desktop;\n"
                  "text/x-csv=org.example.Viewer.desktop;\n"
                  "text/html=org.example.Viewer.desktop;\n"
                  "x-scheme-handler/https=org.example.Viewer.desktop;\n"
                  "image/gif=org.example.Editor.desktop;\n"
                  "[Added Associations]\n"
                  "image/jpeg=org.example.Viewer.desktop;\n",
                  "[Default Applications]\napplication/pdf=org.example.Viewer.desktop;\n"
                  "text/plain=org.example.Viewer.desktop;\n");

        QStringList keys;
        for (const Association& association : m_fixture->registry->userDefaultsNaming(m_viewer))
            keys.append(association.key());
        QCOMPARE(keys, (QStringList{textPlain, QStringLiteral("image/png"), QStringLiteral("text/csv"),
                                    QStringLiteral("public.html"), QStringLiteral("https:"),
                                    QStringLiteral("application/pdf")}));
    }

    // 23. A change made in a session of another desktop took the type's default out of that desktop's own
    // list: its undo puts it back there, though this session does not read that list, and says that what
    // this session answers does not judge it. The list of this session's desktop, which the change never
    // read, is not touched.
    void restoreUserLines_putsBackTheListOfAnotherDesktop()
    {
        const QString defaults = MimeAppsList::defaultApplications;
        const QByteArray user("[Default Applications]\ntext/plain=org.example.Viewer.desktop;\n");
        const QByteArray kde("# KDE's own\n[Default Applications]\ntext/plain=org.example.Opener.desktop;\n");
        const QString kdeList = QDir(TestHome::configHome()).filePath(QStringLiteral("kde-mimeapps.list"));
        // As the change in a KDE session found the lists, and as it left them.
        const ListLines lines{
            textPlain,
            {ListLines::List{QStringLiteral("mimeapps.list"),
                             true,
                             2,
                             {defaults},
                             {{1, defaults, QStringLiteral("text/plain=org.example.Viewer.desktop;")}}},
             ListLines::List{QStringLiteral("kde-mimeapps.list"),
                             true,
                             3,
                             {defaults},
                             {{2, defaults, QStringLiteral("text/plain=org.example.Opener.desktop;")}}}}};
        startFrom(*m_fixture,
                  "[Default Applications]\ntext/plain=org.example.Editor.desktop;\n\n"
                  "[Added Associations]\ntext/plain=org.example.Editor.desktop;\n",
                  {}, editorFile);
        writeAll(kdeList, "# KDE's own\n[Default Applications]\n");

        const auto restored = m_fixture->database->restoreUserLinesForType(
            lines, textPlain, {m_editor.bundleID}, PreviousDefault::WhereItStands);
        QCOMPARE(restored, RestoredLines::AsRecordedForAnotherDesktop);
        QCOMPARE(readAll(GioHandlerDatabase::userList()), user);
        QCOMPARE(readAll(kdeList), kde);
        QVERIFY(!QFile::exists(desktopList()));
        QFile::remove(kdeList);
    }

    // 24. Two lists a change read have become one file since (the desktop's own list made a link to the
    // user's): the lines go back to that file once, the user's list's, as it is that file. Where the
    // desktop's list said nothing of the type, its session reads what it read before, and the undo is whole;
    // where it had a line of its own, that line can never go back: the undo is done and says what is there
    // instead.
    void restoreUserLines_listsThatBecameOneFile_getTheirLinesOnce_data()
    {
        QTest::addColumn<QByteArray>("gnome");
        QTest::addColumn<bool>("withTheChangesApps");
        QTest::addColumn<bool>("whole");
        const QByteArray otherType("[Default Applications]\nimage/png=org.example.Viewer.desktop;\n");
        const QByteArray ownLine("[Default Applications]\ntext/plain=org.example.Editor.desktop;\n");
        QTest::newRow("the desktop's list did not name the type") << otherType << true << true;
        QTest::newRow("the same, in a record without the change's apps") << otherType << false << true;
        QTest::newRow("the desktop's list had a line of its own") << ownLine << true << false;
        QTest::newRow("the same, in a record without the change's apps") << ownLine << false << false;
    }
    void restoreUserLines_listsThatBecameOneFile_getTheirLinesOnce()
    {
        QFETCH(QByteArray, gnome);
        QFETCH(bool, withTheChangesApps);
        QFETCH(bool, whole);
        const QByteArray user("# mine\n[Default Applications]\ntext/plain=org.example.Viewer.desktop;\n");
        startFrom(*m_fixture, user, gnome);
        const auto lines = m_fixture->database->userLinesForType(textPlain);
        QVERIFY(lines);
        const AppRef opener = m_fixture->app(QStringLiteral("org.example.Opener"));
        QVERIFY(m_fixture->setDefault(opener, textPlain));
        QVERIFY(QFile::remove(desktopList()));
        QVERIFY(QFile::link(QStringLiteral("mimeapps.list"), desktopList()));

        const auto restored = m_fixture->database->restoreUserLinesForType(
            *lines, textPlain, withTheChangesApps ? QStringList{opener.bundleID} : QStringList(),
            PreviousDefault::WhereItStands);
        QCOMPARE(readAll(GioHandlerDatabase::userList()), user);
        QVERIFY(QFileInfo(desktopList()).isSymLink());
        m_fixture->database->awaitDefault(*lines, m_viewer.url);
        verifyGioAgrees(*m_fixture, textPlain, m_viewer.bundleID);
        if (whole) {
            QCOMPARE(restored, RestoredLines::AsRecorded);
        } else {
            QVERIFY(restored);
            QCOMPARE(restored->how, RestoredLines::AsRecordedForAnotherDesktop);
            QCOMPARE(
                restored->notBack,
                QStringLiteral("gnome-mimeapps.list leads to the same file as mimeapps.list now, so only the "
                               "lines mimeapps.list had for text/plain went back, not what "
                               "gnome-mimeapps.list had of its own: "
                               "\"text/plain=org.example.Editor.desktop;\". This undo is done; to have "
                               "those lines back, choose the app again."));
        }
        QVERIFY(QFile::remove(desktopList()));
    }

    // 24b. The other way round: the user's list made a link to the desktop's own list since. That file is the
    // desktop's list: its line goes back byte for byte, and the undo is done, saying that the user's list's
    // own line could not go back.
    void restoreUserLines_userListMadeALinkToTheDesktops_getsTheDesktopListsLines()
    {
        const QByteArray user("# mine\n[Default Applications]\ntext/plain=org.example.Viewer.desktop;\n");
        const QByteArray gnome(
            "# GNOME's own\n[Default Applications]\nimage/png=org.example.Viewer.desktop;\n"
            "text/plain=org.example.Editor.desktop;\n");
        startFrom(*m_fixture, user, gnome);
        const auto lines = m_fixture->database->userLinesForType(textPlain);
        QVERIFY(lines);
        const AppRef opener = m_fixture->app(QStringLiteral("org.example.Opener"));
        QVERIFY(m_fixture->setDefault(opener, textPlain));
        QVERIFY(QFile::remove(GioHandlerDatabase::userList()));
        QVERIFY(QFile::link(QStringLiteral("gnome-mimeapps.list"), GioHandlerDatabase::userList()));

        const auto restored = m_fixture->database->restoreUserLinesForType(
            *lines, textPlain, {opener.bundleID}, PreviousDefault::WhereItStands);
        QVERIFY(QFileInfo(GioHandlerDatabase::userList()).isSymLink());
        QCOMPARE(readAll(desktopList()), gnome);
        m_fixture->database->awaitDefault(*lines, m_editor.url);
        verifyGioAgrees(*m_fixture, textPlain, m_editor.bundleID);
        QVERIFY(restored);
        QCOMPARE(
            restored->notBack,
            QStringLiteral("mimeapps.list leads to the same file as gnome-mimeapps.list now, so only the "
                           "lines gnome-mimeapps.list had for text/plain went back, not what mimeapps.list "
                           "had of its own: \"text/plain=org.example.Viewer.desktop;\". This undo is done; "
                           "to have those lines back, choose the app again."));
        QVERIFY(QFile::remove(GioHandlerDatabase::userList()));
    }

    // 24d. The desktop's own list and the user's are one file, a link leading from one to the other, as a
    // setup that keeps one list for every session makes them. One file is one list: the change makes the app
    // its default, once, and every session opens the type with it; the record holds the file's lines once,
    // and the undo leaves the file byte for byte as it was, and the link a link.
    void listsThatAreOneFile_areChangedRecordedAndUndoneAsOneList_data()
    {
        QTest::addColumn<bool>("desktopListIsTheLink");
        QTest::addColumn<QByteArray>("list");
        const QByteArray withAssociation("# one list\n[Default Applications]\n"
                                         "text/plain=org.example.Viewer.desktop;\n[Added Associations]\n"
                                         "text/plain=org.example.Editor.desktop;\n");
        const QByteArray defaultOnly("[Default Applications]\ntext/plain=org.example.Viewer.desktop;\n");
        QTest::newRow("the desktop's list leads to the user's") << true << withAssociation;
        QTest::newRow("the user's list leads to the desktop's") << false << withAssociation;
        QTest::newRow("the desktop's list leads to the user's, a default alone") << true << defaultOnly;
        QTest::newRow("the user's list leads to the desktop's, a default alone") << false << defaultOnly;
    }
    void listsThatAreOneFile_areChangedRecordedAndUndoneAsOneList()
    {
        QFETCH(bool, desktopListIsTheLink);
        QFETCH(QByteArray, list);
        const QString link = desktopListIsTheLink ? desktopList() : GioHandlerDatabase::userList();
        const QString file = desktopListIsTheLink ? GioHandlerDatabase::userList() : desktopList();
        startFrom(*m_fixture, {});
        writeAll(file, list);
        QVERIFY(QFile::link(QFileInfo(file).fileName(), link));
        const auto lines = m_fixture->database->userLinesForType(textPlain);
        QVERIFY(lines);

        const AppRef opener = m_fixture->app(QStringLiteral("org.example.Opener"));
        const HandlerResult written = m_fixture->setDefault(opener, textPlain);
        QVERIFY2(written, qPrintable(written ? QString() : written.error().description()));
        QVERIFY(QFileInfo(link).isSymLink());
        const auto changed = MimeAppsList::parse(readAll(file), file);
        QVERIFY(changed);
        QCOMPARE(changed->values(MimeAppsList::defaultApplications, textPlain),
                 QStringList{QStringLiteral("org.example.Opener.desktop")});
        verifyGioAgrees(*m_fixture, textPlain, opener.bundleID);

        undoOfOneFile(*lines, opener, link, file, list);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(lines->lists.size(), 1);
        QCOMPARE(lines->lists.first().name, QStringLiteral("mimeapps.list"));
        QVERIFY(QFile::remove(link));
    }

    // 24e. A record the previous version made in such a home holds the file's lines twice, once for each
    // list, and its change took the desktop's default out of the very file it had just made the app the
    // default in. The undo of that record puts the file back byte for byte, and is done.
    void restoreUserLines_oneFileRecordedTwice_putsTheFileBackExactly_data()
    {
        listsThatAreOneFile_areChangedRecordedAndUndoneAsOneList_data();
    }
    void restoreUserLines_oneFileRecordedTwice_putsTheFileBackExactly()
    {
        QFETCH(bool, desktopListIsTheLink);
        QFETCH(QByteArray, list);
        const QString link = desktopListIsTheLink ? desktopList() : GioHandlerDatabase::userList();
        const QString file = desktopListIsTheLink ? GioHandlerDatabase::userList() : desktopList();
        // The previous version read the one file through both names, as it reads two files that say the same.
        startFrom(*m_fixture, list, list);
        const auto lines = m_fixture->database->userLinesForType(textPlain);
        QVERIFY(lines);
        QCOMPARE(lines->lists.size(), 2);
        // The file as its change left it: the app made the default, then that default taken out again.
        auto left = MimeAppsList::parse(list, file);
        QVERIFY(left);
        QVERIFY(left->setDefault(textPlain, QStringLiteral("org.example.Opener.desktop")));
        QVERIFY(left->removeDefault(textPlain));
        QVERIFY(QFile::remove(link));
        writeAll(file, left->text());
        QVERIFY(QFile::link(QFileInfo(file).fileName(), link));

        const AppRef opener = m_fixture->app(QStringLiteral("org.example.Opener"));
        undoOfOneFile(*lines, opener, link, file, list);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QFile::remove(link));
    }

    // 24c. Two names each the other's alias (the keyring's application/pkcs12 and application/x-pkcs12):
    // earlier versions knew .p12 files by the one name and recorded the lines of the other, the one the
    // desktop reads. Such a record still goes back, byte for byte, under the name it was read from.
    void restoreUserLines_recordOfTheOtherName_goesBackUnderIt()
    {
        const QString recorded = QStringLiteral("application/x-pkcs12");
        const QString asked = QStringLiteral("application/pkcs12");
        if (!DeclaredMimeTypes::current().namesOf(asked).contains(recorded))
            QSKIP("this MIME database does not make application/pkcs12 and application/x-pkcs12 one type");
        const QByteArray user(
            "# mine\n[Default Applications]\napplication/x-pkcs12=org.example.Viewer.desktop;\n");
        startFrom(*m_fixture, user);
        const auto lines = m_fixture->database->userLinesForType(recorded);
        QVERIFY(lines);
        QCOMPARE(lines->key, recorded);
        const AppRef opener = m_fixture->app(QStringLiteral("org.example.Opener"));
        QVERIFY(m_fixture->setDefault(opener, recorded));
        QVERIFY(readAll(GioHandlerDatabase::userList()) != user);

        const auto restored = m_fixture->database->restoreUserLinesForType(*lines, asked, {opener.bundleID},
                                                                           PreviousDefault::WhereItStands);
        QVERIFY2(restored, qPrintable(restored ? QString() : restored.error().sentence));
        QCOMPARE(readAll(GioHandlerDatabase::userList()), user);
    }

    // 25. The desktop's own list had a line the change took out, and cannot be read now: the line cannot go
    // back, so nothing is written, and the sentence names the list.
    void restoreUserLines_desktopListThatCannotBeReadNow_isNamedAndNothingWritten()
    {
        const QByteArray user("[Default Applications]\ntext/plain=org.example.Viewer.desktop;\n");
        startFrom(*m_fixture, user, "[Default Applications]\ntext/plain=org.example.Editor.desktop;\n");
        const auto lines = m_fixture->database->userLinesForType(textPlain);
        QVERIFY(lines);
        const AppRef opener = m_fixture->app(QStringLiteral("org.example.Opener"));
        QVERIFY(m_fixture->setDefault(opener, textPlain));
        const QByteArray changed = readAll(GioHandlerDatabase::userList());
        writeAll(desktopList(), "this line is no key\n[Default Applications]\n");

        const auto restored = m_fixture->database->restoreUserLinesForType(
            *lines, textPlain, {opener.bundleID}, PreviousDefault::WhereItStands);
        QVERIFY(!restored);
        QVERIFY(!restored.error().forGood);
        QVERIFY2(restored.error().sentence.startsWith(desktopList() + u' '),
                 qPrintable(restored.error().sentence));
        QCOMPARE(readAll(GioHandlerDatabase::userList()), changed);
        QFile::remove(desktopList());
    }

    // 26. A line that holds what no recorded line may hold is not recorded: the lines are not kept at all,
    // rather than kept to be refused by the undo.
    void userLines_withAControlCharacter_areNotRecorded_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("a tab") << QByteArray("text/plain=org.example.Viewer.desktop;\t");
        QTest::newRow("a delete") << QByteArray("text/plain=org.example.Viewer.desktop;\x7f");
        QTest::newRow("a C1 control") << QByteArray("text/plain=org.example.Viewer.desktop;\xc2\x85");
        QTest::newRow("a line separator") << QByteArray("text/plain=org.example.Viewer.desktop;\xe2\x80\xa8");
    }
    void userLines_withAControlCharacter_areNotRecorded()
    {
        QFETCH(QByteArray, line);
        startFrom(*m_fixture, "[Default Applications]\n" + line + "\nimage/png=a.desktop;\n");
        QCOMPARE(m_fixture->database->userLinesForType(textPlain), std::nullopt);
        QVERIFY(m_fixture->database->userLinesForType(QStringLiteral("image/png")));
    }

private:
    std::unique_ptr<GioHandlersFixture> m_fixture;
    AppRef m_editor;
    AppRef m_viewer;
};

// GNOME names the desktop-specific list gnome-mimeapps.list.
QUORVALEN_TEST_MAIN_ON_DESKTOP(TestHandlerWrites, QStringLiteral("GNOME"))
#include "tst_handlerwrites.moc"
