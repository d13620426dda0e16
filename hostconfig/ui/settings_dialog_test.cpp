/*
 * Exercises the settings dialog, the IP filter editor, the message box and the wizard pages on
 * Qt's offscreen platform, with the Host settings kept in a temporary registry hive. Each test
 * stores settings, builds a dialog, and queues on the ModalResponder the modal dialogs it expects,
 * in the order they must appear. It then starts the action and checks the stored settings or the
 * widgets' state. Because the responder answers each modal from inside its own event loop, a
 * blocking call such as setChecked or exec returns only after all of its queued answers have run.
 */
#include "hostconfig/ui/settings_dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <fstream>

#include "common/crypto_lib/crypto_lib.h"
#include "common/platform/ini_file.h"
#include "host/settings/registry_settings.h"
#include "host/settings/test_folders.h"
#include "hostconfig/ui/ip_filter_dialog.h"
#include "hostconfig/ui/message_box.h"
#include "hostconfig/ui/testing/modal_responder.h"
#include "hostconfig/ui/wizard_pages.h"

namespace qvn::hostconfig {
namespace {

using host::TRegistrySettings;
using testing::Click;
using testing::LabelTexts;
using testing::ModalResponder;
using testing::Type;

// Click matches button text exactly, so the ampersand mnemonic must be part of the text.
const QString kOK = QStringLiteral("&OK");

// The dialogs on Qt's offscreen platform, with the settings in the user's
// hive of a temporary registry folder.
class SettingsDialogTest : public ::testing::Test {
  protected:
    // One QApplication serves the whole suite and is created only after the offscreen platform is
    // chosen, so no display is needed; argc and argv are static because QApplication keeps
    // references to them for as long as it lives.
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "hostconfig_ui_test";
        static char* argv[] = {name, nullptr};
        application_ = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application_;
        application_ = nullptr;
    }

    // Each test points the crypto library variable at the built library and writes the
    // run-as-service flag as false into the Host ini file.
    SettingsDialogTest() {
        setenv("QVN_CRYPTO_LIBRARY", QVN_BIN_DIR "/libqvn_crypto.so", 1);
        platform::WriteIniBool(host::HostIniPath(), host::kHostIniSection, host::kRunAsServiceKey,
                               false);
    }
    // Unsetting here keeps a test that points the variable elsewhere from affecting the next test.
    ~SettingsDialogTest() override { unsetenv("QVN_CRYPTO_LIBRARY"); }

    // ASSERT_EQ inside a void helper returns only from the helper, so a failed write marks the
    // test failed but the test body goes on.
    static void Store(const TRegistrySettings& settings) {
        ASSERT_EQ(host::WriteRegistrySettings(platform::RegistryHive::CurrentUser, settings), 0);
    }
    // The read status is ignored; a fresh default object is filled on every call, so each check
    // sees what is currently stored.
    static TRegistrySettings Stored() {
        TRegistrySettings settings;
        host::ReadRegistrySettings(platform::RegistryHive::CurrentUser, settings);
        return settings;
    }

    // Types the same text into both entry fields, so that the confirmation matches, then presses
    // OK.
    static void TypeTwice(QDialog& entry, const QString& text) {
        Type(entry, "MaskEdit1", text);
        Type(entry, "MaskEdit2", text);
        Click(entry, kOK);
    }

    static QApplication* application_;
    host::TestFolders folders_;
    ModalResponder responder_;
};
QApplication* SettingsDialogTest::application_ = nullptr;

TEST_F(SettingsDialogTest, CancelledKeyEntryUnchecksTheBoxAndOKStoresNoKey) {
    TRegistrySettings keyed;
    keyed.SecurityKey_Use = true;
    keyed.RSA_PublicKey = crypto_lib::RSAKeyStringFromText("old key", true);
    Store(keyed);
    SettingsDialog dialog(false);
    auto* box = dialog.findChild<QCheckBox*>("SecurityKeyUseCheckBox");
    ASSERT_TRUE(box->isChecked());
    // Unchecking first makes the following setChecked(true) a real change, which is what opens the
    // key entry.
    box->setChecked(false);
    responder_.Expect("TEnterPasswordQVN_Host_frm", [](QDialog& entry) { entry.reject(); });
    // setChecked returns only after the modal entry has been rejected, so the checks that follow
    // already see the outcome.
    box->setChecked(true);
    EXPECT_TRUE(responder_.AllAnswered());
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("Button2")->isEnabled());

