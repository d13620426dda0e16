/*
 * Takes each Host from Disconnected through ConnectionWait to a socket handed over to a
 * connection. StartConnect either starts a QHostInfo lookup, answered in LookupDone, or goes
 * straight to ConnectResolved. ConnectResolved refuses a second attempt at an address already in
 * use, then opens a non-blocking socket whose QSocketNotifier, kept in attempts_, calls
 * SocketEvent when the connect finishes. Callbacks find their record again by LookupHandle or
 * Socket, and every failure goes through FailAttempt, which closes the socket, sets the record
 * back to Disconnected and adds a message. Shutdown ends every lookup, attempt and connection.
 */
#include "admin/app/host_operations.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QMetaObject>
#include <cerrno>

#include "admin/messages/lingvo_lib.h"
#include "admin/ui/form_texts.h"
#include "admin/ui/message_box.h"
#include "admin/ui/ui_text.h"
#include "common/platform/socket_error_codes.h"

namespace qvn::admin {
namespace {

using protocol::MainMessageKind;

// Named codes in the numbering WinsockErrorText reads; the first two report a failed lookup, the
// third an address that cannot be used.
constexpr int kLookupNotFound = 11001;
constexpr int kLookupTryAgain = 11002;
constexpr int kAddressNotValid = 10049;
constexpr int kLargestPort = 65535;

int LookupErrorCode(const QHostInfo& info) {
    // Any lookup error other than HostNotFound is reported with the try-again code.
    return info.error() == QHostInfo::HostNotFound ? kLookupNotFound : kLookupTryAgain;
}

std::string UnableToConnectText(const TWorkStationInfo& record, int code) {
    return FormatAdminText(AdminText::UnableToConnect,
                           {record.DisplayName, WinsockErrorText(code), std::to_string(code)});
}

}  // namespace

HostOperations::HostOperations(AddressBook& book, MainWindow& window, WorkingKeyStore& working_key,
                               TimeoutSetting& timeouts, KeyWaitList& key_wait_list,
                               std::string book_path)
    : book_(book),
      window_(window),
      book_path_(std::move(book_path)),
      shared_{timeouts, working_key, key_wait_list} {}

HostOperations::~HostOperations() {
    // Shutdown joins the connection threads before the members they use are destroyed.
    Shutdown();
}

void HostOperations::ForEachSelectedHost(const std::function<void(int row)>& operation) {
    {
        std::lock_guard guard(book_.WorkStationsLock);
        for (int row : window_.Grid()->Selection().SelectedHostRows()) {
            operation(row);
        }
    }
    // The repaint runs after the lock is released.
    RefreshWindow();
}

void HostOperations::RefreshWindow() {
    window_.Grid()->viewport()->update();
    window_.UpdateActionStates();
}

// A linear search by address; a record not in the list gives row 0.
int HostOperations::RowOfRecord(const TWorkStationInfo& record) const {
    for (size_t index = 0; index < book_.WorkStations.size(); ++index) {
        if (book_.WorkStations[index].get() == &record) {
            return static_cast<int>(index) + kFirstHostRow;
        }
    }
    return 0;
}

void HostOperations::SetRowState(int row, HostState state, AdminText text) {
    window_.Grid()->SetStateText(row, UiText(text), state);
}

void HostOperations::StartConnect(int row) {
    const size_t index = static_cast<size_t>(row - kFirstHostRow);
    if (index >= book_.WorkStations.size()) {
        return;
    }
    TWorkStationInfo& record = *book_.WorkStations[index];
    // Only a Disconnected record starts an attempt, so a repeated Connect on a waiting or
    // connected Host does nothing.
    if (record.State != HostState::Disconnected) {
        return;
    }
    if (record.NeedsLookup) {
        // The lookup answers later through the event loop, so LookupDone takes the lock itself;
        // the handle is kept to match the answer and to abort the lookup.
        record.LookupHandle =
            QHostInfo::lookupHost(QString::fromStdString(record.HostName), this,
                                  [this](const QHostInfo& info) { LookupDone(info); });
    }
    // Set before ConnectResolved, which returns unless the record is in ConnectionWait.
    record.State = HostState::ConnectionWait;
    SetRowState(row, HostState::ConnectionWait, AdminText::StateConnectionWait);
    if (!record.NeedsLookup) {
        ConnectResolved(record, row);
    }
}

void HostOperations::LookupDone(const QHostInfo& info) {
    {
        std::lock_guard guard(book_.WorkStationsLock);
        for (auto& entry : book_.WorkStations) {
            TWorkStationInfo& record = *entry;
            if (record.LookupHandle != info.lookupId()) {
                continue;
            }
            record.LookupHandle = 0;
            const int row = RowOfRecord(record);
            QString address;
            // The first IPv4 address is used; a name with only other addresses fails as not found.
            for (const QHostAddress& candidate : info.addresses()) {
                if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
                    address = candidate.toString();
                    break;
                }
            }
            if (info.error() != QHostInfo::NoError || address.isEmpty()) {
                const int code =
                    info.error() != QHostInfo::NoError ? LookupErrorCode(info) : kLookupNotFound;
                FailAttempt(record, row, UnableToConnectText(record, code), MainMessageKind::Error);
            } else if (record.State == HostState::ConnectionWait) {
                // The address text is cut to kMaxNameCharacters.
                record.IPAddress = address.toStdString().substr(0, kMaxNameCharacters);
                ConnectResolved(record, row);
            }
            break;
        }
    }
    RefreshWindow();
}

