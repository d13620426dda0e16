// The Admin program against real qvn_host processes on a private Xvfb: its
// window driven as an administrator would, the Hosts' answers read back from
// the grid, the message list and the Hosts' power recorder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <cstdlib>

#include "admin/app/admin_program.h"
#include "admin/app/security_key_prompt.h"
#include "admin/app/testing/admin_test_world.h"
#include "admin/ui/testing/box_answerer_testing.h"
#include "admin/ui/ui_text.h"
#include "common/platform/class_window.h"

namespace qvn::admin::testing {
namespace {

using protocol::MainMessageKind;

// Host rows in the grid start at kFirstHostRow; every row number below counts from it.
constexpr int kFirstHost = kFirstHostRow;

// Compares the grid's state text for a row with the expected words.
bool RowShows(AdminProgram& program, int row, const char* state_text) {
    return program.Window().Grid()->StateText(row) == state_text;
}

// The message list, for a failure's report.
std::string Messages(AdminProgram& program) {
    // Joins the text of every message entry, one per line, to be printed when an expectation
    // fails.
    std::string lines;
    const MessageList& list = *program.Window().Messages();
    for (int entry = 0; entry < list.count(); ++entry) {
        lines += list.MessageText(entry).toStdString() + "\n";
    }
    return lines;
}

// ConnectRow connects the first row, which should report success, Host info starting "QVN-Host
// 2.0b." and one connection. The Disconnect action then has to bring both the row and the count
// back.
TEST(AdminEndToEnd, DoubleClickConnectsAndDisconnectIsListed) {
    HostUnderTest host;
    AdminFolders folders({{"lab-1", "127.0.0.1", host.Port()}});
    AdminProgram program;
    ASSERT_EQ(program.Start(), 0);
    ASSERT_TRUE(ConnectRow(program.Window(), kFirstHost)) << Messages(program);
    EXPECT_TRUE(HasMessage(program.Window(), "Host \"lab-1\" was successfully connected",
                           MainMessageKind::Success));
    EXPECT_TRUE(program.Window().Grid()->HostInfo(kFirstHost).startsWith("QVN-Host 2.0b."));
    EXPECT_EQ(program.Operations().ConnectionCount(), 1);

    program.Window().Action(MainAction::Disconnect)->trigger();
    ASSERT_TRUE(WaitUntil([&] { return RowShows(program, kFirstHost, "Disconnected"); }));
    EXPECT_TRUE(HasMessage(program.Window(), "Host \"lab-1\" was disconnected by user",
                           MainMessageKind::Notice));
    EXPECT_EQ(program.Operations().ConnectionCount(), 0);
}

TEST(AdminEndToEnd, RestartReachesTheHostOnlyWhenConfirmed) {
    HostUnderTest host;
    AdminFolders folders({{"lab-1", "127.0.0.1", host.Port()}});
    AdminProgram program;
    ASSERT_EQ(program.Start(), 0);
    ASSERT_TRUE(ConnectRow(program.Window(), kFirstHost)) << Messages(program);

    // The confirmation box is declined first, so nothing reaches the Host; after the answer is
    // switched to yes, the second trigger makes the Host record "reboot".
    BoxAnswerer boxes(false);
    program.Window().Action(MainAction::Reboot)->trigger();
    ASSERT_EQ(boxes.Seen().size(), 1U);
    EXPECT_EQ(boxes.Seen()[0].lines,
              QStringList{"Are you sure that you want to RESTART the selected remote computers?"});
    boxes.SetAnswer(true);
    program.Window().Action(MainAction::Reboot)->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !host.PowerCalls().empty(); }));
    EXPECT_EQ(host.PowerCalls(), "reboot\n");
}

