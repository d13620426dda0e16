/*
 * A Qt table widget that shows the Hosts, feeds every click and key to a GridSelection, and paints
 * rows from that selection instead of from Qt's own selection, which is turned off. Grid rows are
 * one more than Qt rows because the header (grid row 0) has no Qt row: Qt row 0 is "ADD NEW HOST"
 * and Qt row 1 is grid row 2. After an event reaches selection_, ShowSelectionChange moves Qt's
 * current cell to match, repaints and emits SelectionChanged; activations, commands, select-all
 * and pop-ups go out as signals for the window to run. HostGridDelegate reads the selection and
 * the cached icons, which are rebuilt when the palette or style changes.
 */
#include "admin/ui/host_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "admin/ui/pictures.h"
#include "admin/ui/ui_text.h"

namespace qvn::admin {
namespace {

constexpr int kRowHeight = 19;
constexpr int kColumnCount = 4;
constexpr int kNameColumn = 1;
constexpr int kStateColumn = 2;
constexpr int kInfoColumn = 3;
// Each Host's state is stored as an int under this role on its state cell and read back by State.
constexpr int kStateRole = Qt::UserRole;
const QColor kRowLineColour(16, 175, 16);
const QColor kInactiveRowColour(212, 208, 200);

// For example, grid row 2 becomes Qt row 1, and the header row 0 becomes -1, for which item()
// finds no cell.
int QtRow(int grid_row) {
    return grid_row - 1;
}

// Both Return and the keypad Enter map to Enter; every unlisted key is Other.
GridKey KeyOf(int key) {
    switch (key) {
        case Qt::Key_Control:
            return GridKey::Ctrl;
        case Qt::Key_Shift:
            return GridKey::Shift;
        case Qt::Key_Alt:
            return GridKey::Alt;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return GridKey::Enter;
        case Qt::Key_Delete:
            return GridKey::Delete;
        default:
            return GridKey::Other;
    }
}

MouseButton MouseButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return MouseButton::Left;
        case Qt::RightButton:
            return MouseButton::Right;
        default:
            return MouseButton::Middle;
    }
}

// Disconnected, and any value not listed, use the disconnected picture.
Picture StatePicture(HostState state) {
    switch (state) {
        case HostState::Connected:
            return Picture::RowConnected;
        case HostState::ConnectionWait:
            return Picture::RowConnectionWait;
        case HostState::Disconnected:
            break;
    }
    return Picture::RowDisconnected;
}

}  // namespace

// One Qt row ("ADD NEW HOST") matches a selection of 2 rows (header plus that row); AppendHost and
// RemoveHost keep the two counts equal.
HostGrid::HostGrid(QWidget* parent) : QTableWidget(1, kColumnCount, parent), selection_(2) {
    setObjectName("WorkStationsGrid");
    setHorizontalHeaderLabels({"", UiText(AdminText::RemoteHostColumn),
                               UiText(AdminText::ConnectionStateColumn),
                               UiText(AdminText::HostInfoColumn)});
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    setColumnWidth(0, 0);
    setColumnWidth(kNameColumn, 174);
    setColumnWidth(kStateColumn, 155);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt selects nothing itself; every highlight comes from selection_ through the delegate.
    setSelectionMode(QAbstractItemView::NoSelection);
    setShowGrid(false);
    setWordWrap(false);
    setItemDelegate(new HostGridDelegate(this));
    setItem(0, kNameColumn, new QTableWidgetItem(UiText(AdminText::AddNewHostRow)));
    // Every cell of the "ADD NEW HOST" row gets an item, so Cell never returns null for it.
    for (int column = 0; column < kColumnCount; ++column) {
        if (item(0, column) == nullptr) {
            setItem(0, column, new QTableWidgetItem);
        }
    }
    // Qt's current cell starts on "ADD NEW HOST", matching the selection's initial current row.
    setCurrentCell(0, kNameColumn);
    RebuildIcons();
}

QTableWidgetItem* HostGrid::Cell(int row, int column) const {
    return item(QtRow(row), column);
}

// For example, with 3 Hosts rowCount() is 4, so the new Qt row 4 is grid row 5, which is
// GridRowCount() - 1 after the insert.
void HostGrid::AppendHost(const QString& display_name, HostState state, const QString& state_text) {
    const int row = rowCount();
    insertRow(row);
    for (int column = 0; column < kColumnCount; ++column) {
        setItem(row, column, new QTableWidgetItem);
    }
    selection_.AppendRow();
    SetDisplayName(GridRowCount() - 1, display_name);
    SetStateText(GridRowCount() - 1, state_text, state);
}

void HostGrid::RemoveHost(int row) {
    // The header, "ADD NEW HOST" and rows past the end are ignored.
    if (row < kFirstHostRow || row >= GridRowCount()) {
        return;
    }
    removeRow(QtRow(row));
    selection_.RemoveRow(row);
    ShowSelectionChange();
}

void HostGrid::SetDisplayName(int row, const QString& display_name) {
    if (QTableWidgetItem* cell = Cell(row, kNameColumn)) {
        cell->setText(display_name);
    }
}

