/*
 * Checks the header layout octet by octet, the range of filler and challenge octets, and the round
 * trip of ScreenUpdate geometry through the packed height-and-depth field.
 */
#include "common/protocol/message_header.h"

#include <gtest/gtest.h>

#include <bitset>

#include "common/protocol/random_octets.h"

namespace qvn::protocol {
namespace {

TEST(MessageHeaderTest, FieldsSitLittleEndianAtTheirOffsets) {
    // Every octet of the type and size differs (0x01, 0x0A and 0x01 to 0x04), so the array shows
    // each field's position and byte order.
    const HeaderBytes header = BuildMessageHeader(0x0A01, 0x04030201);
    EXPECT_EQ(header[10], 0x01);
    EXPECT_EQ(header[11], 0x0A);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(header[12 + i], i + 1);
        EXPECT_EQ(header[20 + i], i + 1);
    }
    EXPECT_EQ(header[18], 0x01);
    EXPECT_EQ(header[19], 0x0A);

    const MessageHeader fields = ParseMessageHeader(header);
    EXPECT_EQ(fields.type, 0x0A01);
    EXPECT_EQ(fields.size, 0x04030201u);
    EXPECT_EQ(fields.type_copy, fields.type);
    EXPECT_EQ(fields.size_copy, fields.size);
}

TEST(MessageHeaderTest, FillerAndChallengeOctetsCoverZeroTo254AndNever255) {
    std::bitset<256> filler_seen;
    // 20000 headers give 240000 filler octets. A count of 255 with value 255 unseen means that
    // every value from 0 to 254 appeared, and nothing else did.
    for (int i = 0; i < 20000; ++i) {
        const HeaderBytes header = BuildMessageHeader(kTypeStartScreen, 0);
        for (size_t offset : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17}) {
            filler_seen.set(header[offset]);
        }
    }
    EXPECT_FALSE(filler_seen[255]);
    EXPECT_EQ(filler_seen.count(), 255u);

    std::bitset<256> challenge_seen;
    // DrawChallengeBytes must meet the same range over 5000 draws: 255 never appears, and every
    // lower value does.
    for (int i = 0; i < 5000; ++i) {
        for (uint8_t octet : DrawChallengeBytes()) {
            challenge_seen.set(octet);
        }
    }
    EXPECT_FALSE(challenge_seen[255]);
    EXPECT_EQ(challenge_seen.count(), 255u);
}

TEST(MessageHeaderTest, ScreenUpdateGeometryRoundTripsWithHeightAndDepthPacked) {
    // The third case uses the largest value of each 16-bit field together with the largest 14-bit
    // height.
    const ScreenUpdateGeometry cases[] = {
        {342, 576, 342, 192, 1366, 768, 3},
        {0, 0, 480, 1, 1920, 1080, 0},
        {65535, 65535, 65535, 65535, 65535, kMaxScreenHeight, 2},
    };
    for (const ScreenUpdateGeometry& geometry : cases) {
        HeaderBytes header{};
        BuildScreenUpdateHeader(geometry, 12345, header);
        const MessageHeader fields = ParseMessageHeader(header);
        EXPECT_EQ(fields.type, kTypeScreenUpdate);
        EXPECT_EQ(fields.size, 12345u);
        EXPECT_EQ(fields.size_copy, 12345u);
        const ScreenUpdateGeometry parsed = ParseScreenUpdateGeometry(header);
        EXPECT_EQ(parsed.x, geometry.x);
        EXPECT_EQ(parsed.y, geometry.y);
        EXPECT_EQ(parsed.band_width, geometry.band_width);
        EXPECT_EQ(parsed.band_height, geometry.band_height);
        EXPECT_EQ(parsed.screen_width, geometry.screen_width);
        EXPECT_EQ(parsed.screen_height, geometry.screen_height);
        EXPECT_EQ(parsed.depth_code, geometry.depth_code);
    }

    // Octets 16-17 of 1366 x 768 at 32 bits: height in bits 0-13, code 3 above.
    HeaderBytes header{};
    BuildScreenUpdateHeader({0, 0, 342, 192, 1366, 768, 3}, 1, header);
    EXPECT_EQ(header[16] | header[17] << 8, 768 | 3 << 14);

    // A height that does not fit its 14 bits never spills into the depth code.
    BuildScreenUpdateHeader({0, 0, 1, 1, 1, 0x4001, 1}, 1, header);
    EXPECT_EQ(ParseScreenUpdateGeometry(header).depth_code, 1);
}

}  // namespace
}  // namespace qvn::protocol
