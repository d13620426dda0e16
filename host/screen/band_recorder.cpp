/*
 * Inflates the bands a screen scanner sends and rebuilds the screen from them as a console would.
 * The sink calls Record on the scanner's thread, which appends under a mutex and wakes
 * WaitForBands. Picture and BeyondEdgesBlack later walk the kept bands through VisitPixels, which
 * turns wire rows, bottom row first, into screen coordinates and colours.
 */
#include "host/screen/band_recorder.h"

#include <zlib.h>

#include "host/screen/wire_pixels.h"

namespace qvn::screen {
namespace {

// Only the low two bits of the code choose the depth.
int DepthOfCode(uint8_t code) {
    return RequestedDepthFromCode(code & 3);
}

// Keeps the top 5 bits and repeats their top 3 bits beneath them: 0xFF gives 0xF8|0x07 = 0xFF, and
// 0x08 gives 0x08|0x00 = 0x08.
uint8_t Widen5(uint8_t channel) {
    const uint8_t top = channel >> 3;
    return static_cast<uint8_t>((top << 3) | (top >> 2));
}

// 0xRRGGBB of the wire pixel at column x of a row.
uint32_t ReadWirePixel(const uint8_t* row, int x, int depth) {
    switch (depth) {
        case 8: {
            const Rgb colour = Rgb332Table()[row[x]];
            return (uint32_t{colour.red} << 16) | (uint32_t{colour.green} << 8) | colour.blue;
        }
        case 16: {
            // Two octets per pixel, low octet first: red sits in bits 10–14, green in 5–9 and blue
            // in 0–4, and each is moved to a channel's top 5 bits before widening.
            const uint16_t packed = static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
            const auto channel = [packed](int shift) {
                return uint32_t{Widen5(static_cast<uint8_t>(((packed >> shift) & 31) << 3))};
            };
            return (channel(10) << 16) | (channel(5) << 8) | channel(0);
        }
        case 24:
            // 24-bit wire pixels are stored blue, green, red. In the 32-bit case below, the fourth
            // octet lands in bits 24–31, above 0xRRGGBB.
            return (uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
        default:
            return (uint32_t{row[4 * x + 3]} << 24) | (uint32_t{row[4 * x + 2]} << 16) |
                   (uint32_t{row[4 * x + 1]} << 8) | row[4 * x];
    }
}

template <typename Visit>
void VisitPixels(const ReceivedBand& band, Visit visit) {
    const ScreenUpdateGeometry& geometry = band.geometry;
    const int depth = DepthOfCode(geometry.depth_code);
    const size_t stride = WireRowStride(geometry.band_width, depth);
    // A band whose rows are not exactly band_height rows of the stride paints nothing, including a
    // band whose inflate failed.
    if (band.rows.size() != stride * geometry.band_height) {
        return;
    }
    for (int stored = 0; stored < geometry.band_height; ++stored) {
        // Stored row 0 is the band's bottom row: with y 100 and height 3, stored rows 0, 1 and 2
        // land on screen rows 102, 101 and 100.
        const int y = geometry.y + geometry.band_height - 1 - stored;
        for (int column = 0; column < geometry.band_width; ++column) {
            visit(geometry.x + column, y,
                  ReadWirePixel(band.rows.data() + stored * stride, column, depth));
        }
    }
}

}  // namespace

uint32_t ColourAfterWire(uint32_t rgb, int depth) {
    const uint8_t red = static_cast<uint8_t>(rgb >> 16);
    const uint8_t green = static_cast<uint8_t>(rgb >> 8);
    const uint8_t blue = static_cast<uint8_t>(rgb);
    if (depth == 16) {
        return (uint32_t{Widen5(red)} << 16) | (uint32_t{Widen5(green)} << 8) | Widen5(blue);
    }
    if (depth == 8) {
        const Rgb colour = Rgb332Table()[Rgb332Index(red, green, blue)];
        return (uint32_t{colour.red} << 16) | (uint32_t{colour.green} << 8) | colour.blue;
    }
    return rgb & 0xFFFFFF;
}

std::vector<uint32_t> ColoursAfterWire(std::vector<uint32_t> pixels, int depth) {
    for (uint32_t& pixel : pixels) {
        pixel = ColourAfterWire(pixel, depth);
    }
    return pixels;
}

ScreenUpdateSink BandRecorder::Sink(bool send_result) {
    return [this, send_result](const ScreenUpdateGeometry& geometry, const uint8_t* payload,
                               size_t size) {
        Record(geometry, payload, size);
        return send_result;
    };
}

void BandRecorder::Record(const ScreenUpdateGeometry& geometry, const uint8_t* payload,
                          size_t size) {
    ReceivedBand band{geometry, {}};
    const int depth = DepthOfCode(geometry.depth_code);
    uLongf inflated =
        static_cast<uLongf>(WireRowStride(geometry.band_width, depth) * geometry.band_height);
    // One spare octet means a payload that inflates to one octet too many ends with the wrong row
    // size, so VisitPixels skips it.
    band.rows.resize(inflated + 1);
    uLongf capacity = inflated + 1;
    if (uncompress(band.rows.data(), &capacity, payload, static_cast<uLong>(size)) != Z_OK) {
        // A failed inflate keeps the band with no rows: it still counts for WaitForBands and
        // BandCount but paints nothing.
        capacity = 0;
    }
    band.rows.resize(capacity);
    {
        std::lock_guard<std::mutex> lock(guard_);
        bands_.push_back(std::move(band));
    }
    arrived_.notify_all();
}

bool BandRecorder::WaitForBands(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(guard_);
    return arrived_.wait_for(lock, limit, [&] { return bands_.size() >= count; });
}

std::vector<ReceivedBand> BandRecorder::Bands() const {
    std::lock_guard<std::mutex> lock(guard_);
    return bands_;
}

size_t BandRecorder::BandCount() const {
    std::lock_guard<std::mutex> lock(guard_);
    return bands_.size();
}

std::vector<uint32_t> BandRecorder::Picture() const {
    std::lock_guard<std::mutex> lock(guard_);
    if (bands_.empty()) {
        return {};
    }
    // The screen size comes from the last band, so pixels of earlier bands that fall outside that
    // size are dropped.
    const int width = bands_.back().geometry.screen_width;
    const int height = bands_.back().geometry.screen_height;
    std::vector<uint32_t> picture(static_cast<size_t>(width) * height, 0);
    for (const ReceivedBand& band : bands_) {
        VisitPixels(band, [&](int x, int y, uint32_t colour) {
            if (x < width && y < height) {
                picture[static_cast<size_t>(y) * width + x] = colour;
            }
        });
    }
    return picture;
}

bool BandRecorder::BeyondEdgesBlack() const {
    std::lock_guard<std::mutex> lock(guard_);
    bool black = true;
    for (const ReceivedBand& band : bands_) {
        VisitPixels(band, [&](int x, int y, uint32_t colour) {
            // Only pixels beyond each band's own screen size are checked, and a 32-bit pixel's
            // fourth octet must be zero too.
            if (x >= band.geometry.screen_width || y >= band.geometry.screen_height) {
                black = black && colour == 0;
            }
        });
    }
    return black;
}

}  // namespace qvn::screen
