// The overview: one window with every connected Host as a tile (its live
// screen scaled into the thumbnail, the display name beneath, a frame in the
// grid's state colour), flowing to fill the window's width at the zoom
// slider's thumbnail width. The tiles' selection is the grid's marks: a
// click follows the grid's rules for a click on the Host's row, and marks
// set in the grid show here. A tile is drawn again at most once a second and
// only when its frame changed. The program feeds the Hosts and the changes
// of their frames; the frames belong to the Hosts' shared screen streams.
//
//   OverviewWindow overview(main_window, zoom);
//   overview.SetHosts({{connection, row, "lab-3", HostState::Connected, &stream.Frame()}});
//   overview.FrameChanged(connection);   // after each band decoded into that frame
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "admin/addressbook/work_station_info.h"
#include "admin/overview/tile_layout.h"
#include "admin/overview/tile_refresh.h"
#include "admin/screen/frame_buffer.h"

class QScrollArea;
class QSlider;

namespace qvn::admin {

class MainWindow;
class OverviewTiles;

struct OverviewHost {
    const void* key = nullptr;  // names the Host's stream to FrameChanged
    int row = 0;                // the Host's grid row
    QString display_name;
    HostState state = HostState::Connected;
    const FrameBuffer* frame = nullptr;  // outlives the Host's place in the overview
};

class OverviewWindow : public QWidget {
    Q_OBJECT

  public:
    OverviewWindow(MainWindow& main_window, int zoom);
    ~OverviewWindow() override;

    // The connected Hosts, in grid order; tiles of Hosts still present keep
    // their pictures.
    void SetHosts(std::vector<OverviewHost> hosts);
    // A band was decoded into the frame of the Host with this key.
    void FrameChanged(const void* key);

    // Writes the contact sheet of every tile as a PNG; 0 or an errno.
    int SaveContactSheet(const std::string& path) const;

    int Zoom() const { return zoom_; }
    void SetZoom(int zoom);
    const OverviewLayout& Layout() const { return layout_; }
    const std::vector<OverviewHost>& Hosts() const { return hosts_; }
    // The picture a tile shows now (the thumbnail's size).
    const FrameBuffer& Thumbnail(size_t index) const { return tiles_[index].thumbnail; }
    QWidget* TileView() const;
    // Grid rows whose tiles show as selected.
    std::vector<int> SelectedRows() const;

  signals:
    void ZoomChanged(int zoom);
    // A double-click on a tile: the Host's screen in view mode.
    void HostActivated(int row);
    // The window was closed: the Hosts' streams are no longer needed here.
    void Closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    // The tiles flow again whenever the scroll area's viewport changes width.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class OverviewTiles;
    struct Tile {
        TileRefresh refresh;
        FrameBuffer thumbnail;
    };

    void LayOut();
    void Rescale(size_t index);
    void RefreshDueTiles();
    void SaveAs();
    void PressTile(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void OpenPopup(int index, const QPoint& global_position);
    void ActivateTile(int index);

    MainWindow& main_window_;
    std::vector<OverviewHost> hosts_;
    std::vector<Tile> tiles_;  // one per Host
    OverviewLayout layout_;
    int zoom_;
    QScrollArea* scroll_area_;
    OverviewTiles* view_;
    QSlider* zoom_slider_;
    QTimer refresh_timer_;
    QElapsedTimer clock_;
};

}  // namespace qvn::admin
