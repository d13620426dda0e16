// Benchmark support: the world of an Admin program run in the benchmark's
// own process on Qt's offscreen platform: its data and runtime folders, the
// crypto library, no Master Key, and an address book of the given Hosts.
//
//   AdminBenchWorld world({{"host-0", "127.0.1.1", port}});
//   QApplication application(argc, argv);
//   AdminProgram program;  program.Start();
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "admin/addressbook/address_book.h"
#include "admin/settings/admin_settings.h"
#include "common/platform/platform_test_support.h"

namespace qvn::bench {

struct BookHost {
    std::string display_name;
    std::string address;
    uint16_t port = 0;
};

class AdminBenchWorld {
  public:
    explicit AdminBenchWorld(const std::vector<BookHost>& hosts) {
        setenv("QVN_DATA_DIR", data_.path().c_str(), 1);
        setenv("QVN_RUNTIME_DIR", runtime_.path().c_str(), 1);
        setenv("QVN_CRYPTO_LIBRARY", QVN_BIN_DIR "/libqvn_crypto.so", 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        admin::WriteMasterKeySettings(admin::AdminIniPath(data_.path()), false, std::nullopt);
        admin::WorkStationList book;
        for (const BookHost& host : hosts) {
            auto record = std::make_unique<admin::TWorkStationInfo>();
            admin::InitWorkStationInfo(*record, host.display_name, host.address, {},
                                       std::to_string(host.port));
            book.push_back(std::move(record));
        }
        admin::SaveAddressBook(admin::AddressBookPath(data_.path()), book);
    }

  private:
    platform::testing::TemporaryFolder data_;
    platform::testing::TemporaryFolder runtime_;
};

}  // namespace qvn::bench
