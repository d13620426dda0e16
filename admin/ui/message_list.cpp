/*
 * Logs main-window messages in a list widget: each entry is an item whose text is the message and
 * whose two user roles hold its kind (as an int) and the time it was added. MessageListDelegate
 * reads those roles back to paint each fixed-height row, and the accessors read them for callers.
 */
#include "admin/ui/message_list.h"

#include <QLocale>
#include <QPainter>

#include "admin/ui/pictures.h"

namespace qvn::admin {
namespace {

constexpr int kItemHeight = 16;
constexpr int kKindRole = Qt::UserRole;
constexpr int kTimeRole = Qt::UserRole + 1;

// paint indexes this table by the kind's integer value, so its order must follow
// MainMessageKind's; the delegate's five-image cache matches this count.
constexpr Picture kKindPictures[] = {Picture::MessageError, Picture::MessageInformation,
                                     Picture::MessageWarning, Picture::MessageSuccess,
                                     Picture::MessageNotice};

// The system's long time format without a time zone: the entry holds a
// time of day only.
QString TimeOfDayText(const QTime& time) {
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // In a Qt time format 't' is the time zone; trimmed drops the space it leaves, so "h:mm:ss AP
    // t" becomes "h:mm:ss AP".
    format.remove('t');
    return QLocale::system().toString(time, format.trimmed());
}

}  // namespace

QColor MessageKindColour(MainMessageKind kind, const QPalette& palette) {
    switch (kind) {
        case MainMessageKind::Error:
            return QColor(164, 75, 68);
        case MainMessageKind::Information:
            return QColor(0, 0, 128);
        case MainMessageKind::Warning:
            return QColor(255, 0, 0);
        case MainMessageKind::Success:
            return QColor(0, 128, 0);
        case MainMessageKind::Notice:
            break;
    }
    // Notice, and any value outside the cases, uses the palette's ordinary text colour.
    return palette.color(QPalette::WindowText);
}

MessageList::MessageList(QWidget* parent) : QListWidget(parent) {
    setObjectName("MainMessagesListBox");
    setUniformItemSizes(true);
    setItemDelegate(new MessageListDelegate(this));
}

void MessageList::AddMainMessage(const QString& text, MainMessageKind kind) {
    auto* entry = new QListWidgetItem(text, this);
    entry->setData(kKindRole, static_cast<int>(kind));
    entry->setData(kTimeRole, QTime::currentTime());
    setCurrentItem(entry);
    scrollToItem(entry);
    viewport()->update();
}

QString MessageList::MessageText(int entry) const {
    const QListWidgetItem* line = item(entry);
    // An index out of range gets no item, so the accessors answer an empty text or Notice instead
    // of failing.
    return line != nullptr ? line->text() : QString();
}

MainMessageKind MessageList::Kind(int entry) const {
    const QListWidgetItem* line = item(entry);
    return line != nullptr ? static_cast<MainMessageKind>(line->data(kKindRole).toInt())
                           : MainMessageKind::Notice;
}

QString MessageList::TimeText(int entry) const {
    const QListWidgetItem* line = item(entry);
    return line != nullptr ? TimeOfDayText(line->data(kTimeRole).toTime()) : QString();
}

MessageListDelegate::MessageListDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    for (size_t kind = 0; kind < std::size(kKindPictures); ++kind) {
        icons_[kind] = DrawPicture(kKindPictures[kind]);
    }
}

void MessageListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const QRect area = option.rect;
    const QPalette& palette = option.palette;
    const QColor window = palette.color(QPalette::Base);
    const auto kind = static_cast<MainMessageKind>(index.data(kKindRole).toInt());
    // Clamping sends any kind value past the table to its last picture rather than reading beyond
    // icons_.
    const size_t icon = std::min(static_cast<size_t>(kind), std::size(kKindPictures) - 1);
    const QString time = TimeOfDayText(index.data(kTimeRole).toTime());
    painter->save();
    painter->fillRect(area, window);
    painter->setClipRect(area);
    painter->setPen(MessageKindColour(kind, palette));
    // Text starts 17 pixels in, right of the 16-pixel icon, with its baseline 2 pixels below the
    // row's top plus the font's ascent.
    painter->drawText(area.left() + 17, area.top() + 2 + option.fontMetrics.ascent(),
                      time + "> " + index.data().toString());
    // The icon's key colour becomes the Base colour just filled, so the icon's background matches
    // the row.
    painter->drawImage(area.left(), area.top() + 1, ReplaceKeyColour(icons_[icon], window));
    painter->restore();
}

QSize MessageListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    // Every row is 16 pixels high; the 20 extra pixels of width leave room for the icon beside the
    // text.
    return {QStyledItemDelegate::sizeHint(option, index).width() + 20, kItemHeight};
}

}  // namespace qvn::admin
