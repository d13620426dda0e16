/*
 * Builds the administrator's main window from two static tables. One row per MainAction gives each
 * QAction its caption, hint, shortcut and starting enabled state, and one row per tool button ties
 * an action to its picture and caption. The actions are created first, because the menus, the tool
 * buttons and the grid's pop-up menu all reuse the same QAction objects, so enabling one action
 * updates every place it shows. The grid's SelectionChanged signal drives UpdateActionStates,
 * which turns each host row's state and mark into action flags. Palette and style changes redraw
 * the glyphs and the logo, and resizes re-place the logo and refit the grid's last column.
 */
#include "admin/ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "admin/ui/form_texts.h"
#include "admin/ui/pictures.h"
#include "admin/ui/ui_text.h"

namespace qvn::admin {
namespace {

// The splitter's first share is derived from this height: 382 - 61 - 59 = 262 pixels go to the
// grid.
constexpr QSize kInitialSize(527, 382);
constexpr QSize kMinimumSize(430, 335);
// Fixed height of the tool panel, also used to centre the logo vertically inside it.
constexpr int kToolPanelHeight = 61;
constexpr int kMessageListHeight = 59;
// Gap kept between the logo's right edge and the window's right edge.
constexpr int kLogoMargin = 16;

// One row of kActionTable: caption is the menu text with & marking the mnemonic, hint feeds both
// the status tip and the tool tip, shortcut is a Qt key code or combined key, and enabled is the
// state before any selection is evaluated.
struct ActionRow {
    MainAction action;
    const char* caption;
    const char* hint;
    int shortcut;
    bool enabled;
};

// A row holding this value gets no shortcut, because CreateActions then skips setShortcut.
constexpr int kNoShortcut = 0;

// Row order need not follow the enum, since CreateActions stores each action at its MainAction
// index. Every enumerator needs a row, or its slot in actions_ stays null and Action() returns
// nullptr. Delete, Properties and the four window actions start disabled until UpdateActionStates
// or SetWindowActionsEnabled turns them on.
const ActionRow kActionTable[] = {
    {MainAction::Connect, "&Connect to the remote computer", "Connect to the selected computers",
     kNoShortcut, true},
    {MainAction::Disconnect, "&Disconnect from the remote computer",
     "Disconnect from the selected computers", kNoShortcut, true},
    {MainAction::FullControl, "Co&ntrol of the remote screen",
     "Keyboard and mouse screen control of the selected computers ", Qt::Key_F4, true},
    {MainAction::ViewScreen, "&View of the remote screen", "View the selected remote screens",
     Qt::Key_F3, true},
    {MainAction::Powerdown, "S&witch off the remote computer...",
     "Switch off the selected remote computers", kNoShortcut, true},
    {MainAction::Shutdown, "&Shutdown the remote computer...",
     "Shutdown the selected remote computers", kNoShortcut, true},
    {MainAction::Reboot, "&Restart the remote computer...", "Reboot the selected remote computers",
     kNoShortcut, true},
    {MainAction::Logoff, "&Log off the remote computer...", "Logoff the selected remote computers",
     kNoShortcut, true},
    {MainAction::ExitProgram, "E&xit", "Quit the Application", kNoShortcut, true},
    {MainAction::AddHost, "Add &new Host...", "Add new Host to the Address Book",
     QKeyCombination(Qt::CTRL, Qt::Key_Insert).toCombined(), true},
    {MainAction::DeleteHost, "&Delete Host...", "Delete selected Hosts from the Address Book",
     kNoShortcut, false},
    {MainAction::PropertiesHost, "Host's &Properties...", "Display Host's properties", Qt::Key_F2,
     false},
    {MainAction::Settings, "Settings...", "Display program's settings", kNoShortcut, true},
    {MainAction::SelectAll, "Select all Hosts", "", kNoShortcut, true},
    {MainAction::Help, "Help...", "Help for Quorvane Control", Qt::Key_F1, true},
    {MainAction::About, "About Quorvane Control...", "", Qt::Key_F11, true},
    {MainAction::TileHorizontal, "Tile &Horizontally",
     "Arrange screen windows as non-overlapping tiles", kNoShortcut, false},
    {MainAction::TileVertical, "Tile &Vertically",
     "Arrange screen windows as non-overlapping tiles", kNoShortcut, false},
    {MainAction::Cascade, "&Cascade", "Arrange screen windows as overlapping tiles", kNoShortcut,
     false},
    {MainAction::CloseAll, "Close &All", "Close all screen windows", kNoShortcut, false},
    {MainAction::Overview, form_text::kOverviewAction, form_text::kOverviewHint, Qt::Key_F9, true},
};

// Ties a tool button to the action it triggers, the picture drawn on it and the caption drawn
// under that picture.
struct ToolButtonRow {
    MainAction action;
    Picture picture;
    AdminText caption;
};

// Buttons sit side by side from here, each at least this size.
constexpr int kToolButtonsLeft = 9;
// The height is fixed at 54, while RebuildPictures widens a button past 56 when its glyph needs
// more room.
constexpr QSize kToolButtonSize(56, 54);

// Row order gives the left-to-right placement and the index into tool_buttons_, which has exactly
// 5 slots, so this table must not grow beyond 5 rows.
const ToolButtonRow kToolButtons[] = {
    {MainAction::Connect, Picture::ToolConnect, AdminText::ButtonConnect},
    {MainAction::FullControl, Picture::ToolFullControl, AdminText::ButtonFullControl},
    {MainAction::ViewScreen, Picture::ToolViewOnly, AdminText::ButtonViewOnly},
    {MainAction::Disconnect, Picture::ToolDisconnect, AdminText::ButtonDisconnect},
    {MainAction::Overview, Picture::ToolOverview, AdminText::ButtonOverview},
};

}  // namespace

// Actions must exist before CreateMenus, CreateToolPanel and the pop-up menu are built, because
// all three look them up through Action().
MainWindow::MainWindow() {
    setObjectName("MainForm");
    setWindowTitle(form_text::kMainCaption);
    setMinimumSize(kMinimumSize);
    CreateActions();
    CreateMenus();

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CreateToolPanel());
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setHandleWidth(3);
    grid_ = new HostGrid(splitter);
    messages_ = new MessageList(splitter);
    splitter->addWidget(grid_);
    splitter->addWidget(messages_);
    // With collapsing off, neither pane can be dragged away entirely, and the minimum height of 1
    // below lets the message list shrink to a single pixel.
    splitter->setChildrenCollapsible(false);
    // Initial split: 382 - 61 - 59 = 262 pixels for the grid and 59 for the messages.
    splitter->setSizes(
        {kInitialSize.height() - kToolPanelHeight - kMessageListHeight, kMessageListHeight});
    // When the window grows, only the grid takes the extra height and the message list keeps its
    // own.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    messages_->setMinimumHeight(1);
    layout->addWidget(splitter, 1);
    setCentralWidget(central);

