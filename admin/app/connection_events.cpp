// The connections' side of HostOperations: handing a connected socket to a
// new connection, the four events every connection posts, the screen
// windows, and the commands sent to connected Hosts.
#include <fcntl.h>

#include <QMetaObject>
#include <algorithm>

#include "admin/app/host_operations.h"
#include "admin/remote_screen/connection_screen_link.h"
#include "admin/remote_screen_ui/screen_windows.h"
#include "admin/ui/ui_text.h"

namespace qvn::admin {
namespace {

using protocol::MainMessageKind;

// The placement the Host's next window starts with (memory only).
void KeepPlacement(TWorkStationInfo& record, const WindowPlacement& placement) {
    // Only the window fields change; ShowHostScreen reads these fields back as the starting
    // placement of the Host's next window.
    record.WindowLeft = placement.left;
    record.WindowTop = placement.top;
    record.WindowWidth = placement.width;
    record.WindowHeight = placement.height;
    record.WindowMaximized = placement.maximized;
    record.WindowStretched = placement.stretched;
}

// Only this HostPlatform value is shown as "Win9x"; every other value, including zero, is shown as
// "WinNT".
constexpr uint8_t kPlatformWin9x = 1;

// Posts each waiting band to the owner's thread, where the window decodes it.
class PostingScreenSink : public ScreenSink {
  public:
    // `apply_` is stored and then queued unchanged for each band, so each OnBandWaiting call
    // becomes one later call to it.
    PostingScreenSink(HostOperations& operations, std::function<void()> apply)
        : operations_(operations), apply_(std::move(apply)) {}
    void OnBandWaiting() override {
        // The queued call returns at once; `apply_` runs later from the event loop of the thread
        // that owns `operations_`, not inside OnBandWaiting's caller.
        QMetaObject::invokeMethod(&operations_, apply_, Qt::QueuedConnection);
    }

