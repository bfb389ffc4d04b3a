#pragma once
// Pictures compared with the reference PNGs kept in tests/: written once when missing (with the
// variable named by WriteVariable set), reviewed by eye, then compared pixel for pixel.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/Bitmap32.h"

namespace testsupport {

// Pixels differing by more than 64 in a colour channel; antialiased edges may move a little
// with the font library's version. Sizes must agree.
inline int32_t DifferingPixels(const zx::TBitmap32& A, const zx::TBitmap32& B) {
    int32_t n = 0;
    for (int32_t y = 0; y < A.Height(); ++y)
        for (int32_t x = 0; x < A.Width(); ++x) {
            const zx::TColor32 a = A.Pixel(x, y), b = B.Pixel(x, y);
            if (std::abs(zx::RedComponent(a) - zx::RedComponent(b)) > 64 ||
                std::abs(zx::GreenComponent(a) - zx::GreenComponent(b)) > 64 ||
                std::abs(zx::BlueComponent(a) - zx::BlueComponent(b)) > 64)
                ++n;
        }
    return n;
}

// The picture matches the reference File of its size, with at most MaxDiffering pixels apart.
inline void ExpectMatchesReference(const zx::TBitmap32& Picture, const std::string& File, int32_t MaxDiffering,
                                   const char* WriteVariable) {
    if (!std::filesystem::exists(File) && std::getenv(WriteVariable)) {
        ASSERT_TRUE(Picture.SaveToFile(File)) << File;
    }
    zx::TBitmap32 reference;
    ASSERT_TRUE(reference.LoadFromFile(File)) << File;
    ASSERT_EQ(reference.Width(), Picture.Width()) << File;
    ASSERT_EQ(reference.Height(), Picture.Height()) << File;
    EXPECT_LE(DifferingPixels(Picture, reference), MaxDiffering) << File;
}

} // namespace testsupport
