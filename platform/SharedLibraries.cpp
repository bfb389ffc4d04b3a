/*
 * Loads a library with dlopen and finds its entries with dlsym; the THandle closes it when the
 * TSharedLibrary goes. Objects come only from Open, after a successful load, so the other methods
 * use the handle unchecked. Bound functions must not be called once the object is destroyed.
 */
#include "platform/SharedLibraries.h"

#include <dlfcn.h>

#include "platform/Files.h"

namespace zx {

struct TSharedLibrary::THandle {
    void* Library = nullptr;
    ~THandle() {
        if (Library) dlclose(Library);
    }
};

std::string SharedLibraryFileName(const std::string& Name) {
    std::string base = ExtractFileName(Name);
    const std::string ext = ExtractFileExt(base);
    if (!ext.empty()) base.resize(base.size() - ext.size());
    return ProgramFolder() + "lib" + base + ".so";
}

std::unique_ptr<TSharedLibrary> TSharedLibrary::Open(const std::string& FileName, std::string* Error) {
    if (!FileExists(FileName)) {
        if (Error) *Error = "file not found";
        return nullptr;
    }
    auto handle = std::make_unique<THandle>();
    dlerror();
    // RTLD_NOW makes an unresolved function fail here rather than at its first call.
    handle->Library = dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle->Library) {
        const char* why = dlerror();
        if (Error) *Error = why ? why : "cannot be loaded";
        return nullptr;
    }
    return std::unique_ptr<TSharedLibrary>(new TSharedLibrary(std::move(handle), FileName));
}

TSharedLibrary::TSharedLibrary(std::unique_ptr<THandle> Handle, std::string FileName)
    : FHandle(std::move(Handle)), FFileName(std::move(FileName)) {}

TSharedLibrary::~TSharedLibrary() = default;

uintptr_t TSharedLibrary::NativeHandle() const { return reinterpret_cast<uintptr_t>(FHandle->Library); }

TSharedLibrary::TEntry TSharedLibrary::Entry(const char* Name) const {
    // Clears any older error, because the dlerror after the lookup, not the pointer, decides
    // whether the entry was found.
    dlerror();
    void* sym = dlsym(FHandle->Library, Name);
    return dlerror() ? nullptr : reinterpret_cast<TEntry>(sym);
}

} // namespace zx
