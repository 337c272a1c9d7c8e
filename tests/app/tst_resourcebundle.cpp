/*
 * Checks how a bundle of translated texts is found among candidate folders and how a text is then
 * read from it. Folders go to BundleFinder, the path it yields is opened as a ResourceBundle, and
 * localizedString is asked for keys while a LocaleScope sets the locale. Most cases write small
 * bundles of their own into folders from TestHome, while those on candidates() and module() depend
 * on the layout of the build tree. One case starts this same executable again, because the call it
 * checks ends the process.
 */
#include "BundleFinder.h"
#include "ResourceBundle.h"
#include "Resources.h"
#include "TestHome.h"
#include "TextFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// Set only in the environment of the child that missingBundle_stopsTheProcess starts. It is what
// keeps that child from starting a child in its turn.
const char* const childCase = "QUORVALEN_TEXTS_CHILD_CASE";

} // namespace

class TestResourceBundle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void locate_takesTheFirstCandidateThatHoldsTheBundle()
    {
        const QString installed = TestHome::makeFolder(QStringLiteral("installed"));
        // This folder stays without a bundle, so it plays the candidate that exists but has to be
        // passed over.
        const QString beside = TestHome::makeFolder(QStringLiteral("beside"));
        const QString executable = TestHome::makeFolder(QStringLiteral("executable"));
        const QString inInstalled = writeTextBundle(installed, {});
        const QString inExecutable = writeTextBundle(executable, {});

        // Two of the three folders hold a bundle here, so only the order of the list can decide
        // the result. The next calls check that an empty folder and a missing candidate are both
        // skipped, and that running out of candidates gives nullopt.
        QCOMPARE(BundleFinder::locate({installed, beside, executable}), inInstalled);
        QCOMPARE(BundleFinder::locate({beside, std::nullopt, executable}), inExecutable);
        QCOMPARE(BundleFinder::locate({std::nullopt, std::nullopt, executable}), inExecutable);
        QCOMPARE(BundleFinder::locate({beside, std::nullopt, beside}), std::nullopt);
    }

    void locate_ignoresAFileWithTheBundlesName()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("file"));
        // An empty plain file takes the bundle's exact name, so a lookup that only asked whether
        // the path exists would accept it.
        QFile file(QDir(folder).filePath(BundleFinder::bundleName()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(BundleFinder::locate({folder}), std::nullopt);
    }

    void candidates_areTheResourcesFoldersThenTheExecutablesFolder()
    {
        const std::vector<std::optional<QString>> candidates = BundleFinder::candidates();
        QCOMPARE(candidates.size(), 3u);
        // Compared as optionals, so the case also holds where there is no resources folder and
        // both sides are nullopt. The second candidate must have a value, because it is
        // dereferenced further down.
        QCOMPARE(candidates[0], Resources::directory());
        QVERIFY(candidates[1].has_value());
        QCOMPARE(candidates[2], QCoreApplication::applicationDirPath());
        // Uninstalled, the build tree's bundle is the one found.
        QCOMPARE(ResourceBundle::module().path(),
                 QFileInfo(QDir(*candidates[1]).filePath(BundleFinder::bundleName())).absoluteFilePath());
    }

    void missingBundle_stopsTheProcess()
    {
        // The child takes this branch and makes the fatal call in its own process. Should the call
        // return, the child's case ends without a failure, and the parent's checks on exit and
        // message catch that.
        if (qEnvironmentVariable(childCase) == QLatin1String("missingBundle")) {
            const QString empty = TestHome::makeFolder(QStringLiteral("empty"));
            BundleFinder::locateOrStop({empty, std::nullopt, empty});
            return; // not reached
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child inherits the whole environment plus the marker. Naming the test function on
        // its command line makes Qt Test run that case alone.
        environment.insert(QString::fromLatin1(childCase), QStringLiteral("missingBundle"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("missingBundle_stopsTheProcess")});
        QVERIFY(child.waitForFinished(60000));
        // Both channels are joined, so the check does not depend on which one carries the message,
        // and the same text explains a failure.
        const QByteArray errors = child.readAllStandardError() + child.readAllStandardOutput();
        // An abort shows as a crash exit and a deliberate stop as a non-zero code; either will do.
        // The message is checked as well, since a child that failed for some other reason would
        // also end this way.
        QVERIFY2(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, errors.constData());
        QVERIFY2(errors.contains("unable to find bundle named Quorvalen_Quorvalen"), errors.constData());
    }

    void localizedString_missingKeyReadsAsTheKey()
    {
        const QString bundlePath = writeTextBundle(TestHome::makeFolder(QStringLiteral("missing")),
                                                   {{QStringLiteral("en"), QByteArray("common.ok = OK\n")}});
        // The scope has to stay alive across the reads below, since localizedString takes no
        // locale of its own.
        const LocaleScope english{QLocale(QLocale::English, QLocale::UnitedStates)};
        const std::optional<ResourceBundle> bundle = ResourceBundle::open(bundlePath);
        QVERIFY(bundle);
        QCOMPARE(bundle->localizedString(QStringLiteral("common.ok")), QStringLiteral("OK"));
        QCOMPARE(bundle->localizedString(QStringLiteral("sidebar.apps")), QStringLiteral("sidebar.apps"));
    }

    void localizedString_matchesRegionThenLanguageThenEnglish_data()
    {
        QTest::addColumn<QStringList>("carried");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        // Each row gives the languages the bundle carries, the locale in force and the language
        // whose table should answer. A "-" means that no table had the text.
        const QStringList all{QStringLiteral("en"), QStringLiteral("pt"), QStringLiteral("pt-BR")};
        const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
        QTest::newRow("region") << all << brazil << QStringLiteral("pt-BR");
        QTest::newRow("language") << QStringList{QStringLiteral("en"), QStringLiteral("pt")} << brazil
                                  << QStringLiteral("pt");
        QTest::newRow("language for another region")
            << all << QLocale(QLocale::Portuguese, QLocale::Portugal) << QStringLiteral("pt");
        // Both zh-Hans and zh are carried, so the row shows that a match on the script comes
        // before one on the bare language.
        QTest::newRow("script") << QStringList{QStringLiteral("en"), QStringLiteral("zh-Hans"),
                                               QStringLiteral("zh")}
                                << QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China)
                                << QStringLiteral("zh-Hans");
        QTest::newRow("English") << all << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("en");
        // German finds neither its own table nor an English one here, and Portuguese must not step
        // in just because it is the only table there is.
        QTest::newRow("no English") << QStringList{QStringLiteral("pt")} << QLocale(QLocale::German)
                                    << QStringLiteral("-");
    }
    void localizedString_matchesRegionThenLanguageThenEnglish()
    {
        QFETCH(QStringList, carried);
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        QHash<QString, QByteArray> tables;
        // Every table holds its own language as the text, such as "which = pt-BR", so the text
        // read back names the table it came from.
        for (const QString& language : carried)
            tables.insert(language, "which = " + language.toUtf8());
        const std::optional<ResourceBundle> bundle =
            ResourceBundle::open(writeTextBundle(TestHome::makeFolder(QStringLiteral("languages")), tables));
        QVERIFY(bundle);
        const LocaleScope scope{locale};
        const QString read = bundle->localizedString(QStringLiteral("which"));
        // A missing key reads as the key itself, so getting "which" back means no table matched.
        // It is turned into "-" to suit the "no English" row.
        QCOMPARE(read == QLatin1String("which") ? QStringLiteral("-") : read, expected);
    }

    void localizedString_followsATableChangedOnDisk()
    {
        const QString bundlePath = writeTextBundle(TestHome::makeFolder(QStringLiteral("changed")),
                                                   {{QStringLiteral("en"), QByteArray("a = 1\n")}});
        const LocaleScope english{QLocale(QLocale::English)};
        const std::optional<ResourceBundle> bundle = ResourceBundle::open(bundlePath);
        // This read comes before the rewrite on purpose: it gives the bundle the chance to load
        // the old table, which the second read must not be answered from.
        QCOMPARE(bundle->localizedString(QStringLiteral("b")), QStringLiteral("b"));
        // writeTextBundle takes the parent folder, so passing the bundle's parent overwrites the
        // same bundle while the object opened above stays in use.
        writeTextBundle(QFileInfo(bundlePath).path(), {{QStringLiteral("en"), QByteArray("a = 1\nb = 2\n")}});
        QCOMPARE(bundle->localizedString(QStringLiteral("b")), QStringLiteral("2"));
    }

    void englishFolder_opensAsABundleOfItsOwn()
    {
        const QString withEnglish =
            writeTextBundle(TestHome::makeFolder(QStringLiteral("en")),
                            {{QStringLiteral("en"), QByteArray("group.other = Other Files\n")},
                             {QStringLiteral("de"), QByteArray("group.other = Andere\n")}});
        // With German in force the two bundles give different answers to one key: the inner one
        // can only read "Other Files", while the outer one picks "Andere". Under an English locale
        // both would read the same and the case would show nothing.
        const LocaleScope german{QLocale(QLocale::German)};
        const std::optional<ResourceBundle> bundle = ResourceBundle::open(withEnglish);
        const std::optional<QString> englishPath =
            bundle->pathForResource(QStringLiteral("en"), QStringLiteral("lproj"));
        QVERIFY(englishPath);
        const std::optional<ResourceBundle> english = ResourceBundle::open(*englishPath);
        QVERIFY(english);
        QCOMPARE(english->localizedString(QStringLiteral("group.other")), QStringLiteral("Other Files"));
        QCOMPARE(bundle->localizedString(QStringLiteral("group.other")), QStringLiteral("Andere"));

        const QString withoutEnglish =
            writeTextBundle(TestHome::makeFolder(QStringLiteral("no-en")),
                            {{QStringLiteral("de"), QByteArray("group.other = Andere\n")}});
        // Without an English table the lookup has to give nullopt; the German folder is no
        // substitute when en.lproj is asked for by name.
        QCOMPARE(ResourceBundle::open(withoutEnglish)
                     ->pathForResource(QStringLiteral("en"), QStringLiteral("lproj")),
                 std::nullopt);
    }

    void module_hasItsEnglishFolder()
    {
        // Checked first because the next line dereferences the result.
        QVERIFY(ResourceBundle::english());
        QCOMPARE(ResourceBundle::english()->path(),
                 QDir(ResourceBundle::module().path()).filePath(QStringLiteral("en.lproj")));
    }
};

QUORVALEN_TEST_MAIN(TestResourceBundle)
#include "tst_resourcebundle.moc"
