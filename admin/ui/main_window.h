// The Admin Module's working window (TMainForm): the tool panel with the
// four glyph buttons and the logo, the host grid, the message list under a
// splitter and the status bar; the menus and the grid's pop-up menu. Every
// menu item and button only triggers an action; what the actions do is
// wired by the program (admin/app), which also feeds the grid and the list.
//
//   MainWindow window;
//   connect(window.Action(MainAction::Connect), &QAction::triggered, ...);
#pragma once

#include <QMainWindow>
#include <array>

#include "admin/ui/action_states.h"
#include "admin/ui/host_grid.h"
#include "admin/ui/message_list.h"

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace qvn::admin {

enum class MainAction {
    Connect,
    Disconnect,
    FullControl,
    ViewScreen,
    Powerdown,
    Shutdown,
    Reboot,
    Logoff,
    ExitProgram,
    AddHost,
    DeleteHost,
    PropertiesHost,
    Settings,
    SelectAll,
    Help,
    About,
    TileHorizontal,
    TileVertical,
    Cascade,
    CloseAll,
    Overview,
};
inline constexpr int kMainActionCount = static_cast<int>(MainAction::Overview) + 1;

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    MainWindow();

    QAction* Action(MainAction action) const { return actions_[static_cast<size_t>(action)]; }
    HostGrid* Grid() const { return grid_; }
    MessageList* Messages() const { return messages_; }
    QToolButton* ToolButton(int index) const { return tool_buttons_[static_cast<size_t>(index)]; }
    QMenu* GridPopupMenu() const { return popup_menu_; }

    void AddMainMessage(const QString& text, MainMessageKind kind);
    // The status bar's text while no hint shows.
    void SetConnectionCount(int count);

    // Enables the Host actions as the marks and states say.
    void UpdateActionStates();
    void ApplyActionStates(const ActionStates& states);
    // Enables the four window actions.
    void SetWindowActionsEnabled(bool enabled);

    // Tool-button glyphs and row icons drawn again, as after a theme change.
    void RebuildPictures();

  signals:
    void Closing();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void CreateActions();
    void CreateMenus();
    QWidget* CreateToolPanel();
    void PlaceLogo();

    std::array<QAction*, kMainActionCount> actions_{};
    std::array<QToolButton*, 5> tool_buttons_{};
    QWidget* tool_panel_ = nullptr;
    QLabel* logo_ = nullptr;
    HostGrid* grid_ = nullptr;
    MessageList* messages_ = nullptr;
    QLabel* connections_label_ = nullptr;
    QMenu* popup_menu_ = nullptr;
};

}  // namespace qvn::admin
