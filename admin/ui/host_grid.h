// The host grid (WorkStationsGrid): the "ADD NEW HOST" row and one row per
// Host with its state icon, display name, connection state and Host info,
// the marks of GridSelection, the green line under each row, and the last
// column filling the width. Qt row r is the grid's row r + 1 (the header is
// row 0).
//
//   grid.AppendHost("lab-3", HostState::Disconnected);
//   grid.SetStateText(2, UiText(AdminText::StateConnected), HostState::Connected);
#pragma once

#include <QImage>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <array>

#include "admin/addressbook/work_station_info.h"
#include "admin/ui/grid_selection.h"

namespace qvn::admin {

class HostGrid : public QTableWidget {
    Q_OBJECT

  public:
    explicit HostGrid(QWidget* parent);

    // The marks change only through the grid, which emits SelectionChanged
    // for each change: its own clicks and keys, and the calls below.
    const GridSelection& Selection() const { return selection_; }
    void SelectAllHosts();
    // A click on a Host's row made outside the grid (an overview tile), with
    // that click's Ctrl or Shift.
    void ClickRow(int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // Forgets held Ctrl and Shift, as when a pop-up menu opens.
    void ReleaseModifiers() { selection_.ReleaseModifiers(); }

    // Rows are counted as the grid counts them: 1 is "ADD NEW HOST", Hosts
    // from 2 on.
    int GridRowCount() const { return rowCount() + 1; }
    void AppendHost(const QString& display_name, HostState state, const QString& state_text);
    void RemoveHost(int row);
    void SetDisplayName(int row, const QString& display_name);
    void SetStateText(int row, const QString& state_text, HostState state);
    void SetHostInfo(int row, const QString& info);
    QString DisplayName(int row) const;
    QString StateText(int row) const;
    QString HostInfo(int row) const;
    HostState State(int row) const;
    void SetCurrentGridRow(int row);
    int CurrentGridRow() const { return selection_.CurrentRow(); }

    // Width of the last column: what is left of the client width, less 5.
    void FitLastColumn();

    // The cached state icons on the window colour, rebuilt with the palette.
    void RebuildIcons();
    const QImage& StateIcon(HostState state) const;
    const QImage& AddRowIcon() const { return add_row_icon_; }

  signals:
    // The marks or the current row changed.
    void SelectionChanged();
    void RowActivated(int row);
    void CommandRequested(GridCommand command);
    void SelectAllRequested();
    void PopupRequested(const QPoint& global_position);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QTableWidgetItem* Cell(int row, int column) const;
    // Moves Qt's current cell to the selection's current row, repaints and
    // tells of the change.
    void ShowSelectionChange();

    GridSelection selection_;
    std::array<QImage, 3> state_icons_;
    QImage add_row_icon_;
};

// Paints a grid cell: highlight of the current row, marks, the state icon
// recoloured to the row's background, the green line under each row.
class HostGridDelegate : public QStyledItemDelegate {
  public:
    explicit HostGridDelegate(HostGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    HostGrid* grid_;
};

}  // namespace qvn::admin
