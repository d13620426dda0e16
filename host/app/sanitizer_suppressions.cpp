// What the sanitizer builds of qvn_host leave unreported: faults of system
// libraries that a Host on a display reaches through Qt, not the Host's own.
// Other builds never call these.

// Qt's check for a system tray asks the session bus, and libdbus keeps what
// it allocated for that until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

// libxkbcommon-x11 copies the keymap's names out of X replies with strndup,
// whose sources are not zero-terminated; strict string checks take that for
// a read past the buffer.
extern "C" const char* __asan_default_suppressions() {
    return "interceptor_via_lib:libxkbcommon-x11.so\n";
}
