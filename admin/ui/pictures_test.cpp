/*
 * Checks that each listed picture has a key colour that ReplaceKeyColour removes completely, and
 * that BuildToolGlyph lays out the enabled picture and its dimmed copy exactly as DimChannel and
 * the rounding predict.
 */
#include "admin/ui/pictures.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

namespace qvn::admin {
namespace {

// The pictures the key-colour test draws, one at a time.
constexpr Picture kEveryPicture[] = {
    Picture::ToolConnect,        Picture::ToolDisconnect,  Picture::ToolViewOnly,
    Picture::ToolFullControl,    Picture::RowDisconnected, Picture::RowConnected,
    Picture::RowConnectionWait,  Picture::RowAddNewHost,   Picture::MessageError,
    Picture::MessageInformation, Picture::MessageWarning,  Picture::MessageSuccess,
    Picture::MessageNotice,      Picture::DialogHeader,    Picture::Logo};

// Counts pixels exactly equal to colour, alpha included, in the form pixel() returns them.
int CountColour(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

TEST(Pictures, EveryPictureHasAKeyColourThatReplacingRemovesEntirely) {
    for (Picture picture : kEveryPicture) {
        const QImage image = DrawPicture(picture);
        ASSERT_FALSE(image.isNull());
        const QRgb key = image.pixel(0, image.height() - 1);
        const int keyed = CountColour(image, key);
        EXPECT_GT(keyed, 0);
        // A picture of key colour throughout would pass the replace checks, so at least one drawn
        // pixel is required.
        EXPECT_LT(keyed, image.width() * image.height()) << "picture is empty";
        const QImage replaced = ReplaceKeyColour(image, QColor(1, 2, 3));
        EXPECT_EQ(CountColour(replaced, key), 0);
        // Replacement must turn exactly as many pixels into the new colour as there were key
        // pixels.
        EXPECT_EQ(CountColour(replaced, qRgb(1, 2, 3)), keyed);
    }
}

TEST(Pictures, ToolGlyphHoldsPictureAndDimmedCopySideBySide) {
    const QImage picture = DrawPicture(Picture::ToolConnect);
    const QFont font("Arial", 7);
    const QString caption = "Full Control";
    const GlyphColours colours{QColor(212, 208, 200), Qt::black, QColor(128, 128, 128)};
    const QImage glyph =
        BuildToolGlyph(picture, caption, font, colours).convertToFormat(QImage::Format_RGB32);
    // The +4 mirrors the 2-pixel caption shift kept on both sides.
    const int half = std::max(picture.width(), QFontMetrics(font).horizontalAdvance(caption) + 4);
    ASSERT_EQ(glyph.width(), 2 * half);
    ASSERT_EQ(glyph.height(), picture.height() + 11);
    const int left = static_cast<int>(std::lround((half - picture.width()) / 2.0));
    const QRgb key = picture.pixel(0, picture.height() - 1);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb source = picture.pixel(x, y);
            const QRgb enabled = glyph.pixel(left + x, y);
            const QRgb dimmed = glyph.pixel(half + left + x, y);
            // Key pixels must show the button face in both halves; others must equal the source on
            // the left and its dimmed value on the right.
            if (source == key) {
                ASSERT_EQ(enabled, colours.face.rgb());
                ASSERT_EQ(dimmed, colours.face.rgb());
            } else {
                ASSERT_EQ(enabled, source);
                ASSERT_EQ(dimmed, qRgb(DimChannel(qRed(source)), DimChannel(qGreen(source)),
                                       DimChannel(qBlue(source))));
            }
        }
    }
    // (60*0 + 9600)/100 = 96 and (60*255 + 9600)/100 = 24900/100 = 249.
    EXPECT_EQ(DimChannel(0), 96);
    EXPECT_EQ(DimChannel(255), 249);
}

}  // namespace
}  // namespace qvn::admin
