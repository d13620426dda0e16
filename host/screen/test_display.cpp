/*
 * Runs a private Xvfb server for tests and draws on and reads its root window over one XCB
 * connection. Start and StartOn spawn the server through SpawnServer, which learns the display
 * number from a pipe that Xvfb writes to through -displayfd, then Connect opens the connection,
 * finds the root window and makes the graphics context that every drawing call uses. Drawing calls
 * end with Sync, while FillWithNoise sends unsynced strips and syncs once. StopServer drops the
 * connection before ending and reaping the process, and RestartServer spawns again under the same
 * name and reconnects.
 */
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
#include <vector>

extern char** environ;

namespace qvn::screen {
namespace {

// The poll limit applies to each byte of the display number, not to the whole read.
constexpr int kStartTimeoutMs = 20000;
// Rows per image request, small enough for the core request size limit.
constexpr int kStripRows = 32;

// Reads the display number that Xvfb writes to the -displayfd descriptor.
std::string ReadDisplayNumber(int descriptor) {
    std::string number;
    // Reads one byte at a time up to the newline that ends the number; a timeout, end of file or
    // read error gives the empty string, which callers treat as a failed start.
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

// Starts Xvfb on the display (":N"), or on the first free one when display
// is empty; returns the number it listens on, empty when it did not start.
std::string SpawnServer(const std::string& display, int width, int height, pid_t* server) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        return "";
    }
    // The read end is closed on exec so that Xvfb inherits only the write end, whose number it is
    // given as -displayfd.
    fcntl(pipe_ends[0], F_SETFD, FD_CLOEXEC);
    const std::string descriptor = std::to_string(pipe_ends[1]);
    const std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<const char*> arguments = {"Xvfb"};
    if (!display.empty()) {
        arguments.push_back(display.c_str());
    }
    for (const char* argument : {"-displayfd", descriptor.c_str(), "-screen", "0", geometry.c_str(),
                                 "-nolisten", "tcp", "-noreset"}) {
        arguments.push_back(argument);
    }
    // posix_spawnp needs the argument list to end with a null pointer.
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Xvfb's standard output and error go to /dev/null.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(server, "Xvfb", &actions, nullptr,
                                     const_cast<char**>(arguments.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end at once, so that if Xvfb exits without writing,
    // the read sees end of file instead of waiting out the timeout.
    close(pipe_ends[1]);
    if (spawned != 0) {
        close(pipe_ends[0]);
        *server = 0;
        return "";
    }
    // Empty when the server started but reported no number.
    const std::string number = ReadDisplayNumber(pipe_ends[0]);
    close(pipe_ends[0]);
    return number;
}

}  // namespace

std::unique_ptr<TestDisplay> TestDisplay::Start(int width, int height) {
    return StartOn(-1, width, height);
}

std::unique_ptr<TestDisplay> TestDisplay::StartOn(int display_number, int width, int height) {
    pid_t server = 0;
    const std::string number = SpawnServer(
        display_number < 0 ? "" : ":" + std::to_string(display_number), width, height, &server);
    // A zero process id means nothing was spawned; a server that spawned but gave no number is
    // still wrapped below.
    if (server == 0) {
        return nullptr;
    }
    // The display is built before the number and the connection are checked, so that returning
    // nullptr destroys it and its destructor ends and reaps a server that did start.
    std::unique_ptr<TestDisplay> display(new TestDisplay(server, ":" + number, width, height));
    if (number.empty() || !display->Connect()) {
        return nullptr;
    }
    // Overwrites DISPLAY in this process, so code that opens the default display reaches this
    // server.
    setenv("DISPLAY", display->name_.c_str(), 1);
    return display;
}

bool TestDisplay::Connect() {
    int screen_number = 0;
    connection_ = ConnectToDisplay(name_.c_str(), &screen_number);
    if (!connection_) {
        return false;
    }
    xcb_connection_t* connection = connection_.get();
    root_ = ScreenOfConnection(connection, screen_number)->root;
    graphics_context_ = xcb_generate_id(connection);
    // The graphics context starts with default values; FillRectangle sets its foreground before
    // each fill.
    xcb_create_gc(connection, graphics_context_, root_, 0, nullptr);
    return true;
}

void TestDisplay::StopServer() {
    // Closed first, so Connection() is null while no server runs.
    connection_.reset();
    if (server_ != 0) {
        kill(server_, SIGTERM);
        int status = 0;
        // Waiting reaps the process, so the server has exited by the time StopServer returns.
        waitpid(server_, &status, 0);
        server_ = 0;
    }
}

bool TestDisplay::RestartServer() {
    StopServer();
    // Succeeds only when the new server reports the same number as before (name ":99" expects
    // "99") and the connection opens again.
    return SpawnServer(name_, width_, height_, &server_) == name_.substr(1) && Connect();
}

TestDisplay::TestDisplay(pid_t server, std::string name, int width, int height)
    : server_(server), name_(std::move(name)), width_(width), height_(height) {}

TestDisplay::~TestDisplay() {
    StopServer();
}

void TestDisplay::Sync() {
    SyncWithServer(Connection());
}

void TestDisplay::FillRectangle(int x, int y, int width, int height, uint32_t colour) {
    // The foreground is set on every call because all fills share one graphics context.
    xcb_change_gc(Connection(), graphics_context_, XCB_GC_FOREGROUND, &colour);
    const xcb_rectangle_t rectangle{static_cast<int16_t>(x), static_cast<int16_t>(y),
                                    static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
    xcb_poly_fill_rectangle(Connection(), root_, graphics_context_, 1, &rectangle);
    Sync();
}

void TestDisplay::FillWithNoise(uint32_t seed) {
    std::mt19937 generator(seed);
    std::vector<uint32_t> strip;
    // Strips of kStripRows rows; a height of 770 gives 24 full strips and a last one of 2 rows.
    for (int top = 0; top < height_; top += kStripRows) {
        const int rows = std::min(kStripRows, height_ - top);
        strip.resize(static_cast<size_t>(rows) * width_);
        for (uint32_t& pixel : strip) {
            // Each random value is cut to 24 bits, the form 0xRRGGBB.
            pixel = generator() & 0xFFFFFF;
        }
        // Unsynced, so the strips go out back to back and Sync waits once for all of them.
        PutPixelsUnsynced(0, top, width_, rows, strip);
    }
    Sync();
}

void TestDisplay::PutPixels(int x, int y, int width, int height,
                            const std::vector<uint32_t>& pixels) {
    PutPixelsUnsynced(x, y, width, height, pixels);
    Sync();
}

void TestDisplay::PutPixelsUnsynced(int x, int y, int width, int height,
                                    const std::vector<uint32_t>& pixels) {
    // Z pixmap at depth 24 with four bytes per pixel; the data length comes from pixels.size(), so
    // the vector must hold width * height values.
    xcb_put_image(Connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, root_, graphics_context_,
                  static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                  static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 24,
                  static_cast<uint32_t>(pixels.size() * sizeof(uint32_t)),
                  reinterpret_cast<const uint8_t*>(pixels.data()));
}

std::vector<uint32_t> TestDisplay::ReadScreen() {
    std::vector<uint32_t> screen(static_cast<size_t>(width_) * height_);
    for (int top = 0; top < height_; top += kStripRows) {
        const int rows = std::min(kStripRows, height_ - top);
        // The all-ones plane mask asks for every plane; each strip waits for its own reply.
        XReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            Connection(),
            xcb_get_image(Connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, root_, 0,
                          static_cast<int16_t>(top), static_cast<uint16_t>(width_),
                          static_cast<uint16_t>(rows), ~0u),
            nullptr));
        // A failed strip gives an empty result, never a partly filled screen.
        if (!image) {
            return {};
        }
        const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
        for (size_t index = 0; index < static_cast<size_t>(rows) * width_; ++index) {
            // The unused top byte is masked off, so the values read back are in the 0xRRGGBB form
            // that PutPixels takes.
            screen[static_cast<size_t>(top) * width_ + index] = pixels[index] & 0xFFFFFF;
        }
    }
    return screen;
}

}  // namespace qvn::screen
