#include "UndoAcrossSessions.h"
#include "XvfbSession.h"

#include <QFileInfo>

using namespace UndoAcrossSessions;

// A change made by the real program in a GNOME session wrote both lists: the shared one gave Text files to
// Fourth, GNOME's own lost its line for them. Afterwards one list was made a link to the other (by hand, or
// by a tool that keeps one list for every session). The next start's Undo puts back the lines of the list
// that the file really is, leaves the link, says which list's own line could not go back and what to do about
// it, and is done: the record goes, and the change before it can be undone next.
class TestUndoOfListsMadeOne : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void undo_whenOneListBecameALinkToTheOther_putsBackTheFilesOwnLinesAndIsDone_data()
    {
        QTest::addColumn<bool>("gnomeLinksToShared");
        QTest::addColumn<QString>("notBack");
        QTest::newRow("GNOME's list made a link to the shared one")
            << true
            << QStringLiteral(
                   "gnome-mimeapps.list leads to the same file as mimeapps.list now, so only the lines "
                   "mimeapps.list had for text/plain went back, not what gnome-mimeapps.list had of its own: "
                   "\"text/plain=org.example.Notes.desktop;\". This undo is done; to have those lines back, "
                   "choose the app again.");
        QTest::newRow("the shared list made a link to GNOME's")
            << false
            << QStringLiteral(
                   "mimeapps.list leads to the same file as gnome-mimeapps.list now, so only the lines "
                   "gnome-mimeapps.list had for text/plain went back, not what mimeapps.list had of its own: "
                   "\"text/plain=org.example.Writer.desktop;\". This undo is done; to have those lines back, "
                   "choose the app again.");
    }
    void undo_whenOneListBecameALinkToTheOther_putsBackTheFilesOwnLinesAndIsDone()
    {
        QFETCH(bool, gnomeLinksToShared);
        QFETCH(QString, notBack);
        QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));
        // Each row starts from two lists of their own.
        QFile::remove(gnomeList());
        QFile::remove(GioHandlerDatabase::userList());
        prepare();
        const QByteArray sharedBefore = *Changes::bytesOf(GioHandlerDatabase::userList());
        const QByteArray gnomeBefore = *Changes::bytesOf(gnomeList());

        applyInTheProgram(gnome);
        if (QTest::currentTestFailed())
            return;
        const QString link = gnomeLinksToShared ? gnomeList() : GioHandlerDatabase::userList();
        const QString file = gnomeLinksToShared ? GioHandlerDatabase::userList() : gnomeList();
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(QFileInfo(file).fileName(), link));

        const auto model = startNextRun(proxy());
        QCOMPARE(model->recentChanges().size(), 1);
        model->revertLast();
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        const QString message = model->message().value_or(QString());
        QVERIFY2(message.contains(notBack), qPrintable(message));
        QVERIFY(model->recentChanges().isEmpty());

        // The file holds again the lines of the list it is, byte for byte, and the link stays a link.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(*Changes::bytesOf(file), gnomeLinksToShared ? sharedBefore : gnomeBefore);
        // Both sessions read that one file: each opens Text files as that list said before the change.
        const QString expected = desktopFile(gnomeLinksToShared ? writerID : notesID);
        QVERIFY(GioMime::waitForDefault(text, expected, gnome));
        QCOMPARE(GioMime::query(text, gnome).defaultDesktopFile, expected);
        QVERIFY(GioMime::waitForDefault(text, expected, bare));
        QCOMPARE(GioMime::query(text, bare).defaultDesktopFile, expected);
        QVERIFY(QFile::remove(link));
    }
};

QUORVALEN_DISPLAY_TEST_MAIN_ON_DESKTOP(TestUndoOfListsMadeOne, UndoAcrossSessions::gnome)
#include "tst_undooflistsmadeone.moc"
