#include "ShellWindowFixture.h"

#include "AppCopy.h"
#include "CapsuleButton.h"
#include "DashboardView.h"
#include "HomeSection.h"
#include "HomeTile.h"
#include "MenuBarController.h"
#include "WidgetTestMain.h"

#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

namespace {

const QDateTime start = QDateTime::currentDateTimeUtc();

// Five recorded changes of pdf, an hour apart, the newest first; each put Viewer back when undone.
void fiveChanges(ModelWorld& world)
{
    for (int i = 1; i <= 5; ++i)
        world.snapshots->save(
            HandlerSnapshot{QString::number(i),
                            start.addSecs(-3600 * (6 - i)),
                            QStringLiteral("Change %1").arg(i),
                            QStringLiteral("Editor"),
                            {HandlerSnapshotEntry{ext(QStringLiteral("pdf")),
                                                  Association::contentType(QStringLiteral("application/pdf")),
                                                  TestApps::app(QStringLiteral("Viewer")).bundleID}}});
}

// Besides the window's own profiles, "Review": pdf with Editor, which changes what opens pdf.
void reviewProfile(ModelWorld& world)
{
    const Runner editor(TestApps::app(QStringLiteral("Editor")));
    world.writeProfiles({Profile{QStringLiteral("work"),
                                 QStringLiteral("Work"),
                                 {ProfileEntry(ext(QStringLiteral("txt")), editor)}},
                         Profile{QStringLiteral("empty"), QStringLiteral("Empty"), {}},
                         Profile{QStringLiteral("review"),
                                 QStringLiteral("Review"),
                                 {ProfileEntry(ext(QStringLiteral("pdf")), editor)}}});
}

DashboardView& home(Window& w)
{
    auto* page = w.window().findChild<DashboardView*>();
    if (!page)
        qFatal("The window shows no home page");
    return *page;
}

QList<HomeTile*> tiles(const HomeSection& section)
{
    QList<HomeTile*> found;
    for (QWidget* tile : section.tiles())
        found.append(static_cast<HomeTile*>(tile));
    return found;
}

// The control at that point of the window, as a click there would reach it.
QWidget* under(Window& w, const QPoint& point)
{
    return w.window().childAt(point);
}

} // namespace

// The home page in the main window as the shell builds it: what its buttons do to the page around them, and
// how its recent changes read.
class TestHomeWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttons_keepThePagesPlace_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("nextTitle");
        QTest::newRow("undo clicked") << QStringLiteral("changes") << false << QStringLiteral("Change 4");
        QTest::newRow("undo by key") << QStringLiteral("changes") << true << QStringLiteral("Change 4");
        QTest::newRow("apply clicked") << QStringLiteral("profiles") << false << QString();
    }
    // Undo (or Apply) takes the focus when clicked and loses it while the change runs; the page must not
    // scroll to whatever takes the focus next, so that a second click at the same place is the next Undo.
    void buttons_keepThePagesPlace()
    {
        QFETCH(QString, section);
        QFETCH(bool, byKey);
        QFETCH(QString, nextTitle);
        Window w(QStringLiteral("dashboard"), [](ModelWorld& world) {
            fiveChanges(world);
            reviewProfile(world);
        });
        waitUntilActive(w.window());
        DashboardView& page = home(w);
        QScrollBar* scroll = page.scrollArea()->verticalScrollBar();
        QVERIFY2(scroll->maximum() > 0, "the page fits the window, so nothing could scroll");

        HomeSection* shown = section == u"changes" ? page.recentChangesSection() : page.profilesSection();
        // Of the profiles, "Review" (the last by name) changes something.
        QWidget* button = tiles(*shown).at(section == u"changes" ? 0 : 1)->accessory();
        QVERIFY(button && button->isEnabled());
        const QPoint place = button->mapTo(&w.window(), button->rect().center());
        const int before = scroll->value();
        const QString newestBefore = w.model->recentChanges().first().id;
        if (byKey) {
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!w.model->isApplying(), 5000);
        Window::turn();
        QVERIFY(w.model->recentChanges().first().id != newestBefore);
        QCOMPARE(scroll->value(), before);

        if (nextTitle.isEmpty())
            return;
        // The next Undo is where the first one was, and it is the newest change's.
        QCOMPARE(tiles(*page.recentChangesSection()).first()->title(), nextTitle);
        QWidget* next = tiles(*page.recentChangesSection()).first()->accessory();
        QCOMPARE(under(w, place), next);
        QTest::mouseClick(next, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w.model->isApplying(), 5000);
        Window::turn();
        QCOMPARE(tiles(*page.recentChangesSection()).first()->title(), QStringLiteral("Change 3"));
        QCOMPARE(scroll->value(), before);
    }

    // A change just made from the status menu is shown as made a moment ago, never as one to come.
    void changeFromTheStatusMenu_readsAsPast()
    {
        Window w(QStringLiteral("dashboard"), reviewProfile);
        QMenu menu;
        w.delegate->menuBar().menuNeedsUpdate(menu);
        QAction* review = nullptr;
        for (QAction* item : menu.actions())
            if (item->text() == u"Review")
                review = item;
        QVERIFY(review);
        review->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!w.model->isApplying(), 5000);
        QTRY_COMPARE(home(w).recentChangesSection()->tiles().size(), 1);
        const QString detail = tiles(*home(w).recentChangesSection()).first()->detail();
        QVERIFY2(detail.endsWith(QStringLiteral(" seconds ago")), qPrintable(detail));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestHomeWindow)
#include "tst_homewindow.moc"
