/*
 * Draws the Admin pictures with QPainter into RGB images first filled with one key colour,
 * building fixed-size drawings from shared shapes (monitor, arrow, cross, clock, face).
 * ReplaceKeyColour later turns the key into the caller's background, taking the key from the
 * bottom-left pixel, so each drawing must leave that pixel untouched. BuildToolGlyph combines a
 * picture, its dimmed copy and two captions into one button image.
 */
#include "admin/ui/pictures.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <cmath>

namespace qvn::admin {
namespace {

// Filled into every blank picture; a drawing must not use this exact colour, or ReplaceKeyColour
// would clear those pixels too.
const QColor kKeyColour(255, 0, 255);
const QColor kScreenBlue(40, 90, 170);
const QColor kCaseGrey(170, 170, 170);
const QColor kOutline(40, 40, 40);

// Pictures are drawn without smoothing so that their edges never blend into
// the key colour, which must stay one exact value.
QImage BlankPicture(int width, int height) {
    // RGB888 has no alpha channel, so the key colour is the only way a picture marks its
    // background.
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(kKeyColour);
    return image;
}

// A monitor on a small stand within the rectangle.
void DrawComputer(QPainter& painter, const QRect& area) {
    // The stand takes a sixth of the height but at least 2 pixels; for the tool picture's 28x26
    // area it is 4, leaving a monitor 21 pixels high above a one-pixel gap.
    const int stand = std::max(2, area.height() / 6);
    const QRect monitor(area.left(), area.top(), area.width(), area.height() - stand - 1);
    painter.setPen(kOutline);
    painter.setBrush(kCaseGrey);
    // An outlined rectangle covers one pixel more than its size to the right and bottom, hence the
    // -1 so the case stays inside its rectangle.
    painter.drawRect(monitor.adjusted(0, 0, -1, -1));
    painter.setBrush(kScreenBlue);
    painter.drawRect(monitor.adjusted(2, 2, -3, -3));
    const int foot_width = area.width() / 2;
    painter.setBrush(kCaseGrey);
    // The foot is half the width and centred: for width 28 it is 14 wide, starts 7 pixels in and
    // reaches the area's bottom row.
    painter.drawRect(area.left() + (area.width() - foot_width) / 2, area.bottom() - stand,
                     foot_width - 1, stand);
}

void DrawCross(QPainter& painter, const QRect& area, const QColor& colour) {
    painter.setPen(QPen(colour, 2));
    painter.drawLine(area.topLeft(), area.bottomRight());
    painter.drawLine(area.topRight(), area.bottomLeft());
}

void DrawArrow(QPainter& painter, const QRect& area, const QColor& colour, bool pointing_right) {
    const int middle = area.center().y();
    const int tip = pointing_right ? area.right() : area.left();
    // The head is half the area's height long and the shaft is 5 pixels thick around the middle,
    // running back to the opposite edge. For QRect(12, 16, 18, 12) pointing left, the tip is at x
    // 12, the head's base at 18 and the tail at 29, all centred on y 21.
    const int base =
        pointing_right ? area.right() - area.height() / 2 : area.left() + area.height() / 2;
    const int tail = pointing_right ? area.left() : area.right();
    painter.setPen(kOutline);
    painter.setBrush(colour);
    painter.drawPolygon(
        QPolygon({QPoint(tail, middle - 2), QPoint(base, middle - 2), QPoint(base, area.top()),
                  QPoint(tip, middle), QPoint(base, area.bottom()), QPoint(base, middle + 2),
                  QPoint(tail, middle + 2)}));
}

void DrawClock(QPainter& painter, const QRect& area) {
    painter.setPen(kOutline);
    painter.setBrush(QColor(250, 240, 160));
    painter.drawEllipse(area);
    const QPoint centre = area.center();
    painter.drawLine(centre, QPoint(centre.x(), area.top() + 2));
    painter.drawLine(centre, QPoint(area.right() - 2, centre.y()));
}

enum class Mood { Sad, Neutral, Happy };

void DrawFace(QPainter& painter, const QColor& colour, Mood mood) {
    painter.setPen(kOutline);
    painter.setBrush(colour);
    // Coordinates are fixed for the 16x16 message pictures; only the mouth differs between moods.
    painter.drawEllipse(1, 1, 13, 13);
    painter.drawPoint(5, 5);
    painter.drawPoint(10, 5);
    switch (mood) {
        case Mood::Happy:
            painter.drawLine(4, 9, 6, 11);
            painter.drawLine(6, 11, 9, 11);
            painter.drawLine(9, 11, 11, 9);
            break;
        case Mood::Sad:
            painter.drawLine(4, 11, 6, 9);
            painter.drawLine(6, 9, 9, 9);
            painter.drawLine(9, 9, 11, 11);
            break;
        case Mood::Neutral:
            painter.drawLine(5, 10, 10, 10);
            break;
    }
}

QImage DrawToolPicture(Picture picture) {
    QImage image = BlankPicture(32, 32);
    QPainter painter(&image);
    DrawComputer(painter, QRect(2, 2, 28, 26));
    switch (picture) {
        case Picture::ToolConnect:
            DrawArrow(painter, QRect(12, 16, 18, 12), QColor(40, 170, 40), false);
            break;
        case Picture::ToolDisconnect:
            DrawCross(painter, QRect(16, 14, 12, 12), QColor(210, 30, 30));
            break;
        case Picture::ToolOverview:
            // Four small screens over the monitor's.
            painter.setPen(kOutline);
            painter.setBrush(Qt::white);
            for (const QPoint& corner :
                 {QPoint(6, 6), QPoint(17, 6), QPoint(6, 15), QPoint(17, 15)}) {
                painter.drawRect(QRect(corner, QSize(9, 7)));
            }
            break;
        case Picture::ToolViewOnly:
            painter.setPen(kOutline);
            painter.setBrush(Qt::white);
            painter.drawEllipse(QRect(6, 8, 20, 12));
            painter.setBrush(QColor(30, 30, 30));
            painter.drawEllipse(QRect(12, 10, 8, 8));
            break;
        // Any tool picture without a case of its own, ToolFullControl among them, gets this
        // drawing.
        default:
            painter.setPen(kOutline);
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(QRect(14, 12, 12, 16), 5, 5);
            painter.drawLine(20, 12, 20, 19);
            painter.drawLine(14, 19, 26, 19);
            break;
    }
    return image;
}

QImage DrawRowPicture(Picture picture) {
    // The add-new-host picture is wider than the other row icons: a monitor between two arrows
    // that both point inwards.
    if (picture == Picture::RowAddNewHost) {
        QImage image = BlankPicture(44, 17);
        QPainter painter(&image);
        DrawArrow(painter, QRect(0, 4, 12, 8), QColor(40, 80, 220), true);
        DrawComputer(painter, QRect(14, 0, 16, 16));
        DrawArrow(painter, QRect(32, 4, 12, 8), QColor(40, 80, 220), false);
        return image;
    }
    QImage image = BlankPicture(26, 17);
    QPainter painter(&image);
    DrawComputer(painter, QRect(0, 0, 18, 16));
    switch (picture) {
        case Picture::RowDisconnected:
            // Row marks take StateColour, so each row icon's mark shows its state's colour.
            DrawCross(painter, QRect(16, 7, 8, 8), StateColour(HostState::Disconnected));
            break;
        case Picture::RowConnected:
            DrawArrow(painter, QRect(14, 6, 11, 9), StateColour(HostState::Connected), false);
            break;
        // RowConnectionWait, and any other row picture reaching here, gets the clock.
        default:
            DrawClock(painter, QRect(15, 6, 10, 10));
            break;
    }
    return image;
}

QImage DrawMessagePicture(Picture picture) {
    QImage image = BlankPicture(16, 16);
    QPainter painter(&image);
    switch (picture) {
        case Picture::MessageError:
            DrawFace(painter, QColor(220, 50, 50), Mood::Sad);
            break;
        case Picture::MessageSuccess:
            DrawFace(painter, QColor(60, 190, 60), Mood::Happy);
            break;
        case Picture::MessageNotice:
            DrawFace(painter, QColor(170, 170, 170), Mood::Neutral);
            break;
        case Picture::MessageWarning:
            painter.setPen(kOutline);
            painter.setBrush(QColor(250, 210, 20));
            painter.drawPolygon(QPolygon({QPoint(7, 1), QPoint(14, 14), QPoint(1, 14)}));
            painter.drawLine(7, 5, 7, 10);
            painter.drawPoint(7, 12);
            break;
        // MessageInformation, and any other picture reaching here, gets this outlined bubble with
        // a blue mark.
        default:
            painter.setPen(kOutline);
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(QRect(1, 1, 13, 10), 3, 3);
            painter.drawLine(4, 11, 3, 14);
            painter.setPen(QColor(30, 60, 200));
            painter.drawLine(7, 5, 7, 9);
            painter.drawPoint(7, 3);
            break;
    }
    return image;
}

QImage DrawHeaderPicture() {
    QImage image = BlankPicture(48, 48);
    QPainter painter(&image);
    DrawComputer(painter, QRect(2, 6, 36, 34));
    painter.setPen(kOutline);
    painter.setBrush(QColor(230, 190, 40));
    painter.drawEllipse(QRect(28, 26, 12, 12));
    painter.drawRect(QRect(38, 30, 8, 4));
    return image;
}

QImage DrawLogo() {
    QImage image = BlankPicture(120, 44);
    QPainter painter(&image);
    painter.setPen(kScreenBlue);
    QFont font("Arial");
    font.setPixelSize(22);
    font.setBold(true);
    // Antialiased text would blend into the key colour and leave fringe pixels that
    // ReplaceKeyColour does not match.
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 120, 30), Qt::AlignCenter, "Quorvane");
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(QColor(40, 170, 40));
    painter.drawText(QRect(0, 28, 120, 14), Qt::AlignCenter, "Control");
    return image;
}

}  // namespace

