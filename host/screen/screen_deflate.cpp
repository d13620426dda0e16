#include "host/screen/screen_deflate.h"

#include <string.h>

#include <algorithm>
#include <cmath>

namespace qvn::screen {
namespace {

// Shorter repeats in noise are chance and save nothing; one word.
constexpr size_t kMinMatch = 4;
constexpr size_t kShortestMatch = 3;
constexpr size_t kLongestMatch = 258;
constexpr size_t kWindow = 32768;
constexpr int kLongestCode = 15;
constexpr int kLongestCodeLengthCode = 7;
constexpr int kEndOfBlock = 256;
constexpr int kFirstLengthSymbol = 257;

// A band of at most one literal in this many octets is runs and rows
// repeated: a search for other repeats would shorten it by little.
constexpr size_t kOctetsPerLiteralOfRuns = 256;
// Literals between repeats come in long stretches where the band shows
// noise (a photograph, a video) and in short ones where it shows text or a
// pattern, whose pieces a search would find again. Literals of at least
// this many bits of information each, in stretches of at least this many
// octets, are noise: no other repeats to find in them either.
constexpr double kNoiseBitsPerLiteral = 6.0;
constexpr size_t kShortestNoise = 32;

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtraBits = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                        4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                        9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the lengths of the code-length code are sent.
constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};
constexpr int kRepeatPrevious = 16;  // 3-6 times, 2 extra bits
constexpr int kRepeatZero = 17;      // 3-10 times, 3 extra bits
constexpr int kRepeatZeroLong = 18;  // 11-138 times, 7 extra bits

// Index into kLengthBase of every match length 3..258.
constexpr std::array<uint8_t, kLongestMatch + 1> MakeLengthIndex() {
    std::array<uint8_t, kLongestMatch + 1> index{};
    for (size_t symbol = 0; symbol < kLengthBase.size(); ++symbol) {
        const size_t end =
            symbol + 1 < kLengthBase.size() ? kLengthBase[symbol + 1] : kLongestMatch + 1;
        for (size_t length = kLengthBase[symbol]; length < end; ++length) {
            index[length] = uint8_t(symbol);
        }
    }
    return index;
}
constexpr std::array<uint8_t, kLongestMatch + 1> kLengthIndex = MakeLengthIndex();

int DistanceSymbol(uint32_t distance) {
    int symbol = 0;
    while (symbol + 1 < int(kDistanceBase.size()) && kDistanceBase[symbol + 1] <= distance) {
        ++symbol;
    }
    return symbol;
}

uint32_t LoadWord(const uint8_t* octets) {
    uint32_t word;
    memcpy(&word, octets, sizeof word);
    return word;
}

// How many octets from a equal those from b, at most limit; a word at a time.
size_t CommonLength(const uint8_t* a, const uint8_t* b, size_t limit) {
    size_t length = 0;
    while (length + 8 <= limit) {
        uint64_t left, right;
        memcpy(&left, a + length, 8);
        memcpy(&right, b + length, 8);
        if (const uint64_t differ = left ^ right; differ != 0) {
            return length + size_t(__builtin_ctzll(differ)) / 8;
        }
        length += 8;
    }
    while (length < limit && a[length] == b[length]) {
        ++length;
    }
    return length;
}

uint16_t ReversedBits(uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int bit = 0; bit < length; ++bit) {
        reversed = (reversed << 1) | ((code >> bit) & 1);
    }
    return uint16_t(reversed);
}

