#include "platform/core/BackendModule.h"

#include "platform/core/BackendModuleNames.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace nembor::module {

namespace {

// Every module of this build, then null.
constexpr const char* moduleNames[] = {NEMBOR_BACKEND_MODULE_NAMES nullptr};

// Re-entered when a module's own start-up code calls an entry of its layer.
std::recursive_mutex& lock() {
    static std::recursive_mutex mutex;
    return mutex;
}

QString moduleFile(const char* name) {
    return QStringLiteral("nembor-%1.so").arg(QLatin1String(name));
}

// The folder of the library this code is in: modules are installed beside it.
QString moduleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&nembor_module_function), &info) == 0 || !info.dli_fname) return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalPath();
}

QString modulePath(const char* name) {
    return moduleFolder() + QLatin1Char('/') + moduleFile(name);
}

// The caller waits for a function whose result cannot be made up, so the program stops, saying why.
// Straight to standard error: a message handler may buffer, and nothing runs after this.
[[noreturn]] void refuse(const char* name, const QString& why) {
    const QByteArray text =
        QStringLiteral("Kavrel Nembor cannot load its module %1 (%2). The installation is incomplete; "
                       "install Kavrel Nembor again.\n")
            .arg(moduleFile(name), why)
            .toLocal8Bit();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

void load(const Module& module) {
    const QString path = modulePath(module.name);
    // Never unloaded: pictures and buffers the module hands out keep pointers to its code.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) refuse(module.name, QString::fromLocal8Bit(dlerror()));
    for (std::size_t i = 0; i < module.count; ++i) {
        void* function = dlsym(handle, module.symbols[i]);
        if (!function)
            refuse(module.name, QStringLiteral("%1 lacks %2: it belongs to another build")
                                    .arg(path, QLatin1String(module.symbols[i])));
        __atomic_store_n(&module.slots[i], function, __ATOMIC_RELEASE);
    }
}

} // namespace

bool isLoaded(const char* name) {
    const QString path = modulePath(name);
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!handle) return false;
    dlclose(handle);
    return true;
}

bool modulesBuilt() {
    return moduleNames[0] != nullptr;
}

QStringList missingModules() {
    QStringList missing;
    for (const char* const* name = moduleNames; *name; ++name)
        if (const QString path = modulePath(*name); !QFileInfo(path).isFile()) missing << path;
    return missing;
}

} // namespace nembor::module

extern "C" void* nembor_module_function(const nembor::module::Module* module, std::size_t index) {
    const std::lock_guard locked(nembor::module::lock());
    if (!__atomic_load_n(&module->slots[index], __ATOMIC_ACQUIRE)) nembor::module::load(*module);
    return module->slots[index];
}
