#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTest>

// One fresh temporary home per test process, made before the first GLib, libsecret or standard-paths call:
// HOME and every XDG folder point inside it, the system's MIME database is linked in, the machine's own
// applications are not, and no test can reach the real user's files, settings or keyring.
class TestHome
{
public:
    TestHome() = delete;

    // `desktop` is what XDG_CURRENT_DESKTOP names (it picks the desktop-specific lists GIO reads).
    static void setUpProcess(const QString& desktop = QStringLiteral("X-Quorvalen-Test"));

    static QString root();
    static QString home();
    static QString configHome();
    static QString dataHome();
    // The first entry of XDG_DATA_DIRS: fixture applications go into its applications folder.
    static QString fixtureData();
    static QString localDataDir();
    static QString portableDataDir();
    // A fresh empty folder inside the home, for a test case that needs its own.
    static QString makeFolder(const QString& name);
    // Writes a fixture file, making its folders; a fixture that cannot be written ends the test run.
    static void writeFile(const QString& path, const QByteArray& bytes);
};

// A QtTest main that sets the temporary home up first.
#define QUORVALEN_TEST_MAIN(TestObject)                                                                      \
    QUORVALEN_TEST_MAIN_ON_DESKTOP(TestObject, QStringLiteral("X-Quorvalen-Test"))

// The same, for a test of what one particular desktop reads.
#define QUORVALEN_TEST_MAIN_ON_DESKTOP(TestObject, desktop)                                                  \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        TestHome::setUpProcess(desktop);                                                                     \
        QCoreApplication app(argc, argv);                                                                    \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
