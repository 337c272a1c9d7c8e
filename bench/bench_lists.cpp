#include "support/AppModelProbe.h"
#include "support/ModelWorld.h"

#include "AppPickerModel.h"
#include "Sectioning.h"
#include "TypeListRow.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

// What a pane does each time it lays out its list: the sections, one display row per model row and one folded
// line per item.
template<class Row, class MakeRow>
qsizetype layOut(const Sectioning::Sections<Row>& sections, MakeRow makeRow)
{
    qsizetype lines = 0;
    for (const auto& section : sections)
        for (const Merged<Row>& item : section.items) {
            QList<TypeListRow> rows;
            rows.reserve(item.rows.size());
            for (const Row& row : item.rows)
                rows.append(makeRow(row));
            lines += TypeListRow::merging(rows).display.isEmpty() ? 0 : 1;
        }
    return lines;
}

// The keystrokes of typing a name into the filter and deleting it again: 16 for "viewer 4", so a figure per
// iteration is 16 keystrokes.
QStringList keystrokes(const QString& word)
{
    QStringList typed;
    for (qsizetype length = 1; length <= word.size(); ++length)
        typed.append(word.left(length));
    for (qsizetype length = word.size() - 1; length >= 0; --length)
        typed.append(word.left(length));
    return typed;
}

} // namespace

// The type lists' work per layout against the model's rebuild of the same rows in the same run: sections,
// display rows and folding for 1,000 type rows (40 apps, 300 content types shared by two extensions each)
// and for 1,000 profile rows; and the app picker's filtering of 500 apps per keystroke, against one 16 ms
// frame and a plain pass of `contains` over the names.
class BenchLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelWorld> m_world;
    std::unique_ptr<AppModel> m_model;
    QList<ProfileRow> m_profileRows;
    QList<AppRef> m_pickerApps;