QImage DrawPicture(Picture picture) {
    switch (picture) {
        case Picture::ToolConnect:
        case Picture::ToolDisconnect:
        case Picture::ToolViewOnly:
        case Picture::ToolFullControl:
        case Picture::ToolOverview:
            return DrawToolPicture(picture);
        case Picture::RowDisconnected:
        case Picture::RowConnected:
        case Picture::RowConnectionWait:
        case Picture::RowAddNewHost:
            return DrawRowPicture(picture);
        case Picture::DialogHeader:
            return DrawHeaderPicture();
        case Picture::Logo:
            return DrawLogo();
        // Message pictures, and any value not listed above, fall to DrawMessagePicture.
        default:
            return DrawMessagePicture(picture);
    }
}

QColor StateColour(HostState state) {
    switch (state) {
        case HostState::Connected:
            return {40, 170, 40};
        case HostState::ConnectionWait:
            return {230, 190, 40};
        case HostState::Disconnected:
            break;
    }
    // Disconnected, and any value outside the cases, shows red.
    return {210, 30, 30};
}

QColor MarkColour() {
    return {151, 203, 255};
}

QImage ReplaceKeyColour(const QImage& picture, const QColor& background) {
    // Converting to RGB32 gives every pixel one 32-bit QRgb word with full alpha, so a plain
    // comparison with the key works whatever format the picture came in. A null picture comes back
    // null.
    QImage result = picture.convertToFormat(QImage::Format_RGB32);
    if (result.isNull()) {
        return result;
    }
    // The key is read after conversion, so it is compared in the same form as the pixels.
    const QRgb key = result.pixel(0, result.height() - 1);
    const QRgb replacement = background.rgb();
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if (line[x] == key) {
                line[x] = replacement;
            }
        }
    }
    return result;
}