// Huffman code lengths of at most `longest` bits. At least two symbols get a
// code, so that every code is complete, as every inflater accepts.
template <size_t N>
std::array<uint8_t, N> CodeLengths(std::array<uint32_t, N> counts, int longest) {
    for (size_t symbol = 0;
         std::count_if(counts.begin(), counts.end(), [](uint32_t count) { return count > 0; }) < 2;
         ++symbol) {
        counts[symbol] = std::max<uint32_t>(counts[symbol], 1);
    }
    // Symbols by rising count: the rarest take the longest codes.
    std::array<uint16_t, N> symbols;
    size_t used = 0;
    for (size_t symbol = 0; symbol < N; ++symbol) {
        if (counts[symbol] > 0) {
            symbols[used++] = uint16_t(symbol);
        }
    }
    std::sort(symbols.begin(), symbols.begin() + used,
              [&](uint16_t a, uint16_t b) { return counts[a] < counts[b]; });
    // The tree, built from two queues of rising weight, the leaves and the
    // inner nodes (made in rising order): nodes 0..used-1 are the leaves.
    std::array<uint64_t, 2 * N> weight;
    std::array<int, 2 * N> parent;
    for (size_t leaf = 0; leaf < used; ++leaf) {
        weight[leaf] = counts[symbols[leaf]];
    }
    size_t next_leaf = 0, next_inner = used, made = used;
    const auto take_lightest = [&] {
        const bool leaf =
            next_leaf < used && (next_inner == made || weight[next_leaf] <= weight[next_inner]);
        return leaf ? next_leaf++ : next_inner++;
    };
    while (made < 2 * used - 1) {
        const size_t first = take_lightest();
        const size_t second = take_lightest();
        weight[made] = weight[first] + weight[second];
        parent[first] = parent[second] = int(made);
        ++made;
    }
    parent[made - 1] = -1;
    // How many codes of each length, the longer ones cut to `longest` and
    // the lengths then mended until the code is complete again: each round
    // drops one longest code and splits a shorter one into two.
    std::array<int, 2 * N> depth;
    depth[made - 1] = 0;
    for (size_t node = made - 1; node-- > 0;) {
        depth[node] = depth[size_t(parent[node])] + 1;
    }
    std::array<int, kLongestCode + 1> codes_of_length{};
    for (size_t leaf = 0; leaf < used; ++leaf) {
        ++codes_of_length[size_t(std::min(depth[leaf], longest))];
    }
    uint64_t kraft = 0;
    for (int length = 1; length <= longest; ++length) {
        kraft += uint64_t(codes_of_length[size_t(length)]) << (longest - length);
    }
    for (; kraft > (uint64_t{1} << longest); --kraft) {
        --codes_of_length[size_t(longest)];
        for (int length = longest - 1; length > 0; --length) {
            if (codes_of_length[size_t(length)] > 0) {
                --codes_of_length[size_t(length)];
                codes_of_length[size_t(length) + 1] += 2;
                break;
            }
        }
    }
    std::array<uint8_t, N> lengths{};
    size_t taken = 0;
    for (int length = longest; length > 0; --length) {
        for (int count = 0; count < codes_of_length[size_t(length)]; ++count) {
            lengths[symbols[taken++]] = uint8_t(length);
        }
    }
    return lengths;
}

template <typename Code, size_t N>
void AssignCanonicalCodes(const std::array<uint8_t, N>& lengths, std::array<Code, N>& codes) {
    std::array<uint32_t, kLongestCode + 2> next_code{};
    std::array<uint32_t, kLongestCode + 1> length_counts{};
    for (const uint8_t length : lengths) {
        ++length_counts[length];
    }
    length_counts[0] = 0;
    uint32_t code = 0;
    for (int length = 1; length <= kLongestCode; ++length) {
        code = (code + length_counts[size_t(length) - 1]) << 1;
        next_code[size_t(length)] = code;
    }
    for (size_t symbol = 0; symbol < N; ++symbol) {
        const int length = lengths[symbol];
        codes[symbol] = {
            length > 0 ? ReversedBits(next_code[size_t(length)]++, length) : uint16_t(0),
            uint8_t(length)};
    }
}

// Bits least significant first, as deflate packs them.
class BitWriter {
  public:
    explicit BitWriter(uint8_t* out) : out_(out) {}

    void Put(uint32_t bits, int count) {
        pending_ |= uint64_t(bits) << pending_count_;
        pending_count_ += count;
        if (pending_count_ >= 32) {
            for (int octet = 0; octet < 4; ++octet) {
                *out_++ = uint8_t(pending_ >> (8 * octet));
            }
            pending_ >>= 32;
            pending_count_ -= 32;
        }
    }

