#pragma once

// A picture with gradients and shapes, so that no operation meets a trivially plain picture.

#include <QImage>

namespace nembor {

// A width × height picture in the toolkit's format: a diagonal gradient under 40 half-transparent
// ellipses.
QImage busyPicture(int width, int height);

} // namespace nembor
