// Test and benchmark support: the real qvn_admin driven with real X input
// through xdotool on its display, and what xdotool tells of its windows.
// There is no window manager on a test display: the focus is given to a
// window as one would give it when the user clicks it or it appears.
//
//   const std::string window = OpenScreenWindowWithKeys(display, "lab-1");  // view mode
//   ChooseFromScreenMenu(display, "Down Return");                           // Close
#pragma once

#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "common/platform/platform_test_support.h"

namespace qvn::admin::testing {

// xdotool with the arguments on the display; its standard output.
inline std::string Xdotool(const std::string& display, const std::string& arguments) {
    const std::string command = "DISPLAY=" + display + " xdotool " + arguments + " 2> /dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        pclose(pipe);
    }
    return output;
}

inline bool XdotoolInstalled() {
    return system("command -v xdotool > /dev/null") == 0;
}

// The first top-level window whose title matches the pattern; empty if none.
inline std::string FindWindowByTitle(const std::string& display, const std::string& pattern) {
    const std::string found = Xdotool(display, "search --name '" + pattern + "'");
    return found.substr(0, found.find('\n'));
}

// The program's windows on the screen, open menus included.
inline int ShownAdminWindows(const std::string& display) {
    const std::string found = Xdotool(display, "search --onlyvisible --classname qvn_admin");
    return static_cast<int>(std::count(found.begin(), found.end(), '\n'));
}

// In the main window, with the first Host of the book below "ADD NEW HOST":
// Enter on its row connects, F3 opens its screen window once connected.
// The window's id, focused; empty when none opened.
inline std::string OpenScreenWindowWithKeys(const std::string& display,
                                            const std::string& host_name) {
    using platform::testing::Eventually;
    std::string main_window;
    if (!Eventually(
            [&] { return !(main_window = FindWindowByTitle(display, "Admin Module")).empty(); },
            std::chrono::seconds(20))) {
        return {};
    }
    Xdotool(display, "windowfocus --sync " + main_window);
    Xdotool(display, "key Down Return");
    std::string window;
    for (int attempt = 0; attempt < 40 && window.empty(); ++attempt) {
        Xdotool(display, "key F3");
        Eventually(
            [&] {
                window = FindWindowByTitle(display, "^" + host_name + " \\[");
                return !window.empty();
            },
            std::chrono::milliseconds(500));
    }
    if (!window.empty()) {
        Xdotool(display, "windowfocus --sync " + window);
    }
    return window;
}

// Ctrl+F12 in the focused screen window and, once its menu is on the
// screen, the keys that pick an item; false when the menu did not open and
// close again.
inline bool ChooseFromScreenMenu(const std::string& display, const std::string& keys) {
    using platform::testing::Eventually;
    const int before = ShownAdminWindows(display);
    Xdotool(display, "key ctrl+F12");
    if (!Eventually([&] { return ShownAdminWindows(display) > before; })) {
        return false;
    }
    Xdotool(display, "key --delay 100 " + keys);
    return Eventually([&] { return ShownAdminWindows(display) <= before; });
}

}  // namespace qvn::admin::testing
