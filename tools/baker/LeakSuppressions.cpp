// Under the sanitizers: fontconfig (through librsvg's text) keeps its font cache for the
// whole process and never frees it. That is no leak of ours, so LeakSanitizer is told
// to leave exactly that library's allocations out of its report.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
