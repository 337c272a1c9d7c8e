#include "RandomHome.h"
#include "TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QTest>

#include <QThread>

#include <atomic>
#include <expected>
#include <optional>
#include <thread>
#include <vector>

// The handler index against GIO itself, over homes made up from seeds: every question about every home must
// get GIO's answer. GIO reads the XDG folders once per process, so each home is asked about in a process of
// its own (the probe), which asks GIO and the index the same questions. Some homes change between rounds
// of questions: the index, running on, must keep GIO's answers from a fresh process. A mismatch is shrunk to
// the few files that still show it and printed with its seed.
//
// QUORVALEN_DIFF_HOMES (default 300) and QUORVALEN_DIFF_FIRST_SEED (default 1) choose the homes,
// QUORVALEN_DIFF_JOBS how many probes run at once (default: one per core); `make difftest` runs many more.
namespace {

struct Disagreement
{
    int change = 0; // the changes made before the question
    QString question;
    QString gio;
    QString index;
};

struct Outcome
{
    quint64 seed = 0;
    QString failure; // the probe did not run
    std::optional<Disagreement> disagreement;
    int questions = 0;
};

QString probe()
{
    return QStringLiteral(QUORVALEN_HANDLER_PROBE);
}

// Runs the probe over a written home; each line is kind, key, GIO's answer, the index's answer.
std::expected<QList<QStringList>, QString> ask(const QString& root)
{
    QProcess process;
    process.start(probe(), {root});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::unexpected(QStringLiteral("the probe failed: ") +
                               QString::fromUtf8(process.readAllStandardError()));
    QList<QStringList> answers;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        const QStringList fields = QString::fromUtf8(line).split(u'\t');
        if (fields.size() != 4)
            return std::unexpected(QStringLiteral("the probe answered: ") + QString::fromUtf8(line));
        answers.append(fields);
    }
    return answers;
}

std::optional<Disagreement> firstDisagreement(const QList<QStringList>& answers, const QString& root)
{
    int change = 0;
    for (const QStringList& answer : answers) {
        if (answer[0] == QLatin1String("change"))
            change = answer[1].toInt();
        else if (answer[2] != answer[3]) {
            QString question = answer[0] + u' ' + answer[1];
            return Disagreement{change, question.replace(root, QStringLiteral("@")), answer[2], answer[3]};
        }
    }
    return std::nullopt;
}