void HostOperations::ConnectResolved(TWorkStationInfo& record, int row) {
    if (record.State != HostState::ConnectionWait) {
        return;
    }
    for (const auto& entry : book_.WorkStations) {
        const TWorkStationInfo& other = *entry;
        // Another record that is waiting or connected at the same IPAddress blocks the attempt.
        // The message tells which record it is and whether that record is connected or still
        // waiting.
        if (&other == &record || other.State == HostState::Disconnected ||
            other.IPAddress != record.IPAddress) {
            continue;
        }
        const AdminText text = other.State == HostState::Connected
                                   ? AdminText::ConnectionAlreadyExists
                                   : AdminText::ConnectionAlreadyWaiting;
        FailAttempt(record, row, FormatAdminText(text, {record.DisplayName, other.DisplayName}),
                    MainMessageKind::Information);
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // A port beyond 16 bits or an address that is no IPv4 address (a file
    // may hold "192.168.*.*") cannot be connected to.
    if (record.Port < 0 || record.Port > kLargestPort ||
        inet_pton(AF_INET, record.IPAddress.c_str(), &address.sin_addr) != 1) {
        FailAttempt(record, row, UnableToConnectText(record, kAddressNotValid),
                    MainMessageKind::Error);
        return;
    }
    address.sin_port = htons(static_cast<uint16_t>(record.Port));
    // Non-blocking, so connect returns at once; the result arrives later through the notifier.
    const int socket_descriptor = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_descriptor < 0) {
        FailAttempt(record, row, UnableToConnectText(record, platform::WinsockErrorCode(errno)),
                    MainMessageKind::Error);
        return;
    }
    record.Socket = socket_descriptor;
    // The socket becomes writable once the connect has finished, whether it succeeded or failed.
    auto notifier = std::make_unique<QSocketNotifier>(socket_descriptor, QSocketNotifier::Write);
    connect(notifier.get(), &QSocketNotifier::activated, this,
            [this, socket_descriptor] { SocketEvent(socket_descriptor); });
    attempts_[socket_descriptor] = std::move(notifier);
    if (::connect(socket_descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
            0 &&
        errno != EINPROGRESS && errno != EINTR) {
        // The outcome still arrives as a socket event, after this operation.
        const int code = platform::WinsockErrorCode(errno);
        // The notifier is disabled so it does not report the same failure again.
        attempts_[socket_descriptor]->setEnabled(false);
        QMetaObject::invokeMethod(
            this,
            [this, socket_descriptor, code] {
                // The queued call runs outside the caller's lock, so it takes the lock. If
                // FailAttempt has since cleared the record's Socket, no record matches and nothing
                // is reported.
                std::lock_guard guard(book_.WorkStationsLock);
                for (auto& entry : book_.WorkStations) {
                    if (entry->Socket == socket_descriptor) {
                        ReportSocketError(*entry, RowOfRecord(*entry), code);
                        break;
                    }
                }
            },
            Qt::QueuedConnection);
    }
}

void HostOperations::SocketEvent(int socket_descriptor) {
    {
        std::lock_guard guard(book_.WorkStationsLock);
        for (auto& entry : book_.WorkStations) {
            TWorkStationInfo& record = *entry;
            if (record.Socket != socket_descriptor) {
                continue;
            }
            const int row = RowOfRecord(record);
            int error = 0;
            socklen_t length = sizeof error;
            // SO_ERROR holds the connect's outcome; if it cannot be read, errno is reported
            // instead.
            if (getsockopt(socket_descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
                error = errno;
            }
            if (error != 0) {
                ReportSocketError(record, row, platform::WinsockErrorCode(error));
            } else if (record.State == HostState::ConnectionWait) {
                attempts_.erase(socket_descriptor);
                HandOverSocket(record, row);
            }
            break;
        }
    }
    RefreshWindow();
}

void HostOperations::ReportSocketError(TWorkStationInfo& record, int row, int code) {
    FailAttempt(record, row, UnableToConnectText(record, code), MainMessageKind::Error);
}

void HostOperations::FailAttempt(TWorkStationInfo& record, int row, const std::string& text,
                                 MainMessageKind kind) {
    CloseAttemptSocket(record);
    record.State = HostState::Disconnected;
    record.LookupHandle = 0;
    SetRowState(row, HostState::Disconnected, AdminText::StateDisconnected);
    window_.AddMainMessage(UiText(text), kind);
}

void HostOperations::CloseAttemptSocket(TWorkStationInfo& record) {
    // A negative Socket means no attempt socket is open, so a second call does nothing.
    if (record.Socket < 0) {
        return;
    }
    // The notifier goes before the descriptor is closed, so nothing is left watching a closed
    // descriptor.
    attempts_.erase(record.Socket);
    close(record.Socket);
    record.Socket = -1;
}

void HostOperations::DisconnectHost(int row) {
    const size_t index = static_cast<size_t>(row - kFirstHostRow);
    if (index < book_.WorkStations.size()) {
        DisconnectRecord(*book_.WorkStations[index], row);
    }
}

void HostOperations::DisconnectRecord(TWorkStationInfo& record, int row) {
    // With a connection, this only asks it to stop. The state stays as it is until
    // ConnectionsEnded resets the record when the thread finishes.
    if (record.ConnectionThread) {
        record.ConnectionThread->RequestStop();
        SetRowState(row, record.State, AdminText::StateDisconnectionWait);
        return;
    }
    if (record.State == HostState::Disconnected) {
        return;
    }
    record.State = HostState::Disconnected;
    SetRowState(row, HostState::Disconnected, AdminText::StateDisconnected);
    // A pending lookup is aborted so LookupDone is not called for a record that has given up.
    if (record.LookupHandle > 0) {
        QHostInfo::abortHostLookup(record.LookupHandle);
        record.LookupHandle = 0;
    }
    CloseAttemptSocket(record);
}

void HostOperations::AskAndSendPowerCommand(uint16_t message_type, std::string_view word) {
    // If the administrator declines, no command is sent to any Host.
    if (!ShowMessageBox(&window_, form_text::kConfirmationCaption, true,
                        {UiText(FormatAdminText(AdminText::PowerConfirmation, {word}))})) {
        return;
    }
    ForEachSelectedHost([this, message_type](int row) { SendHostCommand(row, message_type); });
}

void HostOperations::Shutdown() {
    std::vector<std::shared_ptr<TClientHandler_RX_Thrd>> connections;
    {
        std::lock_guard guard(book_.WorkStationsLock);
        for (auto& entry : book_.WorkStations) {
            if (entry->LookupHandle > 0) {
                QHostInfo::abortHostLookup(entry->LookupHandle);
                entry->LookupHandle = 0;
            }
            CloseAttemptSocket(*entry);
            if (entry->ConnectionThread) {
                connections.push_back(std::move(entry->ConnectionThread));
            }
            // The connections are moved out first, so the records no longer refer to them when
            // they are destroyed below.
            entry->State = HostState::Disconnected;
        }
    }
    // Windows go before the overview and the streams whose frames they show.
    screens_.clear();
    overview_.reset();
    streams_.clear();
    // A connection's thread is joined without the lock: it may be waiting for it.
    for (auto& connection : connections) {
        // Joined outside the lock, as the comment above says; each connection is destroyed once
        // the loop ends.
        connection->Destroy();
    }
}

}  // namespace qvn::admin
