// The main window's message list (MainMessagesListBox): one line per entry,
// "<time of day>> <text>" in the colour of its kind after the kind's icon.
// Entries are only appended; the newest becomes the selected one.
//
//   list.AddMainMessage("Application was started", MainMessageKind::Information);
#pragma once

#include <QDateTime>
#include <QListWidget>
#include <QStyledItemDelegate>

#include "common/protocol/failure_texts.h"

namespace qvn::admin {

using protocol::MainMessageKind;

class MessageList : public QListWidget {
    Q_OBJECT

  public:
    explicit MessageList(QWidget* parent);

    void AddMainMessage(const QString& text, MainMessageKind kind);

    // For tests and the closing steps: the text, kind and time of an entry.
    QString MessageText(int entry) const;
    MainMessageKind Kind(int entry) const;
    QString TimeText(int entry) const;
};

class MessageListDelegate : public QStyledItemDelegate {
  public:
    explicit MessageListDelegate(QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    QImage icons_[5];
};

// Text colour of a kind on the list.
QColor MessageKindColour(MainMessageKind kind, const QPalette& palette);

}  // namespace qvn::admin
