#pragma once

#include "MimeAppsList.h"
#include "UndoAcrossSessions.h"

#include <QFileInfo>

// A home whose desktop's own list and the list every session shares are one file, a link leading from one to
// the other, as a setup that keeps one list for every session makes it. The list gives Text files to Writer
// (and, in some rows, associates Notes with them). The real program, started in a session of the desktop,
// gives Text files to Fourth; the next start undoes that. One file is one list: the change makes Fourth the
// default in it, so every session opens Text files with Fourth, and the undo leaves the file as it was, byte
// for byte, and the link a link.
namespace OneFileLists {

using namespace UndoAcrossSessions;

// The desktop's own list in this process's session.
inline QString desktopList()
{
    return GioHandlerDatabase::desktopSpecificLists().first();
}

inline void addRows()
{
    QTest::addColumn<bool>("desktopListIsTheLink");
    QTest::addColumn<QByteArray>("list");
    const QByteArray withAssociation("# one list for every session\n[Default Applications]\n"
                                     "text/plain=org.example.Writer.desktop;\n\n[Added Associations]\n"
                                     "text/plain=org.example.Notes.desktop;\n");
    const QByteArray defaultOnly("[Default Applications]\ntext/plain=org.example.Writer.desktop;\n");
    QTest::newRow("the desktop's list leads to the shared one") << true << withAssociation;
    QTest::newRow("the shared list leads to the desktop's") << false << withAssociation;
    QTest::newRow("the desktop's list leads to the shared one, a default alone") << true << defaultOnly;
    QTest::newRow("the shared list leads to the desktop's, a default alone") << false << defaultOnly;
}

// What the desktop's session and a bare window manager's session open Text files with.
inline void verifyBothSessionsOpenWith(const QString& id, const QString& desktop)
{
    const QString expected = desktopFile(id);
    for (const QString& session : {desktop, bare}) {
        QVERIFY2(GioMime::waitForDefault(text, expected, session), qPrintable(session));
        QCOMPARE(GioMime::query(text, session).defaultDesktopFile, expected);
    }
}

inline void run(const QString& desktop)
{
    QFETCH(bool, desktopListIsTheLink);
    QFETCH(QByteArray, list);
    QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));
    const QString link = desktopListIsTheLink ? desktopList() : GioHandlerDatabase::userList();
    const QString file = desktopListIsTheLink ? GioHandlerDatabase::userList() : desktopList();
    QFile::remove(link);
    QFile::remove(file);
    TestHome::writeFile(file, list);
    QVERIFY(QFile::link(QFileInfo(file).fileName(), link));
    verifyBothSessionsOpenWith(writerID, desktop);
    if (QTest::currentTestFailed())
        return;

    applyInTheProgram(desktop);
    if (QTest::currentTestFailed())
        return;
    // Edited once, as one list: Fourth is its default.
    QVERIFY(QFileInfo(link).isSymLink());
    const auto changed = MimeAppsList::parse(*Changes::bytesOf(file), file);
    QVERIFY(changed);
    QCOMPARE(changed->values(MimeAppsList::defaultApplications, text), QStringList{desktopFile(fourthID)});
    verifyBothSessionsOpenWith(fourthID, desktop);
    if (QTest::currentTestFailed())
        return;

    undoHere();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(*Changes::bytesOf(file), list);
    verifyBothSessionsOpenWith(writerID, desktop);
}

} // namespace OneFileLists
