#include "OneFileLists.h"
#include "XvfbSession.h"

namespace {

const QString kde = QStringLiteral("KDE");

} // namespace

// KDE's own list and the shared one are one file: a change in a KDE session and its undo.
class TestOneFileListsOnKde : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QFileInfo(OneFileLists::desktopList()).fileName(), QStringLiteral("kde-mimeapps.list"));
        UndoAcrossSessions::prepareAppsAndProfile();
    }

    void changeAndUndo_editTheOneFileOnceAndPutItBackExactly_data() { OneFileLists::addRows(); }
    void changeAndUndo_editTheOneFileOnceAndPutItBackExactly() { OneFileLists::run(kde); }
};

QUORVALEN_DISPLAY_TEST_MAIN_ON_DESKTOP(TestOneFileListsOnKde, kde)
#include "tst_onefilelistsonkde.moc"
