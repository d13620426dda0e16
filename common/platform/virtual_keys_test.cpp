/*
 * Tests both mappings of virtual_keys.h against X keysyms: pairs that map both ways, keysyms only
 * a keyboard produces that still map to a key, a sweep over all 256 codes that checks each mapped
 * code comes back, and codes or keysyms without a key.
 */
#include "common/platform/virtual_keys.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace qvn::platform {
namespace {

TEST(VirtualKeysTest, MapsEveryKindOfKeyBothWays) {
    struct Case {
        const char* name;
        uint8_t virtual_key;
        uint32_t keysym;
    };
    // Each pair must hold in both directions, so each keysym listed is the one
    // KeysymFromVirtualKey gives for its code.
    const Case cases[] = {
        {"letter", 'A', XK_a},
        {"digit", '7', XK_7},
        {"F1", 0x70, XK_F1},
        {"F24", 0x87, XK_F24},
        {"page down", 0x22, XK_Next},
        {"delete", VK_DELETE, XK_Delete},
        {"control", VK_CONTROL, XK_Control_L},
        {"right alt", 0xA5, XK_Alt_R},
        {"keypad 5", 0x65, XK_KP_5},
        {"keypad divide", 0x6F, XK_KP_Divide},
        {"semicolon", 0xBA, XK_semicolon},
        {"apostrophe", 0xDE, XK_apostrophe},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(KeysymFromVirtualKey(entry.virtual_key), entry.keysym) << entry.name;
        EXPECT_EQ(VirtualKeyFromKeysym(entry.keysym), entry.virtual_key) << entry.name;
    }
}

TEST(VirtualKeysTest, KeyboardOnlyKeysymsMapBackToTheirKey) {
    struct Case {
        uint32_t keysym;
        uint8_t virtual_key;
    };
    // Shifted symbols, the left-tab keysym and keypad enter and navigation keysyms are never given
    // forwards, yet they map back to the key that types them.
    const Case cases[] = {
        {XK_A, 'A'},         {XK_exclam, '1'},    {XK_parenright, '0'},
        {XK_colon, 0xBA},    {XK_quotedbl, 0xDE}, {XK_ISO_Left_Tab, 0x09},
        {XK_KP_Enter, 0x0D}, {XK_KP_Home, 0x24},  {XK_Shift_L, VK_SHIFT},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(VirtualKeyFromKeysym(entry.keysym), entry.virtual_key) << entry.keysym;
    }
}

TEST(VirtualKeysTest, EveryMappedKeyComesBackAsItselfOrItsGenericModifier) {
    for (int code = 0; code < 256; ++code) {
        const auto keysym = KeysymFromVirtualKey(static_cast<uint8_t>(code));
        if (!keysym) {
            continue;
        }
        const auto back = VirtualKeyFromKeysym(*keysym);
        ASSERT_TRUE(back.has_value()) << code;
        // The left Shift, Control and Alt codes come back as the generic VK_SHIFT, VK_CONTROL and
        // VK_MENU: (code - 0xA0) / 2 gives 0, 1 or 2, so 0xA2 gives 0x10 + 1, VK_CONTROL.
        const bool left_modifier = code == 0xA0 || code == 0xA2 || code == 0xA4;
        EXPECT_EQ(*back, left_modifier ? VK_SHIFT + (code - 0xA0) / 2 : code) << code;
    }
}

TEST(VirtualKeysTest, CodesAndKeysymsWithoutAKeyAreEmpty) {
    // Code 0, code 0xFF, keysym 0 and the euro sign have no key.
    EXPECT_FALSE(KeysymFromVirtualKey(0).has_value());
    EXPECT_FALSE(KeysymFromVirtualKey(0xFF).has_value());
    EXPECT_FALSE(VirtualKeyFromKeysym(0).has_value());
    EXPECT_FALSE(VirtualKeyFromKeysym(XK_EuroSign).has_value());
}

}  // namespace
}  // namespace qvn::platform
