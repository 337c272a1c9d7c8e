#include "UndoAcrossSessions.h"
#include "XvfbSession.h"

// A change made in the real program in a GNOME session, undone by the next start in a session of a bare
// window manager: GNOME's own list gets back the lines the change took out of it, though this session never
// reads it, and nothing is pinned in the list both sessions share.
class TestUndoInABareSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changeMadeInGnome_undoneHere_bothListsAsBefore()
    {
        UndoAcrossSessions::run(UndoAcrossSessions::gnome);
    }
};

QUORVALEN_DISPLAY_TEST_MAIN_ON_DESKTOP(TestUndoInABareSession, UndoAcrossSessions::bare)
#include "tst_undoinabaresession.moc"
