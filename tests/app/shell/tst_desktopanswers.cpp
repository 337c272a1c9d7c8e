#include "AssocEnvironment.h"
#include "BundleDeclarations.h"
#include "FixtureApps.h"
#include "GioMime.h"
#include "LaunchServicesTypes.h"
#include "LinuxPlatform.h"
#include "MimeContentTypes.h"
#include "OwnBundle.h"
#include "OwnDesktopEntry.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "UTIResolver.h"
#include "XvfbSession.h"

#include <QCoroTask>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <list>

// Starting Quorvalen changes nothing it does not record: in a home whose apps declare types that have no
// explicit default, what the desktop's own tools say about every type Quorvalen declares is the same before
// and after the real program's first start, and after a change made in router mode and its undo.
class TestDesktopAnswers : public QObject
{
    Q_OBJECT

    // What the desktop says about one type: `gio mime` whole, and `xdg-mime query default`.
    struct Answer
    {
        QString gio;
        QString gioDefault;
        QString xdgDefault;
    };

    QStringList m_types;
    QMap<QString, Answer> m_before;
    const QString pdf = QStringLiteral("application/pdf");

    // Where a session bus would be: nothing listens there, so no tool reaches or starts one.
    static QProcessEnvironment toolEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") +
                               QDir(TestHome::root()).filePath(QStringLiteral("no-session-bus")));
        return environment;
    }

    // Asks both tools about every type, several questions at a time: xdg-mime is a shell script that starts
    // a dozen programs per question.
    QMap<QString, Answer> answers() const
    {
        struct Question
        {
            QString type;
            bool gio;
        };
        QList<Question> questions;
        for (const QString& type : m_types) {
            questions.append({type, true});
            questions.append({type, false});
        }
        QMap<QString, Answer> answers;
        std::list<std::pair<Question, std::unique_ptr<QProcess>>> running;
        const auto finish = [&](const Question& question, QProcess& tool) {
            if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
                qFatal("%s did not finish", qPrintable(tool.program()));
            const QString output = QString::fromUtf8(tool.readAllStandardOutput());
            Answer& answer = answers[question.type];
            if (!question.gio) {
                answer.xdgDefault = output.trimmed();
                return;
            }
            answer.gio = output;
            for (const QString& line : output.split(u'\n'))
                if (line.startsWith(QLatin1String("Default application for")))
                    answer.gioDefault = line.mid(line.lastIndexOf(QLatin1String(": ")) + 2).trimmed();
        };
        const qsizetype atOnce = std::max(2, QThread::idealThreadCount());
        for (const Question& question : questions) {
            if (qsizetype(running.size()) == atOnce) {
                finish(running.front().first, *running.front().second);
                running.pop_front();
            }
            auto tool = std::make_unique<QProcess>();
            tool->setProcessEnvironment(toolEnvironment());
            if (question.gio)
                tool->start(QStringLiteral("gio"), {QStringLiteral("mime"), question.type});
            else
                tool->start(QStringLiteral("xdg-mime"),
                            {QStringLiteral("query"), QStringLiteral("default"), question.type});
            running.emplace_back(question, std::move(tool));
        }
        for (auto& [question, tool] : running)
            finish(question, *tool);
        return answers;
    }

    // The types whose answers differ from those before, each with both answers; `defaultsOnly` names the
    // types whose lists of apps may differ as long as the defaults do not.
    QStringList differences(const QMap<QString, Answer>& after, const QStringList& defaultsOnly = {}) const
    {
        QStringList differences;
        for (const QString& type : m_types) {
            const Answer& was = m_before[type];
            const Answer& is = after[type];
            const bool same = was.gioDefault == is.gioDefault && was.xdgDefault == is.xdgDefault &&
                              (defaultsOnly.contains(type) || was.gio == is.gio);
            if (!same)
                differences.append(QStringLiteral("%1: was [%2|%3] %4 is [%5|%6] %7")
                                       .arg(type, was.gioDefault, was.xdgDefault, was.gio, is.gioDefault,
                                            is.xdgDefault, is.gio));
        }
        return differences;
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xdg-mime"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QString::fromLatin1(tool) +
                                 QStringLiteral(" is not installed (scripts/install-deps.sh installs it)")));
        }
        QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));

        // Every type Quorvalen declares, as the desktop names it, and the links it declares.
        const BundleInfo own = OwnBundle::install(PlistReader());
        const auto database = MimeContentTypes::shared();
        for (const QString& identifier :
             BundleDeclarations::types(own, UTIResolver(std::make_shared<LaunchServicesTypes>(database)))) {
            const QString name = database->bridge().mimeName(identifier);
            if (!name.isEmpty() && !m_types.contains(name))
                m_types.append(name);
        }
        for (const QString& scheme : {QStringLiteral("http"), QStringLiteral("https")})
            m_types.append(MimeBridge::schemeType(scheme));
        QVERIFY(m_types.contains(pdf));

        // Apps that declare some of them, none with an explicit default; a few types no app declares.
        QStringList viewer{pdf};
        QStringList editor;
        for (qsizetype i = 0; i < m_types.size() - 6; ++i) {
            if (i % 2 == 0)
                viewer.append(m_types[i]);
            if (i % 3 == 0 && m_types[i] != pdf)
                editor.append(m_types[i]);
        }
        FixtureApps::install({QStringLiteral("org.example.Viewer"), QStringLiteral("Viewer"), viewer});
        FixtureApps::install({QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), editor});
        FixtureApps::install({QStringLiteral("org.example.Browser"),
                              QStringLiteral("Browser"),
                              {QStringLiteral("text/html"), QStringLiteral("x-scheme-handler/http"),
                               QStringLiteral("x-scheme-handler/https")}});
        FixtureApps::refreshDatabase();
        m_before = answers();
        QCOMPARE(m_before[pdf].gioDefault, QStringLiteral("org.example.Viewer.desktop"));
    }

    // The real program, started as a person starts it, up to its first paint: it registers its own entry and
    // reads every handler, and no answer of the desktop changes.
    void firstStart_changesNoAnswer()
    {
        QProcessEnvironment changes;
        changes.insert(QStringLiteral("QUORVALEN_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        changes.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       toolEnvironment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));
        auto start = XvfbSession::shared().start(QStringLiteral(QUORVALEN_BINARY), {}, changes);
        QVERIFY(start->waitForFinished(120000));
        QCOMPARE(start->exitCode(), 0);
        QVERIFY(start->readAllStandardOutput().contains("painted\n"));
        const QString entry =
            QDir(TestHome::dataHome()).filePath(QStringLiteral("applications/") + OwnDesktopEntry::fileName);
        QVERIFY(QFile::exists(entry));

        const QStringList changed = differences(answers());
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u'\n')));
    }

    // Router mode routes PDF files to the editor (Quorvalen becomes their default, recorded), and the undo
    // puts the viewer back: every default is what it was. Quorvalen stays among the apps listed for PDF
    // files, as the desktop's own default setting leaves it.
    void routerModeChangeAndUndo_changeNoDefault()
    {
        const ProxyApp proxy = OwnEntryFixture::install();
        const std::shared_ptr<UserDefaults> defaults = LinuxPlatform::standardDefaults();
        const AssocEnvironment env =
            AssocEnvironment::live(proxy, std::nullopt, defaults, LinuxPlatform::ports());
        RouterSettings(defaults).setOn(true);

        const Target target = Target::ext(QStringLiteral("pdf"));
        auto reading = env.readCache({target}, {}, {});
        const HandlerCache cache = QCoro::waitFor(std::move(reading));
        const auto resolved = cache.resolved.constFind(target.key());
        QVERIFY(resolved != cache.resolved.constEnd());
        const auto editor = env.registry()->application(QStringLiteral("org.example.Editor"));
        QVERIFY(editor);
        AssociationEngine engine = env.engine();
        auto applying = engine.apply({*resolved}, *editor, QStringLiteral("PDF"));
        const QList<ApplyResult> applied = QCoro::waitFor(std::move(applying));
        QCOMPARE(applied.size(), 1);
        QCOMPARE(applied.first().status, ApplyStatus::proxied());
        QCOMPARE(GioMime::query(pdf).defaultDesktopFile, OwnDesktopEntry::fileName);

        AssociationEngine undoing = env.engine();
        const auto latest = env.snapshots()->latest();
        QVERIFY(latest);
        auto reverting = undoing.revert(*latest);
        const QList<ApplyResult> reverted = QCoro::waitFor(std::move(reverting));
        QCOMPARE(reverted.size(), 1);
        QCOMPARE(reverted.first().status, ApplyStatus::native());
        QVERIFY(!env.routes()->route(pdf));

        const QStringList changed = differences(answers(), {pdf});
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u'\n')));
    }
};

QUORVALEN_DISPLAY_TEST_MAIN(TestDesktopAnswers)
#include "tst_desktopanswers.moc"
