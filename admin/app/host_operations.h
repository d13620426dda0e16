// What the window's Host actions do, and how the window follows each
// connection attempt: ForEachSelectedHost runs an operation on the selected
// rows under WorkStationsLock; StartConnect resolves a name with QHostInfo
// and starts a non-blocking connect watched by a QSocketNotifier; once the
// TCP connection stands, a connection takes the socket over. The message-list
// entries of every step are written here.
//
//   HostOperations operations(book, window, working_key, timeouts, key_wait_list);
//   operations.ForEachSelectedHost([&](int row) { operations.StartConnect(row); });
#pragma once

#include <QHostInfo>
#include <QObject>
#include <QSocketNotifier>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "admin/addressbook/address_book.h"
#include "admin/connection/client_handler.h"
#include "admin/connection/connection_owner.h"
#include "admin/keys/key_wait_list.h"
#include "admin/keys/master_key.h"
#include "admin/messages/lingvo_lib.h"
#include "admin/overview/shared_screen_stream.h"
#include "admin/overview_ui/overview_window.h"
#include "admin/remote_screen/arrange_windows.h"
#include "admin/remote_screen/connection_screen_link.h"
#include "admin/remote_screen_ui/remote_screen_form.h"
#include "admin/settings/timeout_setting.h"
#include "admin/ui/main_window.h"

namespace qvn::admin {

enum class ScreenMode { View, Control };

class HostOperations : public QObject, public ConnectionOwner {
    Q_OBJECT

  public:
    HostOperations(AddressBook& book, MainWindow& window, WorkingKeyStore& working_key,
                   TimeoutSetting& timeouts, KeyWaitList& key_wait_list, std::string book_path);
    ~HostOperations() override;

    // Runs the operation for every selected row, top to bottom, with
    // WorkStationsLock held; then repaints and updates the actions.
    void ForEachSelectedHost(const std::function<void(int row)>& operation);

    // Per-row operations; WorkStationsLock is held by the caller.
    void StartConnect(int row);
    void DisconnectHost(int row);
    void DisconnectRecord(TWorkStationInfo& record, int row);
    void SendHostCommand(int row, uint16_t message_type);
    void ShowHostScreen(int row, ScreenMode mode);

    // The four power actions: one question, then the command to every
    // selected Host whose connection is established.
    void AskAndSendPowerCommand(uint16_t message_type, std::string_view word);

    // The grid row of a record of the list.
    int RowOfRecord(const TWorkStationInfo& record) const;

    int ConnectionCount() const { return connection_count_; }

    // Connections' events, on their threads: each is posted to this object.
    void OnConnectionReady(TClientHandler_RX_Thrd& connection) override;
    void OnConnectionEnded(TClientHandler_RX_Thrd& connection) override;
    void OnScreenClosed(TClientHandler_RX_Thrd& connection) override;
    void OnNeedSecurityKey(TClientHandler_RX_Thrd& connection) override;

    // Whether a Host's screen window is open, and how, for a double-click.
    ScreenWindowState ScreenWindowOf(int row);

    // The Window menu: tile or cascade the screen windows, or close them all.
    void ArrangeScreens(ArrangeMode mode);
    void CloseAllScreens();

    // The overview of every connected Host: opened, or brought to the front.
    void ShowOverview(int zoom);
    OverviewWindow* Overview() const { return overview_.get(); }
    // Gives the overview the connected Hosts as they are now; WorkStationsLock
    // is held by the caller.
    void UpdateOverview();

    // Ends every lookup, attempt and connection (the program is closing).
    void Shutdown();

  signals:
    // A connection waits for a Security Key typed by the administrator.
    void SecurityKeyNeeded();
    // The address book could not be written after a connection's end.
    void SaveFailed(const std::string& path);
    // The overview's zoom slider moved.
    void OverviewZoomChanged(int zoom);

  private:
    void ConnectResolved(TWorkStationInfo& record, int row);
    // The TCP connection stands: a connection takes the socket over.
    void HandOverSocket(TWorkStationInfo& record, int row);
    void LookupDone(const QHostInfo& info);
    void SocketEvent(int socket);
    void FailAttempt(TWorkStationInfo& record, int row, const std::string& text,
                     protocol::MainMessageKind kind);
    void CloseAttemptSocket(TWorkStationInfo& record);
    void ReportSocketError(TWorkStationInfo& record, int row, int code);
    void SetRowState(int row, HostState state, AdminText text);
    void RefreshWindow();
    void ConnectionsReady();
    void ConnectionsEnded();
    void UpdateWindowActions();
    void ShowConnectionCount();
    void ApplyBookChanges(const ListChanges& changes);
    bool Usable(const TWorkStationInfo& record) const;
    void StorePlacement(const TClientHandler_RX_Thrd* connection, const WindowPlacement& placement);
    // A Host's one screen stream, shared by its window and the overview; the
    // connection hands its bands to it from before the stream starts.
    SharedScreenStream& StreamOf(TClientHandler_RX_Thrd& connection);
    // Detaches the connection's screen once nobody uses its stream.
    void EndStreamIfUnused(TClientHandler_RX_Thrd& connection);
    void ApplyScreenBand(TClientHandler_RX_Thrd* connection);
    void CloseOverview();

    struct HostStream {
        std::unique_ptr<ConnectionScreenLink> link;
        std::unique_ptr<SharedScreenStream> stream;
    };

    AddressBook& book_;
    MainWindow& window_;
    const std::string book_path_;
    std::map<int, std::unique_ptr<QSocketNotifier>> attempts_;  // socket -> its watcher
    ConsoleShared shared_;
    // Declared before the windows and the overview that show their frames.
    std::map<const TClientHandler_RX_Thrd*, HostStream> streams_;
    // The screen windows, one per connection that has one.
    std::map<const TClientHandler_RX_Thrd*, std::unique_ptr<TRemoteScreen_FRM>> screens_;
    std::unique_ptr<OverviewWindow> overview_;
    int connection_count_ = 0;
    // A scan of every record for ready or ended connections is waiting in
    // the event queue: a hundred connections that become ready together post
    // one scan, not a hundred.
    std::atomic<bool> ready_scan_posted_{false};
    std::atomic<bool> ended_scan_posted_{false};
};

}  // namespace qvn::admin
