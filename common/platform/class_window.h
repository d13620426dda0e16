// Windows that other programs find by class name ("QVN_HOST_HandlerWindow",
// "TQVN_ADMIN_temp_form", ...) and post messages to: the window's program
// listens on the Unix stream socket <runtime folder>/<class name>; a post is
// one 12-byte record (message, wParam, lParam as little-endian uint32) on a
// fresh connection.
//
//   auto window = ClassWindowListener::Listen("QVN_HOST_HandlerWindow", forward_to_event_loop);
//   int error = PostMessageToClass("QVN_HOST_HandlerWindow", 1031, 0, 0);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "common/platform/unique_descriptor.h"
#include "common/platform/wake_event.h"

namespace qvn::platform {

struct PostedMessage {
    uint32_t message = 0;
    uint32_t wParam = 0;
    uint32_t lParam = 0;
};

struct ClassWindowListenResult;

// Listens while it exists, on a thread of its own. Records are accepted only
// from peers of the listener's effective uid or of root; each is handed to the
// handler on the listener's thread. The handler must not stop the listener.
class ClassWindowListener {
  public:
    using MessageHandler = std::function<void(const PostedMessage&)>;

    // Fails with EADDRINUSE while another live listener has the class name;
    // a socket file left by a dead one is replaced.
    static ClassWindowListenResult Listen(std::string_view class_name, MessageHandler handler);

    ClassWindowListener(const ClassWindowListener&) = delete;
    ClassWindowListener& operator=(const ClassWindowListener&) = delete;
    ~ClassWindowListener();

    // Wakes the thread at once, joins it and removes the socket file.
    void Stop();

  private:
    ClassWindowListener(std::string socket_path, UniqueDescriptor ownership,
                        UniqueDescriptor listening, WakeEvent stop_signal, MessageHandler handler);
    void Run();
    void ServeConnection(int connection);

    std::string socket_path_;
    UniqueDescriptor ownership_;  // flock that marks this listener as the live one
    UniqueDescriptor listening_;
    WakeEvent stop_signal_;
    MessageHandler handler_;
    std::thread thread_;
};

// `listener` when listening, else the errno of the failure.
struct ClassWindowListenResult {
    std::unique_ptr<ClassWindowListener> listener;
    int error = 0;
};

// True when a window of that class listens now.
bool FindWindowByClass(std::string_view class_name);

// Posts one message; 0 or the errno of the failure (ECONNREFUSED or ENOENT
// when no window of that class exists).
int PostMessageToClass(std::string_view class_name, uint32_t message, uint32_t wParam,
                       uint32_t lParam);

}  // namespace qvn::platform
