#include "FileDialogPanels.h"
#include "MessageBoxAlerts.h"
#include "WidgetTestMain.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Acts on the modal window as soon as it is up, as a person would.
template<class Window, class Act>
void whenShown(Act act)
{
    QTimer::singleShot(0, qApp, [act] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window) {
            // Whatever is up must not keep the test waiting.
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            QFAIL("the expected window is not up");
        }
        act(*window);
    });
}

} // namespace

class TestDesktopSeams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void alerts_data()
    {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("pressed"); // -1: Escape
        QTest::addColumn<int>("answer");
        QTest::newRow("OK only") << QStringList() << 0 << 1000;
        QTest::newRow("OK only, escaped") << QStringList() << -1 << 1000;
        QTest::newRow("first of two")
            << QStringList{QStringLiteral("Replace"), QStringLiteral("Keep")} << 0 << 1000;
        QTest::newRow("second of two")
            << QStringList{QStringLiteral("Replace"), QStringLiteral("Keep")} << 1 << 1001;
        QTest::newRow("escaped: the last")
            << QStringList{QStringLiteral("Replace"), QStringLiteral("Keep")} << -1 << 1001;
        QTest::newRow("third of three")
            << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")} << 2 << 1002;
    }
    void alerts()
    {
        QFETCH(QStringList, buttons);
        QFETCH(int, pressed);
        QFETCH(int, answer);
        const Alert alert{Alert::Style::Informational, QStringLiteral("Files changed"),
                          QStringLiteral("Details."), buttons};
        whenShown<QMessageBox>([pressed, buttons](QMessageBox& box) {
            QCOMPARE(box.text(), QStringLiteral("Files changed"));
            QCOMPARE(box.informativeText(), QStringLiteral("Details."));
            QCOMPARE(box.icon(), QMessageBox::Information);
            QCOMPARE(box.buttons().size(), std::max<qsizetype>(buttons.size(), 1));
            QCOMPARE(box.defaultButton()->text(), buttons.isEmpty() ? QStringLiteral("OK") : buttons.first());
            if (pressed < 0)
                QTest::keyClick(&box, Qt::Key_Escape);
            else
                box.buttons()[pressed]->click();
        });
        QCOMPARE(MessageBoxAlerts().run(alert), answer);
    }

    void panels_build()
    {
        QFileDialog application;
        FileDialogPanels::build(
            application, FileDialogPanels::Kind::application,
            PanelRequest{QStringLiteral("Select"), QStringLiteral("Pick an app"), {}, {}, {}, false});
        QCOMPARE(application.fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(application.nameFilters(), QStringList{QStringLiteral("*.desktop")});
        QCOMPARE(application.labelText(QFileDialog::Accept), QStringLiteral("Select"));
        QCOMPARE(application.windowTitle(), QStringLiteral("Pick an app"));

        QFileDialog folder;
        FileDialogPanels::build(folder, FileDialogPanels::Kind::folder, PanelRequest{});
        QCOMPARE(folder.fileMode(), QFileDialog::Directory);
        QVERIFY(folder.testOption(QFileDialog::ShowDirsOnly));
        QCOMPARE(folder.windowTitle(), QStringLiteral("Quorvalen"));

        QFileDialog save;
        const QString directory = TestHome::makeFolder(QStringLiteral("save"));
        FileDialogPanels::build(save, FileDialogPanels::Kind::fileToSave,
                                PanelRequest{{},
                                             {},
                                             directory,
                                             QStringLiteral("Setup.quorvalen"),
                                             {QStringLiteral("*.quorvalen")},
                                             false});
        QCOMPARE(save.acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(save.directory().absolutePath(), directory);
    }

    void panels_pickAndCancel()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("open"));
        const QString file = folder + QStringLiteral("/backup; $(x).quorvalen");
        TestHome::writeFile(file, "{}");
        whenShown<QFileDialog>([file](QFileDialog& dialog) {
            dialog.selectFile(file);
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        QCOMPARE(FileDialogPanels().chooseFileToOpen(PanelRequest{{}, {}, folder, {}, {}, false}), file);
        whenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
        QCOMPARE(FileDialogPanels().chooseFolder(PanelRequest{{}, {}, folder, {}, {}, true}), std::nullopt);
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestDesktopSeams)
#include "tst_desktopseams.moc"
