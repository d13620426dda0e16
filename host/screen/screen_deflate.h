// A deflate encoder for what screen bands are mostly made of: runs of one
// pixel and stretches equal to the row above. It looks for a repeat only at
// those two distances, with word-wide comparisons instead of a hash search,
// and codes everything else as literals with a Huffman code of the band's
// own. On a band of runs, or of noise that no search would find repeats in,
// that is several times faster than a general compressor and as small; on
// other content (text, patterns) it would be larger, so Analyse says whether
// a band is fit for it.
//
//   qvn::screen::ScreenDeflate deflate;
//   if (deflate.Analyse(band, size, {4, 1920})) {
//       out.resize(deflate.EncodedSize());
//       deflate.Write(band, out.data());  // raw deflate: one final block
//   }
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <vector>

namespace qvn::screen {

struct BandLayout {
    size_t pixel_size;  // octets per pixel, 1 to 4
    size_t row_stride;  // octets per stored row
};

class ScreenDeflate {
  public:
    // Finds the band's repeats and, when the band is fit (nearly all of it
    // repeats, or its literals vary as much as noise) and its code comes out
    // smaller than the band, builds that code. False: the band is not fit.
    bool Analyse(const uint8_t* band, size_t size, BandLayout layout);

    // Octets of the deflate data of the band that Analyse accepted.
    size_t EncodedSize() const { return (total_bits_ + 7) / 8; }

    // Writes that data, EncodedSize() octets; band is the one analysed.
    void Write(const uint8_t* band, uint8_t* out) const;

  private:
    static constexpr int kLiteralLengthSymbols = 286;
    static constexpr int kDistanceSymbols = 30;
    static constexpr int kCodeLengthSymbols = 19;

    struct Match {
        uint32_t position;
        uint16_t length;
        bool from_row_above;
    };
    struct Code {
        uint16_t bits;
        uint8_t length;
    };
    // Code-length symbols (0-18) of the two codes' lengths, with the
    // repeat counts of symbols 16, 17 and 18.
    struct LengthSymbol {
        uint8_t symbol;
        uint8_t repeat;
    };

    void FindRepeats(const uint8_t* band, size_t size);
    bool MayRepeat(const uint8_t* band, size_t position) const;
    void CountLiterals(const uint8_t* octets, size_t count);
    void EndLiteralStretch();
    void AddMatches(const uint8_t* band, size_t position, size_t length, bool from_row_above);
    bool FitForBand(size_t size) const;
    void BuildCodes();
    void DescribeLengths(const std::vector<uint8_t>& lengths);
    static int RepeatExtraBits(int symbol);

    std::vector<Match> matches_;
    // Literals are counted in one table per octet of a pixel: the same
    // table entry counted again at once (the pad octet of 32-bit pixels)
    // would wait for its previous count each time.
    static constexpr size_t kLanes = 4;
    std::array<std::array<uint32_t, 256>, kLanes> lane_counts_{};
    // Literal octets (merged from the lanes), end of block, match lengths.
    std::array<uint32_t, kLiteralLengthSymbols> literal_length_counts_{};
    std::array<uint32_t, kDistanceSymbols> distance_counts_{};
    size_t literal_total_ = 0;
    size_t literal_stretch_ = 0;      // literals since the last repeat
    size_t short_stretch_total_ = 0;  // literals in stretches too short for noise
    size_t band_size_ = 0;
    int pixel_distance_symbol_ = 0;
    int row_distance_symbol_ = 0;
    uint32_t pixel_distance_ = 0;
    uint32_t row_distance_ = 0;

    std::array<Code, kLiteralLengthSymbols> literal_length_codes_{};
    std::array<Code, kDistanceSymbols> distance_codes_{};
    std::array<Code, kCodeLengthSymbols> code_length_codes_{};
    std::vector<LengthSymbol> length_symbols_;
    int literal_length_used_ = 0;
    int distance_used_ = 0;
    int code_length_used_ = 0;
    size_t total_bits_ = 0;
};

}  // namespace qvn::screen
