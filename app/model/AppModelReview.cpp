#include "AppModel.h"

// The review of routes and setup files changed outside Quorvalen, at the start of the interactive run and of
// every reload.

void AppModel::reviewOutsideChanges()
{}