    // The count starts at 0, and SetConnectionCount later rewrites this same label.
    connections_label_ = new QLabel(UiText(FormatAdminText(AdminText::ConnectionsCount, {"0"})));
    statusBar()->addWidget(connections_label_, 1);

    popup_menu_ = new QMenu(this);
    popup_menu_->addAction(Action(MainAction::SelectAll));
    popup_menu_->addSeparator();
    popup_menu_->addAction(Action(MainAction::AddHost));
    popup_menu_->addAction(Action(MainAction::DeleteHost));
    // This is a separate item with its own caption. It forwards its click to PropertiesHost and
    // mirrors that action's enabled state through the changed signal.
    auto* properties = popup_menu_->addAction("&Properties...");
    connect(properties, &QAction::triggered, Action(MainAction::PropertiesHost), &QAction::trigger);
    connect(Action(MainAction::PropertiesHost), &QAction::changed, properties, [this, properties] {
        properties->setEnabled(Action(MainAction::PropertiesHost)->isEnabled());
    });
    // It starts disabled to match PropertiesHost's initial row, because changed only fires on
    // later changes.
    properties->setEnabled(false);
    connect(grid_, &HostGrid::PopupRequested, popup_menu_,
            [this](const QPoint& where) { popup_menu_->popup(where); });
    // Every change of the grid's marks re-evaluates which host actions are enabled.
    connect(grid_, &HostGrid::SelectionChanged, this, &MainWindow::UpdateActionStates);

