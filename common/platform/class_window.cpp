/*
 * Implements class windows over Unix stream sockets. Listen forms the socket path in the runtime
 * folder, takes an exclusive flock on a companion lock file, replaces any stale socket file,
 * binds, and starts a thread that runs Run. Run polls the listening socket together with the stop
 * event and accepts every pending connection; ServeConnection reads one 12-byte record from each
 * peer that passes the credential check and hands it to the handler on that thread. Posting goes
 * the other way: ConnectToClass tries each searched runtime folder that passes CheckSharedFolder,
 * and PostMessageToClass sends the record on the connection it gets.
 */
#include "common/platform/class_window.h"

#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <fcntl.h>
#include <cerrno>
#include <chrono>

#include "common/little_endian.h"
#include "common/platform/folders.h"
#include "common/platform/named_mutex.h"

namespace qvn::platform {
namespace {

// Three uint32 fields (message, wParam, lParam) of 4 octets each: 3 × 4 = 12.
constexpr std::size_t kRecordSize = 12;
constexpr int kListenBacklog = 16;
// A trusted peer that connects and stays silent holds the listener this long.
constexpr auto kRecordTimeLimit = std::chrono::milliseconds(1000);

// The socket path a listener binds, or the errno that kept it from being formed.
struct SocketPathResult {
    std::string path;
    int error = 0;
};

// The path must leave room for the terminating NUL in sun_path, so a path of exactly
// sizeof(sun_path) octets gives ENAMETOOLONG; with Linux's 108-octet sun_path, 107 octets is the
// longest accepted.
SocketPathResult SocketPathOf(std::string_view class_name) {
    if (!IsValidObjectName(class_name)) {
        return {{}, EINVAL};
    }
    FolderResult folder = RuntimeFolder();
    if (folder.error != 0) {
        return {{}, folder.error};
    }
    std::string path = folder.path + "/" + std::string(class_name);
    if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
        return {{}, ENAMETOOLONG};
    }
    return {path, 0};
}

// Callers check the length first. The copy stops one octet short of the array, so the zeroed last
// octet keeps sun_path terminated.
sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    return address;
}

struct ConnectResult {
    UniqueDescriptor socket;
    int error = 0;
};

// The length is checked here again because ConnectToClass builds its paths from each searched
// folder, not through SocketPathOf.
ConnectResult ConnectToPath(const std::string& path) {
    if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
        return {{}, ENAMETOOLONG};
    }
    UniqueDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid()) {
        return {{}, errno};
    }
    sockaddr_un address = AddressOf(path);
    if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return {{}, errno};
    }
    return {std::move(socket), 0};
}

// The window may be in any runtime folder that is safe to use: the service's
// or a user's program's. The last failure is reported.
ConnectResult ConnectToClass(std::string_view class_name) {
    if (!IsValidObjectName(class_name)) {
        return {{}, EINVAL};
    }
    // Starting at ENOENT means an empty search list still reports that no window was found. The
    // first connection that succeeds ends the search with error 0.
    ConnectResult result{{}, ENOENT};
    for (const std::string& folder : RuntimeFoldersToSearch()) {
        // An unsafe folder is skipped rather than connected into, since another user could have
        // put a socket there under the class name.
        if (const int unsafe = CheckSharedFolder(folder); unsafe != 0) {
            result.error = unsafe;
            continue;
        }
        result = ConnectToPath(folder + "/" + std::string(class_name));
        if (result.socket.valid()) {
            break;
        }
    }
    return result;
}

// SO_PEERCRED gives the credentials the peer had when it connected. Only root and this process's
// effective uid are heard, and a failed query counts as refused.
bool PeerIsTrusted(int connection) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return false;
    }
    return credentials.uid == 0 || credentials.uid == geteuid();
}

}  // namespace

ClassWindowListenResult ClassWindowListener::Listen(std::string_view class_name,
                                                    MessageHandler handler) {
    SocketPathResult path = SocketPathOf(class_name);
    if (path.error != 0) {
        return {nullptr, path.error};
    }
    // Whoever holds this lock owns the socket file; a socket file found while
    // the lock is free was left by a process that died.
    UniqueDescriptor ownership(open((path.path + ".listener.lock").c_str(),
                                    O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!ownership.valid()) {
        return {nullptr, errno};
    }
    // LOCK_NB makes a second live listener fail at once instead of waiting. EWOULDBLOCK is
    // reported as EADDRINUSE, so callers see the same code as for an address in use.
    if (flock(ownership.get(), LOCK_EX | LOCK_NB) != 0) {
        return {nullptr, errno == EWOULDBLOCK ? EADDRINUSE : errno};
    }
    // This is reached only while holding the lock, so any socket file here was left by a dead
    // listener, and removing it lets bind succeed.
    if (unlink(path.path.c_str()) != 0 && errno != ENOENT) {
        return {nullptr, errno};
    }
    // The socket is non-blocking so that the accept loop in Run ends with an error once the
    // backlog is drained, instead of blocking.
    UniqueDescriptor listening(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listening.valid()) {
        return {nullptr, errno};
    }
    sockaddr_un address = AddressOf(path.path);
    if (bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return {nullptr, errno};
    }
    // Any local process may knock; the peer check decides who is heard.
    if (chmod(path.path.c_str(), 0666) != 0 || listen(listening.get(), kListenBacklog) != 0) {
        int error = errno;
        unlink(path.path.c_str());
        return {nullptr, error};
    }
    // The stop event is polled beside the sockets, so Stop can wake Run and ServeConnection
    // without closing descriptors under them.
    WakeEvent stop_signal;
    if (!stop_signal.Valid()) {
        int error = errno;
        unlink(path.path.c_str());
        return {nullptr, error};
    }
    std::unique_ptr<ClassWindowListener> listener(
        new ClassWindowListener(std::move(path.path), std::move(ownership), std::move(listening),
                                std::move(stop_signal), std::move(handler)));
    // The thread starts only after the object is fully built and owned by the unique_ptr. The
    // object's address stays the same when the pointer is moved into the result.
    listener->thread_ = std::thread(&ClassWindowListener::Run, listener.get());
    return {std::move(listener), 0};
}

ClassWindowListener::ClassWindowListener(std::string socket_path, UniqueDescriptor ownership,
                                         UniqueDescriptor listening, WakeEvent stop_signal,
                                         MessageHandler handler)
    : socket_path_(std::move(socket_path)),
      ownership_(std::move(ownership)),
      listening_(std::move(listening)),
      stop_signal_(std::move(stop_signal)),
      handler_(std::move(handler)) {}

ClassWindowListener::~ClassWindowListener() {
    Stop();
}

// Once joined, thread_ is no longer joinable, so a second call (the destructor after an explicit
// Stop) does nothing.
void ClassWindowListener::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    stop_signal_.Raise();
    thread_.join();
    // The socket file is still ours: the ownership lock is held until here.
    unlink(socket_path_.c_str());
    // The lock is released last, after the socket file is removed and the socket closed, so a new
    // listener never finds this one's socket still in place.
    listening_.Reset();
    ownership_.Reset();
}

