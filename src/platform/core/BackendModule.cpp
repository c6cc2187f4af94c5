#include "platform/core/BackendModule.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <string>

namespace nembor::module {

namespace {

// The folders a module may be in, in the order they are tried.
QStringList moduleFolders() {
    QStringList folders;
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!program.isEmpty())
        folders << QDir(QFileInfo(program).absolutePath()).filePath(QStringLiteral("../lib/kavrel-nembor"));
#ifdef NEMBOR_BUILD_MODULE_DIR
    folders << QStringLiteral(NEMBOR_BUILD_MODULE_DIR);
#endif
    return folders;
}

[[noreturn]] void refuse(const char* name, const QString& why) {
    qFatal("Kavrel Nembor cannot load its module nembor-%s (%s); the installation is incomplete.", name,
           qPrintable(why));
}

const Table& open(const char* name, const char* entryList, std::size_t count) {
    const QString file = QStringLiteral("nembor-%1.so").arg(QLatin1String(name));
    QStringList tried;
    for (const QString& folder : moduleFolders()) {
        const QString path = QDir::cleanPath(QDir(folder).filePath(file));
        if (!QFileInfo::exists(path)) {
            tried << path;
            continue;
        }
        // Never unloaded: pictures and buffers the module hands out keep pointers to its code.
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle) refuse(name, QString::fromLocal8Bit(dlerror()));
        using TableFunction = const Table* (*)();
        const auto tableOf = reinterpret_cast<TableFunction>(dlsym(handle, "nembor_module_table"));
        const Table* table = tableOf ? tableOf() : nullptr;
        if (!table || std::strcmp(table->name, name) != 0)
            refuse(name, QStringLiteral("%1 is not one of its modules").arg(path));
        if (table->count != count || std::strcmp(table->entryList, entryList) != 0)
            refuse(name, QStringLiteral("%1 belongs to another build").arg(path));
        return *table;
    }
    refuse(name, QStringLiteral("not found as %1").arg(tried.join(QStringLiteral(" or "))));
}

} // namespace

const Table& load(const char* name, const char* entryList, std::size_t count) {
    static QMutex lock;
    static std::map<std::string, const Table*> loaded; // guarded by lock
    const QMutexLocker locker(&lock);
    const Table*& table = loaded[name];
    if (!table) table = &open(name, entryList, count);
    return *table;
}

} // namespace nembor::module
