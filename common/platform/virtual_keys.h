// Virtual-key codes of the wire protocol and their X keysyms: one table that
// the Host reads forwards (inject a key) and the Admin reads backwards (send
// the key a Qt event names by its keysym).
//
//   std::optional<uint32_t> keysym = qvn::platform::KeysymFromVirtualKey(0x41);  // XK_a
//   std::optional<uint8_t> code = qvn::platform::VirtualKeyFromKeysym(0xff0d);   // VK_RETURN
#pragma once

#include <stdint.h>

#include <optional>

namespace qvn::platform {

// The virtual keys that the special actions of an input batch combine.
inline constexpr uint8_t VK_SHIFT = 0x10;
inline constexpr uint8_t VK_CONTROL = 0x11;
inline constexpr uint8_t VK_MENU = 0x12;
inline constexpr uint8_t VK_ESCAPE = 0x1B;
inline constexpr uint8_t VK_DELETE = 0x2E;
inline constexpr uint8_t VK_F12 = 0x7B;

// The keysym a virtual key stands for: the symbol of the key without Shift
// on a US layout ('A' gives XK_a). Empty for a code without a key.
std::optional<uint32_t> KeysymFromVirtualKey(uint8_t virtual_key);

// The virtual key of the key that produces the keysym, shifted symbols
// included (XK_A and XK_exclam give 'A' and '1'). Empty for a keysym the
// protocol cannot carry.
std::optional<uint8_t> VirtualKeyFromKeysym(uint32_t keysym);

}  // namespace qvn::platform
