#include "OneFileLists.h"
#include "XvfbSession.h"

// GNOME's own list and the shared one are one file: a change in a GNOME session and its undo.
class TestOneFileListsOnGnome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { UndoAcrossSessions::prepareAppsAndProfile(); }

    void changeAndUndo_editTheOneFileOnceAndPutItBackExactly_data() { OneFileLists::addRows(); }
    void changeAndUndo_editTheOneFileOnceAndPutItBackExactly()
    {
        OneFileLists::run(UndoAcrossSessions::gnome);
    }
};

QUORVALEN_DISPLAY_TEST_MAIN_ON_DESKTOP(TestOneFileListsOnGnome, UndoAcrossSessions::gnome)
#include "tst_onefilelistsongnome.moc"
