/*
 * Runs the admin program as one instance per machine and ties together its settings file, address
 * book, main window and HostOperations. Start claims a named mutex, queues every message posted to
 * the hidden frame class onto this object's thread, reads the settings and address book from the
 * data folder, wires the window's actions and shows the window. A single-shot timer then runs the
 * Master Key steps from the event loop. Host edits change book_.WorkStations under
 * WorkStationsLock and save the whole book. Shutdown runs once, from the window's Closing signal
 * or from the destructor, and releases connections before the listener stops.
 */
#include "admin/app/admin_program.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <algorithm>

#include "admin/app/damaged_files.h"
#include "admin/app/security_key_prompt.h"
#include "admin/messages/lingvo_lib.h"
#include "admin/ui/about_dialog.h"
#include "admin/ui/form_texts.h"
#include "admin/ui/host_dialog.h"
#include "admin/ui/master_key_dialogs.h"
#include "admin/ui/message_box.h"
#include "admin/ui/settings_dialog.h"
#include "admin/ui/ui_text.h"
#include "common/crypto_lib/crypto_lib.h"
#include "common/platform/folders.h"
#include "common/platform/program_folder.h"

namespace qvn::admin {
namespace {

using protocol::MainMessageKind;

// Start only starts this timer, and it fires once the event loop runs, so the window is already
// shown when the Master Key dialogs open.
constexpr int kStartTimerMs = 100;
// Retry interval for the security-key prompt while another blocking dialog of the program is
// visible.
constexpr int kDialogWaitMs = 1000;

// Links a main-window power action to the word used in its confirmation and to the protocol
// message type sent to the selected hosts.
struct PowerAction {
    MainAction action;
    AdminText word;
    uint16_t message_type;
};

// ConnectActions gives each entry its own triggered connection, so the order of the entries has no
// effect.
constexpr PowerAction kPowerActions[] = {
    {MainAction::Powerdown, AdminText::PowerSwitchOff, protocol::kTypeSwitchOff},
    {MainAction::Shutdown, AdminText::PowerShutDown, protocol::kTypeShutDown},
    {MainAction::Reboot, AdminText::PowerRestart, protocol::kTypeRestart},
    {MainAction::Logoff, AdminText::PowerLogOff, protocol::kTypeLogOff},
};
// A process exit status has 8 bits: 1056, the code of a second instance,
// would reach the caller as 32. It ends with 1, like every other refusal.
constexpr int kAnotherInstanceExitCode = 1;

}  // namespace

// The timer is single-shot, so each Start leads to exactly one run of RunMasterKeySteps.
AdminProgram::AdminProgram() {
    start_timer_.setSingleShot(true);
    start_timer_.setInterval(kStartTimerMs);
    connect(&start_timer_, &QTimer::timeout, this, &AdminProgram::RunMasterKeySteps);
}

// Shutdown guards itself with shut_down_, so calling it here after the window's Closing signal
// already ran it does nothing.
AdminProgram::~AdminProgram() {
    Shutdown();
}

// The mutex is claimed first, so a refused second instance leaves before it reads or writes any
// file.
int AdminProgram::Start() {
    platform::NamedMutexResult instance = platform::NamedMutex::Create(kInstanceMutexName);
    // A missing mutex means the name could not be claimed; the box has no parent because no window
    // exists yet.
    if (!instance.mutex) {
        QMessageBox::critical(nullptr, QString(), UiText(AdminText::AnotherInstanceRunning));
        return kAnotherInstanceExitCode;
    }
    // The mutex is kept in instance_ for the life of the object; once it is destroyed, another
    // instance can start.
    instance_ = std::move(instance.mutex);
    // The listener callback only queues HandleFrameMessage with Qt::QueuedConnection, so the
    // message is handled later from this object's event loop and not inside the listener. Only the
    // listener is kept from the result.
    hidden_frame_ =
        platform::ClassWindowListener::Listen(
            kHiddenFrameClass,
            [this](const platform::PostedMessage& posted) {
                QMetaObject::invokeMethod(
                    this, [this, message = posted.message] { HandleFrameMessage(message); },
                    Qt::QueuedConnection);
            })
            .listener;

    const platform::FolderResult data = platform::DataFolder();
    data_folder_ = data.path;
    ini_path_ = AdminIniPath(data_folder_);
    book_path_ = AddressBookPath(data_folder_);
    // HostOperations holds references to book_, window_, working_key_, timeouts_ and
    // key_wait_list_. It must exist before ConnectActions dereferences operations_, and Shutdown
    // checks it for null.
    operations_ = std::make_unique<HostOperations>(book_, window_, working_key_, timeouts_,
                                                   key_wait_list_, book_path_);
    settings_ = ReadAdminSettings(ini_path_);
    timeouts_.SetTimeouts(settings_.CloseConnectionKind);
    // Settings damage is reported before LoadBook runs, so settings warnings come before
    // address-book warnings in the message list.
    ReportDamage(ini_path_, settings_.damage, AdminText::SettingsFileDamaged);
    LoadBook();

    // Help in every AdminDialog goes to the same OpenHelp as the Help action.
    AdminDialog::SetHelpAction([this] { OpenHelp(); });
    ConnectActions();
    // Action states are set before the first show, so actions that need a selected host start out
    // matching the empty selection.
    window_.UpdateActionStates();
    window_.show();
    start_timer_.start();
    return 0;
}

// KeepDamagedFile returns the lines to report, and each becomes one Warning entry; an undamaged
// file gives no lines and adds no messages.
void AdminProgram::ReportDamage(const std::string& path, const platform::IniDamage& damage,
                                AdminText what) {
    for (const std::string& text : KeepDamagedFile(path, damage, what)) {
        window_.AddMainMessage(UiText(text), MainMessageKind::Warning);
    }
}

void AdminProgram::LoadBook() {
    LoadedAddressBook loaded = LoadAddressBook(book_path_);
    ReportDamage(book_path_, loaded.damage, AdminText::AddressBookDamaged);
    // The lock is held while the list is replaced and the grid is filled, so no other user of
    // book_ sees the list and the grid out of step.
    std::lock_guard guard(book_.WorkStationsLock);
    book_.WorkStations = std::move(loaded.WorkStations);
    // Grid rows are appended in the order of WorkStations, which keeps the rule used throughout:
    // grid row = index + kFirstHostRow.
    for (size_t index = 0; index < book_.WorkStations.size(); ++index) {
        // The name as read from the file is used when NamesAsRead has an entry for this index; a
        // shorter NamesAsRead falls back to DisplayName.
        const std::string& name = index < loaded.NamesAsRead.size()
                                      ? loaded.NamesAsRead[index]
                                      : book_.WorkStations[index]->DisplayName;
        window_.Grid()->AppendHost(QString::fromStdString(name), HostState::Disconnected,
                                   UiText(AdminText::StateDisconnected));
    }
}

void AdminProgram::ConnectActions() {
    // Passing this as the context ends each connection when this object is destroyed.
    const auto on = [this](MainAction action, auto handler) {
        connect(window_.Action(action), &QAction::triggered, this, handler);
    };
    // The handlers capture the HostOperations object by reference, not operations_, and stay valid
    // while operations_ owns it.
    HostOperations& operations = *operations_;
    on(MainAction::Connect, [&operations] {
        operations.ForEachSelectedHost([&operations](int row) { operations.StartConnect(row); });
    });
    on(MainAction::Disconnect, [&operations] {
        operations.ForEachSelectedHost([&operations](int row) { operations.DisconnectHost(row); });
    });
    on(MainAction::ViewScreen, [&operations] {
        operations.ForEachSelectedHost(
            [&operations](int row) { operations.ShowHostScreen(row, ScreenMode::View); });
    });
    on(MainAction::FullControl, [&operations] {
        operations.ForEachSelectedHost(
            [&operations](int row) { operations.ShowHostScreen(row, ScreenMode::Control); });
    });
    // Each power handler captures its own copy of the table entry.
    for (const PowerAction& power : kPowerActions) {
        on(power.action, [&operations, power] {
            operations.AskAndSendPowerCommand(power.message_type, AdminTextOf(power.word));
        });
    }
    on(MainAction::TileHorizontal,
       [&operations] { operations.ArrangeScreens(ArrangeMode::TileHorizontally); });
    on(MainAction::TileVertical,
       [&operations] { operations.ArrangeScreens(ArrangeMode::TileVertically); });
    on(MainAction::Cascade, [&operations] { operations.ArrangeScreens(ArrangeMode::Cascade); });
    on(MainAction::CloseAll, [&operations] { operations.CloseAllScreens(); });
    on(MainAction::Overview, [this, &operations] {
        // Without a stored zoom, the overview opens at kDefaultThumbnailWidth.
        operations.ShowOverview(settings_.OverviewZoom.value_or(kDefaultThumbnailWidth));
    });
    // A zoom change is kept in settings_ and written to the ini file at once; a nonzero result
    // from WriteOverviewZoom counts as a failed save.
    connect(&operations, &HostOperations::OverviewZoomChanged, this, [this](int zoom) {
        settings_.OverviewZoom = zoom;
        if (WriteOverviewZoom(ini_path_, zoom) != 0) {
            ShowSaveErrorFor(ini_path_);
        }
    });
    on(MainAction::AddHost, [this] { AddHost(); });
    on(MainAction::PropertiesHost, [this] { EditHost(); });
    on(MainAction::DeleteHost, [this] { DeleteHosts(); });
    on(MainAction::Settings, [this] { OpenSettings(); });
    on(MainAction::Help, [this] { OpenHelp(); });
    on(MainAction::About, [this] { RunAboutDialog(&window_); });
    on(MainAction::SelectAll, [this] { window_.Grid()->SelectAllHosts(); });
    // Grid requests go through the window's actions, so keyboard and context-menu commands run the
    // same handlers as the menu.
    connect(window_.Grid(), &HostGrid::SelectAllRequested, window_.Action(MainAction::SelectAll),
            &QAction::trigger);
    // Only Disconnect, Properties and DeleteHosts are rerouted here; other grid commands are
    // ignored.
    connect(window_.Grid(), &HostGrid::CommandRequested, this, [this](GridCommand command) {
        switch (command) {
            case GridCommand::Disconnect:
                window_.Action(MainAction::Disconnect)->trigger();
                break;
            case GridCommand::Properties:
                window_.Action(MainAction::PropertiesHost)->trigger();
                break;
            case GridCommand::DeleteHosts:
                window_.Action(MainAction::DeleteHost)->trigger();
                break;
            default:
                break;
        }
    });
    connect(window_.Grid(), &HostGrid::RowActivated, this, &AdminProgram::ActivateRow);
    connect(&operations, &HostOperations::SaveFailed, this, &AdminProgram::ShowSaveErrorFor);
    // A key request from HostOperations takes the same path as kNeedSecurityKeyMessage posted to
    // the hidden frame.
    connect(&operations, &HostOperations::SecurityKeyNeeded, this,
            [this] { HandleFrameMessage(kNeedSecurityKeyMessage); });
    connect(&window_, &MainWindow::Closing, this, &AdminProgram::Shutdown);
}

// On a first run only the first-run steps happen. Otherwise the login dialog opens only when the
// flag is set and the stored hash has the full digest length. In every other case the working key
// stays as it was.
void AdminProgram::RunMasterKeySteps() {
    logged_in_with_master_key_ = false;
    OctetString key;
    if (settings_.FirstRun) {
        RunFirstRunSteps();
        return;
    }
    if (settings_.MasterKeyFlag && settings_.MasterKeyHash.size() == crypto_lib::kDigestOctets) {
        LoginDialog login(LoginDialog::Mode::MasterKey, settings_.MasterKeyHash, {}, &window_);
        login.exec();
        key = login.Result();
        logged_in_with_master_key_ = true;
    }
    // An empty result leaves the working key as it was.
    if (!key.empty()) {
        working_key_.SetFromMasterKey(key);
    }
    WipeOctets(key);
}

// If the first-run dialog is declined, the key stays empty and MD5 of the empty text is still
// computed. The flag is then written as 0 with that hash, which is what the first-run test
// expects.
void AdminProgram::RunFirstRunSteps() {
    OctetString key;
    if (RunFirstRunDialog(&window_)) {
        key = RunMasterKeySetDialog(&window_, UiText(AdminText::EnterNewMasterKey));
    }
    const OctetString digest = crypto_lib::MD5OfText(key);
    std::optional<OctetString> stored_digest;
    // A short digest for a typed key is reported as a missing crypto library; WipeOctets is
    // applied to the key, and no digest is stored in that branch.
    if (!key.empty() && digest.size() < crypto_lib::kDigestOctets) {
        ShowMessageBox(&window_, form_text::kErrorCaption, false,
                       {UiText(AdminText::CryptoLibraryMissing)});
        WipeOctets(key);
    } else if (!digest.empty()) {
        stored_digest = digest;
    }
    // The flag follows whether key still holds text at this point.
    settings_.MasterKeyFlag = !key.empty();
    if (WriteMasterKeySettings(ini_path_, settings_.MasterKeyFlag, stored_digest) != 0) {
        ShowSaveErrorFor(ini_path_);
    }
    // Only the in-memory flag is cleared here, so a later RunMasterKeySteps in this process takes
    // the login branch.
    settings_.FirstRun = false;
    if (!key.empty()) {
        working_key_.SetFromMasterKey(key);
    }
    WipeOctets(key);
}

void AdminProgram::ShowSaveErrorFor(const std::string& path) {
    ShowMessageBox(&window_, form_text::kErrorCaption, false,
                   {UiText(AdminText::UnableToSave), QString::fromStdString(path)});
}

void AdminProgram::SaveBookOrShowError() {
    if (!SaveAddressBook(book_path_, book_.WorkStations)) {
        ShowSaveErrorFor(book_path_);
    }
}

// The working key is copied, used to seal the typed key and then wiped. A failed seal returns an
// empty OctetString. Host dialogs and the security-key prompt call this as their sealing callback.
OctetString AdminProgram::SealTypedKey(const OctetString& private_key_string) const {
    OctetString working_key = working_key_.Copy();
    std::optional<OctetString> sealed = SealKey(private_key_string, working_key);
    WipeOctets(working_key);
    return sealed ? *sealed : OctetString();
}

void AdminProgram::AddHost() {
    HostDialog dialog(
        HostDialog::Mode::Add, {}, !working_key_.Empty(),
        [this](const OctetString& key) { return SealTypedKey(key); }, &window_);
    if (dialog.exec() == QDialog::Accepted) {
        // In add mode the row argument is not used.
        ApplyHostDialog(false, dialog.Values(), 0);
    }
}

// The current grid row maps to index row - kFirstHostRow; header rows and rows past the list
// return without opening a dialog.
void AdminProgram::EditHost() {
    const int row = window_.Grid()->CurrentGridRow();
    HostDialogValues current;
    {
        // The lock covers only the copy of the record; it is released before exec, so other users
        // of the book are not blocked while the dialog is open.
        std::lock_guard guard(book_.WorkStationsLock);
        const size_t index = static_cast<size_t>(row - kFirstHostRow);
        if (row < kFirstHostRow || index >= book_.WorkStations.size()) {
            return;
        }
        const TWorkStationInfo& record = *book_.WorkStations[index];
        current = {record.DisplayName, record.Address(), std::to_string(record.Port),
                   record.SavedSecurityKey};
    }
    HostDialog dialog(
        HostDialog::Mode::Properties, current, !working_key_.Empty(),
        [this](const OctetString& key) { return SealTypedKey(key); }, &window_);
    // The local copy of the saved key material is wiped as soon as the dialog has been built from
    // it.
    WipeOctets(current.key_material);
    if (dialog.exec() == QDialog::Accepted) {
        ApplyHostDialog(true, dialog.Values(), row);
    }
}

// Adding appends a record and a grid row and makes that row current. Editing takes one of three
// paths. If only the name differs, only the name is replaced. If a connection thread exists, the
// host is disconnected and the new values are parked in the New* fields with PendingEdit set.
// Otherwise the host is disconnected and the record is rebuilt at once.
void AdminProgram::ApplyHostDialog(bool edit_mode, const HostDialogValues& values, int row) {
    HostGrid& grid = *window_.Grid();
    const QString typed_name = QString::fromStdString(values.display_name);
    bool saved = true;
    {
        std::lock_guard guard(book_.WorkStationsLock);
        if (!edit_mode) {
            auto record = std::make_unique<TWorkStationInfo>();
            InitWorkStationInfo(*record, values.display_name, values.address, values.key_material,
                                values.port_text);
            book_.WorkStations.push_back(std::move(record));
            grid.AppendHost(typed_name, HostState::Disconnected,
                            UiText(AdminText::StateDisconnected));
            grid.SetCurrentGridRow(grid.GridRowCount() - 1);
        } else {
            const size_t index = static_cast<size_t>(row - kFirstHostRow);
            if (index >= book_.WorkStations.size()) {
                // An out-of-range row returns before anything is saved or any action state is
                // updated.
                return;
            }
            TWorkStationInfo& record = *book_.WorkStations[index];
            const bool same_address = record.HostName.empty() ? (!record.IPAddress.empty() &&
                                                                 record.IPAddress == values.address)
                                                              : record.HostName == values.address;
            const bool unchanged = same_address &&
                                   std::to_string(record.Port) == values.port_text &&
                                   record.SecurityKey == values.key_material;
            if (unchanged) {
                // The stored name is cut to kMaxNameCharacters, but the grid shows the full typed
                // name.
                record.DisplayName = values.display_name.substr(0, kMaxNameCharacters);
                grid.SetDisplayName(row, typed_name);
            } else if (record.ConnectionThread) {
                operations_->DisconnectRecord(record, row);
                record.PendingEdit = true;
                record.NewDisplayName = values.display_name;
                record.NewAddress = values.address;
                record.NewPort = values.port_text;
                record.NewSecurityKey = values.key_material;
            } else {
                operations_->DisconnectRecord(record, row);
                InitWorkStationInfo(record, values.display_name, values.address,
                                    values.key_material, values.port_text);
                grid.SetDisplayName(row, typed_name);
                grid.SetStateText(row, UiText(AdminText::StateDisconnected),
                                  HostState::Disconnected);
                grid.SetHostInfo(row, QString());
            }
        }
        // The save happens under the lock, while the error box waits until the lock is released.
        saved = SaveAddressBook(book_path_, book_.WorkStations);
    }
    window_.UpdateActionStates();
    if (!saved) {
        ShowSaveErrorFor(book_path_);
    }
}

void AdminProgram::DeleteHosts() {
    HostGrid& grid = *window_.Grid();
    const GridSelection& selection = grid.Selection();
    const int marked = selection.MarkedHostCount();
    // Nothing happens when no host is marked and the current row is above the first host row.
    if (marked == 0 && selection.CurrentRow() < kFirstHostRow) {
        return;
    }
    // With no marked hosts, the confirmation names a count of 1, the current row.
    const std::string count = std::to_string(marked > 0 ? marked : 1);
    if (!ShowMessageBox(&window_, form_text::kConfirmationCaption, true,
                        {UiText(FormatAdminText(AdminText::DeleteHostsConfirmation, {count}))})) {
        return;
    }
    std::vector<size_t> indices;
    // The lock is held from here to the end of the method.
    std::lock_guard guard(book_.WorkStationsLock);
    for (int row : selection.SelectedHostRows()) {
        operations_->DisconnectHost(row);
        indices.push_back(static_cast<size_t>(row - kFirstHostRow));
    }
    // DeleteWorkStations returns the indices it removed. The grid removes exactly those rows, and
    // the empty callback does nothing to each record.
    const ListChanges changes =
        DeleteWorkStations(book_.WorkStations, indices, [](TWorkStationInfo&) {});
    for (size_t index : changes.removed) {
        grid.RemoveHost(static_cast<int>(index) + kFirstHostRow);
    }
    operations_->UpdateOverview();  // the rows below moved up
    if (!SaveAddressBook(book_path_, book_.WorkStations)) {
        ShowSaveErrorFor(book_path_);
    }
    grid.FitLastColumn();
    window_.UpdateActionStates();
}

void AdminProgram::OpenSettings() {
    // The dialog opens with the login state, whether a working key exists and the current
    // close-connection kind.
    SettingsDialog dialog({logged_in_with_master_key_, !working_key_.Empty(), timeouts_.Kind()},
                          &window_);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const SettingsChoice& choice = dialog.Choice();
    std::optional<OctetString> digest;
    // The working key is replaced by the new key even when hashing fails; in that case no digest
    // is written.
    if (choice.request_master_key && !choice.new_master_key.empty()) {
        OctetString hash = crypto_lib::MD5OfText(choice.new_master_key);
        if (hash.size() < crypto_lib::kDigestOctets) {
            ShowMessageBox(&window_, form_text::kErrorCaption, false,
                           {UiText(AdminText::CryptoLibraryMissing)});
        } else {
            digest = hash;
        }
        working_key_.SetFromMasterKey(choice.new_master_key);
    }
    // Checked without a new key leaves the Master Key in use as it was.
    if (!choice.request_master_key) {
        working_key_.Clear();
    }
    // With no new digest, the hash already stored stays unchanged: in the settings test, turning
    // the request off leaves HashOfMasterKey at the earlier key's hash.
    int error = WriteMasterKeySettings(ini_path_, choice.request_master_key, digest);
    timeouts_.SetTimeouts(choice.close_connection_kind);
    // Failures of either write are merged, so one error box covers both.
    if (WriteCloseConnectionKind(ini_path_, choice.close_connection_kind) != 0) {
        error = 1;
    }
    // The login state changes only when a new digest was made.
    if (digest) {
        logged_in_with_master_key_ = choice.request_master_key;
    }
    if (error != 0) {
        ShowSaveErrorFor(ini_path_);
    }
}

void AdminProgram::OpenHelp() {
    // The help file is taken from the program folder and opened by the desktop's handler for local
    // files.
    QDesktopServices::openUrl(QUrl::fromLocalFile(
        QString::fromStdString(platform::ProgramFolder() + "/" + form_text::kHelpFile)));
}

void AdminProgram::HandleFrameMessage(uint32_t message) {
    // Closing the window emits Closing, which runs Shutdown.
    if (message == kWindowMessageClose) {
        window_.close();
        return;
    }
    // prompt_open_ stops a second prompt from opening inside the nested loop of exec, and once
    // shut down no prompt opens.
    if (message != kNeedSecurityKeyMessage || shut_down_ || prompt_open_) {
        return;
    }
    // The prompt waits while another dialog of the program is open.
    if (BlockingDialogVisible()) {
        // The retry is rescheduled every second until no blocking dialog is visible.
        QTimer::singleShot(kDialogWaitMs, this,
                           [this] { HandleFrameMessage(kNeedSecurityKeyMessage); });
        return;
    }
    prompt_open_ = true;
    // The hooks are: whether a working key exists, how to seal a typed key, how to store the
    // sealed key, and how to save the book. A record gets the sealed key only when its connection
    // thread's pending request is this same request object.
    SecurityKeyPromptHooks hooks{
        !working_key_.Empty(), [this](const OctetString& key) { return SealTypedKey(key); },
        [this](const KeyRequest& request, const OctetString& sealed) {
            std::lock_guard guard(book_.WorkStationsLock);
            for (auto& entry : book_.WorkStations) {
                if (entry->ConnectionThread &&
                    entry->ConnectionThread->PendingKeyRequest().get() == &request) {
                    entry->SecurityKey = sealed;
                }
            }
        },
        [this] {
            std::lock_guard guard(book_.WorkStationsLock);
            return SaveAddressBook(book_path_, book_.WorkStations);
        },
        book_path_};
    SecurityKeyPrompt prompt(key_wait_list_, std::move(hooks), nullptr);
    prompt.exec();
    prompt_open_ = false;
    // A queued re-entry serves the next waiting request only after this call has returned and
    // prompt_open_ is false.
    if (prompt.ServeNextAgain()) {
        QMetaObject::invokeMethod(
            this, [this] { HandleFrameMessage(kNeedSecurityKeyMessage); }, Qt::QueuedConnection);
    }
}

// Rows outside the book count as Disconnected. admin::ActivateRow chooses the response from the
// row, its state and its screen window, and the matching action is triggered so the usual handlers
// act on the current selection.
void AdminProgram::ActivateRow(int row) {
    // The actions run below follow the row just made current.
    window_.UpdateActionStates();
    HostState state = HostState::Disconnected;
    {
        std::lock_guard guard(book_.WorkStationsLock);
        const size_t index = static_cast<size_t>(row - kFirstHostRow);
        if (row >= kFirstHostRow && index < book_.WorkStations.size()) {
            state = book_.WorkStations[index]->State;
        }
    }
    switch (admin::ActivateRow(row, state, operations_->ScreenWindowOf(row))) {
        case RowActivation::AddHost:
            window_.Action(MainAction::AddHost)->trigger();
            break;
        case RowActivation::Connect:
            window_.Action(MainAction::Connect)->trigger();
            break;
        case RowActivation::ViewScreen:
            window_.Action(MainAction::ViewScreen)->trigger();
            break;
        case RowActivation::FullControl:
            window_.Action(MainAction::FullControl)->trigger();
            break;
        case RowActivation::None:
            break;
    }
}

// The first call disables the window, shuts down host operations, stops the hidden-frame listener
// and quits the application; every later call returns at once.
void AdminProgram::Shutdown() {
    if (shut_down_) {
        return;
    }
    shut_down_ = true;
    window_.setEnabled(false);
    if (operations_) {
        operations_->Shutdown();
    }
    if (hidden_frame_) {
        hidden_frame_->Stop();
        hidden_frame_.reset();
    }
    QApplication::quit();
}

}  // namespace qvn::admin
