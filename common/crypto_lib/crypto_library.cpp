/*
 * Locates the crypto library (a non-empty QVN_CRYPTO_LIBRARY first, else the program folder). It
 * keeps the library open with dlopen while a handle object lives, closes it on destruction, and
 * looks exports up by name.
 */
#include "common/crypto_lib/crypto_library.h"

#include <dlfcn.h>

#include <cstdlib>

#include "common/platform/program_folder.h"

namespace qvn::crypto_lib {

std::string CryptoLibraryPath() {
    const char* configured = std::getenv("QVN_CRYPTO_LIBRARY");
    if (configured != nullptr && configured[0] != '\0') {
        return configured;
    }
    return platform::ProgramFolder() + "/libqvn_crypto.so";
}

CryptoLibraryHandle::CryptoLibraryHandle()
    : handle_(dlopen(CryptoLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL)) {}

CryptoLibraryHandle::~CryptoLibraryHandle() {
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

void* CryptoLibraryHandle::FindSymbol(const char* name) const {
    return dlsym(handle_, name);
}

}  // namespace qvn::crypto_lib