    resize(kInitialSize);
    // Centres the window on the primary screen's available area, and leaves it where it is when no
    // screen is reported.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    AddMainMessage(UiText(AdminText::ApplicationStarted), MainMessageKind::Information);
}

// Each action is added to the window itself, so its shortcut works even when it sits in no visible
// menu, as with SelectAll. The window is each action's parent and owns it.
void MainWindow::CreateActions() {
    for (const ActionRow& row : kActionTable) {
        auto* action = new QAction(row.caption, this);
        action->setStatusTip(row.hint);
        action->setToolTip(row.hint);
        if (row.shortcut != kNoShortcut) {
            action->setShortcut(QKeySequence(row.shortcut));
        }
        action->setEnabled(row.enabled);
        addAction(action);
        actions_[static_cast<size_t>(row.action)] = action;
    }
    // Exit goes through close(), so it passes closeEvent and emits Closing like any other close.
    connect(Action(MainAction::ExitProgram), &QAction::triggered, this, &QWidget::close);
}

// Menu entries are enum values cast to int, with -1 marking a separator; the lambda turns each
// value back into an actions_ index.
void MainWindow::CreateMenus() {
    const auto add = [this](QMenu* menu, std::initializer_list<int> entries) {
        for (int entry : entries) {
            if (entry < 0) {
                menu->addSeparator();
            } else {
                menu->addAction(actions_[static_cast<size_t>(entry)]);
            }
        }
    };
    using enum MainAction;
    const auto id = [](MainAction action) { return static_cast<int>(action); };
    add(menuBar()->addMenu(form_text::kMenuActions),
        {id(Connect), id(Disconnect), -1, id(FullControl), id(ViewScreen), id(Overview), -1,
         id(Powerdown), id(Shutdown), id(Reboot), id(Logoff), -1, id(ExitProgram)});
    add(menuBar()->addMenu(form_text::kMenuSettings),
        {id(AddHost), id(DeleteHost), id(PropertiesHost), -1, id(Settings)});
    add(menuBar()->addMenu(form_text::kMenuWindow),
        {id(TileHorizontal), id(TileVertical), id(Cascade), -1, id(CloseAll)});
    add(menuBar()->addMenu(form_text::kMenuHelp), {id(Help), -1, id(About)});
}

// The buttons get no layout, because RebuildPictures places them by absolute geometry once the
// glyph widths are known. Each button uses its action as the default action, so it triggers,
// enables and disables together with that action.
QWidget* MainWindow::CreateToolPanel() {
    tool_panel_ = new QWidget;
    tool_panel_->setObjectName("MainPanel");
    tool_panel_->setFixedHeight(kToolPanelHeight);
    for (size_t index = 0; index < std::size(kToolButtons); ++index) {
        auto* button = new QToolButton(tool_panel_);
        button->setAutoRaise(true);
        button->setDefaultAction(Action(kToolButtons[index].action));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // Speed buttons: clicked, never focused, so the keys stay with the grid.
        button->setFocusPolicy(Qt::NoFocus);
        tool_buttons_[index] = button;
    }
    // The logo label must exist before RebuildPictures, which sets its pixmap and then places it.
    logo_ = new QLabel(tool_panel_);
    RebuildPictures();
    return tool_panel_;
}

