/*
 * Shows a Host's screen in a window of its own and passes local mouse and keys to the Host through
 * session_. Incoming bands are decoded by ApplyBand into own_frame_, while painting reads frame_,
 * which is the shared frame when one was given. FrameChanged lays the window out on the first
 * image or a size change, queues a repaint of the changed area and refreshes caption and keyboard
 * grab when ImageDrawn changes whether control is active. Mouse and key events become session
 * input, and key and menu results come back as WindowEffect values for ApplyEffect. A 100 ms timer
 * calls session_.Tick until the session closes.
 */
#include "admin/remote_screen_ui/remote_screen_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "admin/remote_screen_ui/screen_menu.h"
#include "common/platform/virtual_keys.h"

namespace qvn::admin {
namespace {

// Period of the timer that calls session_.Tick; a true result repaints the whole window.
constexpr int kTickMilliseconds = 100;
// Used both to place the bars and as the room ArrangeScrollBars reserves for them, so the layout
// and the drawn bars agree.
constexpr int kScrollBarThickness = 16;
constexpr int kScrollLargeChange = 10;
// The menu opens this far above the client area's top in window mode.
constexpr int kMenuLift = 5;

// Only left and right are carried; a held middle button is not reported in moves.
ButtonsDown ButtonsOf(Qt::MouseButtons buttons) {
    return {buttons.testFlag(Qt::LeftButton), buttons.testFlag(Qt::RightButton)};
}

// Any button other than left and right, extra buttons included, is sent as Middle.
PointerButton ButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return PointerButton::Left;
        case Qt::RightButton:
            return PointerButton::Right;
        default:
            return PointerButton::Middle;
    }
}

// Widget coordinates, rounded to whole pixels.
Point PointOf(const QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    return {at.x(), at.y()};
}

// The virtual key of a key event through the shared keysym table; F12 also
// from Qt's own key code, so the local keys work whatever the platform.
std::optional<uint8_t> VirtualKeyOf(const QKeyEvent* event) {
    // The keysym table is tried first; a key it does not know is dropped unless it is F12.
    if (std::optional<uint8_t> key = platform::VirtualKeyFromKeysym(event->nativeVirtualKey())) {
        return key;
    }
    if (event->key() == Qt::Key_F12) {
        return platform::VK_F12;
    }
    return std::nullopt;
}

KeyModifiers ModifiersOf(const QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
            modifiers.testFlag(Qt::AltModifier)};
}

QRect RectOf(const WindowRect& rect) {
    return {rect.left, rect.top, rect.width, rect.height};
}

}  // namespace

// session_ is built on *link_, so link_ must be set first; frame_ is the shared frame when given,
// else own_frame_. The scroll bars are children of the window and go with it.
TRemoteScreen_FRM::TRemoteScreen_FRM(std::unique_ptr<ScreenLink> link, RemoteScreenHost host,
                                     const FrameBuffer* shared_frame, QWidget* parent)
    : QWidget(parent, Qt::Window),
      host_(std::move(host)),
      link_(std::move(link)),
      session_(*link_),
      frame_(shared_frame != nullptr ? shared_frame : &own_frame_),
      horizontal_scroll_bar_(new QScrollBar(Qt::Horizontal, this)),
      vertical_scroll_bar_(new QScrollBar(Qt::Vertical, this)) {
    // paintEvent covers every pixel it is asked for, with the image or a fill, so Qt need not
    // clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a pressed button must also reach mouseMoveEvent and the Host.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    for (QScrollBar* bar : {horizontal_scroll_bar_, vertical_scroll_bar_}) {
        // Keys never go to the bars, only to the window.
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setPageStep(kScrollLargeChange);
        bar->hide();
        // paintEvent offsets the picture by the bar values, so any scroll needs a repaint.
        connect(bar, &QScrollBar::valueChanged, this, [this] { update(); });
    }
    connect(&event_timer_, &QTimer::timeout, this, &TRemoteScreen_FRM::Tick);
    // Runs from construction; closeEvent stops it once the session closes.
    event_timer_.start(kTickMilliseconds);
}

