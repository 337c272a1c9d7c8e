#pragma once

#include <QFont>
#include <QPalette>

// The one look every widget test draws with, so grabs and sizes repeat on any machine: the Fusion style,
// DejaVu Sans (Debian's fonts-dejavu-core) at 13 px, a fixed light palette and a device pixel ratio of 1.
namespace PinnedLook {

// Before the QApplication exists: no scaling, no desktop theme or style from the environment.
void prepareProcess();
// After the QApplication exists: style, fonts and palette; the run ends when the font or the ratio is not the
// pinned one, since no grab could be compared then.
void apply();

QPalette palette();
QFont font();
inline constexpr int fontPixelSize = 13;

} // namespace PinnedLook
