/*
 * Tests loading, saving and list changes of the address book, using files in a temporary folder
 * and the crypto library from the build folder, which is chosen through QVN_CRYPTO_LIBRARY. The
 * list tests build records with Host and check the display names that remain.
 */
#include "admin/addressbook/address_book.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/crypto_lib/crypto_lib.h"
#include "common/platform/platform_test_support.h"

namespace qvn::admin {
namespace {

using platform::testing::ScopedEnvironment;
using platform::testing::TemporaryFolder;

class AddressBookTest : public ::testing::Test {
  protected:
    // Written in binary mode so the text reaches the file byte for byte; BookText reads the whole
    // file back.
    void WriteBook(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string BookText() const {
        std::ifstream file(path_);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Members are initialised in declaration order: the library variable is set first, and path_
    // needs folder_ to exist before it.
    ScopedEnvironment library_{"QVN_CRYPTO_LIBRARY", QVN_BIN_DIR "/libqvn_crypto.so"};
    TemporaryFolder folder_;
    std::string path_ = AddressBookPath(folder_.path());
};

// Sections 0, 1 and 3: the gap at 2 stops loading after two records, and WorkStation3 is reported
// as unusable and dropped by the save.
TEST_F(AddressBookTest, LoadsUpToTheFirstGapAndSavesWithoutGaps) {
    const std::string key_text = crypto_lib::ConvertRadix64("sealed key octets", true);
    WriteBook(
        "[WorkStation0]\nDisplayName=A display name of 25 char\nAddress=10.0.0.7\n"
        "Port=0\nEncryptedRSAKeys=" +
        key_text +
        "\n"
        "[WorkStation1]\nDisplayName=dns\nAddress=lab-3.example\nPort=-5\n"
        "[WorkStation3]\nDisplayName=dropped\nAddress=10.0.0.9\n");
    LoadedAddressBook book = LoadAddressBook(path_);
    ASSERT_EQ(book.WorkStations.size(), 2u);
    EXPECT_EQ(book.NamesAsRead[0], "A display name of 25 char");
    const TWorkStationInfo& first = *book.WorkStations[0];
    // The 25-character name is cut to its first 20 characters, while NamesAsRead keeps all 25.
    EXPECT_EQ(first.DisplayName, "A display name of 25");
    EXPECT_EQ(first.IPAddress, "10.0.0.7");
    // A port of 0 is a valid number and is kept, unlike "-5" in the second section, which reads as
    // 5279 and is reported.
    EXPECT_EQ(first.Port, 0);
    EXPECT_EQ(first.SecurityKey, "sealed key octets");
    EXPECT_EQ(first.SavedSecurityKey, "sealed key octets");
    const TWorkStationInfo& second = *book.WorkStations[1];
    EXPECT_EQ(second.HostName, "lab-3.example");
    EXPECT_EQ(second.Port, 5279);
    EXPECT_EQ(second.SecurityKey, "");
    EXPECT_EQ(book.damage.unusable_values,
              (std::vector<std::string>{"WorkStation1/Port", "WorkStation3"}));

    ASSERT_TRUE(SaveAddressBook(path_, book.WorkStations));
    const std::string text = BookText();
    // The saver writes "key = value" with spaces, and it writes the cut name, so the uncut name is
    // lost.
    EXPECT_NE(text.find("DisplayName = A display name of 25\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Address = lab-3.example\n"), std::string::npos) << text;
    EXPECT_NE(text.find("EncryptedRSAKeys = " + key_text + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("WorkStation3"), std::string::npos) << text;
    // Reloading after the save finds only two sections, now without a gap.
    EXPECT_EQ(LoadAddressBook(path_).WorkStations.size(), 2u);
}

// An empty address becomes the dotted text "a" in IPAddress, which Address() returns when there is
// no HostName.
TEST_F(AddressBookTest, AnEmptyAddressIsSavedAsA) {
    WriteBook("[WorkStation0]\nDisplayName=no address\n");
    LoadedAddressBook book = LoadAddressBook(path_);
    ASSERT_EQ(book.WorkStations.size(), 1u);
    ASSERT_TRUE(SaveAddressBook(path_, book.WorkStations));
    EXPECT_NE(BookText().find("Address = a\n"), std::string::npos) << BookText();
}

// Overrides the library path for this test only: keys then read as empty without counting as
// damage, and a key set in memory is written as "-1".
TEST_F(AddressBookTest, WithoutTheCryptoLibraryKeysReadAsNoneAndAreWrittenAsMinusOne) {
    ScopedEnvironment missing("QVN_CRYPTO_LIBRARY", folder_.path() + "/missing.so");
    WriteBook("[WorkStation0]\nDisplayName=keyed\nAddress=10.0.0.7\nEncryptedRSAKeys=abcd\n");
    LoadedAddressBook book = LoadAddressBook(path_);
    ASSERT_EQ(book.WorkStations.size(), 1u);
    EXPECT_EQ(book.WorkStations[0]->SecurityKey, "");
    EXPECT_FALSE(book.damage.Any());
    book.WorkStations[0]->SecurityKey = "sealed";
    ASSERT_TRUE(SaveAddressBook(path_, book.WorkStations));
    EXPECT_NE(BookText().find("EncryptedRSAKeys = -1\n"), std::string::npos) << BookText();
    EXPECT_EQ(LoadAddressBook(path_).WorkStations[0]->SecurityKey, "");
}

TEST_F(AddressBookTest, DamagedFilesLoadWhatTheyCan) {
    WriteBook(std::string("[WorkStation0]\nDisplayName=") + std::string(100000, 'x') +
              "\nAddress=\x01\x02\xff\nPort=99999999999999999999\n[WorkStation1\nbroken\n");
    LoadedAddressBook book = LoadAddressBook(path_);
    ASSERT_EQ(book.WorkStations.size(), 1u);
    EXPECT_EQ(book.WorkStations[0]->DisplayName.size(), 20u);
    // The control bytes are not a dotted address, so they are kept as a HostName.
    EXPECT_EQ(book.WorkStations[0]->HostName, "\x01\x02\xff");
    EXPECT_EQ(book.WorkStations[0]->Port, 5279);
    EXPECT_EQ(book.damage.skipped_lines, (std::vector<int>{5, 6}));
    EXPECT_EQ(book.damage.unusable_values, std::vector<std::string>{"WorkStation0/Port"});
    // A missing file gives an empty book and no damage at all.
    const LoadedAddressBook missing = LoadAddressBook(folder_.path() + "/missing.ini");
    EXPECT_TRUE(missing.WorkStations.empty());
    EXPECT_FALSE(missing.damage.Any());
}

TEST_F(AddressBookTest, AFileThatCannotBeWrittenReportsFalse) {
    WorkStationList list;
    // Even an empty list tries to write, and fails because the folder does not exist.
    EXPECT_FALSE(SaveAddressBook(folder_.path() + "/no/such/folder/book.ini", list));
}

// A connected Host gets a ConnectionThread made from the record's own address with a deleter that
// does nothing; the code under test only checks whether it is set.
std::unique_ptr<TWorkStationInfo> Host(const std::string& name, bool connected) {
    auto record = std::make_unique<TWorkStationInfo>();
    InitWorkStationInfo(*record, name, "10.0.0.1", "", "5279");
    if (connected) {
        record->ConnectionThread = std::shared_ptr<TClientHandler_RX_Thrd>(
            reinterpret_cast<TClientHandler_RX_Thrd*>(record.get()), [](auto*) {});
    }
    return record;
}

std::vector<std::string> Names(const WorkStationList& list) {
    std::vector<std::string> names;
    for (const auto& record : list) {
        names.push_back(record->DisplayName);
    }
    return names;
}

TEST(AddressBookListTest, DeletingConnectedHostsWaitsForTheirConnectionsToEnd) {
    WorkStationList list;
    list.push_back(Host("a", false));
    list.push_back(Host("b", true));
    list.push_back(Host("c", false));
    list.push_back(Host("d", false));
    int disconnected = 0;
    // {0, 2, 1, 2} becomes {2, 1, 0}, giving three disconnect calls. "c" and "a" are removed,
    // reported as {2, 0}, and the connected "b" is only flagged.
    const ListChanges changes =
        DeleteWorkStations(list, {0, 2, 1, 2}, [&](TWorkStationInfo&) { ++disconnected; });
    EXPECT_EQ(disconnected, 3);
    EXPECT_EQ(changes.removed, (std::vector<size_t>{2, 0}));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "d"}));
    EXPECT_TRUE(list[0]->PendingDelete);

