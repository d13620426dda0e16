/*
 * Checks MessageForm's layout and answers: box size from its lines, label and button positions,
 * and the results of the first button, the second button and Esc. The answering test relies on
 * BoxAnswerer clicking a button on a visible box while ShowMessageBox waits.
 */
#include "admin/ui/message_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "admin/ui/testing/box_answerer_testing.h"

namespace qvn::admin {
namespace {

TEST(MessageBox, OneShortLineIsAsWideAsItsButtonsAllow) {
    MessageForm box("ERROR", false, {"Bad port number"}, nullptr);
    // One short line expects a width of 210 (75+75+20+40) and a height of 86, with the OK button
    // centred on the box's middle.
    EXPECT_EQ(box.width(), 75 + 75 + 20 + 40);
    EXPECT_EQ(box.height(), 16 + 70);
    EXPECT_EQ(box.FirstButton()->text(), "&OK");
    EXPECT_EQ(box.FirstButton()->x(), box.width() / 2 - 75 / 2);
    EXPECT_FALSE(box.SecondButton()->isVisibleTo(&box));
}

TEST(MessageBox, LongLineWidensTheBoxAndLinesShareOneLeftEdge) {
    const QString path = "/a/rather/long/folder/name/that/keeps/going/qvn-addressBook.ini";
    MessageForm box("ERROR", false, {"Unable to save data to file:", path}, nullptr);
    const QList<QLabel*> labels = box.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    const int widest = std::max(labels[0]->width(), labels[1]->width());
    EXPECT_EQ(box.width(), widest + 40);
    EXPECT_EQ(labels[0]->x(), labels[1]->x());
    // Each line adds 16 pixels: two lines expect the second label at y 32 and a height of 102,
    // against 86 for one line.
    EXPECT_EQ(labels[1]->y(), 32);
    EXPECT_EQ(box.height(), 32 + 70);
}

TEST(MessageBox, YesNoButtonsSitEitherSideOfTheMiddle) {
    MessageForm box("Confirmation", true, {"Are you sure?"}, nullptr);
    EXPECT_EQ(box.FirstButton()->text(), "&Yes");
    EXPECT_EQ(box.SecondButton()->text(), "&No");
    // The pair leaves a 20-pixel gap centred on the middle: the first button ends 10 pixels left
    // of it and the second starts 10 pixels right of it.
    EXPECT_EQ(box.FirstButton()->x(), box.width() / 2 - 75 - 10);
    EXPECT_EQ(box.SecondButton()->x(), box.width() / 2 + 10);
    EXPECT_EQ(box.FirstButton()->y(), box.height() - 40);
}

TEST(MessageBox, AnswersTrueOnlyForTheFirstButton) {
    BoxAnswerer yes(true);
    EXPECT_TRUE(ShowMessageBox(nullptr, "Confirmation", true, {"Go?"}));
    yes.SetAnswer(false);
    EXPECT_FALSE(ShowMessageBox(nullptr, "Confirmation", true, {"Go?"}));
    ASSERT_EQ(yes.Seen().size(), 2U);
    EXPECT_EQ(yes.Seen()[0].caption, "Confirmation");
}

TEST(MessageBox, EscapeOnAnOkBoxAnswersFalse) {
    MessageForm box("ERROR", false, {"Wrong Master Key"}, nullptr);
    QTimer::singleShot(20, &box, [&box] { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(box.exec(), QDialog::Rejected);
}

}  // namespace
}  // namespace qvn::admin
