#pragma once

// Back-end modules. The code of a platform layer that calls a heavy library (FFmpeg, OpenCV,
// Tesseract, PocketSphinx, OpenSSL) is built as a module of its own, nembor-<layer>.so, which no
// program links: starting the program maps Qt and our own layers only, and a module is loaded the
// first time one of its functions is called.
//
// The layer's shared library (libnembor_platform_<layer>.so) holds the layer's other code and, for
// every function the module defines, an entry of the same name, written by the build from the
// module's own symbol table (cmake/BackendEntries.cmake). An entry jumps to the module's function
// once it is known; its first call loads the module, looks up every function of the module once
// and jumps on. Callers see the layer's headers unchanged: a new function in a module source is
// reached from outside as soon as it is declared and defined, with no list to keep.
//
// The module links the layers it uses as the shared libraries the program also maps, so each of
// our globals (log categories, pools, caches) exists once in the process. It finds the functions of
// its own layer's shared library in the program's libraries, where that library is loaded.
//
// Where modules are: beside the library of this layer (the build folder's lib/kavrel-nembor, and
// <prefix>/lib/kavrel-nembor once installed). The program checks at start that every module is
// there (missingModules). A module that cannot be loaded later, or that lacks one of the functions
// its layer was built with, ends the program with a sentence naming it on standard error and exit
// status 1: the installation is incomplete or mixed, and nothing can go on.
//
// Modules exist on x86-64, for which the build writes the entries; elsewhere the layers link their
// heavy libraries directly, no module exists and missingModules is always empty.
//
// Threads: any thread may call an entry; the first call loads the module, once.

#include <QStringList>

#include <cstddef>

namespace nembor::module {

// What the build writes for one module in its layer's library.
struct Module {
    const char* name;           // "media" for nembor-media.so
    std::size_t count;          // of functions
    const char* const* symbols; // their symbol names
    void** slots;               // their addresses once loaded, else null
};

// Whether the module `name` is loaded in this process.
bool isLoaded(const char* name);

// Whether this build makes its back-ends modules (else the layers link them).
bool modulesBuilt();

// The modules of this build whose files are not in the module folder, as full paths.
QStringList missingModules();

} // namespace nembor::module

// Called by an entry whose function is not known yet: loads the module (once), fills every slot
// and returns the address of function `index`.
extern "C" void* nembor_module_function(const nembor::module::Module* module, std::size_t index);