TEST(AdminEndToEnd, ConnectFailuresAreListedWithTheirCodes) {
    HostUnderTest host;
    // A loopback port that nothing listens on.
    const uint16_t nobody = host::testing::UnusedLoopbackPort();
    // After the first row connects, the second duplicates its address and port, the third names a
    // host that cannot be resolved, and the fourth has nothing listening.
    AdminFolders folders({{"lab-1", "127.0.0.1", host.Port()},
                          {"lab-1 again", "127.0.0.1", host.Port()},
                          {"nowhere", "no-such-host.invalid", host.Port()},
                          {"silent", "127.0.0.2", nobody}});
    AdminProgram program;
    ASSERT_EQ(program.Start(), 0);
    ASSERT_TRUE(ConnectRow(program.Window(), kFirstHost)) << Messages(program);
    // The rows are double-clicked without waiting, so each expected message is waited for on its
    // own.
    for (int row = kFirstHost + 1; row <= kFirstHost + 3; ++row) {
        DoubleClickRow(program.Window(), row);
    }
    const struct {
        const char* text;
        MainMessageKind kind;
    } expected[] = {
        {"Connection with \"lab-1 again\" already exists as \"lab-1\"",
         MainMessageKind::Information},
        {"Unable to connect to \"nowhere\" (host not found). error:s11001", MainMessageKind::Error},
        {"Unable to connect to \"silent\" (QVN-Host is not running on the remote computer). "
         "error:s10061",
         MainMessageKind::Error}};
    for (const auto& message : expected) {
        EXPECT_TRUE(WaitUntil([&] {
            return HasMessage(program.Window(), message.text, message.kind);
        })) << message.text
            << "\n"
            << Messages(program);
    }
    // Every failed row has to end up Disconnected.
    for (int row = kFirstHost + 1; row <= kFirstHost + 3; ++row) {
        EXPECT_TRUE(WaitUntil([&] { return RowShows(program, row, "Disconnected"); })) << row;
    }
}

TEST(AdminEndToEnd, SecurityKeyPromptConnectsAndTheSavedKeyServesTheNextStart) {
    HostUnderTest host("lab secret");
    AdminFolders folders({{"lab-1", "127.0.0.1", host.Port()}});
    // With a Master Key in use, the login dialog is answered in both runs, and the same responder
    // counts 1 and then 2.
    folders.UseMasterKey("master key 1");
    DialogResponder login("TLoginQVN_frm",
                          [](QWidget* dialog) { TypeAndConfirm(dialog, "master key 1"); });
    {
        AdminProgram program;
        ASSERT_EQ(program.Start(), 0);
        ASSERT_TRUE(WaitUntil([&] { return login.Answered() == 1; }));
        DialogResponder prompt("TEnterSecurityKey_Frm", [](QWidget* dialog) {
            // With a Master Key in use, the prompt's check box is expected to be ticked.
            EXPECT_TRUE(dialog->findChild<QCheckBox*>()->isChecked());
            TypeAndConfirm(dialog, "lab secret");
        });
        ASSERT_TRUE(ConnectRow(program.Window(), kFirstHost)) << Messages(program);
        EXPECT_EQ(prompt.Answered(), 1);
    }
    AdminProgram restarted;
    ASSERT_EQ(restarted.Start(), 0);
    ASSERT_TRUE(WaitUntil([&] { return login.Answered() == 2; }));
    // After the restart, the key saved in the first run must make the prompt unnecessary: the
    // responder would close it, but its count has to stay 0.
    DialogResponder prompt("TEnterSecurityKey_Frm", [](QWidget* dialog) { dialog->close(); });
    ASSERT_TRUE(ConnectRow(restarted.Window(), kFirstHost));
    EXPECT_EQ(prompt.Answered(), 0);
}

TEST(AdminEndToEnd, CancellingTheSecurityKeyPromptEndsTheConnectionQuietly) {
    HostUnderTest host("lab secret");
    AdminFolders folders({{"lab-1", "127.0.0.1", host.Port()}});
    AdminProgram program;
    ASSERT_EQ(program.Start(), 0);
    DialogResponder prompt("TEnterSecurityKey_Frm", [](QWidget* dialog) {
        // Without a Master Key, the check box is disabled; rejecting the dialog cancels the
        // prompt.
        EXPECT_FALSE(dialog->findChild<QCheckBox*>()->isEnabled());  // no Master Key in use
        static_cast<QDialog*>(dialog)->reject();
    });
    DoubleClickRow(program.Window(), kFirstHost);
    ASSERT_TRUE(WaitUntil([&] { return prompt.Answered() == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return RowShows(program, kFirstHost, "Disconnected"); }));
    // The cancel leaves exactly one entry in the message list and no open connection.
    EXPECT_EQ(program.Window().Messages()->count(), 1) << Messages(program);
    EXPECT_EQ(program.Operations().ConnectionCount(), 0);
}

