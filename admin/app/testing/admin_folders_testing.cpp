/*
 * Builds a throwaway Admin environment for tests. It makes a temporary root with data and runtime
 * folders, points QVN_DATA_DIR and QVN_RUNTIME_DIR at them, and writes settings without a Master
 * Key plus an address book built from the given entries; the destructor removes the whole root.
 * DialogResponder polls the top-level widgets every 10 ms and answers each newly visible one with
 * the wanted object name, so it also fires inside a modal dialog's own loop. The remaining helpers
 * drive and read the MainWindow: they type into dialogs, double-click grid rows, wait for a row to
 * connect and search the message list.
 */
#include "admin/app/testing/admin_folders_testing.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "admin/addressbook/address_book.h"
#include "admin/settings/admin_settings.h"
#include "common/crypto_lib/crypto_lib.h"

namespace qvn::admin::testing {
namespace {

constexpr char kAnsweredMark[] = "answered_by_test";

}  // namespace

AdminFolders::AdminFolders(const std::vector<BookEntry>& book) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvn-admin-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern becomes the real folder name. If it fails,
    // root_ is empty.
    root_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    for (const char* name : {"data", "runtime"}) {
        std::filesystem::create_directory(std::filesystem::path(root_) / name);
    }
    // The final argument 1 makes setenv overwrite values left behind by an earlier test in the
    // same process.
    setenv("QVN_DATA_DIR", DataPath("").c_str(), 1);
    setenv("QVN_RUNTIME_DIR", (root_ + "/runtime").c_str(), 1);
    WriteMasterKeySettings(AdminIniPath(DataPath("")), false, std::nullopt);
    WorkStationList list;
    for (const BookEntry& entry : book) {
        auto record = std::make_unique<TWorkStationInfo>();
        InitWorkStationInfo(*record, entry.display_name, entry.address, {},
                            std::to_string(entry.port));
        list.push_back(std::move(record));
    }
    SaveAddressBook(AddressBookPath(DataPath("")), list);
}

AdminFolders::~AdminFolders() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string AdminFolders::DataPath(const std::string& name) const {
    return name.empty() ? root_ + "/data" : root_ + "/data/" + name;
}

void AdminFolders::UseMasterKey(const std::string& master_key) const {
    // Only the MD5 of the Master Key text is written to the settings.
    WriteMasterKeySettings(AdminIniPath(DataPath("")), true, crypto_lib::MD5OfText(master_key));
}

DialogResponder::DialogResponder(const char* class_name, std::function<void(QWidget*)> answer)
    : class_name_(class_name), answer_(std::move(answer)) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &DialogResponder::Look);
    timer_.start();
}

void DialogResponder::Look() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A new dialog may take the place in memory of one answered before:
        // the mark sits on the widget itself.
        if (!widget->isVisible() || widget->objectName() != QLatin1String(class_name_) ||
            widget->property(kAnsweredMark).toBool()) {
            continue;
        }
        widget->setProperty(kAnsweredMark, true);
        // The count goes up before answer_ runs, so a test waiting on Answered sees it even when
        // the answer opens a modal loop that does not return at once.
        ++answered_;
        answer_(widget);
    }
}

void TypeAndConfirm(QWidget* dialog, const QString& text) {
    // Only the first line edit is filled, and at(0) needs one to exist. If no button is marked
    // default, nothing is pressed.
    dialog->findChildren<QLineEdit*>().at(0)->setText(text);
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isDefault()) {
            button->click();
            return;
        }
    }
}

bool WaitUntil(const std::function<bool()>& condition, int limit_ms) {
    return QTest::qWaitFor(condition, limit_ms);
}

void DoubleClickRow(MainWindow& window, int row) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    HostGrid* grid = window.Grid();
    EXPECT_LT(row, grid->GridRowCount());
    // Grid rows count from 1 but model indexes from 0, so row 2 is model row 1. The double-click
    // lands in the centre of column 1 of that row.
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, 1));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

bool ConnectRow(MainWindow& window, int row) {
    DoubleClickRow(window, row);
    // The state is read from the grid's shown text, so this waits for what the administrator would
    // see, up to WaitUntil's 15-second default.
    return WaitUntil([&] { return window.Grid()->StateText(row) == "Connected"; });
}

bool HasMessage(MainWindow& window, const QString& text, protocol::MainMessageKind kind) {
    const MessageList& list = *window.Messages();
    for (int entry = 0; entry < list.count(); ++entry) {
        if (list.MessageText(entry) == text && list.Kind(entry) == kind) {
            return true;
        }
    }
    return false;
}

}  // namespace qvn::admin::testing
