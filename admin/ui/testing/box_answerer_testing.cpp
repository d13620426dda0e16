/*
 * Polls every 5 ms for visible MessageForm windows, records each one's caption and label texts,
 * then clicks its first or second button according to answer_. Polling works because the timer
 * still fires inside the box's own event loop.
 */
#include "admin/ui/testing/box_answerer_testing.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "admin/ui/message_box.h"

namespace qvn::admin {

BoxAnswerer::BoxAnswerer(bool answer) : answer_(answer) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::Look);
    timer_.start();
}

void BoxAnswerer::Look() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<MessageForm*>(widget);
        if (box == nullptr || !box->isVisible()) {
            continue;
        }
        SeenBox seen{box->windowTitle(), {}};
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            seen.lines.push_back(label->text());
        }
        seen_.push_back(seen);
        (answer_ ? box->FirstButton() : box->SecondButton())->click();
    }
}

}  // namespace qvn::admin