TRemoteScreen_FRM::~TRemoteScreen_FRM() {
    // A grab still held when the window is destroyed is released here.
    if (keyboard_grabbed_) {
        releaseKeyboard();
    }
}

void TRemoteScreen_FRM::Open(bool control) {
    // The session's modes are set first, since caption, cursor and grab are read from them.
    session_.Open(control);
    ShowModes();
    UpdateKeyboardGrab();
}

bool TRemoteScreen_FRM::ApplyBand(const protocol::ScreenUpdateGeometry& geometry,
                                  std::span<const uint8_t> payload) {
    // A closing window takes bands without decoding them, and true keeps the connection going.
    if (Closing()) {
        return true;
    }
    const DecodeResult result = decoder_.Apply(geometry, payload, own_frame_);
    if (!result.applied) {
        // Closed once the connection has taken the refusal: closing detaches
        // the screen, which must not happen while the band is being applied.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        // false tells the caller the band was refused; the close itself is queued.
        return false;
    }
    FrameChanged(result.changed);
    return true;
}

void TRemoteScreen_FRM::FrameChanged(const ChangedArea& changed) {
    // Nothing is laid out or drawn until a frame with a width exists.
    if (Closing() || frame_->Width() == 0) {
        return;
    }
    // Layout comes first, so the repaint rectangle uses the new client size.
    LayOut();
    DrawChangedArea(changed);
    const bool was_active = session_.ControlActive();
    // ImageDrawn may start control, which needs a new caption and grab.
    session_.ImageDrawn();
    if (session_.ControlActive() != was_active) {
        ShowModes();
        UpdateKeyboardGrab();
    }
}

WindowPlacement TRemoteScreen_FRM::Placement() const {
    const QRect outer = frameGeometry();
    WindowPlacement placement = host_.placement;
    // Maximized or full screen, the stored rectangle is kept so the screen-sized geometry does not
    // replace the normal one.
    if (!isMaximized() && !isFullScreen()) {
        placement.left = outer.left();
        placement.top = outer.top();
        placement.width = outer.width();
        placement.height = outer.height();
    }
    placement.maximized = isMaximized();
    placement.stretched = session_.Modes().stretching;
    return placement;
}

void TRemoteScreen_FRM::PlaceAt(const WindowRect& outer) {
    session_.SetFullScreen(false);
    if (isFullScreen() || isMaximized()) {
        showNormal();
    }
    ApplyOuterRect(outer);
}