namespace {

QImage DimPicture(const QImage& picture) {
    QImage dimmed = picture.convertToFormat(QImage::Format_RGB32);
    // Key pixels are left alone so that ReplaceKeyColour still finds them after dimming; the
    // bottom-left pixel must be the key.
    const QRgb key = dimmed.pixel(0, dimmed.height() - 1);
    for (int y = 0; y < dimmed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(dimmed.scanLine(y));
        for (int x = 0; x < dimmed.width(); ++x) {
            if (line[x] != key) {
                // Each channel moves 40% of the way toward 240: black becomes 96 and white 249.
                line[x] = qRgb(DimChannel(qRed(line[x])), DimChannel(qGreen(line[x])),
                               DimChannel(qBlue(line[x])));
            }
        }
    }
    return dimmed;
}

constexpr int kCaptionShift = 2;

int RoundedHalf(int value) {
    // Halves round away from zero: 11 gives 6 and 5 gives 3 (from 5.5 and 2.5).
    return static_cast<int>(std::lround(value / 2.0));
}

}  // namespace

// For a 32-pixel picture and a 50-pixel caption, half_width is max(32, 54) = 54, the glyph is 108
// by 43, the picture starts 11 pixels into each half and the caption round(4/2) + 2 = 4 pixels in.
QImage BuildToolGlyph(const QImage& picture, const QString& caption, const QFont& font,
                      const GlyphColours& colours) {
    const QFontMetrics metrics(font);
    const int caption_width = metrics.horizontalAdvance(caption);
    // The caption starts 2 pixels right of centre: room for that on both
    // sides keeps a wide caption from running into the dimmed half.
    const int half_width = std::max(picture.width(), caption_width + 2 * kCaptionShift);
    // The 11 extra rows hold the caption, which starts 10 rows above the bottom.
    const int height = picture.height() + 11;
    QImage glyph(2 * half_width, height, QImage::Format_RGB888);
    // Filling with the button face first makes the margins around picture and caption match the
    // replaced key colour.
    glyph.fill(colours.face);
    QPainter painter(&glyph);
    const int picture_left = RoundedHalf(half_width - picture.width());
    painter.drawImage(picture_left, 0, ReplaceKeyColour(picture, colours.face));
    painter.drawImage(half_width + picture_left, 0,
                      ReplaceKeyColour(DimPicture(picture), colours.face));
    painter.setFont(font);
    const int caption_left = RoundedHalf(half_width - caption_width) + kCaptionShift;
    const int caption_top = height - 10;
    painter.setPen(colours.text);
    painter.drawText(caption_left, caption_top + metrics.ascent(), caption);
    painter.setPen(colours.shadow);
    painter.drawText(half_width + caption_left, caption_top + metrics.ascent(), caption);
    return glyph;
}

}  // namespace qvn::admin