void ClassWindowListener::Run() {
    for (;;) {
        // The array is rebuilt on every pass because poll writes revents into it.
        pollfd waits[2] = {{listening_.get(), POLLIN, 0}, {stop_signal_.Descriptor(), POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Any other poll error ends the thread; Stop still joins it and removes the socket
            // file.
            return;
        }
        // The stop event takes precedence even when connections are pending.
        if (waits[1].revents != 0) {
            return;
        }
        // Take every pending connection before waiting again.
        for (;;) {
            UniqueDescriptor connection(
                accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            // EAGAIN on the non-blocking socket means the backlog is empty. Any other accept error
            // also returns the loop to poll.
            if (!connection.valid()) {
                break;
            }
            // Connections are served one at a time on this thread, so a silent peer delays the
            // rest by up to kRecordTimeLimit. A refused peer is closed unread when `connection`
            // goes out of scope.
            if (PeerIsTrusted(connection.get())) {
                ServeConnection(connection.get());
            }
        }
    }
}

// Reads one record within the time limit; a short or late record is dropped.
void ClassWindowListener::ServeConnection(int connection) {
    unsigned char record[kRecordSize];
    std::size_t received = 0;
    // One deadline covers the whole record. With the 1000 ms limit, a peer that sends 4 octets at
    // 600 ms has 400 ms left for the other 8.
    auto deadline = std::chrono::steady_clock::now() + kRecordTimeLimit;
    while (received < kRecordSize) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return;
        }
        pollfd waits[2] = {{connection, POLLIN, 0}, {stop_signal_.Descriptor(), POLLIN, 0}};
        int ready = poll(waits, 2, static_cast<int>(left.count()));
        // On EINTR, ready is negative, so the code passes the stop check and then the continue
        // below retries.
        if (ready < 0 && errno != EINTR) {
            return;
        }
        if (waits[1].revents != 0) {
            return;  // stopping: the run loop sees the signal too
        }
        // A zero result means the remaining time ran out; the loop head then finds no time left
        // and returns.
        if (ready <= 0) {
            continue;
        }
        // The connection is non-blocking, so EAGAIN adds nothing and waits on poll again. A result
        // of 0 means the peer closed before sending 12 octets, and the partial record is dropped.
        ssize_t count = read(connection, record + received, kRecordSize - received);
        if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
            return;
        }
        received += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    // The fields are decoded at the offsets PostMessageToClass stores them at: message at 0,
    // wParam at 4, lParam at 8.
    handler_(PostedMessage{LoadLittleEndian<uint32_t>(record),
                           LoadLittleEndian<uint32_t>(record + 4),
                           LoadLittleEndian<uint32_t>(record + 8)});
}

// Connecting is the test, so the listener sees the probe as a connection that closes without
// sending anything, and drops it.
bool FindWindowByClass(std::string_view class_name) {
    return ConnectToClass(class_name).error == 0;
}

int PostMessageToClass(std::string_view class_name, uint32_t message, uint32_t wParam,
                       uint32_t lParam) {
    ConnectResult connected = ConnectToClass(class_name);
    if (connected.error != 0) {
        return connected.error;
    }
    unsigned char record[kRecordSize];
    StoreLittleEndian<uint32_t>(message, record);
    StoreLittleEndian<uint32_t>(wParam, record + 4);
    StoreLittleEndian<uint32_t>(lParam, record + 8);
    // send, not write: a listener that hangs up must not raise SIGPIPE here.
    std::size_t sent = 0;
    // The loop repeats because a stream send may take fewer octets than offered.
    while (sent < kRecordSize) {
        ssize_t count =
            send(connected.socket.get(), record + sent, kRecordSize - sent, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        sent += static_cast<std::size_t>(count);
    }
    return 0;
}

}  // namespace qvn::platform
