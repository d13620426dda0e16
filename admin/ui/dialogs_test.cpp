/*
 * Drives HostDialog and MasterKeySetDialog through their widgets and checks what OK accepts or
 * refuses, while a BoxAnswerer records each message box and answers it. HostDialog is shown and
 * clicked directly; MasterKeySetDialog is filled and clicked from a zero-delay timer, since exec
 * blocks until it closes.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "admin/ui/host_dialog.h"
#include "admin/ui/master_key_dialogs.h"
#include "admin/ui/testing/box_answerer_testing.h"

namespace qvn::admin {
namespace {

struct HostDialogCase {
    const char* name;
    const char* display_name;
    const char* address;
    bool default_port;
    const char* port;
    const char* message;    // empty: accepted
    const char* port_text;  // when accepted
};

class HostDialogTest : public testing::TestWithParam<HostDialogCase> {};

TEST_P(HostDialogTest, OkChecksTheEntry) {
    const HostDialogCase& entry = GetParam();
    // An Add dialog with empty stored values; the Properties tests below pass false and true for
    // without and with a Master Key.
    HostDialog dialog(HostDialog::Mode::Add, {}, false, {}, nullptr);
    // Showing it makes isVisible meaningful: a refused entry must leave the dialog open.
    dialog.show();
    dialog.DisplayNameEdit()->setText(entry.display_name);
    dialog.AddressEdit()->setText(entry.address);
    dialog.PortCheckBox()->setChecked(entry.default_port);
    dialog.PortEdit()->setText(entry.port);
    // Made before the click, so a refusal box is recorded and answered with true instead of
    // waiting for a user.
    BoxAnswerer boxes(true);
    dialog.OkButton()->click();
    if (std::string(entry.message).empty()) {
        EXPECT_TRUE(boxes.Seen().empty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Values().port_text, entry.port_text);
        EXPECT_EQ(dialog.Values().display_name, entry.display_name);
    } else {
        // A refused click shows exactly one box, captioned ERROR, holding just the message.
        ASSERT_EQ(boxes.Seen().size(), 1U);
        EXPECT_EQ(boxes.Seen()[0].caption, "ERROR");
        EXPECT_EQ(boxes.Seen()[0].lines, QStringList{entry.message});
        EXPECT_TRUE(dialog.isVisible());
    }
}

// LeadingZeros checks that the port text comes back normalised, DefaultPort expects 5279 from the
// default-port path, and 65535 against 65536 bounds the accepted range.
INSTANTIATE_TEST_SUITE_P(
    Entries, HostDialogTest,
    testing::Values(
        HostDialogCase{"NoName", "", "10.0.0.7", true, "",
                       "You must enter the Display Name of the Remote Host", ""},
        HostDialogCase{"NoAddress", "lab", "", true, "",
                       "You must enter the IP Address or DNS name of the Remote Host", ""},
        HostDialogCase{"DefaultPort", "lab", "10.0.0.7", true, "", "", "5279"},
        HostDialogCase{"LeadingZeros", "lab", "10.0.0.7", false, "0080", "", "80"},
        HostDialogCase{"PortZero", "lab", "10.0.0.7", false, "0", "Bad port number", ""},
        HostDialogCase{"EmptyPort", "lab", "10.0.0.7", false, "", "Bad port number", ""},
        HostDialogCase{"PortBeyondTcp", "lab", "10.0.0.7", false, "65536", "Bad port number", ""},
        HostDialogCase{"LargestPort", "lab", "10.0.0.7", false, "65535", "", "65535"}),
    [](const testing::TestParamInfo<HostDialogCase>& info) { return info.param.name; });

TEST(HostDialogProperties, WithoutMasterKeyTheStoredKeyStaysAndCannotBeChanged) {
    // The last field is opaque key material; the test only checks that it is kept as stored.
    const HostDialogValues stored{"lab-3", "lab-3.example", "5280", "sealed-key-octets"};
    HostDialog dialog(HostDialog::Mode::Properties, stored, false, {}, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Properties");
    EXPECT_FALSE(dialog.SecurityCheckBox()->isEnabled());
    EXPECT_FALSE(dialog.SecurityCheckBox()->isChecked());
    // Stored port 5280 differs from the 5279 default, so the dialog opens with the default-port
    // box unchecked and the edit usable.
    EXPECT_FALSE(dialog.PortCheckBox()->isChecked());
    EXPECT_TRUE(dialog.PortEdit()->isEnabled());
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.Values().key_material, "sealed-key-octets");
    EXPECT_EQ(dialog.Values().port_text, "5280");
}

TEST(HostDialogProperties, WithMasterKeyUncheckingTheBoxDropsTheKey) {
    const HostDialogValues stored{"lab-3", "10.0.0.7", "5279", "sealed-key-octets"};
    // With a Master Key and stored key material, the security box starts checked; unchecking it
    // makes OK clear key_material.
    HostDialog dialog(HostDialog::Mode::Properties, stored, true, {}, nullptr);
    dialog.show();
    EXPECT_TRUE(dialog.SecurityCheckBox()->isChecked());
    EXPECT_TRUE(dialog.PortCheckBox()->isChecked());
    dialog.SecurityCheckBox()->setChecked(false);
    dialog.OkButton()->click();
    EXPECT_TRUE(dialog.Values().key_material.empty());
}

struct MasterKeyCase {
    const char* name;
    const char* key;
    const char* confirmation;
    const char* message;  // empty: accepted
};

class MasterKeySetTest : public testing::TestWithParam<MasterKeyCase> {};

TEST_P(MasterKeySetTest, OkChecksLengthAndConfirmation) {
    const MasterKeyCase& entry = GetParam();
    MasterKeySetDialog dialog("Enter new Master Key:", nullptr);
    BoxAnswerer boxes(true);
    // Runs once exec has started the dialog's event loop; the two edits are taken as key and
    // confirmation by their order in findChildren.
    QTimer::singleShot(0, &dialog, [&dialog, &entry] {
        const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>();
        edits[0]->setText(entry.key);
        edits[1]->setText(entry.confirmation);
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            // Buttons are found by their text, which must match form_text::kOk exactly.
            if (button->text() == "&OK") {
                button->click();
            }
        }
        // A refused key leaves the dialog open, so it is rejected here to let exec return.
        if (dialog.isVisible()) {
            dialog.reject();
        }
    });
    dialog.exec();
    if (std::string(entry.message).empty()) {
        EXPECT_TRUE(boxes.Seen().empty());
        EXPECT_EQ(dialog.Key(), entry.key);
    } else {
        ASSERT_EQ(boxes.Seen().size(), 1U);
        EXPECT_EQ(boxes.Seen()[0].lines, QStringList{entry.message});
        // Key stays empty when the dialog closed by rejection after a refused entry.
        EXPECT_TRUE(dialog.Key().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MasterKeySetTest,
    testing::Values(MasterKeyCase{"EightCharacters", "abcdefgh", "abcdefgh", ""},
                    MasterKeyCase{"SevenCharacters", "abcdefg", "abcdefg",
                                  "The length of a Master Key must be at least 8 symbols"},
                    MasterKeyCase{"Mismatch", "abcdefgh", "abcdefgx",
                                  "Confirmed Key does not match original"},
                    MasterKeyCase{"ShortAndMismatchGivesLength", "abcdefg", "x",
                                  "The length of a Master Key must be at least 8 symbols"}),
    [](const testing::TestParamInfo<MasterKeyCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qvn::admin