    dialog.findChild<QPushButton*>("ButtonOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(Stored().SecurityKey_Use);
    EXPECT_TRUE(Stored().RSA_PublicKey.empty());
}

TEST_F(SettingsDialogTest, AKeyTypedTwiceIsStoredAsItsPublicKey) {
    SettingsDialog dialog(false);
    responder_.Expect("TEnterPasswordQVN_Host_frm", [](QDialog& entry) {
        Type(entry, "MaskEdit1", "first");
        Type(entry, "MaskEdit2", "firsT");
        Click(entry, kOK);
    });
    responder_.Expect("TMessageQVN_Host_Frm", [](QDialog& box) {
        EXPECT_TRUE(LabelTexts(box).contains("Confirmed security key does not match original"));
        box.accept();
    });
    // A short key asks first; "No" keeps the entry open.
    responder_.Expect("TEnterPasswordQVN_Host_frm", [](QDialog& entry) {
        // The strength label counts characters, not UTF-8 bytes: six ASCII characters plus the
        // check mark give a length of 7.
        Type(entry, "MaskEdit1", "short ✓");
        EXPECT_TRUE(
            entry.findChild<QLabel*>("KeyStrengthLabel")->text().startsWith("Weak: length 7"));
        Type(entry, "MaskEdit2", "short ✓");
        Click(entry, kOK);
    });
    responder_.Expect("TMessageQVN_Host_Frm", [](QDialog& box) {
        EXPECT_TRUE(LabelTexts(box).contains("Use this key anyway?"));
        box.reject();
    });
    responder_.Expect("TEnterPasswordQVN_Host_frm",
                      [](QDialog& entry) { TypeTwice(entry, "tHe long Key ✓"); });
    // This one call drives all five queued dialogs, each opened inside the previous one's
    // handling, before it returns.
    dialog.findChild<QCheckBox*>("SecurityKeyUseCheckBox")->setChecked(true);
    ASSERT_TRUE(responder_.AllAnswered());
    dialog.findChild<QPushButton*>("ButtonOK")->click();
    const TRegistrySettings stored = Stored();
    EXPECT_TRUE(stored.SecurityKey_Use);
    EXPECT_EQ(stored.RSA_PublicKey, crypto_lib::RSAKeyStringFromText("tHe long Key ✓", true));
}

TEST_F(SettingsDialogTest, WizardModeAsksForTheKeyAtOnce) {
    SettingsDialog dialog(true);
    responder_.Expect("TEnterPasswordQVN_Host_frm", [](QDialog& entry) { TypeTwice(entry, "k"); });
    // A one-character key is never refused: "Yes" takes it.
    responder_.Expect("TMessageQVN_Host_Frm", [](QDialog& box) { box.accept(); });
    // show does not block, so WaitUntilAnswered has to run the event loop until the entry asked
    // for by wizard mode has been answered.
    dialog.show();
    ASSERT_TRUE(responder_.WaitUntilAnswered());
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("SecurityKeyUseCheckBox")->isChecked());
    dialog.findChild<QPushButton*>("ButtonOK")->click();
    EXPECT_EQ(Stored().RSA_PublicKey, crypto_lib::RSAKeyStringFromText("k", true));
}

