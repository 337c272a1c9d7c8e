/*
 * Runs the real message boxes, application panel and file dialogs and checks what their callers
 * get back. A modal call does not return until its window closes, so each test first registers a
 * whenShown callback, which inspects the window and ends it, and then makes the call. The
 * callbacks may capture locals by reference because those outlive the blocking call. A failed
 * check inside a callback leaves just the callback, so the enclosing test goes on and compares the
 * answer as well. Settings that need no user are checked on dialogs that are built but not shown.
 */
#include "ApplicationPanel.h"
#include "FileDialogPanels.h"
#include "MessageBoxAlerts.h"
#include "WhenShown.h"
#include "WidgetTestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

namespace {

// The path is made from the display name, so a test can work out the expected answer from the name
// alone: "Mail" gives "/usr/share/applications/Mail.desktop".
AppRef installed(const QString& name)
{
    return AppRef{QStringLiteral("org.example.") + name, name,
                  QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/%1.desktop").arg(name))};
}

// What the application panel is given: already sorted by name, as the platform lists them.
QList<AppRef> installedApplications()
{
    return {installed(QStringLiteral("Editor")), installed(QStringLiteral("Image Viewer")),
            installed(QStringLiteral("Mail")), installed(QStringLiteral("Viewer"))};
}

// Reads the view's own model, so the result is what the filter has left, in display order.
QStringList shownNames(const ApplicationPanel& panel)
{
    QStringList names;
    const QAbstractItemModel* model = panel.listView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->index(row, 0).data().toString());
    return names;
}

// As a mouse does it: a click, then a second press that is a double click, and its release.
void doubleClick(QListView& list, const QModelIndex& line)
{
    // visualRect() is in viewport coordinates, which is why the events go to the viewport and not
    // to the list itself.
    const QPoint centre = list.visualRect(line).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

// Splits at spaces, so a single key name must not contain one, hence "double-click"; "down return"
// gives two keys.
QStringList words(const char* text)
{
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

class TestDesktopSeams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Answers count from 1000 in the order of the buttons, so the third gives 1002. An empty list
    // stands for a single OK button, and Escape answers as the last button does: 1001 for two
    // buttons, 1000 for OK alone.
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
            // With no buttons given the box still shows one, the OK button, hence the lower bound
            // of 1.
            QCOMPARE(box.buttons().size(), std::max<qsizetype>(buttons.size(), 1));
            // The first button is the default, so Return and Escape give different answers as soon
            // as there are two.
            QCOMPARE(box.defaultButton()->text(), buttons.isEmpty() ? QStringLiteral("OK") : buttons.first());
            if (pressed < 0)
                QTest::keyClick(&box, Qt::Key_Escape);
            else
                box.buttons()[pressed]->click();
        });
        QCOMPARE(MessageBoxAlerts().run(alert), answer);
    }

    // A message and its details show outside text (a file's name) as typed: markup in it is not read.
    void alerts_showTheirTextsAsTyped()
    {
        const QString name = QStringLiteral("<font size=7 color=red>big</font>.pdf");
        const QString message = QStringLiteral("No app opens ") + name;
        const QString details = QStringLiteral("Choose one for ") + name;
        QStringList texts;
        whenShown<QMessageBox>([&](QMessageBox& box) {
            for (const QLabel* label : box.findChildren<QLabel*>()) {
                // Skips labels that carry no text, such as one that shows an icon, since their
                // format does not matter.
                if (label->text().isEmpty())
                    continue;
                texts.append(label->text());
                // Comparing the text is not enough: text() returns the same string whether or not
                // the label renders its markup. With Qt's default format a label guesses, and
                // could take the tags in a file name for formatting.
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
            box.buttons().first()->click();
        });
        MessageBoxAlerts alerts;
        alerts.run(Alert{Alert::Style::Warning, message, details, {}});
        // The order of the labels found is not part of the check. Sorted, "Choose one for" comes
        // before "No app opens".
        texts.sort();
        QCOMPARE(texts, (QStringList{details, message}));
    }

    // The dialogs are set up without being shown, so no callback is needed. In a PanelRequest the
    // button's label comes first, then the title, then the starting folder.
    void panels_build()
    {
        QFileDialog application;
        FileDialogPanels::build(
            application, FileDialogPanels::Kind::application,
            PanelRequest{QStringLiteral("Select"), QStringLiteral("Pick an app"), {}, {}, {}, false});
        QCOMPARE(application.fileMode(), QFileDialog::ExistingFile);
        // The request names no patterns; this filter comes from the kind of panel.
        QCOMPARE(application.nameFilters(), QStringList{QStringLiteral("*.desktop")});
        QCOMPARE(application.labelText(QFileDialog::Accept), QStringLiteral("Select"));
        QCOMPARE(application.windowTitle(), QStringLiteral("Pick an app"));

        QFileDialog folder;
        FileDialogPanels::build(folder, FileDialogPanels::Kind::folder, PanelRequest{});
        QCOMPARE(folder.fileMode(), QFileDialog::Directory);
        QVERIFY(folder.testOption(QFileDialog::ShowDirsOnly));
        // An empty title in the request is replaced by the application's name.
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

    // The application panel lists the installed applications by name with their icons and narrows them as
    // the app picker does: a filter of words in any case, spaces at its ends ignored; Return picks the
    // highlighted match (the first, unless Up and Down moved on), a double click the line clicked.
    void applicationPanel_listsFiltersAndPicks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("keys"); // "down", "return", "escape", "double-click"
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("picked"); // empty: none

        const QStringList all{QStringLiteral("Editor"), QStringLiteral("Image Viewer"),
                              QStringLiteral("Mail"), QStringLiteral("Viewer")};
        const QStringList viewers{QStringLiteral("Image Viewer"), QStringLiteral("Viewer")};
        QTest::newRow("unfiltered, Return")
            << QString() << words("return") << all << QStringLiteral("Editor");
        // The spaces and capitals of "  VIEW  " are ignored, which leaves Image Viewer and Viewer.
        // The first match is highlighted without any arrow key.
        QTest::newRow("filtered, Return picks the first match")
            << QStringLiteral("  VIEW  ") << words("return") << viewers << QStringLiteral("Image Viewer");
        QTest::newRow("Down moves on")
            << QStringLiteral("view") << words("down return") << viewers << QStringLiteral("Viewer");
        QTest::newRow("double click") << QStringLiteral("mai") << words("double-click")
                                      << QStringList{QStringLiteral("Mail")} << QStringLiteral("Mail");
        // Every identifier contains "org.example", so the empty list shows that names alone are
        // searched. Escape is needed afterwards because Return leaves the panel open.
        QTest::newRow("no match: Return does nothing")
            << QStringLiteral("org.example") << words("return escape") << QStringList() << QString();
        QTest::newRow("Escape") << QStringLiteral("view") << words("escape") << viewers << QString();
    }
    void applicationPanel_listsFiltersAndPicks()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, shown);
        QFETCH(QString, picked);
        bool acted = false;
        whenShown<ApplicationPanel>([&](ApplicationPanel& panel) {
            // Tells a run in which the panel appeared from one in which it did not; the rows that
            // expect no pick could otherwise pass without testing anything.
            acted = true;
            // Whatever the keys left open, or a failed check, nothing else may be picked.
            const auto close = qScopeGuard([&panel] {
                // A failed check returns from the callback early, and the guard then ends the
                // modal panel so that the test can finish. If a key has already closed it, there
                // is nothing left to reject.
                if (panel.isVisible())
                    panel.reject();
            });
            // Focus is given in the active window, so the focus check below has to wait for this.
            QVERIFY(QTest::qWaitForWindowActive(&panel));
            QCOMPARE(panel.windowTitle(), QStringLiteral("Choose an App"));
            QCOMPARE(panel.selectButton()->text(), QStringLiteral("Select"));
            QVERIFY(panel.filterField()->hasFocus());
            QCOMPARE(shownNames(panel).size(), 4);
            QVERIFY(
                !panel.listView()->model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
            QTest::keyClicks(panel.filterField(), typed);
            // Compared before any of the keys are sent, because the last of them closes the panel.
            QCOMPARE(shownNames(panel), shown);
            QCOMPARE(panel.emptyLabel()->isVisible(), shown.isEmpty());
            if (shown.isEmpty())
                QCOMPARE(panel.emptyLabel()->text(), QStringLiteral("No app matches “%1”.").arg(typed));
            // The keys go to the filter field even when they act on the list, as they do for a
            // user who is still typing; the panel has to pass Down and Return on. A word other
            // than the three named is treated as a double click on the first line.
            for (const QString& key : std::as_const(keys)) {
                if (key == u"down")
                    QTest::keyClick(panel.filterField(), Qt::Key_Down);
                else if (key == u"return")
                    QTest::keyClick(panel.filterField(), Qt::Key_Return);
                else if (key == u"escape")
                    QTest::keyClick(panel.filterField(), Qt::Key_Escape);
                else
                    doubleClick(*panel.listView(), panel.listView()->model()->index(0, 0));
            }
        });
        // Passes the function itself, so the panel lists these four applications and not those
        // installed on the machine.
        FileDialogPanels panels(installedApplications);
        const std::optional<QString> answer = panels.chooseApplication(PanelRequest{});
        QVERIFY(acted);
        // The answer is the local path of the desktop entry, spaces included, and not its URL or
        // identifier; closing the panel without a pick gives nullopt.
        QCOMPARE(answer, picked.isEmpty() ? std::nullopt
                                          : std::optional(QStringLiteral("/usr/share/applications/") +
                                                          picked + QStringLiteral(".desktop")));
    }

    // "Browse…" picks an entry from elsewhere in a file dialog over the panel; cancelling it keeps the panel.
    void applicationPanel_browsesForAnEntryFromElsewhere()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("elsewhere"));
        const QString entry = folder + QStringLiteral("/my tool.desktop");
        TestHome::writeFile(entry, "[Desktop Entry]\nType=Application\nName=Tool\nExec=true\n");
        whenShown<ApplicationPanel>([&](ApplicationPanel& panel) {
            // Registered before the click, because the click does not return until the file dialog
            // has closed.
            whenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
            panel.browseButton()->click();
            QVERIFY(panel.isVisible());
            whenShown<QFileDialog>([&](QFileDialog& dialog) {
                QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("*.desktop")});
                // The file dialog opens in the folder of the request that was given to the panel.
                QCOMPARE(dialog.directory().absolutePath(), folder);
                dialog.selectFile(entry);
                // accept() is protected in QFileDialog, so it is invoked by name through the
                // meta-object.
                QMetaObject::invokeMethod(&dialog, "accept");
            });
            // Nothing presses Select afterwards: accepting the file dialog must also close the
            // panel and become its answer.
            panel.browseButton()->click();
        });
        FileDialogPanels panels(installedApplications);
        QCOMPARE(panels.chooseApplication(PanelRequest{QStringLiteral("Choose"), {}, folder, {}, {}, false}),
                 std::optional(entry));
    }

    void panels_pickAndCancel()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("open"));
        // The space, semicolon and "$(x)" would mean something to a shell; the path has to come
        // back unchanged.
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
