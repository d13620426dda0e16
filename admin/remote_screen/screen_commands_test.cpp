/*
 * Pins the F12 classification, the table's ids and labels, the host conditions and the check marks
 * against fixed inputs.
 */
#include "admin/remote_screen/screen_commands.h"

#include <gtest/gtest.h>

#include <set>

#include "common/platform/virtual_keys.h"

namespace qvn::admin {
namespace {

TEST(ScreenCommands, F12KeysAreLocal) {
    using platform::VK_F12;
    EXPECT_EQ(ClassifyLocalKey(VK_F12, {}), LocalKey::ToggleScreenMode);
    EXPECT_EQ(ClassifyLocalKey(VK_F12, {.shift = true}), LocalKey::ToggleControl);
    EXPECT_EQ(ClassifyLocalKey(VK_F12, {.alt = true}), LocalKey::ToggleStretching);
    EXPECT_EQ(ClassifyLocalKey(VK_F12, {.control = true}), LocalKey::OpenMenu);
    EXPECT_EQ(ClassifyLocalKey(VK_F12, {.control = true, .alt = true}), LocalKey::CtrlAltDel);
    // A non-F12 key stays the Host's even with Ctrl held.
    EXPECT_EQ(ClassifyLocalKey('A', {.control = true}), LocalKey::None);
}

TEST(ScreenCommands, MenuTable) {
    std::set<int> ids;
    for (const ScreenMenuItem& item : ScreenMenuItems()) {
        // insert returns false on a repeated id, so each duplicate fails with its id; the count
        // then fixes the table at 23 rows.
        EXPECT_TRUE(ids.insert(item.id).second) << item.id;
    }
    EXPECT_EQ(ids.size(), 23u);
    EXPECT_EQ(ScreenMenuItems().front().id, 1029);  // the close item comes first
    EXPECT_EQ(MenuItemText(*FindScreenMenuItem(1042)), "Ctrl+Esc (Start Menu)");
    EXPECT_EQ(MenuItemText(*FindScreenMenuItem(1037)), "Ctrl+Shift+Esc (Task Manager)");
    EXPECT_EQ(MenuItemText(*FindScreenMenuItem(1032)), "16 bit (65536 colors)");
    EXPECT_EQ(FindScreenMenuItem(1047)->width, 178);
    EXPECT_EQ(MenuGroupText(MenuGroup::ColorDepth), "Color Depth");
    EXPECT_EQ(FindScreenMenuItem(999), nullptr);
    EXPECT_EQ(WindowCaption("lab-3", true), "lab-3 [Control mode]        Ctrl+F12 - Menu");
}

TEST(ScreenCommands, ConditionsFollowTheHost) {
    // Platform 2 is NT and 1 is 9x. Ctrl+Alt+Del needs an NT service, while Task Manager and 8-bit
    // colour need only an NT host.
    const HostFacts nt_service{2, true}, nt_application{2, false}, nine_x{1, false};
    const ScreenMenuItem& ctrl_alt_del = *FindScreenMenuItem(1036);
    const ScreenMenuItem& task_manager = *FindScreenMenuItem(1037);
    const ScreenMenuItem& eight_bit = *FindScreenMenuItem(1031);
    EXPECT_TRUE(MenuItemShown(ctrl_alt_del, nt_service));
    EXPECT_FALSE(MenuItemShown(ctrl_alt_del, nt_application));
    EXPECT_TRUE(MenuItemShown(task_manager, nt_application));
    EXPECT_FALSE(MenuItemShown(task_manager, nine_x));
    EXPECT_TRUE(MenuItemShown(eight_bit, nt_application));
    EXPECT_FALSE(MenuItemShown(eight_bit, nine_x));
}

TEST(ScreenCommands, MarksShowTheModes) {
    const WindowModes modes{
        .full_screen = true, .control = false, .stretching = true, .depth_choice = 6};
    std::set<int> marked;
    for (const ScreenMenuItem& item : ScreenMenuItems()) {
        if (MenuItemMarked(item, modes)) {
            marked.insert(item.id);
        }
    }
    // Full screen marks 1026, control false marks view mode 1028, stretching marks 1030 and depth
    // choice 6 marks the 24-bit row 1033; Auto (choice 0) and 1025 stay unmarked.
    EXPECT_EQ(marked, (std::set<int>{1026, 1028, 1030, 1033}));
}

}  // namespace
}  // namespace qvn::admin
