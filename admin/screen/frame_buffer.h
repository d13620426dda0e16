// The Admin's picture of a whole remote screen: 32-bit pixels 0xXXRRGGBB,
// rows from the top, at the remote screen's size; white whenever the size
// changes. ScreenDecoder writes the bands into it. The top octet is what a
// 32-bit band carried there (0 from a Host): readers ignore it, as Qt's RGB32
// images do.
//
//   FrameBuffer frame;
//   frame.Resize(1024, 768);                 // all white
//   uint32_t colour = frame.Pixel(10, 20);   // 0x00RRGGBB
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvn::admin {

inline constexpr uint32_t kWhitePixel = 0x00FFFFFF;

class FrameBuffer {
  public:
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Sets the size and fills every pixel white, also when the size is unchanged.
    void Resize(int width, int height);

    // 0x00RRGGBB
    uint32_t Pixel(int x, int y) const { return pixels_[Index(x, y)] & 0x00FFFFFF; }
    uint32_t* Row(int y) { return pixels_.data() + Index(0, y); }
    const uint32_t* Row(int y) const { return pixels_.data() + Index(0, y); }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }

  private:
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace qvn::admin
