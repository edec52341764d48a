// The window's emblem as a picture of any size: the one drawing behind the window icon and
// the icon files of the desktop entry.
#pragma once

#include <QImage>

namespace velthorn {

// A red disc, lighter towards its upper left, with a dark rim, on a transparent square of
// `size` pixels: the 16 x 16 design scaled. Needs no application object.
QImage EmblemImage(int size);

}  // namespace velthorn
