// Linked into every test program: the sanitizer options of a NEMBOR_SANITIZE build.
#if defined(__SANITIZE_ADDRESS__)
// Under NEMBOR_SANITIZE: report every fault with its stack and fail on a leak at exit. No strict
// string checks: libxkbcommon-x11 (under Qt's xcb platform) hands strndup a buffer without a final
// NUL, which strndup allows but the strict check reports as an overflow.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1";
}
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
// Leaks that the system libraries keep on purpose (caches held for the life of the process).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libX11.so\n"
           "leak:libxcb\n"
           "leak:libpulse\n"
           "leak:libasound.so\n"
           "leak:libtesseract\n"
           "leak:libpocketsphinx\n"
           "leak:libx265\n";
}
#endif