void HostGrid::SetStateText(int row, const QString& state_text, HostState state) {
    if (QTableWidgetItem* cell = Cell(row, kStateColumn)) {
        cell->setText(state_text);
        cell->setData(kStateRole, static_cast<int>(state));
    }
    // The whole viewport is repainted because the name column's icon also depends on the state.
    viewport()->update();
}

void HostGrid::SetHostInfo(int row, const QString& info) {
    if (QTableWidgetItem* cell = Cell(row, kInfoColumn)) {
        cell->setText(info);
    }
}

QString HostGrid::DisplayName(int row) const {
    const QTableWidgetItem* cell = Cell(row, kNameColumn);
    return cell != nullptr ? cell->text() : QString();
}

QString HostGrid::StateText(int row) const {
    const QTableWidgetItem* cell = Cell(row, kStateColumn);
    return cell != nullptr ? cell->text() : QString();
}

QString HostGrid::HostInfo(int row) const {
    const QTableWidgetItem* cell = Cell(row, kInfoColumn);
    return cell != nullptr ? cell->text() : QString();
}

HostState HostGrid::State(int row) const {
    const QTableWidgetItem* cell = Cell(row, kStateColumn);
    // A missing cell reads as Disconnected.
    return cell != nullptr ? static_cast<HostState>(cell->data(kStateRole).toInt())
                           : HostState::Disconnected;
}

void HostGrid::SetCurrentGridRow(int row) {
    selection_.SetCurrentRow(row);
    ShowSelectionChange();
}

void HostGrid::SelectAllHosts() {
    selection_.SelectAllHosts();
    ShowSelectionChange();
}

// Modifiers held from earlier key presses are dropped first, so only this click's own Ctrl or
// Shift counts; Ctrl wins when both are given. They are dropped again afterwards so that they do
// not carry over to later clicks in the grid.
void HostGrid::ClickRow(int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    selection_.ReleaseModifiers();
    if (modifiers.testFlag(Qt::ControlModifier)) {
        selection_.KeyDown(GridKey::Ctrl, {true, false});
    } else if (modifiers.testFlag(Qt::ShiftModifier)) {
        selection_.KeyDown(GridKey::Shift, {});
    }
    selection_.MouseDown(MouseButtonOf(button), row);
    selection_.ReleaseModifiers();
    ShowSelectionChange();
}

void HostGrid::ShowSelectionChange() {
    // Qt's current cell follows the selection so that Qt's keyboard navigation starts from the
    // right row.
    setCurrentCell(QtRow(selection_.CurrentRow()), kNameColumn);
    viewport()->update();
    emit SelectionChanged();
}

void HostGrid::FitLastColumn() {
    const int used = columnWidth(0) + columnWidth(kNameColumn) + columnWidth(kStateColumn);
    // For example, 0 + 174 + 155 = 329 used; a 600-pixel viewport leaves 600 - 329 - 5 = 266, and
    // a narrower one gives 0 rather than a negative width.
    setColumnWidth(kInfoColumn, std::max(0, viewport()->width() - used - 5));
}

void HostGrid::RebuildIcons() {
    const QColor window = palette().color(QPalette::Base);
    for (HostState state :
         {HostState::Disconnected, HostState::Connected, HostState::ConnectionWait}) {
        state_icons_[static_cast<size_t>(state)] =
            ReplaceKeyColour(DrawPicture(StatePicture(state)), window);
    }
    add_row_icon_ = DrawPicture(Picture::RowAddNewHost);
}

// The grid learns of a new palette after the main window: the window's own
// change event would still read the old one here.
void HostGrid::changeEvent(QEvent* event) {
    QTableWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        RebuildIcons();
        viewport()->update();
    }
}

const QImage& HostGrid::StateIcon(HostState state) const {
    return state_icons_[static_cast<size_t>(state)];
}

void HostGrid::keyPressEvent(QKeyEvent* event) {
    const GridKey key = KeyOf(event->key());
    const GridModifiers modifiers{(event->modifiers() & Qt::ControlModifier) != 0,
                                  (event->modifiers() & Qt::AltModifier) != 0};
    // Only the first press of a held Ctrl or Shift reaches the selection; auto-repeat presses are
    // ignored.
    if (event->isAutoRepeat() && (key == GridKey::Ctrl || key == GridKey::Shift)) {
        return;
    }
    // Every key goes to the selection first, including Other keys, which clear the marks there.
    const GridCommand command = selection_.KeyDown(key, modifiers);
    if (key == GridKey::Other) {
        // Ctrl+A is passed to the window as a signal; Qt never sees it.
        if (event->key() == Qt::Key_A && modifiers.ctrl) {
            emit SelectAllRequested();
            return;
        }
        QTableWidget::keyPressEvent(event);
        // currentRow() is a Qt row, so +1 converts it: Down from Qt row 1 leaves Qt at row 2,
        // which is grid row 3.
        SetCurrentGridRow(currentRow() + 1);
        return;
    }
    if (key == GridKey::Enter) {
        // KeyDown has already cleared the marks for Enter, so the repaint comes before any signal.
        ShowSelectionChange();  // Enter clears the marks
    }
    // Plain Enter opens the current row; Ctrl+Enter and Alt+Enter fall through as commands.
    if (key == GridKey::Enter && command == GridCommand::Repaint) {
        emit RowActivated(selection_.CurrentRow());
        return;
    }
    // None and Repaint need nothing from the window; Disconnect, Properties and DeleteHosts do.
    if (command != GridCommand::None && command != GridCommand::Repaint) {
        emit CommandRequested(command);
    }
}

