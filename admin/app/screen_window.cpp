/*
 * Shows a Host's screen in a window. The connection hands each pending band to ApplyPendingBand,
 * which decodes it into the window's own frame buffer and schedules a repaint. paintEvent then
 * stretches that frame over the whole window. The window stays hidden until the first band
 * decodes, then takes the frame's size and comes to the front. Closing sends StopScreen, detaches
 * the screen from the connection and emits Closed, once only, guarded by closing_.
 */
#include "admin/app/screen_window.h"

#include <QCloseEvent>
#include <QPainter>

#include "admin/ui/ui_text.h"
#include "common/protocol/message_header.h"

namespace qvn::admin {
namespace {

constexpr char kMenuHint[] = "        Ctrl+F12 - Menu";

}  // namespace

ScreenWindow::ScreenWindow(TClientHandler_RX_Thrd& connection, bool control_mode)
    : connection_(connection), control_mode_(control_mode) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(800, 600);
    SetMode(control_mode);
}

void ScreenWindow::SetMode(bool control_mode) {
    control_mode_ = control_mode;
    const QString mode = UiText(control_mode ? AdminText::ControlMode : AdminText::ViewMode);
    setWindowTitle(QString::fromStdString(connection_.DisplayName()) + " [" + mode + "]" +
                   kMenuHint);
}

void ScreenWindow::ApplyPendingBand() {
    connection_.ApplyPendingScreenUpdate(
        [this](const protocol::ScreenUpdateGeometry& geometry, std::span<const uint8_t> payload) {
            const DecodeResult result = decoder_.Apply(geometry, payload, frame_);
            if (!result.applied) {
                return false;
            }
            // The window is sized and shown only for the first applied band while hidden. closing_
            // keeps a band that arrives after a close from bringing the window back.
            if (!isVisible() && !closing_) {
                resize(frame_.Width(), frame_.Height());
                show();
                raise();
                activateWindow();
            }
            update();
            return true;
        });
}

void ScreenWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (frame_.Width() == 0 || frame_.Height() == 0) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    // The pixels are read as 32-bit RGB rows with no padding, so an 800-wide frame has 3200-byte
    // lines. This QImage constructor wraps the buffer without copying it.
    const QImage image(reinterpret_cast<const uchar*>(frame_.Pixels().data()), frame_.Width(),
                       frame_.Height(), frame_.Width() * 4, QImage::Format_RGB32);
    painter.drawImage(rect(), image);
}

void ScreenWindow::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        closing_ = true;
        connection_.SendCommand(protocol::kTypeStopScreen);
        connection_.CloseScreen();
        emit Closed(&connection_);
    }
    event->accept();
}

}  // namespace qvn::admin
