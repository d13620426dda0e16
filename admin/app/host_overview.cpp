// The overview's side of HostOperations: it shows every connected Host,
// joins each Host's shared screen stream while open, and leaves them when
// it closes (a Host whose screen window is open keeps its stream).
#include "admin/app/host_operations.h"

namespace qvn::admin {

void HostOperations::ShowOverview(int zoom) {
    if (!overview_) {
        overview_ = std::make_unique<OverviewWindow>(window_, zoom);
        connect(overview_.get(), &OverviewWindow::ZoomChanged, this,
                &HostOperations::OverviewZoomChanged);
        connect(overview_.get(), &OverviewWindow::HostActivated, this, [this](int row) {
            {
                std::lock_guard guard(book_.WorkStationsLock);
                ShowHostScreen(row, ScreenMode::View);
            }
            RefreshWindow();
        });
        connect(overview_.get(), &OverviewWindow::Closed, this, &HostOperations::CloseOverview);
        std::lock_guard guard(book_.WorkStationsLock);
        UpdateOverview();
    }
    overview_->show();
    overview_->raise();
    overview_->activateWindow();
}

void HostOperations::UpdateOverview() {
    if (!overview_) {
        return;
    }
    std::vector<OverviewHost> hosts;
    for (const auto& entry : book_.WorkStations) {
        TWorkStationInfo& record = *entry;
        if (record.State != HostState::Connected || !Usable(record)) {
            continue;
        }
        TClientHandler_RX_Thrd& connection = *record.ConnectionThread;
        SharedScreenStream& stream = StreamOf(connection);
        stream.Join(ScreenUser::Overview);
        hosts.push_back({&connection, RowOfRecord(record),
                         QString::fromStdString(record.DisplayName), record.State,
                         &stream.Frame()});
    }
    overview_->SetHosts(std::move(hosts));
}

void HostOperations::CloseOverview() {
    if (!overview_) {
        return;
    }
    std::lock_guard guard(book_.WorkStationsLock);
    for (const auto& entry : book_.WorkStations) {
        if (!entry->ConnectionThread) {
            continue;
        }
        const auto found = streams_.find(entry->ConnectionThread.get());
        if (found != streams_.end() && found->second.stream->Leave(ScreenUser::Overview)) {
            entry->ConnectionThread->CloseScreen();
        }
    }
    // The window goes once its close has returned.
    overview_.release()->deleteLater();
}

}  // namespace qvn::admin
