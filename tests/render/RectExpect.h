#pragma once

#include <QRectF>

#include <gtest/gtest.h>

namespace nembor::test {

// Rectangles compared side by side to a pixel tolerance, with a readable failure.
inline ::testing::AssertionResult rectNear(const QRectF& actual, const QRectF& expected,
                                           double tolerance = 1e-6) {
    const bool near = std::abs(actual.x() - expected.x()) <= tolerance &&
                      std::abs(actual.y() - expected.y()) <= tolerance &&
                      std::abs(actual.width() - expected.width()) <= tolerance &&
                      std::abs(actual.height() - expected.height()) <= tolerance;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << actual.x() << ", " << actual.y() << ", " << actual.width() << ", " << actual.height()
           << ") expected (" << expected.x() << ", " << expected.y() << ", " << expected.width() << ", "
           << expected.height() << ")";
}

} // namespace nembor::test
