/*
 * Saves a frame as an 8-bit RGB PNG. The 32-bit pixels are split into three octets each, in row
 * order. libpng's simplified API writes them to "<path>.tmp", and only a complete file is renamed
 * over path. Any failure removes the temporary file and returns an errno.
 */
#include "admin/screen/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace qvn::admin {

int WritePng(const FrameBuffer& frame, const std::string& path) {
    if (frame.Width() <= 0 || frame.Height() <= 0) {
        return EINVAL;
    }
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(frame.Width()) * size_t(frame.Height()) * 3);
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
            const uint32_t pixel = frame.Pixel(x, y);
            // Red is bits 16 to 23, green 8 to 15 and blue 0 to 7; the top octet is dropped, so
            // 0xAB112233 gives 11 22 33.
            rgb.push_back(uint8_t(pixel >> 16));
            rgb.push_back(uint8_t(pixel >> 8));
            rgb.push_back(uint8_t(pixel));
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.Width());
    image.height = static_cast<png_uint_32>(frame.Height());
    image.format = PNG_FORMAT_RGB;
    const std::string temporary = path + ".tmp";
    errno = 0;
    if (png_image_write_to_file(&image, temporary.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
        const int error = errno != 0 ? errno : EIO;
        png_image_free(&image);
        std::remove(temporary.c_str());
        return error;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        return error;
    }
    return 0;
}

}  // namespace qvn::admin
