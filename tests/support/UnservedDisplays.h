#pragma once

#include <QByteArray>

// Names of X displays that nobody serves on this machine, for the starts that must find no display.
namespace UnservedDisplays {

// A local display number with no socket and no lock file, such as ":987".
QByteArray local();
// A display over the network on this machine's own name, as an SSH session that forwarded X and has ended
// leaves DISPLAY (such as "localhost:10.0"): nothing listens on its port.
QByteArray overTheNetwork();

} // namespace UnservedDisplays
