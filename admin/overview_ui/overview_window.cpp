/*
 * Shows every Host as a tile inside a scroll area. OverviewTiles paints from the window's layout,
 * cached thumbnails and the grid's selection, and sends presses, double-clicks and context menus
 * back to the window, which passes them on to the main window's grid. hosts_, tiles_ and
 * layout_.tiles are parallel by index: SetHosts replaces the first two and then calls LayOut to
 * rebuild the third. A 100 ms timer polls each tile's TileRefresh and rescales only the tiles that
 * are due. Viewport resizes and zoom changes reflow the tiles through LayOut.
 */
#include "admin/overview_ui/overview_window.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "admin/overview/contact_sheet.h"
#include "admin/overview/thumbnail.h"
#include "admin/screen/png_writer.h"
#include "admin/ui/form_texts.h"
#include "admin/ui/main_window.h"
#include "admin/ui/message_box.h"
#include "admin/ui/pictures.h"

namespace qvn::admin {
namespace {

// The poll period: TileRefresh decides which ticks actually redraw, so a due picture waits at most
// one tick.
constexpr int kTickMilliseconds = 100;
constexpr int kFrameWidth = 2;
constexpr QSize kInitialSize(1040, 640);
// Slider steps are in pixels of thumbnail width.
constexpr int kZoomStep = 10;
constexpr int kZoomPage = 80;
const QColor kNoPictureColour(64, 64, 64);

QRect RectOf(const WindowRect& rect) {
    return {rect.left, rect.top, rect.width, rect.height};
}

// A frame's pixels as a Qt image, without a copy.
QImage ImageOf(const FrameBuffer& frame) {
    // The image points into the frame's memory, so it is valid only while the frame lives
    // unresized. Each line is Width*4 bytes, which is one 32-bit pixel per column.
    return {reinterpret_cast<const uchar*>(frame.Pixels().data()), frame.Width(), frame.Height(),
            frame.Width() * 4, QImage::Format_RGB32};
}

// Draws the names of a contact sheet with the window's font.
class QtNamePainter : public NamePainter {
  public:
    explicit QtNamePainter(const QFont& font) : font_(font) {}
    void DrawName(FrameBuffer& sheet, const WindowRect& box, std::string_view name) override {
        // The image wraps the sheet's own pixels, so the text is painted straight into the sheet.
        QImage image(reinterpret_cast<uchar*>(sheet.Row(0)), sheet.Width(), sheet.Height(),
                     sheet.Width() * 4, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setFont(font_);
        painter.setPen(Qt::black);
        const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        // Long names are cut with an ellipsis at the box's width instead of spilling over their
        // neighbours.
        painter.drawText(RectOf(box), Qt::AlignCenter,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width));
    }

