#pragma once

// The mean of equally weighted frames (motion blur's samples), summed in a buffer handed in so
// that one buffer can serve many frames. At most 256 frames: the sums are 16-bit.

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace nembor {

class FrameAverage {
public:
    // Sums of frames of `frameSize` kept in `buffer` (resized; whatever it held is overwritten by
    // the first frame added). The buffer must outlive the average.
    FrameAverage(QSize frameSize, std::vector<std::uint16_t>& buffer);

    // Adds a frame of the average's size in the toolkit's picture format.
    void add(const QImage& frame);

    // Every byte the rounded mean of the frames added; a picture of undefined pixels when none was.
    QImage result() const;

private:
    QSize size;
    std::vector<std::uint16_t>& sums;
    int count = 0;
};

} // namespace nembor
