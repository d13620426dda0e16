// The Admin program on Qt's offscreen platform with its own data folder: what
// it does with damaged files at start-up, and what the first-run steps and
// the Settings dialog write to "qvn-admin.ini".
#include "admin/app/admin_program.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "admin/app/testing/admin_folders_testing.h"
#include "admin/ui/form_texts.h"
#include "admin/ui/testing/box_answerer_testing.h"
#include "admin/ui/ui_text.h"
#include "common/crypto_lib/crypto_lib.h"
#include "common/platform/ini_file.h"
#include "common/platform/platform_test_support.h"

namespace qvn::admin::testing {
namespace {

using platform::testing::ScopedEnvironment;
using protocol::MainMessageKind;

// This key is typed into both edits of every Master Key dialog, and its MD5 is the hash the tests
// expect in the ini file.
constexpr char kMasterKey[] = "Master-8";

// A file that cannot be opened reads as an empty string.
std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The entries after "Application was started".
std::vector<std::pair<std::string, MainMessageKind>> LaterMessages(MainWindow& window) {
    std::vector<std::pair<std::string, MainMessageKind>> entries;
    const MessageList& list = *window.Messages();
    for (int entry = 1; entry < list.count(); ++entry) {
        entries.emplace_back(list.MessageText(entry).toStdString(), list.Kind(entry));
    }
    return entries;
}

std::string IniValue(const std::string& path, const char* section, const char* key) {
    return platform::IniSnapshot::Read(path).Value(section, key).value_or("<none>");
}

// Types the key into both edits of the Master Key dialog and confirms it.
void EnterNewMasterKey(QWidget* dialog) {
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        edit->setText(kMasterKey);
    }
    TypeAndConfirm(dialog, kMasterKey);
}

// Returns the dialog's default button, or nullptr when it has none.
QPushButton* DefaultButton(QWidget* dialog) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isDefault()) {
            return button;
        }
    }
    return nullptr;
}

class AdminProgramTest : public ::testing::Test {
  protected:
    // The crypto library is pointed at the build's copy so that MD5OfText returns a full digest.
    ScopedEnvironment library_{"QVN_CRYPTO_LIBRARY", QVN_BIN_DIR "/libqvn_crypto.so"};
    // The data folder starts with one host, so an undamaged start lists exactly one row.
    AdminFolders folders_{{{"lab-1", "10.0.0.1", 5279}}};
    std::string ini_path_ = folders_.DataPath(kAdminIniName);
    std::string book_path_ = folders_.DataPath(kAddressBookName);
};

TEST_F(AdminProgramTest, DamagedFilesAreKeptAndListed) {
    const std::string bad_ini =
        "[Master Key]\nMasterKey_Flag=0\nnonsense\n[Settings]\nCloseConnectionKind=text\n";
    const std::string book_with_gap =
        "[WorkStation0]\nDisplayName=one\nAddress=10.0.0.1\n"
        "[WorkStation2]\nDisplayName=two\nAddress=10.0.0.2\n";
    const std::string ini = ini_path_;
    const std::string book = book_path_;
    const struct {
        const char* name;
        std::string ini_text;   // empty: the folders' own
        std::string book_text;  // empty: the folders' own; "/": a folder in its place
        int hosts;
        std::vector<std::string> messages;
    } cases[] = {
        {"nothing damaged", "", "", 1, {}},
        {"settings",
         bad_ini,
         "",
         1,
         {"The settings file \"" + ini +
              "\" is damaged (lines not read: 3; values not used: Settings/CloseConnectionKind): "
              "default values are used in place of what could not be read",
          "A copy of the damaged file was kept as \"" + ini + ".damaged\""}},
        {"book with a gap",
         "",
         book_with_gap,
         1,
         {"The address book \"" + book +
              "\" is damaged (values not used: WorkStation2): only the Hosts that could be read "
              "are listed",
          "A copy of the damaged file was kept as \"" + book + ".damaged\""}},
        {"book that cannot be read",
         "",
         "/",
         0,
         {"The address book \"" + book +
              "\" is damaged (it cannot be read: Is a directory): only the Hosts that could be "
              "read are listed",
          "The damaged file was moved to \"" + book + ".damaged\""}},
    };
    // The healthy texts are read before any case overwrites the files.
    const std::string healthy_ini = FileText(ini);
    const std::string healthy_book = FileText(book);
    // Leftover ".damaged" files and the book are removed first, so each case starts from the files
    // it writes.
    for (const auto& test : cases) {
        std::filesystem::remove_all(ini + ".damaged");
        std::filesystem::remove_all(book + ".damaged");
        std::filesystem::remove_all(book);
        WriteFile(ini, test.ini_text.empty() ? healthy_ini : test.ini_text);
        if (test.book_text == "/") {
            std::filesystem::create_directory(book);
        } else {
            WriteFile(book, test.book_text.empty() ? healthy_book : test.book_text);
        }
        // Each program is destroyed at the end of its iteration, releasing its named mutex, so the
        // next Start is not refused as a second instance.
        AdminProgram program;
        ASSERT_EQ(program.Start(), 0) << test.name;
        std::vector<std::pair<std::string, MainMessageKind>> expected;
        for (const std::string& text : test.messages) {
            expected.emplace_back(text, MainMessageKind::Warning);
        }
        EXPECT_EQ(LaterMessages(program.Window()), expected) << test.name;
        // Host rows are counted below the header rows.
        EXPECT_EQ(program.Window().Grid()->GridRowCount() - kFirstHostRow, test.hosts) << test.name;
        if (!test.ini_text.empty()) {
            EXPECT_EQ(FileText(ini + ".damaged"), test.ini_text) << test.name;
        }
        if (test.book_text == "/") {
            EXPECT_TRUE(std::filesystem::is_directory(book + ".damaged")) << test.name;
            EXPECT_FALSE(std::filesystem::exists(book)) << test.name;
        } else if (!test.book_text.empty()) {
            EXPECT_EQ(FileText(book + ".damaged"), test.book_text) << test.name;
        }
        EXPECT_EQ(std::filesystem::exists(ini + ".damaged"), !test.ini_text.empty()) << test.name;
    }
}

