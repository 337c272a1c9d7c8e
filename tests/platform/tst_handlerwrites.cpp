#include "GioHandlersFixture.h"
#include "GioMime.h"
#include "MimeAppsFile.h"
#include "MimeContentTypes.h"
#include "TestHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>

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
// `expectedDefault` for text/plain, so the case begins from a known state.
void startFrom(const GioHandlersFixture& f, const QByteArray& userList,
               const QByteArray& desktopSpecific = {}, const QString& expectedDefault = {})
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
        const auto current = f.database->defaultApplicationForType(textPlain);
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

} // namespace

class TestHandlerWrites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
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
        QCOMPARE(readAll(target),
                 QByteArray("# from my dotfiles\n"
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
        const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/mimeapps_writer");
        constexpr int count = 40;
        QProcess first;
        QProcess second;
        first.start(writer, {list, QStringLiteral("a"), QString::number(count)});
        second.start(writer, {list, QStringLiteral("b"), QString::number(count)});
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
        const auto parsed = MimeAppsList::parse(readAll(list), list);
        QCOMPARE(parsed->values(MimeAppsList::defaultApplications, QStringLiteral("image/png")),
                 QStringList{QStringLiteral("org.example.Viewer.desktop")});
        QCOMPARE(parsed->values(MimeAppsList::defaultApplications, textPlain), QStringList{editorFile});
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

private:
    std::unique_ptr<GioHandlersFixture> m_fixture;
    AppRef m_editor;
    AppRef m_viewer;
};

QUORVALEN_TEST_MAIN(TestHandlerWrites)
#include "tst_handlerwrites.moc"
