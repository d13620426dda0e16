/*
 * Checks WritePng end to end: a one-pixel band decoded into a new 3 x 2 frame is written, read
 * back through libpng as RGB and compared octet by octet, and then an empty frame and a path in a
 * missing folder must both fail.
 */
#include "admin/screen/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "admin/screen/band_testing.h"
#include "admin/screen/screen_decoder.h"
#include "common/platform/platform_test_support.h"

namespace qvn::admin {
namespace {

TEST(PngWriterTest, ThePictureReadsBackWithTheSameColours) {
    platform::testing::TemporaryFolder folder;
    FrameBuffer frame;
    ScreenDecoder decoder;
    const auto payload = testing::CompressBand({0x33, 0x22, 0x11, 0xAB});  // top octet ignored
    // The geometry is a 1 x 1 band at (1, 0) on a 3 x 2 screen at 32 bits, so the rest of the
    // frame stays white.
    ASSERT_TRUE(decoder.Apply({1, 0, 1, 1, 3, 2, 3}, payload, frame).applied);

    const std::string path = folder.path() + "/shot.png";
    ASSERT_EQ(WritePng(frame, path), 0);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
    image.format = PNG_FORMAT_RGB;
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0);
    // The top row reads white, then the band's pixel as 11 22 33, then white again.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 9),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x11, 0x22, 0x33, 0xFF, 0xFF, 0xFF}));

    EXPECT_EQ(WritePng(FrameBuffer(), folder.path() + "/empty.png"), EINVAL);
    EXPECT_NE(WritePng(frame, folder.path() + "/missing/shot.png"), 0);
}

}  // namespace
}  // namespace qvn::admin
