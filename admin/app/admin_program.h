// The Admin Module as a running program: its start-up steps (one instance,
// settings, address book, window), the Master Key steps about 100 ms after
// the window shows, the address-book actions of the window (Add, Properties,
// Delete), the Settings dialog, Help and About, the hidden frame that
// "/remove" closes, and the closing steps that release every connection.
//
//   AdminProgram program;
//   if (int code = program.Start(); code != 0) { return code; }
//   return application.exec();
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "admin/addressbook/address_book.h"
#include "admin/app/host_operations.h"
#include "admin/keys/key_wait_list.h"
#include "admin/keys/master_key.h"
#include "admin/settings/admin_settings.h"
#include "admin/settings/timeout_setting.h"
#include "admin/ui/main_window.h"
#include "common/platform/class_window.h"
#include "common/platform/named_mutex.h"

namespace qvn::admin {

inline constexpr char kHiddenFrameClass[] = "TQVN_ADMIN_temp_form";
inline constexpr char kInstanceMutexName[] = "QVNAdmin_Instance_Mutex";
inline constexpr uint32_t kWindowMessageClose = 16;
inline constexpr uint32_t kNeedSecurityKeyMessage = 1029;

class AdminProgram : public QObject {
    Q_OBJECT

  public:
    AdminProgram();
    ~AdminProgram() override;

    // Runs the start-up steps and shows the window; 0, or the exit code when
    // the program must end at once.
    int Start();

    MainWindow& Window() { return window_; }
    AddressBook& Book() { return book_; }
    HostOperations& Operations() { return *operations_; }

  private:
    void ConnectActions();
    void LoadBook();
    // Keeps a file that was damaged when read and lists what happened.
    void ReportDamage(const std::string& path, const platform::IniDamage& damage, AdminText what);
    void RunMasterKeySteps();
    void RunFirstRunSteps();
    void ShowSaveErrorFor(const std::string& path);
    void SaveBookOrShowError();
    void AddHost();
    void EditHost();
    void DeleteHosts();
    void OpenSettings();
    void OpenHelp();
    void HandleFrameMessage(uint32_t message);
    void ActivateRow(int row);
    void Shutdown();
    void ApplyHostDialog(bool edit_mode, const struct HostDialogValues& values, int row);
    OctetString SealTypedKey(const OctetString& private_key_string) const;

    std::string data_folder_;
    std::string ini_path_;
    std::string book_path_;
    std::optional<platform::NamedMutex> instance_;
    std::unique_ptr<platform::ClassWindowListener> hidden_frame_;
    AdminStartupValues settings_;
    bool logged_in_with_master_key_ = false;
    WorkingKeyStore working_key_;
    TimeoutSetting timeouts_;
    AddressBook book_;
    KeyWaitList key_wait_list_;
    MainWindow window_;
    std::unique_ptr<HostOperations> operations_;
    QTimer start_timer_;
    bool shut_down_ = false;
    bool prompt_open_ = false;
};

}  // namespace qvn::admin