    void Finish() {
        for (; pending_count_ > 0; pending_count_ -= 8) {
            *out_++ = uint8_t(pending_);
            pending_ >>= 8;
        }
    }

  private:
    uint8_t* out_;
    uint64_t pending_ = 0;
    int pending_count_ = 0;
};

template <size_t N>
int LastUsed(const std::array<uint8_t, N>& lengths) {
    int last = int(N);
    while (last > 0 && lengths[size_t(last) - 1] == 0) {
        --last;
    }
    return last;
}

}  // namespace

bool ScreenDeflate::Analyse(const uint8_t* band, size_t size, BandLayout layout) {
    matches_.clear();
    lane_counts_ = {};
    literal_length_counts_ = {};
    distance_counts_ = {};
    literal_total_ = 0;
    literal_stretch_ = 0;
    short_stretch_total_ = 0;
    band_size_ = size;
    if (size == 0 || layout.pixel_size == 0) {
        return false;
    }
    pixel_distance_ = uint32_t(std::min(layout.pixel_size, kWindow));
    row_distance_ = uint32_t(layout.row_stride <= kWindow ? layout.row_stride : 0);
    pixel_distance_symbol_ = DistanceSymbol(pixel_distance_);
    row_distance_symbol_ = DistanceSymbol(row_distance_);
    FindRepeats(band, size);
    for (const auto& lane : lane_counts_) {
        for (size_t octet = 0; octet < lane.size(); ++octet) {
            literal_length_counts_[octet] += lane[octet];
        }
    }
    if (!FitForBand(size)) {
        return false;
    }
    literal_length_counts_[kEndOfBlock] = 1;
    BuildCodes();
    return EncodedSize() < size;
}

// Repeats are looked for where a pixel starts, as long as no repeat was
// found: a run or a stretch like the row above starts there on a screen.
void ScreenDeflate::FindRepeats(const uint8_t* band, size_t size) {
    size_t position = 0;
    while (position < size) {
        // A first word like neither place rules a repeat out at once, as it
        // does at nearly every pixel of noise: such pixels are counted as
        // literals a whole stretch at a time.
        const size_t stretch_start = position;
        while (size - position >= kMinMatch && !MayRepeat(band, position)) {
            position += pixel_distance_;
        }
        if (position != stretch_start) {
            position = std::min(position, size);
            CountLiterals(band + stretch_start, position - stretch_start);
            continue;
        }
        const size_t rest = size - position;
        size_t length = position >= pixel_distance_
                            ? CommonLength(band + position, band + position - pixel_distance_, rest)
                            : 0;
        bool from_row_above = false;
        if (row_distance_ != 0 && position >= row_distance_ && length < rest) {
            const size_t above =
                CommonLength(band + position, band + position - row_distance_, rest);
            if (above > length) {
                length = above;
                from_row_above = true;
            }
        }
        if (length < kMinMatch) {
            length = std::min(size_t(pixel_distance_), rest);
            CountLiterals(band + position, length);
        } else {
            EndLiteralStretch();
            AddMatches(band, position, length, from_row_above);
        }
        position += length;
    }
    EndLiteralStretch();
}

bool ScreenDeflate::MayRepeat(const uint8_t* band, size_t position) const {
    const uint32_t word = LoadWord(band + position);
    return (position >= pixel_distance_ && LoadWord(band + position - pixel_distance_) == word) ||
           (row_distance_ != 0 && position >= row_distance_ &&
            LoadWord(band + position - row_distance_) == word);
}

void ScreenDeflate::EndLiteralStretch() {
    if (literal_stretch_ < kShortestNoise) {
        short_stretch_total_ += literal_stretch_;
    }
    literal_stretch_ = 0;
}

void ScreenDeflate::CountLiterals(const uint8_t* octets, size_t count) {
    size_t index = 0;
    for (; index + kLanes <= count; index += kLanes) {
        for (size_t lane = 0; lane < kLanes; ++lane) {
            ++lane_counts_[lane][octets[index + lane]];
        }
    }
    for (; index < count; ++index) {
        ++lane_counts_[0][octets[index]];
    }
    literal_total_ += count;
    literal_stretch_ += count;
}

