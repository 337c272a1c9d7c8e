/*
 * Drives the router introduction with key presses and mouse clicks, then reads the outcome from
 * the dialog's result, the model's router mode and the stored setting. Each test builds its own
 * Sheet, which stores the starting mode, starts a model on it and waits until the opened view is
 * active, so input can be sent at once. The key test runs from a table of start state, key and
 * outcome; the others start with router mode off and check buttons, links, label geometry and the
 * drawn look.
 */
#include "OpenedLinks.h"
#include "SettingsTestSupport.h"

#include "AppCopy.h"
#include "LinkButton.h"
#include "RouterIntroView.h"
#include "WidgetTestMain.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// The introduction presented as a sheet of a main window, the way the detail root opens it.
struct Sheet
{
    ModelWorld world;
    std::unique_ptr<AppModel> model;
    // Declared after the model so that it is destroyed first and takes its child view along while
    // the model the view was built on still exists.
    QWidget mainWindow;
    RouterIntroView* view = nullptr;
    QList<bool> routerModeChanges;

    // The setting is stored before the model starts, so the model begins in that mode. The
    // callback is attached after the start, so routerModeChanges holds only what happens from then
    // on.
    explicit Sheet(bool routerModeOn = false)
    {
        world.defaults->setValue(QStringLiteral("routerMode"), routerModeOn);
        model = world.start();
        model->setOnRouterModeChange([this](bool on) { routerModeChanges.append(on); });
        mainWindow.resize(800, 600);
        activate(mainWindow);
        view = new RouterIntroView(*model, &mainWindow);
        view->open();
        waitUntilActive(*view);
    }
};

} // namespace

// The router introduction: Return turns router mode on and closes, Escape only closes, and the texts wrap.
class TestRouterIntro : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keys_data()
    {
        QTest::addColumn<bool>("alreadyOn");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QList<bool>>("told");
        QTest::addColumn<int>("result");
        QTest::newRow("Return turns it on")
            << false << int(Qt::Key_Return) << true << QList<bool>{true} << int(QDialog::Accepted);
        QTest::newRow("Escape changes nothing")
            << false << int(Qt::Key_Escape) << false << QList<bool>() << int(QDialog::Rejected);
        QTest::newRow("already on: Return only closes")
            << true << int(Qt::Key_Return) << true << QList<bool>() << int(QDialog::Accepted);
    }

    void keys()
    {
        QFETCH(bool, alreadyOn);
        QFETCH(int, key);
        QFETCH(bool, on);
        QFETCH(QList<bool>, told);
        QFETCH(int, result);
        Sheet sheet(alreadyOn);
        QCOMPARE(sheet.view->windowModality(), Qt::WindowModal);
        QSignalSpy finished(sheet.view, &QDialog::finished);
        // Needs the sheet to be active, which Sheet waits for: without a focused widget there
        // would be nothing to send the key to.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), result);
        QVERIFY(!sheet.view->isVisible());
        QCOMPARE(sheet.model->isRouterMode(), on);
        QCOMPARE(sheet.routerModeChanges, told);
        QCOMPARE(sheet.world.defaults->boolValue(QStringLiteral("routerMode")), std::optional(on));
    }

    void buttons_notNowFirstAtTheTrailingEdge()
    {
        Sheet sheet;
        auto* notNow = child<QPushButton>(*sheet.view, "notNow");
        auto* turnOn = child<QPushButton>(*sheet.view, "turnOn");
        QVERIFY(turnOn->isDefault());
        QVERIFY(!notNow->isDefault() && !notNow->autoDefault());
        QVERIFY(notNow->geometry().right() < turnOn->geometry().left());
        // QRect::right() is the last pixel inside, hence the extra 1: in a sheet 400 wide with a
        // margin of 24, the button ends at pixel 375.
        QCOMPARE(turnOn->geometry().right(), sheet.view->width() - 24 - 1);
        QTest::mouseClick(notNow, Qt::LeftButton);
        QVERIFY(!sheet.view->isVisible());
        QVERIFY(!sheet.model->isRouterMode());
    }

    void links_openTheSecuritySectionAndSupport()
    {
        OpenedLinks opened;
        Sheet sheet;
        // The comparison below depends on order, so the security link has to come before the
        // support link in the view's object tree.
        for (LinkButton* link : sheet.view->findChildren<LinkButton*>())
            QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(opened.urls, QList<QUrl>({AppCopy::RouterIntro::securityURL(), AppCopy::App::supportURL()}));
        QCOMPARE(AppCopy::RouterIntro::securityURL().fragment(), QStringLiteral("security"));
        QVERIFY(sheet.view->isVisible());
    }

    void texts_wrapInsideTheWidthAndShowWhole()
    {
        Sheet sheet;
        QCOMPARE(sheet.view->width(), RouterIntroView::sheetWidth);
        for (const QLabel* label : sheet.view->findChildren<QLabel*>()) {
            if (!label->wordWrap())
                continue;
            // A label that ends flush with the 24 pixel margin has its last pixel at sheetWidth -
            // 25 and still passes.
            QVERIFY(label->geometry().right() < RouterIntroView::sheetWidth - 24);
            // Every line shows, and no label is stretched past its lines.
            QVERIFY2(label->height() == label->heightForWidth(label->width()), qPrintable(label->text()));
        }
    }

    void looks()
    {
        Sheet sheet;
        const QString failure = lookFailure(*sheet.view, QStringLiteral("router-intro"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestRouterIntro)
#include "moc_OpenedLinks.cpp"
#include "tst_routerintro.moc"
