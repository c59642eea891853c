#pragma once
// Libraries bound at run time (the media library), and where the loader finds one.
#include <QString>

namespace kelvara::platform
{

// A library loaded with every symbol bound at once. It stays loaded for the rest of the run
// unless unloaded: a reader thread left busy in one of its calls must never find it gone.
class LoadedLibrary
{
  public:
    // The library at path; nothing loaded when it cannot be (IsLoaded false).
    static LoadedLibrary Load(const QString &path);
    bool IsLoaded() const { return handle_ != nullptr; }
    // The address of a symbol, or null.
    void *Symbol(const char *name) const;
    // For a library none of whose functions is in use.
    void Unload();

  private:
    void *handle_ = nullptr;
};

// Where the loader's own search finds the library of this file name, or empty.
QString LoaderPathOf(const char *soname);
// The file of the loaded library that holds address, or empty.
QString LibraryFileOf(const void *address);

} // namespace kelvara::platform
