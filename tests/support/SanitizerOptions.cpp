// Linked into every test program: the sanitizer options of a NEMBOR_SANITIZE build.
#if defined(__SANITIZE_ADDRESS__)
// Under NEMBOR_SANITIZE: report every fault with its stack and fail on a leak at exit. No strict
// string checks: libxkbcommon-x11 (under Qt's xcb platform) hands strndup a buffer without a final
// NUL, which strndup allows but the strict check reports as an overflow.
//
// No interception of __tls_get_addr: GCC 12's runtime takes a dynamic TLS block that starts 16
// bytes past a page for one with the header glibc before 2.25 put in front of it, and reads the
// two words before the block as its start and size. Since glibc 2.25 the block comes from malloc,
// and those words are the allocator's own chunk header (a state byte and a size, then the
// allocating thread and stack), so the leak checker scans from an address like 0x1043 and its
// tracer dies of SIGSEGV at exit, reporting nothing. It happens whenever the block of a library
// loaded later (libjpeg under Qt's image plugin, GnuTLS under FFmpeg) lands at the start of a
// page: 16-byte chunks are 32 bytes with the header, so about one block in 128. The interception
// records nothing else on this glibc (a block it does not misread gets the size 0), and the leak
// checker still scans dynamic TLS as heap reached from the thread's vector.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:intercept_tls_get_addr=0";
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