// A repeat longer than one match takes several; the last one or two octets
// that no match can take are literals.
void ScreenDeflate::AddMatches(const uint8_t* band, size_t position, size_t length,
                               bool from_row_above) {
    const int distance_symbol = from_row_above ? row_distance_symbol_ : pixel_distance_symbol_;
    while (length >= kShortestMatch) {
        const size_t taken = std::min(length, kLongestMatch);
        const uint8_t index = kLengthIndex[taken];
        matches_.push_back({uint32_t(position), uint16_t(taken), from_row_above});
        ++literal_length_counts_[size_t(kFirstLengthSymbol + index)];
        ++distance_counts_[size_t(distance_symbol)];
        position += taken;
        length -= taken;
    }
    CountLiterals(band + position, length);
}

bool ScreenDeflate::FitForBand(size_t size) const {
    if (literal_total_ * kOctetsPerLiteralOfRuns <= size) {
        return true;
    }
    if (short_stretch_total_ * kOctetsPerLiteralOfRuns > size) {
        return false;
    }
    double information = 0;
    for (int octet = 0; octet < kEndOfBlock; ++octet) {
        if (const uint32_t count = literal_length_counts_[size_t(octet)]; count > 0) {
            information += double(count) * std::log2(double(literal_total_) / double(count));
        }
    }
    return information >= kNoiseBitsPerLiteral * double(literal_total_);
}

void ScreenDeflate::BuildCodes() {
    const auto literal_length_lengths = CodeLengths(literal_length_counts_, kLongestCode);
    const auto distance_lengths = CodeLengths(distance_counts_, kLongestCode);
    AssignCanonicalCodes(literal_length_lengths, literal_length_codes_);
    AssignCanonicalCodes(distance_lengths, distance_codes_);
    literal_length_used_ = std::max(kFirstLengthSymbol, LastUsed(literal_length_lengths));
    distance_used_ = std::max(1, LastUsed(distance_lengths));

    std::vector<uint8_t> lengths(literal_length_lengths.begin(),
                                 literal_length_lengths.begin() + literal_length_used_);
    lengths.insert(lengths.end(), distance_lengths.begin(),
                   distance_lengths.begin() + distance_used_);
    DescribeLengths(lengths);

    std::array<uint32_t, kCodeLengthSymbols> symbol_counts{};
    for (const LengthSymbol& entry : length_symbols_) {
        ++symbol_counts[entry.symbol];
    }
    const auto code_length_lengths = CodeLengths(symbol_counts, kLongestCodeLengthCode);
    AssignCanonicalCodes(code_length_lengths, code_length_codes_);
    code_length_used_ = int(kCodeLengthOrder.size());
    while (code_length_used_ > 4 &&
           code_length_lengths[kCodeLengthOrder[size_t(code_length_used_) - 1]] == 0) {
        --code_length_used_;
    }

    // Block header, the three counts and the code-length code's lengths.
    total_bits_ = 3 + 5 + 5 + 4 + 3 * size_t(code_length_used_);
    for (const LengthSymbol& entry : length_symbols_) {
        total_bits_ += code_length_codes_[entry.symbol].length + RepeatExtraBits(entry.symbol);
    }
    for (size_t symbol = 0; symbol < literal_length_counts_.size(); ++symbol) {
        const size_t extra = symbol >= size_t(kFirstLengthSymbol)
                                 ? kLengthExtraBits[symbol - kFirstLengthSymbol]
                                 : 0;
        total_bits_ +=
            size_t(literal_length_counts_[symbol]) * (literal_length_codes_[symbol].length + extra);
    }
    for (size_t symbol = 0; symbol < distance_counts_.size(); ++symbol) {
        total_bits_ += size_t(distance_counts_[symbol]) *
                       (distance_codes_[symbol].length + kDistanceExtraBits[symbol]);
    }
}

