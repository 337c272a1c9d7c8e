#include "DisplayTestMain.h"
#include "FirstSeenApps.h"

// The first-seen apps and the uninstall that hands them back, on the shared XvfbSession in a GNOME session,
// which also reads GNOME's own list and takes lines out of it when a change is made.
QUORVALEN_DISPLAY_TEST_MAIN_WITHOUT_BUS_ON_DESKTOP(FirstSeenApps, QStringLiteral("GNOME"))
