// Test support: answers the Admin's message boxes as they appear and keeps
// what each said, so that a test can drive a dialog that shows boxes.
//
//   BoxAnswerer boxes(/*answer=*/false);
//   dialog.OkButton()->click();
//   EXPECT_EQ(boxes.Seen().at(0).lines.at(0), "Bad port number");
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <vector>

namespace qvn::admin {

struct SeenBox {
    QString caption;
    QStringList lines;
};

class BoxAnswerer : public QObject {
  public:
    explicit BoxAnswerer(bool answer);

    const std::vector<SeenBox>& Seen() const { return seen_; }
    void SetAnswer(bool answer) { answer_ = answer; }

  private:
    void Look();

    bool answer_;
    QTimer timer_;
    std::vector<SeenBox> seen_;
};

}  // namespace qvn::admin