TEST(AdminEndToEnd, DeletingThreeMarkedHostsKeepsTheConnectedOneUntilItsEnd) {
    HostUnderTest host;
    // Port 1 on the 10.255.255 addresses is meant never to connect, so only lab-2 is connected
    // when all three rows are deleted.
    AdminFolders folders({{"lab-1", "10.255.255.1", 1},
                          {"lab-2", "127.0.0.1", host.Port()},
                          {"lab-3", "10.255.255.3", 1}});
    AdminProgram program;
    ASSERT_EQ(program.Start(), 0);
    ASSERT_TRUE(ConnectRow(program.Window(), kFirstHost + 1));
    program.Window().Action(MainAction::SelectAll)->trigger();
    BoxAnswerer boxes(true);
    program.Window().Action(MainAction::DeleteHost)->trigger();
    ASSERT_EQ(boxes.Seen().size(), 1U);
    EXPECT_EQ(boxes.Seen()[0].lines,
              QStringList{"Are you sure that you want to delete 3 Host(s) from the Address Book?"});
    // The two unconnected rows go at once; lab-2 stays in the grid until its connection has ended,
    // and the saved file is then empty.
    EXPECT_EQ(program.Window().Grid()->GridRowCount(), kFirstHost + 1);
    EXPECT_EQ(program.Window().Grid()->DisplayName(kFirstHost), "lab-2");
    ASSERT_TRUE(WaitUntil([&] { return program.Window().Grid()->GridRowCount() == kFirstHost; }));
    EXPECT_TRUE(LoadAddressBook(folders.DataPath(kAddressBookName)).WorkStations.empty());
}

}  // namespace
}  // namespace qvn::admin::testing

namespace qvn::admin::testing {
namespace {

// The program itself: a second copy refuses to run beside the first (its
// error box answered through the X server, as a user would), and "/remove"
// closes the first.
TEST(AdminProcess, SecondInstanceIsRefusedAndRemoveClosesTheFirst) {
    AdminFolders folders({});
    const std::string program = QVN_BIN_DIR "/qvn_admin";
    // The first copy counts as running once its window of class kHiddenFrameClass exists.
    host::testing::HostProcess first(program, folders.DataPath("first.err"), {});
    ASSERT_TRUE(
        host::testing::Eventually([] { return platform::FindWindowByClass(kHiddenFrameClass); }));
    host::testing::HostProcess second(program, folders.DataPath("second.err"), {});
    // The box may be found before it can take the focus: answer until it ends.
    const std::string answer = "xdotool search --sync --onlyvisible --pid " +
                               std::to_string(second.Process()) +
                               " windowfocus key --clearmodifiers Return 2> /dev/null";
    int second_exit = -1;
    // Up to 20 attempts of 500 ms each; WaitForExit gives a negative value while the process is
    // still running.
    for (int attempt = 0; attempt < 20 && second_exit < 0; ++attempt) {
        static_cast<void>(std::system(answer.c_str()));
        second_exit = second.WaitForExit(std::chrono::milliseconds(500));
    }
    // The refused copy exits with 1 while the first keeps its window.
    EXPECT_EQ(second_exit, 1);
    EXPECT_TRUE(platform::FindWindowByClass(kHiddenFrameClass));

    // "/remove" exits with 0 and makes the first copy exit with 0 as well.
    host::testing::HostProcess remove(program, folders.DataPath("remove.err"), {"/remove"});
    EXPECT_EQ(remove.WaitForExit(), 0);
    EXPECT_EQ(first.WaitForExit(), 0);
}

}  // namespace
}  // namespace qvn::admin::testing
