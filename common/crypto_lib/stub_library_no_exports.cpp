// A shared library that loads but exports none of the crypto functions.
#include <cstdint>

extern "C" int32_t QvnStubLibraryVersion() {
    return 1;
}
