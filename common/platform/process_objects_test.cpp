/*
 * Tests named mutexes and class-window messages across processes. QVN_RUNTIME_DIR points at a new
 * temporary folder for each test, so lock and socket files are created there. Helper processes
 * hold a mutex or post messages, some of them as the user nobody. ReceivedMessages turns the
 * listener's callback into a queue that the test thread waits on with a time limit. The socket
 * tests also check the socket file's mode, and how a stale or a live socket file under the same
 * name is handled.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "common/platform/class_window.h"
#include "common/platform/named_mutex.h"
#include "common/platform/platform_test_support.h"
#include "common/platform/unique_descriptor.h"

namespace qvn::platform {
namespace {

using testing::HelperProcess;
using testing::ScopedEnvironment;
using testing::TemporaryFolder;

constexpr const char* kWindowClass = "QVN_HOST_HandlerWindow";

class ProcessObjectsTest : public ::testing::Test {
  protected:
    TemporaryFolder folder_;
    // folder_ is declared first, so its path exists before the variable is set, and the variable
    // is restored before the folder is removed.
    ScopedEnvironment runtime_folder_{"QVN_RUNTIME_DIR", folder_.path()};
};

// Collects what a listener hands over, for the test thread to wait on.
class ReceivedMessages {
  public:
    // The handler keeps `this`, so the object must outlive the listener; in each test it is
    // declared before the listener for that reason.
    ClassWindowListener::MessageHandler Handler() {
        return [this](const PostedMessage& message) {
            std::lock_guard lock(guard_);
            messages_.push_back(message);
            arrived_.notify_all();
        };
    }

    // Gives up after 10 seconds with nullopt, so a lost message fails an assertion instead of
    // hanging the test.
    std::optional<PostedMessage> Next() {
        std::unique_lock lock(guard_);
        if (!arrived_.wait_for(lock, std::chrono::seconds(10),
                               [this] { return !messages_.empty(); })) {
            return std::nullopt;
        }
        PostedMessage message = messages_.front();
        messages_.pop_front();
        return message;
    }

  private:
    std::mutex guard_;
    std::condition_variable arrived_;
    std::deque<PostedMessage> messages_;
};

TEST_F(ProcessObjectsTest, AMutexHeldByAnotherProcessExistsUntilThatProcessDies) {
    HelperProcess holder({"hold-mutex", "QVNHost_Instance_Mutex"});
    // Waiting for "held" makes sure the helper owns the mutex before this process tries to take
    // it.
    ASSERT_EQ(holder.ReadLine(), "held");
    NamedMutexResult taken = NamedMutex::Create("QVNHost_Instance_Mutex");
    EXPECT_TRUE(taken.already_exists);
    EXPECT_FALSE(taken.mutex);

    // Kill also waits for the process, so the system has released its flock before the next
    // Create.
    holder.Kill();
    taken = NamedMutex::Create("QVNHost_Instance_Mutex");
    ASSERT_TRUE(taken.mutex);
    // A second Create in this same process opens its own descriptor, and flock locks conflict
    // between descriptors, so it too reports already_exists.
    EXPECT_TRUE(NamedMutex::Create("QVNHost_Instance_Mutex").already_exists);
    EXPECT_TRUE(NamedMutex::Create("QVNAdmin_Instance_Mutex").mutex);

    // `taken` still holds the mutex, so the new helper must print "exists".
    HelperProcess second({"hold-mutex", "QVNHost_Instance_Mutex"});
    EXPECT_EQ(second.ReadLine(), "exists");
}

TEST_F(ProcessObjectsTest, NamesThatLeaveTheRuntimeFolderAreRefused) {
    // Each name is empty, a dot name, or contains "/", so none stays one file inside the runtime
    // folder.
    for (std::string_view name : {"", ".", "..", "../escape", "a/b"}) {
        EXPECT_EQ(NamedMutex::Create(name).error, EINVAL) << name;
        EXPECT_EQ(ClassWindowListener::Listen(name, [](const PostedMessage&) {}).error, EINVAL);
        EXPECT_EQ(PostMessageToClass(name, 1, 2, 3), EINVAL);
    }
}

TEST_F(ProcessObjectsTest, APipePlantedUnderAMutexNameIsRefusedWithoutWaiting) {
    const std::string lock_path = folder_.path() + "/QVNHost_Instance_Mutex.lock";
    ASSERT_EQ(mkfifo(lock_path.c_str(), 0666), 0);
    // A blocking open of a pipe waits for a writer for ever.
    const NamedMutexResult taken = NamedMutex::Create("QVNHost_Instance_Mutex");
    EXPECT_FALSE(taken.mutex);
    EXPECT_FALSE(taken.already_exists);
    // The open does not block even though the FIFO has no writer, and the result is EINVAL because
    // the file is not a regular file, not because the lock is held.
    EXPECT_EQ(taken.error, EINVAL);
}

TEST_F(ProcessObjectsTest, AMessagePostedByAnotherProcessArrivesWhole) {
    ReceivedMessages received;
    ClassWindowListenResult window = ClassWindowListener::Listen(kWindowClass, received.Handler());
    ASSERT_EQ(window.error, 0);
    EXPECT_TRUE(FindWindowByClass(kWindowClass));
    EXPECT_FALSE(FindWindowByClass("TQVN_ADMIN_temp_form"));

    // 16909060 is 0x01020304 and 4294967295 is all ones, so any lost, reordered or shortened byte
    // of wParam or lParam shows in the checks below.
    HelperProcess poster({"post", kWindowClass, "1031", "16909060", "4294967295"});
    EXPECT_EQ(poster.Wait(), 0);
    std::optional<PostedMessage> message = received.Next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->message, 1031u);
    EXPECT_EQ(message->wParam, 0x01020304u);
    EXPECT_EQ(message->lParam, 0xFFFFFFFFu);

    struct stat status {};
    ASSERT_EQ(stat((folder_.path() + "/" + kWindowClass).c_str(), &status), 0);
    // The socket file is open to every user, so another user's connection reaches the listener;
    // the next test shows the listener refusing it.
    EXPECT_EQ(status.st_mode & 0777, 0666u);
}

TEST_F(ProcessObjectsTest, AMessageFromAnotherUserIsRefused) {
    // Only root can switch the helper to nobody.
    if (geteuid() != 0) {
        GTEST_SKIP() << "posting as the user nobody needs root";
    }
    // A folder made by mkdtemp has mode 0700, which would keep nobody from reaching the socket at
    // all.
    ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0);  // let nobody reach the socket
    ReceivedMessages received;
    ClassWindowListenResult window = ClassWindowListener::Listen(kWindowClass, received.Handler());
    ASSERT_EQ(window.error, 0);

    HelperProcess stranger({"--as-nobody", "post", kWindowClass, "1032", "0", "0"});
    // The connection succeeds; the listener drops it, before or after the record.
    int stranger_result = stranger.Wait();
    // The poster may finish writing before it is dropped, or fail with EPIPE or ECONNRESET; any of
    // these is accepted.
    EXPECT_TRUE(stranger_result == 0 || stranger_result == EPIPE || stranger_result == ECONNRESET)
        << stranger_result;
    HelperProcess owner({"post", kWindowClass, "1031", "0", "0"});
    EXPECT_EQ(owner.Wait(), 0);

    // Connections are served in order: the owner's message comes first and alone.
    std::optional<PostedMessage> message = received.Next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->message, 1031u);
}

TEST_F(ProcessObjectsTest, AStaleSocketIsReplacedAndALiveOneKept) {
    std::string socket_path = folder_.path() + "/" + kWindowClass;
    {
        // A socket file whose listener is gone, as a killed process leaves it.
        UniqueDescriptor dead(socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address is zero-filled and at most size-1 bytes are copied, so sun_path always ends
        // with a NUL.
        socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
        // Binding creates the socket file. Closing the descriptor at the end of the block leaves
        // that file behind with nothing listening on it.
        ASSERT_EQ(bind(dead.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    EXPECT_FALSE(FindWindowByClass(kWindowClass));
    EXPECT_EQ(PostMessageToClass(kWindowClass, 1031, 0, 0), ECONNREFUSED);

    ReceivedMessages received;
    ClassWindowListenResult window = ClassWindowListener::Listen(kWindowClass, received.Handler());
    ASSERT_EQ(window.error, 0);
    EXPECT_TRUE(FindWindowByClass(kWindowClass));
    // A second Listen while a listener is alive fails with EADDRINUSE and must leave the live
    // socket file in place, as the next check shows.
    EXPECT_EQ(ClassWindowListener::Listen(kWindowClass, received.Handler()).error, EADDRINUSE);
    EXPECT_TRUE(FindWindowByClass(kWindowClass));

    // A peer that connects and says nothing does not hold up the stop.
    UniqueDescriptor silent(socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(connect(silent.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    window.listener->Stop();
    EXPECT_FALSE(FindWindowByClass(kWindowClass));
    // After Stop the socket file is gone, so posting now fails with ENOENT rather than
    // ECONNREFUSED.
    EXPECT_EQ(PostMessageToClass(kWindowClass, 1031, 0, 0), ENOENT);
}

}  // namespace
}  // namespace qvn::platform