TEST_F(SettingsDialogTest, AWrongPasswordKeepsTheLoginOpen) {
    TRegistrySettings protected_settings;
    protected_settings.Password_Use = true;
    protected_settings.HashOfPassword = crypto_lib::MD5OfText("pw");
    Store(protected_settings);
    SettingsDialog dialog(false);
    responder_.Expect("TLoginQVN_Host_frm", [](QDialog& login) {
        Type(login, "MaskEditPassword", "nope");
        Click(login, kOK);
    });
    responder_.Expect("TMessageQVN_Host_Frm", [](QDialog& box) {
        EXPECT_TRUE(LabelTexts(box).contains("Wrong password. Please try again"));
        box.accept();
    });
    responder_.Expect("TLoginQVN_Host_frm", [](QDialog& login) {
        // After a wrong password the login comes back with the previous text selected, ready to be
        // overtyped.
        EXPECT_EQ(login.findChild<QLineEdit*>("MaskEditPassword")->selectedText(), "nope");
        Type(login, "MaskEditPassword", "pw");
        Click(login, kOK);
    });
    dialog.show();
    ASSERT_TRUE(responder_.WaitUntilAnswered());
    // Lets any queued close take effect before visibility is checked, so a login that wrongly
    // closed the dialog would be caught.
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());
    // Closes the still-open dialog.
    dialog.reject();
}

TEST_F(SettingsDialogTest, WithoutTheCryptoLibraryTheLoginClosesTheDialog) {
    TRegistrySettings protected_settings;
    protected_settings.Password_Use = true;
    protected_settings.HashOfPassword = crypto_lib::MD5OfText("pw");
    Store(protected_settings);
    // Set after the fixture constructor has pointed it at the real library; the fixture destructor
    // unsets it again.
    setenv("QVN_CRYPTO_LIBRARY", "/nonexistent/libqvn_crypto.so", 1);
    SettingsDialog dialog(false);
    responder_.Expect("TLoginQVN_Host_frm", [](QDialog& login) {
        Type(login, "MaskEditPassword", "pw");
        Click(login, kOK);
    });
    QString shown;
    responder_.Expect("TMessageQVN_Host_Frm", [&shown](QDialog& box) {
        shown = LabelTexts(box);
        box.accept();
    });
    // The failed login leads to the error notice, after which the dialog closes itself as
    // rejected.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(shown.contains("Can't find QVN_CRYPTO.DLL. Operation is impossible"));
}

TEST_F(SettingsDialogTest, IPFilterCancelRestoresTheListAndEscKeepsIt) {
    IPFilterDialog filters;
    filters.SetLines({"10.0.0.1"});
    // Queues two answers: the editor's Add click, then an address typed into the prompt, which
    // carries the login form's class name.
    auto add = [this](const char* typed) {
        responder_.Expect("TIPFilterQVN_Host_Frm",
                          [](QDialog& editor) { Click(editor, "<< Add ..."); });
        responder_.Expect("TLoginQVN_Host_frm", [typed](QDialog& entry) {
            Type(entry, "MaskEditPassword", typed);
            Click(entry, kOK);
        });
    };
    add("19*");
    responder_.Expect("TMessageQVN_Host_Frm", [](QDialog& box) {
        EXPECT_TRUE(LabelTexts(box).contains("The IP address is bad"));
        box.accept();
    });
    responder_.Expect("TLoginQVN_Host_frm", [](QDialog& entry) {
        Type(entry, "MaskEditPassword", "192.168.*.*");
        Click(entry, kOK);
    });
    // The editor becomes active again after the prompt closes, so the responder treats it as a new
    // activation and can answer it a second time.
    responder_.Expect("TIPFilterQVN_Host_Frm", [](QDialog& editor) { Click(editor, "&Cancel"); });
    filters.exec();
    EXPECT_EQ(filters.Lines(), std::vector<std::string>{"10.0.0.1"});

    add("192.168.0.5");
    responder_.Expect("TIPFilterQVN_Host_Frm", [](QDialog& editor) {
        // Escape is sent as a key press, not as a reject call; unlike Cancel, it leaves the added
        // line in the list.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&editor, &escape);
    });
    filters.exec();
    EXPECT_EQ(filters.Lines(), (std::vector<std::string>{"10.0.0.1", "192.168.0.5"}));
}