int ScreenDeflate::RepeatExtraBits(int symbol) {
    switch (symbol) {
        case kRepeatPrevious:
            return 2;
        case kRepeatZero:
            return 3;
        case kRepeatZeroLong:
            return 7;
        default:
            return 0;
    }
}

// The lengths of both codes as code-length symbols, runs shortened with the
// three repeat symbols.
void ScreenDeflate::DescribeLengths(const std::vector<uint8_t>& lengths) {
    length_symbols_.clear();
    for (size_t index = 0; index < lengths.size();) {
        const uint8_t length = lengths[index];
        size_t run = 1;
        while (index + run < lengths.size() && lengths[index + run] == length) {
            ++run;
        }
        index += run;
        if (length == 0) {
            for (; run >= 11; run -= std::min<size_t>(run, 138)) {
                length_symbols_.push_back({kRepeatZeroLong, uint8_t(std::min<size_t>(run, 138))});
            }
            if (run >= 3) {
                length_symbols_.push_back({kRepeatZero, uint8_t(run)});
                run = 0;
            }
        } else {
            length_symbols_.push_back({length, 1});
            --run;
            for (; run >= 3; run -= std::min<size_t>(run, 6)) {
                length_symbols_.push_back({kRepeatPrevious, uint8_t(std::min<size_t>(run, 6))});
            }
        }
        for (; run > 0; --run) {
            length_symbols_.push_back({length, 1});
        }
    }
}

void ScreenDeflate::Write(const uint8_t* band, uint8_t* out) const {
    BitWriter writer(out);
    writer.Put(1, 1);  // the final block
    writer.Put(2, 2);  // with codes of its own
    writer.Put(uint32_t(literal_length_used_ - kFirstLengthSymbol), 5);
    writer.Put(uint32_t(distance_used_ - 1), 5);
    writer.Put(uint32_t(code_length_used_ - 4), 4);
    for (int index = 0; index < code_length_used_; ++index) {
        writer.Put(code_length_codes_[kCodeLengthOrder[size_t(index)]].length, 3);
    }
    for (const LengthSymbol& entry : length_symbols_) {
        const Code& code = code_length_codes_[entry.symbol];
        writer.Put(code.bits, code.length);
        if (const int extra = RepeatExtraBits(entry.symbol); extra > 0) {
            const int least = entry.symbol == kRepeatZeroLong ? 11 : 3;
            writer.Put(uint32_t(entry.repeat - least), extra);
        }
    }
    // Two codes of at most 15 bits fit in one Put.
    const auto put_literals = [&](size_t from, size_t to) {
        size_t position = from;
        for (; position + 2 <= to; position += 2) {
            const Code& first = literal_length_codes_[band[position]];
            const Code& second = literal_length_codes_[band[position + 1]];
            writer.Put(uint32_t(first.bits) | (uint32_t(second.bits) << first.length),
                       first.length + second.length);
        }
        if (position < to) {
            const Code& code = literal_length_codes_[band[position]];
            writer.Put(code.bits, code.length);
        }
    };
    size_t position = 0;
    for (const Match& match : matches_) {
        put_literals(position, match.position);
        const uint8_t index = kLengthIndex[match.length];
        const Code& length_code = literal_length_codes_[size_t(kFirstLengthSymbol + index)];
        writer.Put(length_code.bits, length_code.length);
        writer.Put(match.length - kLengthBase[index], kLengthExtraBits[index]);
        const uint32_t distance = match.from_row_above ? row_distance_ : pixel_distance_;
        const int symbol = match.from_row_above ? row_distance_symbol_ : pixel_distance_symbol_;
        const Code& distance_code = distance_codes_[size_t(symbol)];
        writer.Put(distance_code.bits, distance_code.length);
        writer.Put(distance - kDistanceBase[size_t(symbol)], kDistanceExtraBits[size_t(symbol)]);
        position = match.position + match.length;
    }
    put_literals(position, band_size_);
    const Code& end = literal_length_codes_[kEndOfBlock];
    writer.Put(end.bits, end.length);
    writer.Finish();
}

}  // namespace qvn::screen