void HostGrid::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeated releases are skipped so that a Ctrl or Shift still held keeps counting.
    if (!event->isAutoRepeat()) {
        selection_.KeyUp();
    }
    QTableWidget::keyReleaseEvent(event);
}

void HostGrid::mousePressEvent(QMouseEvent* event) {
    const int qt_row = rowAt(static_cast<int>(event->position().y()));
    // rowAt returns -1 below the last row, which is passed on as -1; otherwise the Qt row is
    // converted to a grid row.
    const int row = qt_row < 0 ? -1 : qt_row + 1;
    // The base press handler is not called, so focus is taken here.
    setFocus(Qt::MouseFocusReason);
    selection_.MouseDown(MouseButtonOf(event->button()), row);
    ShowSelectionChange();
}

void HostGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableWidget::mouseReleaseEvent(event);
    FitLastColumn();
}

void HostGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const int qt_row = rowAt(static_cast<int>(event->position().y()));
    if (event->button() == Qt::LeftButton && qt_row >= 0) {
        // The second press of a double-click may arrive as this event alone.
        selection_.ClearMarks();
        // The Qt row is converted to a grid row before it becomes the current row.
        SetCurrentGridRow(qt_row + 1);
        emit RowActivated(selection_.CurrentRow());
    }
}

void HostGrid::contextMenuEvent(QContextMenuEvent* event) {
    // Key releases made while the menu is open can go to the menu and not to the grid, so held
    // modifiers are dropped first.
    selection_.ReleaseModifiers();
    emit PopupRequested(event->globalPos());
}

void HostGrid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    FitLastColumn();
}

void HostGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // Qt's row is converted to the grid row the selection uses.
    const int row = index.row() + 1;
    const QRect cell = option.rect;
    const QPalette& palette = grid_->palette();
    const GridSelection& selection = grid_->Selection();
    const bool focused = grid_->hasFocus();
    const bool current = row == selection.CurrentRow();
    const bool marked = selection.IsMarked(row);
    QColor font = palette.color(QPalette::WindowText);
    QColor brush = palette.color(QPalette::Base);
    QColor pen = brush;
    bool edge_line = false;
    if (current) {
        // The current row uses the Highlight colour while the grid has focus and a fixed grey when
        // it does not.
        brush = focused ? palette.color(QPalette::Highlight) : kInactiveRowColour;
        font = focused ? palette.color(QPalette::HighlightedText)
                       : palette.color(QPalette::ToolTipText);
        pen = brush;
        edge_line = true;
    }
    if (marked) {
        // A marked current row keeps its highlight background and shows the mark through its text
        // colour; other marked rows take the mark colour as their background.
        if (current) {
            font = focused ? MarkColour() : palette.color(QPalette::HighlightedText);
        } else {
            brush = pen = MarkColour();
            edge_line = true;
        }
    }
    painter->save();
    painter->fillRect(cell, brush);
    if (edge_line) {
        painter->setPen(pen);
        // The right edge gets a line in the row's colour, drawn from the bottom to one pixel above
        // the top.
        painter->drawLine(cell.right(), cell.bottom(), cell.right(), cell.top() - 1);
    }
    painter->setClipRect(cell);
    painter->setPen(font);
    const QString text = index.data().toString();
    // The baseline sits 2 pixels below the cell top plus the font's ascent.
    const int baseline = cell.top() + 2 + option.fontMetrics.ascent();
    if (index.column() == 1) {
        const bool add_row = row == kAddNewHostRow;
        const HostState state = grid_->State(row);
        // Rows whose background differs from Base, plus the "ADD NEW HOST" row, get their icon
        // recoloured to this row's brush on every paint; other rows reuse the cached icons.
        if (marked || current || add_row) {
            const QImage fresh = add_row ? grid_->AddRowIcon() : DrawPicture(StatePicture(state));
            painter->drawImage(cell.left(), cell.top() + 1, ReplaceKeyColour(fresh, brush));
        } else {
            painter->drawImage(cell.left(), cell.top() + 1, grid_->StateIcon(state));
        }
        // The text starts 50 pixels in on the "ADD NEW HOST" row and 30 pixels in on Host rows,
        // leaving room for the icon.
        painter->drawText(cell.left() + (add_row ? 50 : 30), baseline, text);
    } else {
        painter->drawText(cell.left() + 3, baseline, text);
    }
    painter->setPen(kRowLineColour);
    // The green line under each row is drawn last, so it sits over the fill and the text.
    painter->drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
    painter->restore();
}

}  // namespace qvn::admin