TEST_F(SettingsDialogTest, MessageBoxLaysOutOneLineAndEscAnswersNo) {
    QSize size;
    responder_.Expect("TMessageQVN_Host_Frm", [&size](QDialog& box) {
        size = box.size();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&box, &escape);
    });
    // Escape makes ShowMessageBox return false, the "No" answer.
    EXPECT_FALSE(ShowMessageBox(nullptr, "ERROR", {"x"}, false));
    EXPECT_EQ(size, QSize(210, 86));
}

// The hive file is written with an out-of-range port, an all-ones connection count, a malformed
// key and a line that cannot be parsed.
TEST_F(SettingsDialogTest, ADamagedHiveOpensWithDefaultsAfterTheNotice) {
    std::ofstream(platform::HiveFilePath(platform::RegistryHive::CurrentUser))
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Haldrenix\\Quorvane Control\\QVN-Host]\n"
        << "\"TCPPortNumber\"=dword:00000000\n"
        << "\"LimitConnections_MaxCount\"=dword:ffffffff\n"
        << "\"RSA_PublicKey\"=hex:06,28,01\n"
        << "\"SecurityKey_Use\"=dword:00000001\n"
        << "garbage \x01\x02 line\n"
        << "\"IP_Filters\"=\"10.0.0.1\\r\\n\"\n";
    QString shown;
    // This is queued before construction because the corruption notice is shown from inside the
    // dialog's constructor.
    responder_.Expect("TMessageQVN_Host_Frm", [&shown](QDialog& box) {
        shown = LabelTexts(box);
        box.accept();
    });
    SettingsDialog dialog(false);
    EXPECT_EQ(shown, "Some settings in the registry are corrupted and will be reset");
    // The rejected values fall back to defaults (port 5279, one connection, key unused), while the
    // readable IP filter line survives.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("PortNumEdit")->text(), "5279");
    EXPECT_EQ(dialog.findChild<QSpinBox*>("MaxCountConnectionsSpinEdit")->value(), 1);
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("SecurityKeyUseCheckBox")->isChecked());
    EXPECT_EQ(dialog.Filters().Lines(), std::vector<std::string>{"10.0.0.1"});
}

// For a non-administrator the service option is disabled and the choice falls back to AtLogon; for
// an administrator it defaults to Service.
TEST_F(SettingsDialogTest, WizardFirstPageOffersTheServiceToAdministratorsOnly) {
    RunModePage user_page(false);
    EXPECT_FALSE(user_page.Buttons()[0]->isEnabled());
    EXPECT_EQ(user_page.Choice(), RunModeChoice::AtLogon);
    RunModePage administrator_page(true);
    EXPECT_EQ(administrator_page.Choice(), RunModeChoice::Service);
}

TEST_F(SettingsDialogTest, WizardCancelAsksBeforeLeaving) {
    QtWizardPages pages([] {});
    responder_.Expect("TInstallService_Frm", [](QDialog& page) { Click(page, "&Cancel"); });
    responder_.Expect("TMessageQVN_Host_Frm", [](QDialog& box) {
        EXPECT_TRUE(LabelTexts(box).contains("Exit Configuration Wizard ?"));
        // Rejecting the exit question means "No", so the run-mode page stays open and the next
        // answer is given on it.
        box.reject();
    });
    responder_.Expect("TInstallService_Frm", [](QDialog& page) {
        page.findChild<QRadioButton*>("RadioButton3")->setChecked(true);
        Click(page, "&Next >");
    });
    EXPECT_EQ(pages.ShowRunModePage(true), RunModeChoice::ByHand);
    responder_.Expect("TMasterSecurityKey_frm", [](QDialog& page) { Click(page, "&Cancel"); });
    // Accepting the exit question leaves the wizard, so the security key page reports false.
    responder_.Expect("TMessageQVN_Host_Frm", [](QDialog& box) { box.accept(); });
    EXPECT_FALSE(pages.ShowSecurityKeyPage());
}

}  // namespace
}  // namespace qvn::hostconfig