  private:
    HostOperations& operations_;
    std::function<void()> apply_;
};

}  // namespace

// A record counts as usable only when it has a connection that is running, authenticated and not
// finished. ConnectionsReady, SendHostCommand and ShowHostScreen all test this.
bool HostOperations::Usable(const TWorkStationInfo& record) const {
    if (!record.ConnectionThread) {
        return false;
    }
    const ConnectionFacts facts = record.ConnectionThread->Facts();
    return facts.running && facts.authenticated && !record.ConnectionThread->Finished();
}

// The row argument is not used. The record gives up its descriptor before the connection is built,
// so CloseAttemptSocket, which returns on a negative Socket, no longer closes it; the
// UniqueDescriptor owns it from then on.
void HostOperations::HandOverSocket(TWorkStationInfo& record, int) {
    const int socket_descriptor = record.Socket;
    record.Socket = -1;
    // The attempt's socket was opened with SOCK_NONBLOCK for the connect; the connection gets it
    // back in blocking mode.
    fcntl(socket_descriptor, F_SETFL, fcntl(socket_descriptor, F_GETFL) & ~O_NONBLOCK);
    record.ConnectionThread = std::make_shared<TClientHandler_RX_Thrd>(
        platform::UniqueDescriptor(socket_descriptor), record.SecurityKey, record.IPAddress,
        record.DisplayName, shared_, *this);
    // From here the connection reports through this object: `*this` is passed as its owner, so its
    // ready and ended events arrive in OnConnectionReady and OnConnectionEnded.
    record.ConnectionThread->Start();
}

void HostOperations::OnConnectionReady(TClientHandler_RX_Thrd&) {
    // exchange returns the old flag, so only the first ready event since the last scan posts
    // ConnectionsReady; later ones rely on that scan, which checks every record.
    if (!ready_scan_posted_.exchange(true)) {
        QMetaObject::invokeMethod(this, &HostOperations::ConnectionsReady, Qt::QueuedConnection);
    }
}

void HostOperations::OnConnectionEnded(TClientHandler_RX_Thrd&) {
    if (!ended_scan_posted_.exchange(true)) {
        QMetaObject::invokeMethod(this, &HostOperations::ConnectionsEnded, Qt::QueuedConnection);
    }
}

void HostOperations::OnScreenClosed(TClientHandler_RX_Thrd&) {
    // Runs on this object's thread, where screens_ is read.
    QMetaObject::invokeMethod(this, &HostOperations::UpdateWindowActions, Qt::QueuedConnection);
}

void HostOperations::OnNeedSecurityKey(TClientHandler_RX_Thrd&) {
    // The signal is emitted from this object's thread, not the connection's.
    QMetaObject::invokeMethod(
        this, [this] { emit SecurityKeyNeeded(); }, Qt::QueuedConnection);
}

void HostOperations::ShowConnectionCount() {
    window_.SetConnectionCount(connection_count_);
}

// A record in ConnectionWait whose connection is not yet authenticated is skipped and stays
// waiting; a later ready event posts a new scan that picks it up. UpdateOverview runs while the
// lock is held, as it requires, and the repaint waits until the lock is released.
void HostOperations::ConnectionsReady() {
    // Cleared before the scan: a connection ready after it posts again.
    ready_scan_posted_ = false;
    {
        std::lock_guard guard(book_.WorkStationsLock);
        for (auto& entry : book_.WorkStations) {
            TWorkStationInfo& record = *entry;
            if (record.State != HostState::ConnectionWait || !Usable(record)) {
                continue;
            }
            const ConnectionFacts facts = record.ConnectionThread->Facts();
            const int row = RowOfRecord(record);
            // Moving the record to Connected makes every later scan skip it, so each connection
            // raises the count once.
            record.State = HostState::Connected;
            SetRowState(row, HostState::Connected, AdminText::StateConnected);
            window_.Grid()->SetHostInfo(
                row, UiText(FormatAdminText(
                         AdminText::HostVersionAndPlatform,
                         {facts.HostVersion,
                          facts.HostPlatform == kPlatformWin9x ? "Win9x" : "WinNT"})));
            window_.AddMainMessage(
                UiText(FormatAdminText(AdminText::HostConnected, {record.DisplayName})),
                MainMessageKind::Success);
            // connection_count_ counts connections made Connected here; ConnectionsEnded lowers it
            // only for authenticated ones.
            ++connection_count_;
            ShowConnectionCount();
        }
        UpdateOverview();
    }
    RefreshWindow();
}

void HostOperations::ConnectionsEnded() {
    // Cleared before the scan, for the same reason as in ConnectionsReady.
    ended_scan_posted_ = false;
    // Connections are destroyed (their threads joined) after the lock is let
    // go, although a finished one no longer takes it.
    std::vector<std::shared_ptr<TClientHandler_RX_Thrd>> ended;
    ListChanges changes;
    {
        std::lock_guard guard(book_.WorkStationsLock);
        for (auto& entry : book_.WorkStations) {
            TWorkStationInfo& record = *entry;
            // Only records whose connection has finished are handled; running connections and
            // records without one are left alone.
            if (!record.ConnectionThread || !record.ConnectionThread->Finished()) {
                continue;
            }
            const ConnectionFacts facts = record.ConnectionThread->Facts();
            // Only an authenticated connection lowers the count.
            if (facts.authenticated) {
                --connection_count_;
            }
            // A reason from the connection wins. Without one, only an authenticated connection
            // gets the disconnected-by-user entry; an unauthenticated one that ends without a
            // reason adds no message.
            if (!facts.EndReason.empty()) {
                window_.AddMainMessage(UiText(facts.EndReason), facts.EndKind);
            } else if (facts.authenticated) {
                window_.AddMainMessage(UiText(FormatAdminText(AdminText::HostDisconnectedByUser,
                                                              {record.DisplayName})),
                                       MainMessageKind::Notice);
            }
            // A window that goes with its connection leaves its placement,
            // as a closed one does.
            const auto screen = screens_.find(record.ConnectionThread.get());
            if (screen != screens_.end()) {
                // Only a window not already closing has its placement copied here; erasing the
                // entry destroys the window.
                if (!screen->second->Closing()) {
                    KeepPlacement(record, screen->second->Placement());
                }
                screens_.erase(screen);
            }
            // The window is erased before the stream whose frame it shows.
            streams_.erase(record.ConnectionThread.get());
            // Moving the pointer out empties record.ConnectionThread, so Usable is false and later
            // scans skip the record; the connection itself lives on in `ended` until Destroy.
            ended.push_back(std::move(record.ConnectionThread));
            record.Socket = -1;
            record.State = HostState::Disconnected;
            const int row = RowOfRecord(record);
            SetRowState(row, HostState::Disconnected, AdminText::StateDisconnected);
            window_.Grid()->SetHostInfo(row, QString());
            ShowConnectionCount();
        }
        // Whatever book changes ApplyPendingChanges returns are shown in the grid and saved by
        // ApplyBookChanges, still under the lock.
        changes = ApplyPendingChanges(book_.WorkStations);
        ApplyBookChanges(changes);
        // Before the event loop could draw a tile whose frame has gone.
        UpdateOverview();
    }
    for (auto& connection : ended) {
        // Run after the lock is released, as the comment above the vector says.
        connection->Destroy();
    }
    RefreshWindow();
    // screens_ may have emptied above, so the Window actions are updated.
    UpdateWindowActions();
}

void HostOperations::ApplyBookChanges(const ListChanges& changes) {
    // With no changes, the grid is not touched and the book is not saved.
    if (!changes.Any()) {
        return;
    }
    HostGrid& grid = *window_.Grid();
    for (size_t index : changes.removed) {
        grid.RemoveHost(static_cast<int>(index) + kFirstHostRow);
    }
    // Example: edited index 5 with removed {1, 3} gives removed_above = 2, so the record now at
    // index 3 is redrawn in grid row 3 + kFirstHostRow.
    for (size_t edited : changes.edited) {
        // Edited indices count the list as it was before the removals.
        const auto removed_above =
            std::count_if(changes.removed.begin(), changes.removed.end(),
                          [edited](size_t removed) { return removed < edited; });
        const size_t index = edited - static_cast<size_t>(removed_above);
        // An adjusted index past the end of the list is skipped.
        if (index >= book_.WorkStations.size()) {
            continue;
        }
        const int row = static_cast<int>(index) + kFirstHostRow;
        grid.SetDisplayName(row, QString::fromStdString(book_.WorkStations[index]->DisplayName));
        // An edited record is shown as Disconnected with its Host info cleared.
        SetRowState(row, HostState::Disconnected, AdminText::StateDisconnected);
        grid.SetHostInfo(row, QString());
    }
    // A failed save does not undo the grid changes; it only emits SaveFailed with the path.
    if (!SaveAddressBook(book_path_, book_.WorkStations)) {
        emit SaveFailed(book_path_);
    }
    grid.FitLastColumn();
}

void HostOperations::SendHostCommand(int row, uint16_t message_type) {
    // A row above kFirstHostRow gives a negative value, which wraps to a huge size_t and fails the
    // bound check below.
    const size_t index = static_cast<size_t>(row - kFirstHostRow);
    if (index < book_.WorkStations.size() && Usable(*book_.WorkStations[index])) {
        book_.WorkStations[index]->ConnectionThread->SendCommand(message_type);
    }
}

// A new window is made when the connection has none or only one that is closing; otherwise the
// existing window is reopened in the requested mode.
void HostOperations::ShowHostScreen(int row, ScreenMode mode) {
    const size_t index = static_cast<size_t>(row - kFirstHostRow);
    if (index >= book_.WorkStations.size() || !Usable(*book_.WorkStations[index])) {
        return;
    }
    TClientHandler_RX_Thrd& connection = *book_.WorkStations[index]->ConnectionThread;
    const bool control = mode == ScreenMode::Control;
    auto found = screens_.find(&connection);
    if (found == screens_.end() || found->second->Closing()) {
        const TWorkStationInfo& record = *book_.WorkStations[index];
        const ConnectionFacts facts = connection.Facts();
        // StreamOf runs first, so the link and stream exist when streams_[&connection].link is
        // read in the next statement.
        SharedScreenStream& stream = StreamOf(connection);
        auto window = std::make_unique<TRemoteScreen_FRM>(
            std::make_unique<WindowStreamLink>(*streams_[&connection].link, stream),
            RemoteScreenHost{connection.DisplayName(),
                             {facts.HostPlatform, facts.HostIsService != 0},
                             {record.WindowLeft, record.WindowTop, record.WindowWidth,
                              record.WindowHeight, record.WindowMaximized, record.WindowStretched}},
            &stream.Frame());
        window->Open(control);
        // The connection's address is the key; it is captured here so the handler can find the
        // stream and window later.
        connect(window.get(), &TRemoteScreen_FRM::Closed, this,
                [this, closing = &connection](const WindowPlacement& placement) {
                    // The window's StopScreen has left the stream by now.
                    StorePlacement(closing, placement);
                    // The stream's screen is detached only when the overview no longer uses it
                    // either.
                    EndStreamIfUnused(*closing);
                    // The window goes once its close has returned; a window
                    // opened meanwhile for the Host stays.
                    QMetaObject::invokeMethod(
                        this,
                        [this, closing] {
                            const auto gone = screens_.find(closing);
                            // The entry is erased only while it still holds a closing window; one
                            // opened meanwhile is not closing and stays.
                            if (gone != screens_.end() && gone->second->Closing()) {
                                screens_.erase(gone);
                            }
                            UpdateWindowActions();
                        },
                        Qt::QueuedConnection);
                });
        TRemoteScreen_FRM& shown = *window;
        // Assigning replaces any closing window held for this connection and destroys it; its
        // queued erase then finds the new window and leaves it.
        screens_[&connection] = std::move(window);
        // The window joins the stream only after it is stored in screens_, where ApplyScreenBand
        // looks it up for each band.
        stream.Join(ScreenUser::Window);
        // The overview may have the picture already; a quiet screen sends no band.
        shown.FrameChanged({0, 0, stream.Frame().Width(), stream.Frame().Height()});
    } else {
        found->second->Open(control);
        // Only a window that is already visible is restored and brought to the front.
        if (found->second->isVisible()) {
            found->second->showNormal();
            found->second->raise();
            found->second->activateWindow();
        }
    }
    UpdateWindowActions();
}

SharedScreenStream& HostOperations::StreamOf(TClientHandler_RX_Thrd& connection) {
    // operator[] makes an empty entry on the first call for a connection; its link and stream are
    // built once and kept until the entry is erased.
    HostStream& entry = streams_[&connection];
    if (!entry.stream) {
        entry.link = std::make_unique<ConnectionScreenLink>(connection);
        entry.stream = std::make_unique<SharedScreenStream>(*entry.link);
    }
    // A fresh sink is attached whenever the stream is not streaming. It posts ApplyScreenBand
    // keyed by the connection's address, so a band that arrives after the entry is erased is
    // dropped.
    if (!entry.stream->Streaming()) {
        connection.AttachScreen(std::make_shared<PostingScreenSink>(
            *this, [this, key = &connection] { ApplyScreenBand(key); }));
    }
    return *entry.stream;
}

void HostOperations::EndStreamIfUnused(TClientHandler_RX_Thrd& connection) {
    const auto found = streams_.find(&connection);
    // The screen is detached when the connection has no stream entry or its stream no longer
    // streams.
    if (found == streams_.end() || !found->second.stream->Streaming()) {
        connection.CloseScreen();
    }
}

// The callback's result tells the connection whether the band was taken: true when decoded, false
// when refused.
void HostOperations::ApplyScreenBand(TClientHandler_RX_Thrd* connection) {
    const auto found = streams_.find(connection);
    if (found == streams_.end()) {
        return;
    }
    SharedScreenStream& stream = *found->second.stream;
    connection->ApplyPendingScreenUpdate(
        [&](const protocol::ScreenUpdateGeometry& geometry, std::span<const uint8_t> payload) {
            // A refused band stops here, before the window or the overview is told of a change.
            const DecodeResult result = stream.Apply(geometry, payload);
            const auto window = screens_.find(connection);
            if (!result.applied) {
                // Closed once the connection has taken the refusal: closing
                // detaches the screen, which must not happen while the band is
                // being applied.
                if (window != screens_.end()) {
                    QMetaObject::invokeMethod(window->second.get(), &QWidget::close,
                                              Qt::QueuedConnection);
                }
                return false;
            }
            // Only the changed rectangle is passed on to the window; the overview is told which
            // connection changed.
            if (window != screens_.end()) {
                window->second->FrameChanged(result.changed);
            }
            if (overview_) {
                overview_->FrameChanged(connection);
            }
            return true;
        });
}

ScreenWindowState HostOperations::ScreenWindowOf(int row) {
    // Unlike the per-row operations, this takes WorkStationsLock itself.
    std::lock_guard guard(book_.WorkStationsLock);
    const size_t index = static_cast<size_t>(row - kFirstHostRow);
    if (index >= book_.WorkStations.size() || !book_.WorkStations[index]->ConnectionThread) {
        // A row out of range, a record without a connection, or a connection without a window all
        // give the default state.
        return {};
    }
    const auto found = screens_.find(book_.WorkStations[index]->ConnectionThread.get());
    if (found == screens_.end()) {
        return {};
    }
    return {true, found->second->Closing(), found->second->ControlMode()};
}

// Finds the record by its connection's address. After ConnectionsEnded has moved the connection
// out of the record, no record matches and nothing is stored.
void HostOperations::StorePlacement(const TClientHandler_RX_Thrd* connection,
                                    const WindowPlacement& placement) {
    std::lock_guard guard(book_.WorkStationsLock);
    for (const std::unique_ptr<TWorkStationInfo>& record : book_.WorkStations) {
        if (record->ConnectionThread.get() == connection) {
            KeepPlacement(*record, placement);
        }
    }
}

// Windows already closing are left out of the tiling or cascade.
void HostOperations::ArrangeScreens(ArrangeMode mode) {
    std::vector<TRemoteScreen_FRM*> windows;
    for (const auto& [connection, window] : screens_) {
        if (!window->Closing()) {
            windows.push_back(window.get());
        }
    }
    ArrangeScreenWindows(windows, mode);
}

// Unlike ArrangeScreens, this passes closing windows too.
void HostOperations::CloseAllScreens() {
    std::vector<TRemoteScreen_FRM*> windows;
    for (const auto& [connection, window] : screens_) {
        windows.push_back(window.get());
    }
    CloseAllScreenWindows(windows);
}

void HostOperations::UpdateWindowActions() {
    // The actions are left unchanged while the main window is hidden.
    if (window_.isVisible()) {
        window_.SetWindowActionsEnabled(!screens_.empty());
    }
}

}  // namespace qvn::admin
