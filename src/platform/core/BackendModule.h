#pragma once

// Back-end modules: the code of a platform layer that calls a heavy library (FFmpeg, OpenCV,
// Tesseract, PocketSphinx) is built as a shared object of our own, nembor-<name>.so, and loaded
// the first time the layer is used, so that starting the program maps only Qt and what the
// program itself needs. The layer's public headers do not change: its static library keeps the
// functions that need no back-end and defines the others as forwards into the module.
//
// A layer declares its entries once, as a list of (name, function) pairs, and builds on it:
//
//     #define NEMBOR_OCR_ENTRIES(X) X(recognizeText, &nembor::recognizeText)
//     NEMBOR_MODULE_ENTRIES(ocr, "ocr", NEMBOR_OCR_ENTRIES)  // in a header both sides include
//     NEMBOR_MODULE_TABLE(ocr, NEMBOR_OCR_ENTRIES)           // in one source of the module
//     ... recognizeText(picture) { return module::ocr::call<module::ocr::Entry::recognizeText>(picture); }
//
// The module's table holds one function per entry that calls the module's own definition; a
// forward in the static library calls it through the table with the same arguments. Member
// functions take the object as their first argument. Both sides see the same declarations, so an
// entry whose signature changes breaks the build of both, and the table's text (the list itself)
// is compared when the module is loaded, so a module from another build is refused with a
// sentence rather than called wrongly.
//
// Where modules are looked for: <program's folder>/../lib/kavrel-nembor (the installed layout,
// and the build folder's own programs), then the build folder's module folder (tests and
// benchmarks, which live deeper in the build folder). A module that cannot be loaded ends the
// program with a sentence naming it: the installation is incomplete and nothing can go on.
//
// Threads: any thread may call through a module; the first call loads it, once.

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace nembor::module {

// What a module hands out: its name, the text of its entry list and one function per entry.
struct Table {
    const char* name;
    const char* entryList;
    std::size_t count;
    void (*const* entries)();
};

// The table of module `name` (nembor-<name>.so), loaded on the first call. `entryList` is the
// text the caller was built with; a module built from another list is refused.
const Table& load(const char* name, const char* entryList, std::size_t count);

// Calls a function through a pointer-sized slot. One specialisation per kind of function.
template <auto F> struct Thunk;

template <class R, class... A, bool N, R (*F)(A...) noexcept(N)> struct Thunk<F> {
    static R call(A... args) { return F(std::forward<A>(args)...); }
};
template <class C, class R, class... A, bool N, R (C::*F)(A...) noexcept(N)> struct Thunk<F> {
    static R call(C* self, A... args) { return (self->*F)(std::forward<A>(args)...); }
};
template <class C, class R, class... A, bool N, R (C::*F)(A...) const noexcept(N)> struct Thunk<F> {
    static R call(const C* self, A... args) { return (self->*F)(std::forward<A>(args)...); }
};

template <auto F> using Slot = decltype(&Thunk<F>::call);

} // namespace nembor::module

// Declares, in nembor::module::<Name>, the enumeration Entry of a list of entries, the module's
// table (loaded on first use) and call<Entry>(arguments...).
#define NEMBOR_MODULE_ENTRY_NAME(name, function) name,
#define NEMBOR_MODULE_ENTRY_FUNCTION(name, function)                                                         \
    template <> struct EntryFunction<Entry::name> { static constexpr auto value = function; };
#define NEMBOR_MODULE_ENTRY_TEXT(name, function) name = function;
#define NEMBOR_MODULE_STRINGIFY_EXPANDED(...) #__VA_ARGS__
#define NEMBOR_MODULE_STRINGIFY(...) NEMBOR_MODULE_STRINGIFY_EXPANDED(__VA_ARGS__)

#define NEMBOR_MODULE_ENTRIES(Name, moduleName, LIST)                                                        \
    namespace nembor::module::Name {                                                                         \
    enum class Entry : std::size_t { LIST(NEMBOR_MODULE_ENTRY_NAME) entryCount };                            \
    template <Entry> struct EntryFunction;                                                                   \
    LIST(NEMBOR_MODULE_ENTRY_FUNCTION)                                                                       \
    inline constexpr const char* name = moduleName;                                                          \
    inline constexpr const char* entryList = NEMBOR_MODULE_STRINGIFY(LIST(NEMBOR_MODULE_ENTRY_TEXT));        \
    inline const ::nembor::module::Table& table() {                                                          \
        static std::atomic<const ::nembor::module::Table*> loaded{nullptr};                                  \
        const ::nembor::module::Table* t = loaded.load(std::memory_order_acquire);                           \
        if (!t) {                                                                                            \
            t = &::nembor::module::load(name, entryList, std::size_t(Entry::entryCount));                    \
            loaded.store(t, std::memory_order_release);                                                      \
        }                                                                                                    \
        return *t;                                                                                           \
    }                                                                                                        \
    template <Entry E, class... A> decltype(auto) call(A&&... args) {                                        \
        using SlotType = ::nembor::module::Slot<EntryFunction<E>::value>;                                    \
        const auto slot = reinterpret_cast<SlotType>(table().entries[std::size_t(E)]);                       \
        return slot(std::forward<A>(args)...);                                                               \
    }                                                                                                        \
    }

// The module's side: its table and the one exported symbol the loader looks up.
#define NEMBOR_MODULE_TABLE_ENTRY(name, function)                                                            \
    reinterpret_cast<void (*)()>(&::nembor::module::Thunk<function>::call),

#define NEMBOR_MODULE_TABLE(Name, LIST)                                                                      \
    namespace nembor::module::Name {                                                                         \
    static void (*const entries[])() = {LIST(NEMBOR_MODULE_TABLE_ENTRY)};                                    \
    static_assert(std::size(entries) == std::size_t(Entry::entryCount));                                     \
    static const ::nembor::module::Table moduleTable{name, entryList, std::size(entries), entries};          \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) const ::nembor::module::Table* nembor_module_table() { \
        return &::nembor::module::Name::moduleTable;                                                         \
    }