  private:
    QFont font_;
};

}  // namespace

// The tiles themselves, painted and clicked in one widget.
class OverviewTiles : public QWidget {
  public:
    explicit OverviewTiles(OverviewWindow& overview) : overview_(overview) {
        setObjectName("OverviewTiles");
        // paintEvent fills its whole update rect itself, so Qt need not clear the background
        // first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override {
        // A press between tiles is ignored and leaves the grid's marks as they are.
        if (const int index = TileUnder(event); index >= 0) {
            overview_.PressTile(index, event->button(), event->modifiers());
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (const int index = TileUnder(event); index >= 0 && event->button() == Qt::LeftButton) {
            overview_.ActivateTile(index);
        }
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        // The menu opens even between tiles, with index -1.
        const int index = TileAt(overview_.layout_, {event->pos().x(), event->pos().y()});
        overview_.OpenPopup(index, event->globalPos());
    }

  private:
    int TileUnder(const QMouseEvent* event) const {
        const QPoint at = event->position().toPoint();
        return TileAt(overview_.layout_, {at.x(), at.y()});
    }

    OverviewWindow& overview_;
};

void OverviewTiles::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    const std::vector<int> selected = overview_.SelectedRows();
    for (size_t index = 0; index < overview_.layout_.tiles.size(); ++index) {
        const TileGeometry& tile = overview_.layout_.tiles[index];
        const QRect frame = RectOf(tile.frame);
        // Tiles outside the damaged rect are skipped, so a single tile's update repaints only that
        // tile.
        if (!frame.intersects(event->rect())) {
            continue;
        }
        const OverviewHost& host = overview_.hosts_[index];
        const bool marked = std::find(selected.begin(), selected.end(), host.row) != selected.end();
        painter.fillRect(frame, marked ? MarkColour() : palette().base().color());
        painter.setPen(QPen(StateColour(host.state), kFrameWidth));
        painter.setBrush(Qt::NoBrush);
        // Inset by one pixel so the 2-pixel pen stays inside the tile's frame.
        painter.drawRect(frame.adjusted(1, 1, -1, -1));
        const FrameBuffer& thumbnail = overview_.tiles_[index].thumbnail;
        // Rescale gave the thumbnail exactly this fitted size, so drawing at its corner centres
        // the picture in the box.
        const WindowRect picture =
            FitPicture(tile.picture, {host.frame->Width(), host.frame->Height()});
        if (thumbnail.Width() > 0) {
            painter.drawImage(picture.left, picture.top, ImageOf(thumbnail));
        } else {
            // Without a thumbnail (empty remote frame) the whole picture box is filled grey.
            painter.fillRect(RectOf(tile.picture), kNoPictureColour);
        }
        painter.setPen(palette().text().color());
        painter.drawText(
            RectOf(tile.name), Qt::AlignCenter,
            fontMetrics().elidedText(host.display_name, Qt::ElideRight, tile.name.width));
    }
}

OverviewWindow::OverviewWindow(MainWindow& main_window, int zoom)
    : QWidget(nullptr, Qt::Window),
      main_window_(main_window),
      zoom_(ClampZoom(zoom)),
      scroll_area_(new QScrollArea),
      view_(new OverviewTiles(*this)),
      zoom_slider_(new QSlider(Qt::Horizontal)) {
    setObjectName("OverviewForm");
    setWindowTitle(form_text::kOverviewCaption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menu_bar = new QMenuBar;
    QMenu* menu = menu_bar->addMenu(form_text::kOverviewMenu);
    connect(menu->addAction(form_text::kSaveOverviewAs), &QAction::triggered, this,
            &OverviewWindow::SaveAs);
    menu->addSeparator();
    connect(menu->addAction(form_text::kCloseOverview), &QAction::triggered, this, &QWidget::close);
    layout->setMenuBar(menu_bar);

    scroll_area_->setWidget(view_);
    scroll_area_->viewport()->installEventFilter(this);
    // A fixed scroll bar keeps the viewport's width from changing when the tiles' height crosses
    // the view's, which would otherwise reflow the tiles through eventFilter.
    scroll_area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(scroll_area_, 1);

    auto* zoom_row = new QHBoxLayout;
    zoom_row->setContentsMargins(8, 2, 8, 4);
    zoom_row->addWidget(new QLabel(form_text::kZoomLabel));
    zoom_slider_->setRange(kSmallestThumbnailWidth, kLargestThumbnailWidth);
    zoom_slider_->setSingleStep(kZoomStep);
    zoom_slider_->setPageStep(kZoomPage);
    // Set before the connect below, so the initial value does not go through SetZoom.
    zoom_slider_->setValue(zoom_);
    zoom_slider_->setMaximumWidth(240);
    // SetZoom's own setValue emits valueChanged again, but its equality check ends the loop.
    connect(zoom_slider_, &QSlider::valueChanged, this, &OverviewWindow::SetZoom);
    zoom_row->addWidget(zoom_slider_);
    zoom_row->addStretch(1);
    layout->addLayout(zoom_row);

    // The grid tells of every change of its marks: Select All, deletions,
    // clicks and keys in the grid or here.
    connect(main_window_.Grid(), &HostGrid::SelectionChanged, this, [this] { view_->update(); });
    connect(&refresh_timer_, &QTimer::timeout, this, &OverviewWindow::RefreshDueTiles);
    refresh_timer_.start(kTickMilliseconds);
    clock_.start();
    resize(kInitialSize);
    // Lays out the still-empty tile set; later viewport resizes reflow the tiles through
    // eventFilter.
    LayOut();
}

OverviewWindow::~OverviewWindow() = default;

QWidget* OverviewWindow::TileView() const {
    return view_;
}

// Tiles are matched to old ones by key, so a Host still present keeps its thumbnail and pending
// change at its new index. A Host with no match gets an empty tile.
void OverviewWindow::SetHosts(std::vector<OverviewHost> hosts) {
    std::vector<Tile> tiles(hosts.size());
    for (size_t index = 0; index < hosts.size(); ++index) {
        const auto kept = std::find_if(hosts_.begin(), hosts_.end(), [&](const OverviewHost& old) {
            return old.key == hosts[index].key;
        });
        // A new tile gets its picture from LayOut, or with its first band.
        if (kept != hosts_.end()) {
            tiles[index] = std::move(tiles_[static_cast<size_t>(kept - hosts_.begin())]);
        }
    }
    // tiles_ must be replaced before LayOut, whose Rescale indexes it in step with hosts_.
    hosts_ = std::move(hosts);
    tiles_ = std::move(tiles);
    LayOut();
}

// Only marks the change; the timer does the redraw. An unknown key changes nothing.
void OverviewWindow::FrameChanged(const void* key) {
    for (size_t index = 0; index < hosts_.size(); ++index) {
        if (hosts_[index].key == key) {
            tiles_[index].refresh.FrameChanged();
        }
    }
}

// An unchanged clamped value returns early, so ZoomChanged fires only on a real change.
void OverviewWindow::SetZoom(int zoom) {
    const int clamped = ClampZoom(zoom);
    if (clamped == zoom_) {
        return;
    }
    zoom_ = clamped;
    zoom_slider_->setValue(zoom_);
    LayOut();
    emit ZoomChanged(zoom_);
}

void OverviewWindow::LayOut() {
    const int view_width = scroll_area_->viewport()->width();
    layout_ = LayOutTiles(static_cast<int>(hosts_.size()), zoom_, view_width,
                          view_->fontMetrics().height());
    // The view is at least as wide as the viewport, so its paint covers the whole visible area.
    view_->resize(std::max(layout_.content.width, view_width), layout_.content.height);
    // Pictures are scaled again only when their size changed (zoom, a new
    // remote size); moving a tile needs no new picture.
    for (size_t index = 0; index < tiles_.size(); ++index) {
        const FrameBuffer& frame = *hosts_[index].frame;
        const WindowRect picture =
            FitPicture(layout_.tiles[index].picture, {frame.Width(), frame.Height()});
        const FrameBuffer& thumbnail = tiles_[index].thumbnail;
        // For example, a 1920x1080 screen at zoom 320 has a 320x180 thumbnail, and zoom 400 needs
        // 400x225. A new tile's empty thumbnail mismatches too. An empty frame fits to 0x0 and so
        // matches.
        if (thumbnail.Width() != picture.width || thumbnail.Height() != picture.height) {
            Rescale(index);
        }
    }
    view_->update();
}

void OverviewWindow::Rescale(size_t index) {
    const FrameBuffer& frame = *hosts_[index].frame;
    FrameBuffer& thumbnail = tiles_[index].thumbnail;
    // Clearing the thumbnail makes paintEvent draw the grey box.
    if (frame.Width() == 0 || frame.Height() == 0) {
        thumbnail = FrameBuffer();
        return;
    }
    const WindowRect picture =
        FitPicture(layout_.tiles[index].picture, {frame.Width(), frame.Height()});
    // The buffer is resized only when the fitted size changed; otherwise it is overwritten in
    // place.
    if (thumbnail.Width() != picture.width || thumbnail.Height() != picture.height) {
        thumbnail.Resize(picture.width, picture.height);
    }
    DrawScaled(frame, thumbnail, {0, 0, picture.width, picture.height});
}

void OverviewWindow::RefreshDueTiles() {
    const int64_t now = clock_.elapsed();
    for (size_t index = 0; index < tiles_.size(); ++index) {
        // Due consumes the pending change, so each band burst costs one rescale, and only that
        // tile's frame is repainted.
        if (tiles_[index].refresh.Due(now)) {
            Rescale(index);
            view_->update(RectOf(layout_.tiles[index].frame));
        }
    }
}

// Read from the grid each time; the overview keeps no selection of its own.
std::vector<int> OverviewWindow::SelectedRows() const {
    return main_window_.Grid()->Selection().SelectedHostRows();
}

void OverviewWindow::PressTile(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    // A click on a tile is a click on its Host's row, Ctrl and Shift included.
    main_window_.Grid()->ClickRow(hosts_[static_cast<size_t>(index)].row, button, modifiers);
}

void OverviewWindow::OpenPopup(int index, const QPoint& global_position) {
    main_window_.Grid()->ReleaseModifiers();
    // Action states are refreshed only for a tile; between tiles the menu opens with the states
    // already set.
    if (index >= 0) {
        // The press before the menu already took the grid's right-click rule.
        main_window_.UpdateActionStates();
    }
    main_window_.GridPopupMenu()->popup(global_position);
}

void OverviewWindow::ActivateTile(int index) {
    emit HostActivated(hosts_[static_cast<size_t>(index)].row);
}

int OverviewWindow::SaveContactSheet(const std::string& path) const {
    std::vector<SheetTile> tiles;
    tiles.reserve(hosts_.size());
    for (const OverviewHost& host : hosts_) {
        // The sheet is built from the full frames, not the thumbnails, placed by the current
        // layout.
        tiles.push_back({host.frame, host.display_name.toStdString()});
    }
    QtNamePainter painter(view_->font());
    // WritePng's result passes through: 0, or the errno shown in SaveAs.
    return WritePng(ComposeContactSheet(layout_, tiles, painter), path);
}

void OverviewWindow::SaveAs() {
    const QString path = QFileDialog::getSaveFileName(
        this, form_text::kSaveOverviewAs, form_text::kOverviewFileName, form_text::kPngFilter);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) {
        return;
    }
    if (const int error = SaveContactSheet(path.toStdString()); error != 0) {
        ShowMessageBox(this, form_text::kErrorCaption, false,
                       {QString(form_text::kSaveOverviewFailed)
                            .arg(path, QString::fromUtf8(std::strerror(error)))});
    }
}

void OverviewWindow::closeEvent(QCloseEvent* event) {
    // Polling stops before Closed, since receivers of Closed may stop the streams whose frames
    // Rescale reads.
    refresh_timer_.stop();
    emit Closed();
    event->accept();
}

bool OverviewWindow::eventFilter(QObject* watched, QEvent* event) {
    // Each viewport resize, including the first show, reflows the tiles. The event still goes on
    // to the base class.
    if (watched == scroll_area_->viewport() && event->type() == QEvent::Resize) {
        LayOut();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qvn::admin
