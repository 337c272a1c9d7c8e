#include "support/AppModelProbe.h"
#include "support/ModelWorld.h"

#include "Sectioning.h"
#include "TypeList.h"
#include "TypeListRow.h"
#include "WidgetTestMain.h"

#include <QPainter>
#include <QScrollBar>
#include <QTest>

namespace {

// One display line and the targets it stands for.
struct Item
{
    TypeListRow line;
    QList<Target> targets;
    QString id() const { return line.display; }
};

// What the all-types pane hands its list: the model's visible rows in sections, one display line per item.
QList<TypeSection<Item>> displaySections(const QList<TargetRow>& modelRows)
{
    QList<TypeSection<Item>> sections;
    for (const auto& section : Sectioning::sections(modelRows)) {
        TypeSection<Item> shown{section.heading, {}};
        shown.items.reserve(section.items.size());
        for (const Merged<TargetRow>& item : section.items) {
            QList<TypeListRow> rows;
            QList<Target> targets;
            for (const TargetRow& row : item.rows) {
                rows.append(TypeListRow(row, std::nullopt, false));
                targets.append(row.target);
            }
            shown.items.append(Item{TypeListRow::merging(rows), targets});
        }
        sections.append(shown);
    }
    return sections;
}

} // namespace

// The type list over the real model on test doubles, 1,000 rows of 40 apps, one content type each: the list
// built to its first layout; one filter keystroke through to the painted lines, beside the model's own
// re-filter; one paint-drag event over 1,000 lines, beside the model's tick calls for those lines alone.
class BenchTypeList : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelWorld> m_world;
    std::unique_ptr<AppModel> m_model;

    TypeList::Owner<Item> owner()
    {
        TypeList::Owner<Item> made;
        made.canToggle = [](const Item& item) { return !item.line.isUnresolved; };
        made.isEnabled = [](const Item& item) { return item.line.enabled; };
        made.setEnabled = [this](const Item& item, bool value) {
            for (const Target& target : item.targets)
                m_model->setEnabled(value, target);
        };
        made.header = [](const TypeSection<Item>& section) {
            return SectionHeadingView{section.heading, false, {}, {}};
        };
        made.row = [](const Item& item, const RowSelection& selection) {
            TypeItemRow row(item.line);
            row.showsTick = true;
            row.selection = selection;
            return row;
        };
        return made;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_world = std::make_unique<ModelWorld>();
        ModelWorld& world = *m_world;
        QList<AppRef> apps;
        for (int i = 0; i < 40; ++i)
            apps.append(world.app(QStringLiteral("App %1").arg(i, 2, 10, QLatin1Char('0'))));
        DiscoveredTypes discovered;
        QList<Target> targets;
        // 1,000 content types of one extension each: 1,000 rows and 1,000 lines.
        int extension = 0;
        for (int i = 0; i < 1000; ++i) {
            const QString type = QStringLiteral("application/x-bench-%1").arg(i);
            QStringList extensions{QStringLiteral("x%1").arg(extension++, 4, 10, QLatin1Char('0'))};
            world.type(type, extensions);
            world.handlers(Association::contentType(type), {apps[i % 40], apps[(i + 1) % 40]}, apps[i % 40]);
            for (const QString& name : extensions) {
                discovered.extensions.insert(name);
                targets.append(ext(name));
            }
        }
        world.discovery->found = discovered;
        world.writeGroups({category(QStringLiteral("all"), QStringLiteral("Everything"), targets)});
        m_model = world.start();
        m_model->select(SidebarSelection::allTypes());
        QCOMPARE(m_model->visibleRows().size(), 1000);
    }

    void cleanupTestCase()
    {
        m_model.reset();
        m_world.reset();
    }

    // Rows → sections → display rows → item model → first layout, in a list of a window's size.
    void allTypesListToFirstLayout()
    {
        int lines = 0;
        QBENCHMARK
        {
            TypeList list;
            list.setAttribute(Qt::WA_DontShowOnScreen);
            list.resize(800, 700);
            list.show();
            list.setSections(displaySections(m_model->visibleRows()), owner());
            list.doItemsLayout();
            lines = list.lines()->rowCount();
        }
        QCOMPARE(lines, 2 + 40 + 1000);
    }

    // The floor of a keystroke: the model re-filtering its 1,000 rows.
    void modelRefilterPerKeystroke()
    {
        const QStringList typed{QStringLiteral("x0"), QStringLiteral("x01")};
        int i = 0;
        QBENCHMARK
        {
            m_model->setExtensionFilter(typed[i++ % 2]);
        }
        m_model->setExtensionFilter({});
    }

    // One keystroke: re-filter → sections → model update → paint of the visible lines.
    void filterKeystrokeToPaint()
    {
        TypeList list;
        list.setAttribute(Qt::WA_DontShowOnScreen);
        list.resize(800, 700);
        list.show();
        list.setSections(displaySections(m_model->visibleRows()), owner());
        list.doItemsLayout();
        QImage canvas(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        const QStringList typed{QStringLiteral("x0"), QStringLiteral("x01")};
        int i = 0;
        QBENCHMARK
        {
            m_model->setExtensionFilter(typed[i++ % 2]);
            list.setSections(displaySections(m_model->visibleRows()), owner());
            list.doItemsLayout();
            list.viewport()->render(&canvas);
        }
        m_model->setExtensionFilter({});
        QVERIFY(list.elementCount() > 0);
    }

    // The floor of a paint over 1,000 lines: the model's tick calls for the same lines, nothing else.
    void modelSetEnabledForThousandLines()
    {
        QList<Target> all;
        for (const TargetRow& row : m_model->visibleRows())
            all.append(row.target);
        bool value = true;
        QBENCHMARK
        {
            for (const Target& target : std::as_const(all))
                m_model->setEnabled(value, target);
            value = !value;
        }
    }

    // One paint-drag event whose span covers all 1,000 lines: the list tall enough that every line is laid
    // out in its viewport. Each event paints the other tick state, so every line is set each time.
    void paintDragEventAcrossThousandLines()
    {
        TypeList list;
        list.setAttribute(Qt::WA_DontShowOnScreen);
        list.setSections(displaySections(m_model->visibleRows()), owner());
        list.resize(800, 100);
        list.show();
        list.doItemsLayout();
        list.resize(800, list.verticalScrollBar()->maximum() + 200);
        list.doItemsLayout();
        const QRect first = list.elementRect(0);
        const QRect last = list.elementRect(list.elementCount() - 1);
        QBENCHMARK
        {
            list.drag(first.center(), last.center());
            list.endDrag();
            // The pane rebuilds its list once the ticks changed.
            list.setSections(displaySections(m_model->visibleRows()), owner());
        }
        QVERIFY(list.frames().size() == 1000);
    }
};

QUORVALEN_WIDGET_TEST_MAIN(BenchTypeList)
#include "bench_typelist.moc"
