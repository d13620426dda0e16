// Test support for the Admin program: its own data and runtime folders with
// an address book and settings, and helpers that answer the program's dialogs
// as they appear and read its window. Needs a QApplication (offscreen or on a
// display) made by the test executable.
//
//   AdminFolders admin({{"lab-1", "127.0.0.1", 5279}});
//   AdminProgram program;  program.Start();
//   DialogResponder settings("TSettingsQVN_Frm", [](QWidget* dialog) { ... });
#pragma once

#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "admin/ui/main_window.h"

namespace qvn::admin::testing {

struct BookEntry {
    std::string display_name;
    std::string address;
    int port = 0;
};

// The Admin's data and runtime folders (QVN_DATA_DIR, QVN_RUNTIME_DIR while
// it lives) with "qvn-admin.ini" (no first run, no Master Key unless asked)
// and the address book.
class AdminFolders {
  public:
    explicit AdminFolders(const std::vector<BookEntry>& book);
    ~AdminFolders();
    std::string DataPath(const std::string& name) const;
    // Asks for this Master Key at start-up.
    void UseMasterKey(const std::string& master_key) const;

  private:
    std::string root_;
};

// Runs `answer` once on each newly shown top-level widget of that class name
// (QObject name), from the event loop: a modal dialog's own loop included.
class DialogResponder : public QObject {
  public:
    DialogResponder(const char* class_name, std::function<void(QWidget*)> answer);
    int Answered() const { return answered_; }

  private:
    void Look();

    const char* class_name_;
    std::function<void(QWidget*)> answer_;
    QTimer timer_;
    int answered_ = 0;
};

// Types into a dialog's first line edit and presses its default button.
void TypeAndConfirm(QWidget* dialog, const QString& text);

// Waits, handling events, until the condition holds; false after the limit.
bool WaitUntil(const std::function<bool()>& condition, int limit_ms = 15000);

// Double-clicks a grid row (1 is "ADD NEW HOST").
void DoubleClickRow(MainWindow& window, int row);

// Connects a Host as an administrator would: a double-click on its row, then
// waits until the grid shows it "Connected"; false when it does not.
bool ConnectRow(MainWindow& window, int row);

// True when some message-list entry has this text and kind.
bool HasMessage(MainWindow& window, const QString& text, protocol::MainMessageKind kind);

}  // namespace qvn::admin::testing