// Glyphs bake the palette's Button, ButtonText and Dark colours into pixmaps, which is why this
// runs at start-up and again after every palette or style change.
void MainWindow::RebuildPictures() {
    const QPalette& colours = palette();
    const GlyphColours glyph_colours{colours.color(QPalette::Button),
                                     colours.color(QPalette::ButtonText),
                                     colours.color(QPalette::Dark)};
    QFont caption_font("Arial");
    caption_font.setPointSize(7);
    int left = kToolButtonsLeft;
    for (size_t index = 0; index < std::size(kToolButtons); ++index) {
        const ToolButtonRow& row = kToolButtons[index];
        const QImage glyph = BuildToolGlyph(DrawPicture(row.picture), UiText(row.caption),
                                            caption_font, glyph_colours);
        // The glyph image holds two looks side by side: the left half becomes the Normal icon and
        // the right half the Disabled one, so a 96-pixel-wide image yields two 48-pixel icons.
        const int half = glyph.width() / 2;
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(glyph.copy(0, 0, half, glyph.height())), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(glyph.copy(half, 0, half, glyph.height())),
                       QIcon::Disabled);
        QToolButton* button = tool_buttons_[index];
        button->setIcon(icon);
        button->setIconSize(QSize(half, glyph.height()));
        // A button is 56 wide unless its half glyph plus 4 is wider, so a 60-pixel half gives 64.
        // Each button starts where the previous one ended, beginning at x = 9 and y = 3.
        const int width = std::max(kToolButtonSize.width(), half + 4);
        button->setGeometry(left, 3, width, kToolButtonSize.height());
        left += width;
        // The action's own icon would replace the glyph on every change.
        Action(row.action)->setIcon(icon);
    }
    // The logo's key colour is swapped for the window colour, so the logo sits on the panel's own
    // background.
    logo_->setPixmap(QPixmap::fromImage(
        ReplaceKeyColour(DrawPicture(Picture::Logo), colours.color(QPalette::Window))));
    logo_->adjustSize();
    // Placement uses the logo's new size, so it has to follow adjustSize.
    PlaceLogo();
}

void MainWindow::PlaceLogo() {
    // The null check lets this run before CreateToolPanel has created the logo.
    if (logo_ != nullptr) {
        // Pins the logo 16 pixels from the window's right edge and centres it within the 61-pixel
        // panel; a 40-pixel-high logo gets a top of 10.
        logo_->move(width() - logo_->width() - kLogoMargin,
                    (kToolPanelHeight - logo_->height()) / 2);
    }
}

void MainWindow::AddMainMessage(const QString& text, MainMessageKind kind) {
    messages_->AddMainMessage(text, kind);
}

void MainWindow::SetConnectionCount(int count) {
    connections_label_->setText(
        UiText(FormatAdminText(AdminText::ConnectionsCount, {std::to_string(count)})));
}

// Collects one entry per host row, from kFirstHostRow up to the grid's row count, pairing the
// row's state with whether it is marked. ComputeActionStates then decides the flags from these
// entries and the current row.
void MainWindow::UpdateActionStates() {
    HostRowStates rows;
    for (int row = kFirstHostRow; row < grid_->GridRowCount(); ++row) {
        rows.push_back({grid_->State(row), grid_->Selection().IsMarked(row)});
    }
    ApplyActionStates(ComputeActionStates(rows, grid_->CurrentGridRow()));
}

// Only these ten host actions are touched, while the program, window and help actions keep their
// states.
void MainWindow::ApplyActionStates(const ActionStates& states) {
    const std::pair<MainAction, bool> flags[] = {
        {MainAction::Connect, states.connect},
        {MainAction::Disconnect, states.disconnect},
        {MainAction::FullControl, states.full_control},
        {MainAction::ViewScreen, states.view_screen},
        {MainAction::Powerdown, states.power_down},
        {MainAction::Shutdown, states.shut_down},
        {MainAction::Reboot, states.reboot},
        {MainAction::Logoff, states.log_off},
        {MainAction::DeleteHost, states.delete_host},
        {MainAction::PropertiesHost, states.properties_host}};
    for (const auto& [action, enabled] : flags) {
        Action(action)->setEnabled(enabled);
    }
}

// Turns the four window-arrangement actions on or off together; they start disabled in
// kActionTable.
void MainWindow::SetWindowActionsEnabled(bool enabled) {
    for (MainAction action : {MainAction::TileHorizontal, MainAction::TileVertical,
                              MainAction::Cascade, MainAction::CloseAll}) {
        Action(action)->setEnabled(enabled);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Hides the window first so it vanishes at once, then logs the close and emits Closing before
    // accepting, so listeners run while the window object still exists.
    hide();
    AddMainMessage(UiText(AdminText::ApplicationClosed), MainMessageKind::Information);
    emit Closing();
    event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, so width() already reports the new width when the logo is
    // placed and the last column is refitted.
    QMainWindow::resizeEvent(event);
    PlaceLogo();
    grid_->FitLastColumn();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Any other event type only reaches the base handler.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        RebuildPictures();
    }
}

}  // namespace qvn::admin
