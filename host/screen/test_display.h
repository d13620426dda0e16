// A private X server for tests: starts Xvfb on a display number of its own
// (no TCP), points DISPLAY at it, and draws on and reads back its screen.
//
//   auto display = qvn::screen::TestDisplay::Start(1024, 768);
//   display->FillRectangle(0, 0, 10, 10, 0xFF0000);  // red square at the origin
#pragma once

#include <stdint.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "host/screen/x_connection.h"

namespace qvn::screen {

class TestDisplay {
  public:
    // Empty when Xvfb cannot be started. The server's screen has depth 24.
    static std::unique_ptr<TestDisplay> Start(int width, int height);
    // The same on display ":number" (tests pick one far above those that
    // the servers of other tests take, the lowest free ones).
    static std::unique_ptr<TestDisplay> StartOn(int number, int width, int height);
    ~TestDisplay();

    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    const std::string& Name() const { return name_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    xcb_connection_t* Connection() const { return connection_.get(); }
    xcb_window_t Root() const { return root_; }
    pid_t ServerProcess() const { return server_; }

    // Colours are 0xRRGGBB. Every call returns once the server has drawn.
    void FillRectangle(int x, int y, int width, int height, uint32_t colour);
    // Covers the whole screen with pseudo-random colours from the seed.
    void FillWithNoise(uint32_t seed);
    // Puts width x height pixels (row by row from the top, 0xRRGGBB) at x, y;
    // at most 65536 of them in one call.
    void PutPixels(int x, int y, int width, int height, const std::vector<uint32_t>& pixels);
    // The whole screen, row by row from the top, as 0xRRGGBB.
    std::vector<uint32_t> ReadScreen();

    // Waits for the server to carry out everything this client sent.
    void Sync();

    // Ends the server and starts a fresh one on the same display, as when a
    // display manager restarts its X server; false when it did not come up.
    bool RestartServer();
    // Ends the server; RestartServer brings the display back.
    void StopServer();

  private:
    TestDisplay(pid_t server, std::string name, int width, int height);

    bool Connect();
    void PutPixelsUnsynced(int x, int y, int width, int height,
                           const std::vector<uint32_t>& pixels);

    pid_t server_;
    std::string name_;
    int width_;
    int height_;
    XConnection connection_;
    xcb_window_t root_ = 0;
    xcb_gcontext_t graphics_context_ = 0;
};

}  // namespace qvn::screen
