#include "UndoAcrossSessions.h"
#include "XvfbSession.h"

// A change made in the real program in a session of a bare window manager, undone by the next start in a
// GNOME session: GNOME's own list still names Notes, so GNOME answers otherwise than the bare session did
// before the change. That answer is no reason to pin the bare session's app: the lists go back as they were,
// and GNOME's own line stays.
class TestUndoInAGnomeSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changeMadeInABareSession_undoneHere_bothListsAsBefore()
    {
        UndoAcrossSessions::run(UndoAcrossSessions::bare);
    }
};

QUORVALEN_DISPLAY_TEST_MAIN_ON_DESKTOP(TestUndoInAGnomeSession, UndoAcrossSessions::gnome)
#include "tst_undoinagnomesession.moc"
