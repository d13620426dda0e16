// The Admin window's pictures, drawn by the program itself: the tool-button
// pictures, the row icons of the host grid, the message-list icons and the
// dialogs' header picture. Every picture has a uniform key colour whose
// value is that of its bottom-left pixel; ReplaceKeyColour swaps it for the
// background it is shown on, and BuildToolGlyph makes a tool button's
// two-state glyph (enabled half, dimmed half, caption under each).
//
//   QImage icon = ReplaceKeyColour(DrawPicture(Picture::RowConnected), Qt::white);
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include "admin/addressbook/work_station_info.h"

namespace qvn::admin {

enum class Picture {
    ToolConnect,
    ToolDisconnect,
    ToolViewOnly,
    ToolFullControl,
    ToolOverview,
    RowDisconnected,
    RowConnected,
    RowConnectionWait,
    RowAddNewHost,
    MessageError,
    MessageInformation,
    MessageWarning,
    MessageSuccess,
    MessageNotice,
    DialogHeader,
    Logo,
};

QImage DrawPicture(Picture picture);

// The colour a Host's state shows in its row icon (and the overview's frames).
QColor StateColour(HostState state);

// The background of a marked Host, in the grid's rows and the overview's tiles.
QColor MarkColour();

// Every pixel of the key colour (the bottom-left pixel's) becomes `background`.
QImage ReplaceKeyColour(const QImage& picture, const QColor& background);

struct GlyphColours {
    QColor face;    // button face, fills the glyph
    QColor text;    // caption of the enabled half
    QColor shadow;  // caption of the dimmed half
};

// A glyph as high as the picture plus 11 pixels and twice as wide as the
// wider of picture and caption (with 2 pixels either side): the picture centred at the top of the
// left half, a copy moved towards grey 240 in the right half, the caption under each.
QImage BuildToolGlyph(const QImage& picture, const QString& caption, const QFont& font,
                      const GlyphColours& colours);

// The channel value of a dimmed pixel.
constexpr int DimChannel(int value) {
    return (60 * value + 40 * 240) / 100;
}

}  // namespace qvn::admin
