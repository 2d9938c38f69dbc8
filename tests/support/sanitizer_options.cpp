// The sanitizers' settings for every test program of the sanitizer build, built into the
// program so that they hold however it is started: by CTest, in a debugger or by hand.
// The leak suppressions name single functions only (tests/lsan.supp says why each one).

extern "C" {
const char* __asan_default_options() { return "detect_leaks=1"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
const char* __lsan_default_options() {
    return "suppressions=" PYROLUX_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
}