int TRemoteScreen_FRM::CascadeStep() const {
    const int extent = Extent().height;
    // Before the window has a frame the extent height is 0, and the style's title bar height is
    // used.
    return extent > 0 ? extent : style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

Size TRemoteScreen_FRM::ConsoleScreen() const {
    const QRect screen_rect = screen()->geometry();
    return {screen_rect.width(), screen_rect.height()};
}

WindowRect TRemoteScreen_FRM::WorkArea() const {
    const QRect area = screen()->availableGeometry();
    return {area.left(), area.top(), area.width(), area.height()};
}

FrameExtent TRemoteScreen_FRM::Extent() const {
    const QSize outer = frameGeometry().size();
    // Outer size minus client size, e.g. outer 660x510 around client 640x480 gives 20x30.
    return {outer.width() - width(), outer.height() - height()};
}

Point TRemoteScreen_FRM::ScrollPosition() const {
    return {horizontal_scroll_bar_->value(), vertical_scroll_bar_->value()};
}

PointerMapping TRemoteScreen_FRM::Mapping() const {
    return {session_.Modes().stretching, ClientSize(), RemoteSize(), ScrollPosition()};
}

void TRemoteScreen_FRM::LayOut() {
    switch (NeededLayout(laid_out_, isVisible(), laid_out_remote_, RemoteSize(), ClientSize())) {
        case LayoutNeed::FirstImage:
            LayOutFirstImage();
            break;
        case LayoutNeed::SizeChange:
            LayOutSizeChange();
            break;
        case LayoutNeed::None:
            break;
    }
    // The window is shown after its first layout, unless it is closing.
    if (!isVisible() && !Closing()) {
        show();
    }
}

void TRemoteScreen_FRM::LayOutFirstImage() {
    const FirstLayout layout =
        qvn::admin::LayOutFirstImage(host_.placement, RemoteSize(), Extent(), WorkArea());
    host_.placement = layout.placement;
    laid_out_ = true;
    laid_out_remote_ = RemoteSize();
    horizontal_scroll_bar_->setValue(0);
    vertical_scroll_bar_->setValue(0);
    // The client area never grows past the remote picture.
    setMaximumSize(RemoteSize().width, RemoteSize().height);
    ApplyOuterRect(layout.window);
    session_.SetStretching(layout.stretching);
    if (layout.maximize) {
        showMaximized();
    }
}

void TRemoteScreen_FRM::LayOutSizeChange() {
    const bool was_visible = isVisible();
    if (!Closing()) {
        // Hidden during the change; shown again only if it was visible before.
        hide();
    }
    laid_out_remote_ = RemoteSize();
    horizontal_scroll_bar_->setValue(0);
    vertical_scroll_bar_->setValue(0);
    const SizeChangeLayout layout = qvn::admin::LayOutSizeChange(
        session_.Modes().full_screen, RemoteSize(), ConsoleScreen(), Extent(), WorkArea());
    // A layout without a border means full screen.
    session_.SetFullScreen(!layout.bordered);
    // Maximized or full-screen state is cleared before the new rectangle is applied.
    setWindowState(Qt::WindowNoState);
    setMaximumSize(RemoteSize().width, RemoteSize().height);
    ApplyOuterRect(layout.window);
    if (was_visible && !Closing()) {
        if (layout.bordered) {
            show();
        } else {
            showFullScreen();
        }
        ArrangeScrollBars();
    }
}

void TRemoteScreen_FRM::ApplyOuterRect(const WindowRect& window) {
    const FrameExtent extent = Extent();
    move(window.left, window.top);
    // Outer rectangle to client size: outer 660x510 with extent 20x30 gives 640x480; a client of
    // at least 1x1 is kept.
    resize(std::max(window.width - extent.width, 1), std::max(window.height - extent.height, 1));
}

void TRemoteScreen_FRM::ArrangeScrollBars() {
    if (!isVisible()) {
        return;
    }
    const WindowModes& modes = session_.Modes();
    const ScrollBars bars = qvn::admin::ArrangeScrollBars(
        modes.full_screen, modes.stretching, ClientSize(), RemoteSize(), ConsoleScreen(),
        {kScrollBarThickness, kScrollBarThickness});
    // Leaving full screen replaces the bars' layout, so nothing more is arranged here.
    if (bars.switch_to_border) {
        SwitchScreenMode();
        return;
    }
    if (bars.reset_positions) {
        horizontal_scroll_bar_->setValue(0);
        vertical_scroll_bar_->setValue(0);
    }
    // A negative maximum means nothing to scroll and is held at 0.
    horizontal_scroll_bar_->setRange(0, std::max(bars.horizontal_maximum, 0));
    vertical_scroll_bar_->setRange(0, std::max(bars.vertical_maximum, 0));
    // With a 640x480 client the horizontal bar is 623 wide at y 464 and the vertical bar sits at x
    // 624, 464 tall, leaving the corner free.
    horizontal_scroll_bar_->setGeometry(0, height() - kScrollBarThickness,
                                        width() - kScrollBarThickness - 1, kScrollBarThickness);
    vertical_scroll_bar_->setGeometry(width() - kScrollBarThickness, 0, kScrollBarThickness,
                                      height() - kScrollBarThickness);
    horizontal_scroll_bar_->setVisible(bars.shown);
    vertical_scroll_bar_->setVisible(bars.shown);
    update();
}

void TRemoteScreen_FRM::DrawChangedArea(const ChangedArea& changed) {
    const WindowRect band{changed.left, changed.top, changed.width, changed.height};
    // Stretched, the band is scaled to the client area; otherwise it is shifted by the scroll
    // position.
    if (session_.Modes().stretching) {
        update(RectOf(StretchedBandRectangle(ClientSize(), RemoteSize(), band)));
        return;
    }
    const Point at = ScrolledBandPosition(band, ScrollPosition());
    update(at.x, at.y, band.width, band.height);
}

void TRemoteScreen_FRM::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect target = event->rect();
    // With no picture yet the window is painted white.
    if (frame_->Width() == 0 || frame_->Height() == 0) {
        painter.fillRect(target, Qt::white);
        return;
    }
    // The image wraps the frame's pixels in place, four bytes each, so the frame must outlive this
    // paint.
    const QImage image(reinterpret_cast<const uchar*>(frame_->Pixels().data()), frame_->Width(),
                       frame_->Height(), frame_->Width() * 4, QImage::Format_RGB32);
    if (session_.Modes().stretching) {
        // Only the part of the frame behind the rectangle being painted is scaled.
        const double x_scale = double(frame_->Width()) / std::max(width(), 1);
        const double y_scale = double(frame_->Height()) / std::max(height(), 1);
        const QRectF source(target.x() * x_scale, target.y() * y_scale, target.width() * x_scale,
                            target.height() * y_scale);
        painter.drawImage(QRectF(target), image, source);
        return;
    }
    const Point scroll = ScrollPosition();
    // The frame sits at minus the scroll position; a scroll of (100, 0) puts frame x 100 at window
    // x 0, and target parts outside the frame get the window background.
    const QRect frame_on_window(-scroll.x, -scroll.y, frame_->Width(), frame_->Height());
    const QRect drawn = target & frame_on_window;
    painter.drawImage(drawn.topLeft(), image, drawn.translated(scroll.x, scroll.y));
    for (const QRect& rest : QRegion(target).subtracted(QRegion(drawn))) {
        painter.fillRect(rest, palette().window());
    }
}

