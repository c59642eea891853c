/*
 * Wraps dlopen, dlsym and dlclose in a handle that stays null when loading fails, and asks the
 * dynamic loader which file a library name or an address resolves to.
 */
#include "platform/SharedLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <link.h>

namespace kelvara::platform
{

LoadedLibrary LoadedLibrary::Load(const QString &path)
{
    LoadedLibrary lib;
    // RTLD_NOW resolves every symbol here, so a missing one fails the load instead of a later
    // call; RTLD_LOCAL keeps its symbols out of other libraries' lookups.
    lib.handle_ = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    return lib;
}

void *LoadedLibrary::Symbol(const char *name) const
{
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

void LoadedLibrary::Unload()
{
    if (handle_)
        ::dlclose(handle_);
    // Reset after closing, so a second Unload does nothing and IsLoaded turns false.
    handle_ = nullptr;
}

QString LoaderPathOf(const char *soname)
{
    void *handle = ::dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return {};
    QString path;
    link_map *map = nullptr;
    // A failed dlinfo or an empty l_name leaves the path empty.
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
        path = QFileInfo(QFile::decodeName(map->l_name)).absoluteFilePath();
    ::dlclose(handle);
    return path;
}

QString LibraryFileOf(const void *address)
{
    Dl_info where{};
    // dladdr returns 0 when the address lies in no loaded object.
    if (!::dladdr(address, &where) || !where.dli_fname)
        return {};
    return QFile::decodeName(where.dli_fname);
}

} // namespace kelvara::platform
