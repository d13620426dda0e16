// Feeds arbitrary files to the address-book reader: whatever the file holds,
// loading must neither crash nor read out of bounds.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "admin/addressbook/address_book.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keys stay sealed: no crypto library is loaded for each input.
    setenv("QVN_CRYPTO_LIBRARY", "/nonexistent/libqvn_crypto.so", 1);
    static const std::string path =
        "/tmp/qvn-addressBook-fuzz-" + std::to_string(getpid()) + ".ini";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    qvn::admin::LoadedAddressBook book = qvn::admin::LoadAddressBook(path);
    std::remove(path.c_str());
    for (const auto& record : book.WorkStations) {
        if (record->DisplayName.size() > qvn::admin::kMaxNameCharacters) {
            abort();
        }
    }
    return 0;
}