// The delete is confirmed by the answerer. Only one box is seen, so the save after deleting showed
// no error. The kept copy still holds the damaged text, and the rewritten book has no WorkStation
// section left.
TEST_F(AdminProgramTest, AChangeAfterADamagedBookLeavesTheCopy) {
    const std::string book_with_gap =
        "[WorkStation0]\nDisplayName=one\nAddress=10.0.0.1\n"
        "[WorkStation2]\nDisplayName=two\nAddress=10.0.0.2\n";
    WriteFile(book_path_, book_with_gap);
    AdminProgram program;
    ASSERT_EQ(program.Start(), 0);
    BoxAnswerer boxes(true);
    program.Window().Grid()->SetCurrentGridRow(kFirstHostRow);
    program.Window().UpdateActionStates();
    program.Window().Action(MainAction::DeleteHost)->trigger();
    EXPECT_EQ(boxes.Seen().size(), 1U);
    EXPECT_EQ(program.Window().Grid()->GridRowCount(), kFirstHostRow);
    EXPECT_EQ(FileText(book_path_ + ".damaged"), book_with_gap);
    EXPECT_EQ(FileText(book_path_).find("WorkStation"), std::string::npos);
}

TEST_F(AdminProgramTest, TheFirstRunWritesTheMasterKeySection) {
    const std::string empty_text_hash = MasterKeyHashText(crypto_lib::MD5OfText(""));
    const std::string key_hash = MasterKeyHashText(crypto_lib::MD5OfText(kMasterKey));
    const struct {
        const char* name;
        bool wants_master_key;
        const char* flag;
        std::string hash;
    } cases[] = {
        {"without a Master Key", false, "0", empty_text_hash},
        {"with a Master Key", true, "1", key_hash},
    };
    for (const auto& test : cases) {
        // With no ini file the program starts as a first run.
        std::filesystem::remove(ini_path_);
        // Return accepts the first-run dialog and Escape declines it, which decides whether the
        // Master Key dialog opens.
        DialogResponder first_run("TFirstRun_Frm", [&](QWidget* dialog) {
            QTest::keyClick(dialog, test.wants_master_key ? Qt::Key_Return : Qt::Key_Escape);
        });
        DialogResponder new_key("TMasterKeySetQVN_frm", EnterNewMasterKey);
        AdminProgram program;
        ASSERT_EQ(program.Start(), 0) << test.name;
        // The first-run steps run from the start timer after Start returns, so the test waits
        // until the ini no longer reads as a first run.
        ASSERT_TRUE(WaitUntil([&] { return !ReadAdminSettings(ini_path_).FirstRun; })) << test.name;
        EXPECT_EQ(new_key.Answered(), test.wants_master_key ? 1 : 0) << test.name;
        EXPECT_EQ(IniValue(ini_path_, "Master Key", "MasterKey_Flag"), test.flag) << test.name;
        EXPECT_EQ(IniValue(ini_path_, "Master Key", "HashOfMasterKey"), test.hash) << test.name;
    }
}

// One program serves both steps, so the second step starts from the state the first left. After
// the key is turned off, the hash of the first key stays, and the close choices write kinds "1"
// and "3".
TEST_F(AdminProgramTest, TheSettingsDialogWritesItsChoices) {
    const std::string key_hash = MasterKeyHashText(crypto_lib::MD5OfText(kMasterKey));
    const struct {
        const char* name;
        bool request_master_key;
        const char* close_choice;
        const char* flag;
        std::string hash;
        const char* kind;
    } steps[] = {
        {"a new Master Key, 90 s", true, form_text::kClose90, "1", key_hash, "1"},
        {"no Master Key, never", false, form_text::kCloseNever, "0", key_hash, "3"},
    };
    AdminProgram program;
    ASSERT_EQ(program.Start(), 0);
    for (const auto& step : steps) {
        DialogResponder new_key("TMasterKeySetQVN_frm", EnterNewMasterKey);
        DialogResponder settings("TSettingsQVN_Frm", [&](QWidget* dialog) {
            // The dialog's first checkbox is the Master Key request, and it is clicked only when
            // its state differs from the step's.
            QCheckBox* request = dialog->findChild<QCheckBox*>();
            if (request->isChecked() != step.request_master_key) {
                request->click();
            }
            for (QRadioButton* choice : dialog->findChildren<QRadioButton*>()) {
                if (choice->text() == step.close_choice) {
                    choice->click();
                }
            }
            // Clicking the default button accepts the dialog and applies the choices.
            DefaultButton(dialog)->click();
        });
        program.Window().Action(MainAction::Settings)->trigger();
        EXPECT_EQ(settings.Answered(), 1) << step.name;
        EXPECT_EQ(new_key.Answered(), step.request_master_key ? 1 : 0) << step.name;
        EXPECT_EQ(IniValue(ini_path_, "Master Key", "MasterKey_Flag"), step.flag) << step.name;
        EXPECT_EQ(IniValue(ini_path_, "Master Key", "HashOfMasterKey"), step.hash) << step.name;
        EXPECT_EQ(IniValue(ini_path_, "Settings", "CloseConnectionKind"), step.kind) << step.name;
    }
}

}  // namespace
}  // namespace qvn::admin::testing