void TRemoteScreen_FRM::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeScrollBars();
}

void TRemoteScreen_FRM::closeEvent(QCloseEvent* event) {
    // Only when session_.Close returns true are the timer stopped, the grab dropped and Closed
    // sent with the placement; the event is accepted either way.
    if (session_.Close()) {
        event_timer_.stop();
        UpdateKeyboardGrab();
        emit Closed(Placement());
    }
    event->accept();
}

void TRemoteScreen_FRM::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) {
        return;
    }
    // On losing activation the session lets go of its input; the grab follows activation either
    // way.
    if (!isActiveWindow()) {
        session_.LetGoOfInput();
    }
    UpdateKeyboardGrab();
}

void TRemoteScreen_FRM::mouseMoveEvent(QMouseEvent* event) {
    session_.Input().PointerMoved(PointOf(event), ButtonsOf(event->buttons()), Mapping());
}

void TRemoteScreen_FRM::mousePressEvent(QMouseEvent* event) {
    session_.Input().ButtonPressed(ButtonOf(event->button()), PointOf(event),
                                   ButtonsOf(event->buttons()), Mapping());
}

void TRemoteScreen_FRM::mouseReleaseEvent(QMouseEvent* event) {
    session_.Input().ButtonReleased(ButtonOf(event->button()), PointOf(event));
}

void TRemoteScreen_FRM::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt reports the double click in place of the second press.
    if (event->button() == Qt::LeftButton) {
        session_.Input().LeftDoubleClicked();
    }
    mousePressEvent(event);
}

void TRemoteScreen_FRM::keyPressEvent(QKeyEvent* event) {
    // Keys without a virtual key are not sent.
    if (const std::optional<uint8_t> key = VirtualKeyOf(event)) {
        ApplyEffect(session_.KeyDown(*key, ModifiersOf(event), host_.facts));
    }
}

void TRemoteScreen_FRM::keyReleaseEvent(QKeyEvent* event) {
    // A held key repeats its presses only, as a keyboard does.
    if (event->isAutoRepeat()) {
        return;
    }
    if (const std::optional<uint8_t> key = VirtualKeyOf(event)) {
        session_.KeyUp(*key);
    }
}

