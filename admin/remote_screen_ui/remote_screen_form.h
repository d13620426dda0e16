// TRemoteScreen_FRM, the window that shows one Host's screen: it decodes the
// bands the connection hands it into its frame and repaints only the changed
// rectangle, lays itself out with the first image and whenever the remote
// screen changes size, scrolls or stretches, switches between window and
// full screen, and in control mode grabs the keyboard and sends the pointer
// and keys as one InputEvents every 100 ms. Ctrl+F12 opens its menu. The
// decisions are RemoteScreenSession's and screen_geometry's; this class
// only wires Qt's events to them and applies what they return.
//
//   auto* window = new TRemoteScreen_FRM(std::make_unique<ConnectionScreenLink>(connection),
//                                         {"lab-3", host_facts, stored_placement});
//   window->Open(/*control=*/true);    // then StartScreen
//   window->ApplyBand(geometry, payload);  // on this thread, for each ScreenUpdate
//
// A window may show a frame that its owner decodes (one frame shared with the
// overview): it is given the frame and told of each change with FrameChanged.
#pragma once

#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <span>
#include <string>

#include "admin/remote_screen/remote_screen_session.h"
#include "admin/remote_screen/screen_geometry.h"
#include "admin/screen/frame_buffer.h"
#include "admin/screen/screen_decoder.h"

class QMenu;

namespace qvn::admin {

struct RemoteScreenHost {
    std::string display_name;
    HostFacts facts;
    WindowPlacement placement;  // the address book's stored placement
};

class TRemoteScreen_FRM : public QWidget {
    Q_OBJECT

  public:
    // shared_frame: the frame the owner decodes into, which must outlive the
    // window; null for a frame of the window's own.
    TRemoteScreen_FRM(std::unique_ptr<ScreenLink> link, RemoteScreenHost host,
                      const FrameBuffer* shared_frame = nullptr, QWidget* parent = nullptr);
    ~TRemoteScreen_FRM() override;

    // The Host operations open or re-show the window in a mode.
    void Open(bool control);

    // Decodes one band into the window's own frame and draws it (a window
    // without a shared frame); false when it is damaged
    // (the window closes and the connection ends). Bands that arrive while
    // the window closes are dropped.
    bool ApplyBand(const protocol::ScreenUpdateGeometry& geometry,
                   std::span<const uint8_t> payload);
    // The shown frame changed in this rectangle (also the whole frame, for a
    // window that opens on a picture already there).
    void FrameChanged(const ChangedArea& changed);

    // Tiling and cascading: a sizeable window at this outer rectangle.
    void PlaceAt(const WindowRect& outer);
    // How far a cascaded window steps: the title bar with its frame.
    int CascadeStep() const;

    bool Closing() const { return session_.Closing(); }
    bool ControlMode() const { return session_.Modes().control; }
    const FrameBuffer& Frame() const { return *frame_; }
    RemoteScreenSession& Session() { return session_; }
    WindowPlacement Placement() const;

  signals:
    // The first close: StopScreen went out; the placement is to be stored.
    void Closed(const qvn::admin::WindowPlacement& placement);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    Size RemoteSize() const { return {frame_->Width(), frame_->Height()}; }
    Size ClientSize() const { return {width(), height()}; }
    Size ConsoleScreen() const;
    WindowRect WorkArea() const;
    FrameExtent Extent() const;
    PointerMapping Mapping() const;
    Point ScrollPosition() const;

    void LayOut();
    void LayOutFirstImage();
    void LayOutSizeChange();
    void ApplyOuterRect(const WindowRect& window);
    void ArrangeScrollBars();
    void DrawChangedArea(const ChangedArea& changed);
    void ApplyEffect(WindowEffect effect);
    void SwitchScreenMode();
    void ShowMenu();
    void ShowModes();
    void UpdateKeyboardGrab();
    void Tick();

    RemoteScreenHost host_;
    std::unique_ptr<ScreenLink> link_;
    RemoteScreenSession session_;
    FrameBuffer own_frame_;
    const FrameBuffer* frame_;  // own_frame_ or the owner's
    ScreenDecoder decoder_;
    QScrollBar* horizontal_scroll_bar_;
    QScrollBar* vertical_scroll_bar_;
    QTimer event_timer_;
    bool laid_out_ = false;
    Size laid_out_remote_;
    bool keyboard_grabbed_ = false;
    bool menu_open_ = false;
};

}  // namespace qvn::admin