    // "b" is still connected, so its PendingDelete waits.
    EXPECT_FALSE(ApplyPendingChanges(list).Any());  // still connected
    list[0]->ConnectionThread.reset();
    // After the earlier erases, index 0 is "b" in the shrunk list.
    EXPECT_EQ(ApplyPendingChanges(list).removed, (std::vector<size_t>{0}));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"d"}));
}

TEST(AddressBookListTest, PendingEditsApplyOnceTheConnectionHasEnded) {
    WorkStationList list;
    list.push_back(Host("old", true));
    TWorkStationInfo& record = *list[0];
    record.PendingEdit = true;
    record.NewDisplayName = "new";
    record.NewAddress = "lab-9";
    record.NewPort = "6000";
    record.NewSecurityKey = "sealed";
    // The edit waits while the connection is open.
    EXPECT_FALSE(ApplyPendingChanges(list).Any());
    record.ConnectionThread.reset();

    EXPECT_EQ(ApplyPendingChanges(list).edited, (std::vector<size_t>{0}));
    EXPECT_EQ(record.DisplayName, "new");
    EXPECT_EQ(record.HostName, "lab-9");
    EXPECT_EQ(record.Port, 6000);
    EXPECT_EQ(record.SecurityKey, "sealed");
    // InitWorkStationInfo cleared PendingEdit, so the third call finds nothing to do.
    EXPECT_FALSE(record.PendingEdit);
    EXPECT_FALSE(ApplyPendingChanges(list).Any());
}

}  // namespace
}  // namespace qvn::admin