QString folderFor(const QString& name)
{
    const QString folder = QDir(TestHome::root()).filePath(QStringLiteral("homes/") + name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

Outcome compare(quint64 seed)
{
    Outcome outcome;
    outcome.seed = seed;
    const RandomHome home = RandomHome::generate(seed);
    outcome.questions = int(home.questions.size());
    const QString root = folderFor(QString::number(seed));
    home.write(root);
    const auto answers = ask(root);
    if (!answers)
        outcome.failure = answers.error();
    else
        outcome.disagreement = firstDisagreement(*answers, root);
    if (outcome.failure.isEmpty() && !outcome.disagreement)
        QDir(root).removeRecursively();
    return outcome;
}

// Only the question, after the changes made before it.
QStringList askedAlone(const Disagreement& disagreement)
{
    QStringList questions;
    for (int n = 1; n <= disagreement.change; ++n)
        questions.append(QStringLiteral("change %1").arg(n));
    return questions << disagreement.question;
}

// Whether the home, asked only the one question, still gets two answers.
bool stillDisagrees(const RandomHome& home, const Disagreement& question)
{
    RandomHome trial = home;
    trial.questions = askedAlone(question);
    const QString root = folderFor(QStringLiteral("shrinking"));
    trial.write(root);
    const auto answers = ask(root);
    return answers && firstDisagreement(*answers, root).has_value();
}

// Takes away whole files, then single lines, as long as the question keeps its two answers: what is left
// is what shows the difference.
RandomHome shrink(RandomHome home, const Disagreement& question)
{
    QElapsedTimer spent;
    spent.start();
    const auto withinBudget = [&] { return spent.elapsed() < 120000; };

    bool progress = true;
    while (progress && withinBudget()) {
        progress = false;
        for (const QString& path : home.files.keys()) {
            RandomHome trial = home;
            trial.files.remove(path);
            trial.executables.removeAll(path);
            if (withinBudget() && stillDisagrees(trial, question)) {
                home = trial;
                progress = true;
            }
        }
        for (const QString& path : home.links.keys()) {
            RandomHome trial = home;
            trial.links.remove(path);
            if (withinBudget() && stillDisagrees(trial, question)) {
                home = trial;
                progress = true;
            }
        }
        for (const QString& path : home.files.keys()) {
            QList<QByteArray> lines = home.files.value(path).split('\n');
            for (qsizetype i = lines.size() - 1; i >= 0 && withinBudget(); --i) {
                QList<QByteArray> fewer = lines;
                fewer.removeAt(i);
                RandomHome trial = home;
                trial.files.insert(path, fewer.join('\n'));
                if (stillDisagrees(trial, question)) {
                    home = trial;
                    lines = fewer;
                    progress = true;
                }
            }
        }
    }
    return home;
}

int fromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

class TestHandlerIndexGio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void generatedHomesGetGiosAnswers()
    {
        const int homes = fromEnvironment("QUORVALEN_DIFF_HOMES", 300);
        const int firstSeed = fromEnvironment("QUORVALEN_DIFF_FIRST_SEED", 1);
        QElapsedTimer timer;
        timer.start();

        QList<Outcome> outcomes(homes);
        std::atomic<int> next{0};
        std::vector<std::thread> workers;
        const int threads = std::max(1, fromEnvironment("QUORVALEN_DIFF_JOBS", QThread::idealThreadCount()));
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&] {
                for (int i = next++; i < homes; i = next++)
                    outcomes[i] = compare(quint64(firstSeed + i));
            });
        }
        for (std::thread& worker : workers)
            worker.join();

        qsizetype questions = 0;
        QList<Outcome> bad;
        for (const Outcome& outcome : std::as_const(outcomes)) {
            questions += outcome.questions;
            if (!outcome.failure.isEmpty() || outcome.disagreement)
                bad.append(outcome);
        }
        qInfo("%d homes, %lld questions, %lld disagreements, %.1f s", homes, qlonglong(questions),
              qlonglong(bad.size()), double(timer.elapsed()) / 1000.0);
        if (bad.isEmpty())
            return;

        for (const Outcome& outcome : bad.mid(0, 10)) {
            if (!outcome.failure.isEmpty())
                qWarning("seed %llu: %s", outcome.seed, qPrintable(outcome.failure));
            else
                qWarning("seed %llu: %s after %d changes\n  GIO:   %s\n  index: %s", outcome.seed,
                         qPrintable(outcome.disagreement->question), outcome.disagreement->change,
                         qPrintable(outcome.disagreement->gio), qPrintable(outcome.disagreement->index));
        }
        const Outcome& first = bad.first();
        if (first.disagreement) {
            const RandomHome reduced = shrink(RandomHome::generate(first.seed), *first.disagreement);
            RandomHome asked = reduced;
            asked.questions = askedAlone(*first.disagreement);
            const QString root = folderFor(QStringLiteral("reduced"));
            asked.write(root);
            const auto answers = ask(root);
            const auto left = answers ? firstDisagreement(*answers, root) : std::nullopt;
            qWarning("seed %llu, reduced home for \"%s\" after %d changes (GIO: %s, index: %s):\n%s",
                     first.seed, qPrintable(first.disagreement->question), first.disagreement->change,
                     qPrintable(left ? QString(left->gio).replace(root, QStringLiteral("@")) : QString()),
                     qPrintable(left ? QString(left->index).replace(root, QStringLiteral("@")) : QString()),
                     qPrintable(reduced.describe()));
        }
        QFAIL(qPrintable(QStringLiteral("%1 of %2 homes disagree with GIO; the first is seed %3")
                             .arg(bad.size())
                             .arg(homes)
                             .arg(first.seed)));
    }
};

QUORVALEN_TEST_MAIN(TestHandlerIndexGio)
#include "tst_handlerindexgio.moc"