bool TRemoteScreen_FRM::focusNextPrevChild(bool /*next*/) {
    // Tab is the Host's key, not a move of the focus.
    return false;
}

void TRemoteScreen_FRM::ApplyEffect(WindowEffect effect) {
    // Read before any switch: WindowMode switches only from full screen and FullScreenMode only
    // from a window, e.g. WindowMode while already windowed does nothing.
    const bool full_screen = session_.Modes().full_screen;
    switch (effect) {
        case WindowEffect::CaptionChanged:
            ShowModes();
            UpdateKeyboardGrab();
            break;
        case WindowEffect::StretchingChanged:
            ArrangeScrollBars();
            update();
            break;
        case WindowEffect::ToggleScreenMode:
            SwitchScreenMode();
            break;
        case WindowEffect::WindowMode:
        case WindowEffect::FullScreenMode:
            if (full_screen == (effect == WindowEffect::WindowMode)) {
                SwitchScreenMode();
            }
            break;
        case WindowEffect::OpenMenu:
            ShowMenu();
            break;
        case WindowEffect::Close:
            close();
            break;
        case WindowEffect::None:
            break;
    }
}

void TRemoteScreen_FRM::SwitchScreenMode() {
    const QSize outer = frameGeometry().size();
    const ScreenModeSwitch change =
        qvn::admin::SwitchScreenMode(session_.Modes().full_screen, {outer.width(), outer.height()},
                                     RemoteSize(), ConsoleScreen(), Extent(), WorkArea());
    session_.SetFullScreen(change.full_screen);
    // Each switch starts the picture at its top left.
    horizontal_scroll_bar_->setValue(0);
    vertical_scroll_bar_->setValue(0);
    if (change.full_screen) {
        showFullScreen();
        return;
    }
    // Full screen is left before the window rectangle is applied, so it takes effect.
    if (isFullScreen()) {
        showNormal();
    }
    ApplyOuterRect(change.window);
}

void TRemoteScreen_FRM::ShowMenu() {
    // Input held by control is let go before the menu takes over.
    if (session_.ControlActive()) {
        session_.LetGoOfInput();
    }
    const QRect outer = frameGeometry();
    // In a window the menu opens at the client top less kMenuLift: outer top 100, outer height
    // 530, client 500 gives 125; the left edge is held at 0 or more.
    const QPoint at = session_.Modes().full_screen
                          ? QPoint(0, 0)
                          : QPoint(std::max(outer.left(), 0),
                                   outer.top() + (outer.height() - height()) - kMenuLift);
    // A keyboard grab would take the keys before the open menu does.
    menu_open_ = true;
    UpdateKeyboardGrab();
    const std::optional<int> chosen = ChooseFromScreenMenu(this, at, host_.facts, session_.Modes());
    menu_open_ = false;
    UpdateKeyboardGrab();
    if (chosen) {
        ApplyEffect(session_.RunMenuItem(*chosen, host_.facts));
    }
}

void TRemoteScreen_FRM::ShowModes() {
    setWindowTitle(
        QString::fromStdString(WindowCaption(host_.display_name, session_.Modes().control)));
    // In view mode the cursor shows that clicks do not reach the Host.
    setCursor(session_.Modes().control ? Qt::ArrowCursor : Qt::ForbiddenCursor);
}

void TRemoteScreen_FRM::UpdateKeyboardGrab() {
    // The grab is wanted only while active, in active control, not closing and with no menu open;
    // grab and release are called only on a change.
    const bool wanted = isActiveWindow() && session_.ControlActive() && !Closing() && !menu_open_;
    if (wanted == keyboard_grabbed_) {
        return;
    }
    keyboard_grabbed_ = wanted;
    if (wanted) {
        grabKeyboard();
    } else {
        releaseKeyboard();
    }
}

void TRemoteScreen_FRM::Tick() {
    // A true result from the session repaints the whole window.
    if (session_.Tick()) {
        update();
    }
}

}  // namespace qvn::admin