private Q_SLOTS:
    void initTestCase()
    {
        m_world = std::make_unique<ModelWorld>();
        ModelWorld& world = *m_world;
        QList<AppRef> apps;
        for (int i = 0; i < 40; ++i)
            apps.append(world.app(QStringLiteral("App %1").arg(i, 2, 10, QLatin1Char('0'))));
        const AppRef self = world.app(QStringLiteral("Quorvalen"));
        DiscoveredTypes discovered;
        QList<Target> targets;
        QList<Chooser> choosers;
        // 300 types of two extensions and 400 of one: 1,000 extensions. Every tenth type is held by Quorvalen
        // with a route, every fifteenth asks every time.
        int extension = 0;
        for (int i = 0; i < 700; ++i) {
            const QString type = QStringLiteral("application/x-bench-%1").arg(i);
            QStringList extensions{QStringLiteral("x%1").arg(extension++, 4, 10, QLatin1Char('0'))};
            if (i < 300)
                extensions.append(QStringLiteral("x%1").arg(extension++, 4, 10, QLatin1Char('0')));
            world.type(type, extensions);
            const AppRef& app = apps[i % 40];
            const bool held = i % 10 == 0;
            world.handlers(Association::contentType(type),
                           {app, apps[(i + 1) % 40], apps[(i + 7) % 40], self}, held ? self : app);
            if (held)
                world.routes->set(app, type);
            for (const QString& name : extensions) {
                discovered.extensions.insert(name);
                targets.append(ext(name));
                if (i % 15 == 0)
                    choosers.append(Chooser{ext(name), {Runner(app), Runner(apps[(i + 1) % 40])}, {}});
            }
        }
        world.discovery->found = discovered;
        world.writeChoosers(choosers);
        world.writeGroups({category(QStringLiteral("all"), QStringLiteral("Everything"), targets)});
        m_model = world.start();
        m_model->select(SidebarSelection::allTypes());
        QCOMPARE(m_model->rows().size(), 1000);

        // A profile of the same 1,000 targets, as its rows read: the handler as the entry's app, the choosers
        // as ask lists, every twentieth app no longer installed.
        for (const TargetRow& row : m_model->rows()) {
            ProfileRow entry(row.target);
            entry.resolved = row.resolved;
            entry.sharedWith = row.sharedWith;
            entry.candidates = row.candidates;
            entry.isHeldByProxy = row.isHeldByProxy;
            entry.routedTo = row.routedTo;
            const std::optional<AppRef> app = row.isHeldByProxy ? row.routedTo : row.handler;
            if (app) {
                entry.runnerName = app->name;
                if (qHash(app->bundleID) % 20 != 0)
                    entry.runner = app;
            }
            if (row.isChooser && app)
                entry.ask = {Runner(*app)};
            m_profileRows.append(entry);
        }

        for (int i = 0; i < 500; ++i)
            m_pickerApps.append(
                AppRef{QStringLiteral("org.bench.App%1").arg(i),
                       QStringLiteral("%1 %2")
                           .arg(i % 3 ? QStringLiteral("Viewer") : QStringLiteral("Editor"))
                           .arg(i),
                       QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/app%1.desktop").arg(i))});
    }

    void cleanupTestCase()
    {
        m_model.reset();
        m_world.reset();
    }

    // The floor every figure below is held against: the model rebuilding the 1,000 type rows.
    void modelRebuildOfTypeRows()
    {
        QBENCHMARK
        {
            AppModelProbe::reloadRows(*m_model);
        }
        QCOMPARE(m_model->rows().size(), 1000);
    }

    void typeRowSections()
    {
        const QList<TargetRow> rows = m_model->rows();
        Sectioning::Sections<TargetRow> sections;
        QBENCHMARK
        {
            sections = Sectioning::sections(rows);
        }
        qsizetype items = 0;
        for (const auto& section : sections)
            items += section.items.size();
        QCOMPARE(items, 700);
    }

    void typeRowDisplayRowsAndFolding()
    {
        const QList<TargetRow> rows = m_model->rows();
        const auto sections = Sectioning::sections(rows);
        const QHash<QString, ApplyResult>& results = m_model->resultsByTarget();
        qsizetype lines = 0;
        QBENCHMARK
        {
            lines = layOut(sections, [&results](const TargetRow& row) {
                const auto result = results.constFind(row.id());
                return TypeListRow(row, result == results.cend() ? std::nullopt : std::optional(*result),
                                   true);
            });
        }
        QCOMPARE(lines, 700);
    }

    // Everything a category pane does per layout, in one figure.
    void typeRowPaneLayout()
    {
        const QList<TargetRow> rows = m_model->rows();
        qsizetype lines = 0;
        QBENCHMARK
        {
            lines = layOut(Sectioning::sections(rows),
                           [](const TargetRow& row) { return TypeListRow(row, std::nullopt, true); });
        }
        QCOMPARE(lines, 700);
    }

    void profileRowSections()
    {
        Sectioning::Sections<ProfileRow> sections;
        QBENCHMARK
        {
            sections = Sectioning::sections(m_profileRows);
        }
        QVERIFY(!sections.isEmpty());
    }

    void profileRowPaneLayout()
    {
        qsizetype lines = 0;
        QBENCHMARK
        {
            lines = layOut(Sectioning::sections(m_profileRows),
                           [](const ProfileRow& row) { return TypeListRow(row, true); });
        }
        QVERIFY(lines >= 700);
    }

    // A plain pass of case-insensitive `contains` over the 500 names, per keystroke: the floor of filtering.
    void pickerPlainContainsPerKeystroke()
    {
        const QStringList typed = keystrokes(QStringLiteral("viewer 4"));
        qsizetype found = 0;
        QBENCHMARK
        {
            for (const QString& query : typed)
                for (const AppRef& app : std::as_const(m_pickerApps))
                    found += app.name.contains(query, Qt::CaseInsensitive) ? 1 : 0;
        }
        QVERIFY(found > 0);
    }

    // The picker's model as the filter is typed and deleted, rows removed and inserted as they change.
    void pickerFilteringPerKeystroke()
    {
        const QStringList typed = keystrokes(QStringLiteral("viewer 4"));
        AppPickerModel model;
        model.setChoices(m_pickerApps);
        QBENCHMARK
        {
            for (const QString& query : typed)
                model.setQuery(query);
        }
        QCOMPARE(model.rowCount(), 500);
    }
};

QUORVALEN_TEST_MAIN(BenchLists)
#include "bench_lists.moc"
