// A forward-only start of the real program, as a file manager makes it: `quorvalen a.pdf` in the test home,
// which the app with `readerID` must open.
#pragma once

#include "FixtureApps.h"
#include "TestHome.h"

#include <QDir>
#include <QProcess>
#include <QTest>

// Fails the running test where the start does not end well or the app does not get the file.
inline void forwardAPdf(const QString& readerID)
{
    const QString file =
        QDir(TestHome::makeFolder(QStringLiteral("files"))).filePath(QStringLiteral("a.pdf"));
    TestHome::writeFile(file, "%PDF-1.4\n");
    QProcess forward;
    QProcessEnvironment changes = QProcessEnvironment::systemEnvironment();
    // Where a session bus would be: nothing listens, so the key stays in the local data folder.
    changes.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + QDir(TestHome::root()).filePath(QStringLiteral("no-bus")));
    forward.setProcessEnvironment(changes);
    forward.start(QStringLiteral(QUORVALEN_BINARY), {file});
    QVERIFY(forward.waitForFinished(60000));
    QCOMPARE(forward.exitStatus(), QProcess::NormalExit);
    QCOMPARE(forward.exitCode(), 0);
    QVERIFY(FixtureApps::waitForLaunches(readerID, 1, 30000));
    QCOMPARE(FixtureApps::recordedLaunches(readerID).last(), QStringList{file});
}
