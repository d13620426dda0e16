// A plain window that shows a Host's screen as the connection decodes it:
// the frame is drawn scaled to the window; it appears with the first image.
// Closing it sends StopScreen and detaches it from the connection.
//
//   auto window = std::make_unique<ScreenWindow>(connection, caption);
//   connection.AttachScreen(sink);  // the sink calls window->ApplyPendingBand() on this thread
#pragma once

#include <QWidget>
#include <functional>

#include "admin/connection/client_handler.h"
#include "admin/screen/frame_buffer.h"
#include "admin/screen/screen_decoder.h"

namespace qvn::admin {

class ScreenWindow : public QWidget {
    Q_OBJECT

  public:
    ScreenWindow(TClientHandler_RX_Thrd& connection, bool control_mode);

    void SetMode(bool control_mode);
    bool ControlMode() const { return control_mode_; }
    bool Closing() const { return closing_; }

    // Decodes the band the connection offers, on the window's thread.
    void ApplyPendingBand();

  signals:
    void Closed(const TClientHandler_RX_Thrd* connection);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    TClientHandler_RX_Thrd& connection_;
    bool control_mode_;
    bool closing_ = false;
    FrameBuffer frame_;
    ScreenDecoder decoder_;
};

}  // namespace qvn::admin
