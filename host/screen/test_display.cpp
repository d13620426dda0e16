#include "host/screen/test_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

extern char** environ;

namespace qvn::screen {
namespace {

constexpr int kStartTimeoutMs = 20000;
// Rows per image request, small enough for the core request size limit.
constexpr int kStripRows = 32;

// Reads the display number that Xvfb writes to the -displayfd descriptor.
std::string ReadDisplayNumber(int descriptor) {
    std::string number;
    for (;;) {
        pollfd ready{descriptor, POLLIN, 0};
        if (poll(&ready, 1, kStartTimeoutMs) != 1) {
            return "";
        }
        char octet = 0;
        if (read(descriptor, &octet, 1) != 1) {
            return "";
        }
        if (octet == '\n') {
            return number;
        }
        number += octet;
    }
}

}  // namespace

std::unique_ptr<TestDisplay> TestDisplay::Start(int width, int height) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        return nullptr;
    }
    fcntl(pipe_ends[0], F_SETFD, FD_CLOEXEC);
    const std::string descriptor = std::to_string(pipe_ends[1]);
    const std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const char* arguments[] = {"Xvfb",     "-displayfd",     descriptor.c_str(), "-screen",
                               "0",        geometry.c_str(), "-nolisten",        "tcp",
                               "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t server = 0;
    const int spawned =
        posix_spawnp(&server, "Xvfb", &actions, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    if (spawned != 0) {
        close(pipe_ends[0]);
        return nullptr;
    }
    const std::string number = ReadDisplayNumber(pipe_ends[0]);
    close(pipe_ends[0]);
    std::unique_ptr<TestDisplay> display(new TestDisplay(server, ":" + number, width, height));
    if (number.empty()) {
        return nullptr;
    }
    int screen_number = 0;
    display->connection_ = ConnectToDisplay(display->name_.c_str(), &screen_number);
    if (!display->connection_) {
        return nullptr;
    }
    xcb_connection_t* connection = display->connection_.get();
    display->root_ = ScreenOfConnection(connection, screen_number)->root;
    display->graphics_context_ = xcb_generate_id(connection);
    xcb_create_gc(connection, display->graphics_context_, display->root_, 0, nullptr);
    setenv("DISPLAY", display->name_.c_str(), 1);
    return display;
}

TestDisplay::TestDisplay(pid_t server, std::string name, int width, int height)
    : server_(server), name_(std::move(name)), width_(width), height_(height) {}

TestDisplay::~TestDisplay() {
    connection_.reset();
    kill(server_, SIGTERM);
    int status = 0;
    waitpid(server_, &status, 0);
}

void TestDisplay::Sync() {
    SyncWithServer(Connection());
}

void TestDisplay::FillRectangle(int x, int y, int width, int height, uint32_t colour) {
    xcb_change_gc(Connection(), graphics_context_, XCB_GC_FOREGROUND, &colour);
    const xcb_rectangle_t rectangle{static_cast<int16_t>(x), static_cast<int16_t>(y),
                                    static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
    xcb_poly_fill_rectangle(Connection(), root_, graphics_context_, 1, &rectangle);
    Sync();
}

void TestDisplay::FillWithNoise(uint32_t seed) {
    std::mt19937 generator(seed);
    std::vector<uint32_t> strip;
    for (int top = 0; top < height_; top += kStripRows) {
        const int rows = std::min(kStripRows, height_ - top);
        strip.resize(static_cast<size_t>(rows) * width_);
        for (uint32_t& pixel : strip) {
            pixel = generator() & 0xFFFFFF;
        }
        xcb_put_image(Connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, root_, graphics_context_,
                      static_cast<uint16_t>(width_), static_cast<uint16_t>(rows), 0,
                      static_cast<int16_t>(top), 0, 24,
                      static_cast<uint32_t>(strip.size() * sizeof(uint32_t)),
                      reinterpret_cast<const uint8_t*>(strip.data()));
    }
    Sync();
}

std::vector<uint32_t> TestDisplay::ReadScreen() {
    std::vector<uint32_t> screen(static_cast<size_t>(width_) * height_);
    for (int top = 0; top < height_; top += kStripRows) {
        const int rows = std::min(kStripRows, height_ - top);
        XReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            Connection(),
            xcb_get_image(Connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, root_, 0,
                          static_cast<int16_t>(top), static_cast<uint16_t>(width_),
                          static_cast<uint16_t>(rows), ~0u),
            nullptr));
        if (!image) {
            return {};
        }
        const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
        for (size_t index = 0; index < static_cast<size_t>(rows) * width_; ++index) {
            screen[static_cast<size_t>(top) * width_ + index] = pixels[index] & 0xFFFFFF;
        }
    }
    return screen;
}

}  // namespace qvn::screen
