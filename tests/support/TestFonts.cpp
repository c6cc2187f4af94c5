// Linked into every test program: the program draws with the tests' own fonts (the font
// configuration that cmake/TestFonts.cmake writes), so that its pictures are the same on every
// machine whatever other fonts it has. Set before main, so before a QGuiApplication reads the fonts;
// the programs a test starts (the application itself) inherit it.
#include <cstdlib>

namespace {
[[maybe_unused]] const int testFonts = setenv("FONTCONFIG_FILE", NEMBOR_TEST_FONTCONFIG_FILE, 1);
}
