#include "DisplayTestMain.h"
#include "FirstSeenApps.h"

// The first-seen apps and the uninstall that hands them back, on the shared XvfbSession with a bare window
// manager and no desktop of its own.
QUORVALEN_DISPLAY_TEST_MAIN_WITHOUT_BUS(FirstSeenApps)
