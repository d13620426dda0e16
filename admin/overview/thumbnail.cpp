/*
 * Scales a whole frame into a rectangle of another frame by box averaging. SourceSpans splits each
 * source axis into one span per target pixel. DrawScaled then sums each target pixel's block of
 * source pixels channel by channel and divides by the block's size. Only target pixels inside the
 * target frame are computed, so the rectangle may hang over any edge.
 */
#include "admin/overview/thumbnail.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qvn::admin {
namespace {

// The source span [first, last) behind each of `count` target pixels.
struct Span {
    int first;
    int last;
};

std::vector<Span> SourceSpans(int source_length, int count) {
    std::vector<Span> spans(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index) {
        // The 64-bit products keep index * length from overflowing for large frames; for example,
        // 4 source pixels over 2 targets give [0,2) and [2,4).
        const int first = static_cast<int>(int64_t{index} * source_length / count);
        const int last = static_cast<int>(int64_t{index + 1} * source_length / count);
        // When enlarging, a span would be empty, so it is widened to one pixel. Thus 4 pixels over
        // 8 targets give [0,1), [0,1), [1,2), and so on, and no block is empty.
        spans[static_cast<size_t>(index)] = {first, std::max(last, first + 1)};
    }
    return spans;
}

}  // namespace

void DrawScaled(const FrameBuffer& source, FrameBuffer& target, const WindowRect& at) {
    // An empty source or rectangle draws nothing, which also keeps the division below from meeting
    // a zero count.
    if (source.Width() <= 0 || source.Height() <= 0 || at.width <= 0 || at.height <= 0) {
        return;
    }
    const std::vector<Span> columns = SourceSpans(source.Width(), at.width);
    const std::vector<Span> rows = SourceSpans(source.Height(), at.height);
    // Clipping to the target: in the test, a size-8 rectangle at (-4, -4) in a 5 x 5 target draws
    // only x and y from 0 to 3, and these map to the source's lower-right quarter.
    const int left = std::max(at.left, 0);
    const int right = std::min(at.left + at.width, target.Width());
    // Three running sums per rectangle column, for red, green and blue, are cleared and reused for
    // each target row.
    std::vector<uint32_t> sums(static_cast<size_t>(at.width) * 3);
    for (int y = std::max(at.top, 0); y < std::min(at.top + at.height, target.Height()); ++y) {
        // Rows are indexed from the rectangle's top, so y - at.top stays between 0 and at.height -
        // 1 after clipping.
        const Span row_span = rows[static_cast<size_t>(y - at.top)];
        std::fill(sums.begin(), sums.end(), 0);
        // All source rows behind this target row are summed before any pixel of the row is
        // written.
        for (int source_y = row_span.first; source_y < row_span.last; ++source_y) {
            const uint32_t* source_row = source.Row(source_y);
            for (int x = left; x < right; ++x) {
                const size_t column = static_cast<size_t>(x - at.left);
                const Span span = columns[column];
                for (int source_x = span.first; source_x < span.last; ++source_x) {
                    const uint32_t pixel = source_row[source_x];
                    // The top byte of each pixel is never read, and written pixels have it zero.
                    sums[column * 3] += (pixel >> 16) & 0xFF;
                    sums[column * 3 + 1] += (pixel >> 8) & 0xFF;
                    sums[column * 3 + 2] += pixel & 0xFF;
                }
            }
        }
        uint32_t* target_row = target.Row(y);
        const int rows_behind = row_span.last - row_span.first;
        for (int x = left; x < right; ++x) {
            const size_t column = static_cast<size_t>(x - at.left);
            const Span span = columns[column];
            // For example, shrinking 4 x 4 quadrants into one pixel puts 16 pixels behind it. Each
            // channel sums to 255 * 4 = 1020, and 1020 / 16 = 63 = 0x3F.
            const uint32_t count = static_cast<uint32_t>(rows_behind * (span.last - span.first));
            target_row[x] = (sums[column * 3] / count) << 16 | (sums[column * 3 + 1] / count) << 8 |
                            sums[column * 3 + 2] / count;
        }
    }
}

}  // namespace qvn::admin
