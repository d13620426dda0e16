// Screen decoding in the Admin: one full 1920 x 1080 update at 32 bits,
// decoded into the frame, against zlib alone inflating the same stream plus
// one memory copy of the frame (the least a zlib decoder that inflates into a
// bitmap and then copies it could do).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "admin/screen/screen_decoder.h"

namespace {

// Both benchmarks count kWidth * kHeight * 4 = 8,294,400 bytes as processed per iteration, so
// their throughputs compare directly.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A desktop-like picture: flat areas, gradients, and a quarter of noise.
std::vector<uint8_t> ScreenRows() {
    std::vector<uint8_t> rows(size_t(kWidth) * kHeight * 4);
    // The fixed seed gives the same noise, and so the same compressed stream, on every run.
    std::mt19937 noise(7);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* pixel = &rows[(size_t(y) * kWidth + x) * 4];
            // The top quarter (rows 0 to 269) is flat, the left half below it a gradient truncated
            // to 8 bits, the right half of rows 270 to 539 noise, and the rest a pattern of 8 x 16
            // pixel blocks alternating 0xFF and 0x20.
            if (y < kHeight / 4) {
                pixel[0] = 0xE0, pixel[1] = 0xC0, pixel[2] = 0xA0;
            } else if (x < kWidth / 2) {
                pixel[0] = uint8_t(x), pixel[1] = uint8_t(y), pixel[2] = uint8_t(x + y);
            } else if (y < kHeight / 2) {
                const uint32_t value = noise();
                // Only three of the value's four bytes are taken; the fourth byte of the pixel is
                // set to 0 below, like every other pixel's.
                std::memcpy(pixel, &value, 3);
            } else {
                pixel[0] = pixel[1] = pixel[2] = uint8_t((x / 8 + y / 16) % 2 ? 0xFF : 0x20);
            }
            pixel[3] = 0;
        }
    }
    return rows;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& rows) {
    // compressBound gives the largest output compress2 can need, and level 1 asks for the fastest
    // compression; size then holds the bytes actually written, which the resize keeps.
    uLongf size = compressBound(uLong(rows.size()));
    std::vector<uint8_t> stream(size);
    compress2(stream.data(), &size, rows.data(), uLong(rows.size()), 1);
    stream.resize(size);
    return stream;
}

const std::vector<uint8_t>& Stream() {
    // Built on the first call and then reused, so every later iteration of either benchmark reads
    // the same stream.
    static const std::vector<uint8_t> stream = Compress(ScreenRows());
    return stream;
}

void BM_DecodeIntoFrame(benchmark::State& state) {
    qvn::admin::ScreenDecoder decoder;
    qvn::admin::FrameBuffer frame;
    const qvn::protocol::ScreenUpdateGeometry geometry{0, 0, kWidth, kHeight, kWidth, kHeight, 3};
    for (auto _ : state) {
        // The same decoder and frame are reused in every iteration; an update that is not applied
        // marks the run as an error.
        const qvn::admin::DecodeResult result = decoder.Apply(geometry, Stream(), frame);
        benchmark::DoNotOptimize(result);
        if (!result.applied) {
            state.SkipWithError("the update did not decode");
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}

void BM_ZlibInflatePlusCopy(benchmark::State& state) {
    std::vector<uint8_t> inflated(size_t(kWidth) * kHeight * 4);
    // A second buffer of the same size, so the copy below really moves the whole frame.
    std::vector<uint8_t> frame(inflated.size());
    z_stream stream{};
    inflateInit(&stream);
    for (auto _ : state) {
        // Resetting instead of creating a new stream keeps inflateInit and inflateEnd out of the
        // timed loop.
        inflateReset(&stream);
        stream.next_in = const_cast<Bytef*>(Stream().data());
        stream.avail_in = uInt(Stream().size());
        stream.next_out = inflated.data();
        stream.avail_out = uInt(inflated.size());
        // The output buffer holds the whole frame, so one call with Z_FINISH must reach
        // Z_STREAM_END.
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END) {
            state.SkipWithError("the stream did not inflate");
        }
        std::memcpy(frame.data(), inflated.data(), inflated.size());
        // Together these keep the compiler from dropping the copy, whose result is never read.
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    inflateEnd(&stream);
    state.SetBytesProcessed(state.iterations() * int64_t(inflated.size()));
}

BENCHMARK(BM_DecodeIntoFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflatePlusCopy)->Unit(benchmark::kMillisecond);

}  // namespace
