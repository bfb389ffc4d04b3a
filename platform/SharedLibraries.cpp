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

std::string SharedLibraryEntryName(const std::string& Name) {
    const size_t at = Name.rfind('@');
    if (Name.size() < 4 || Name[0] != '_' || at == std::string::npos || at < 2 || at + 1 == Name.size()) return Name;
    for (size_t i = at + 1; i < Name.size(); ++i)
        if (Name[i] < '0' || Name[i] > '9') return Name;
    return Name.substr(1, at - 1);
}

std::unique_ptr<TSharedLibrary> TSharedLibrary::Open(const std::string& FileName, std::string* Error) {
    if (!FileExists(FileName)) {
        if (Error) *Error = "file not found";
        return nullptr;
    }
    auto handle = std::make_unique<THandle>();
    dlerror();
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

TSharedLibrary::TEntry TSharedLibrary::Entry(const char* Name) const {
    dlerror();
    void* sym = dlsym(FHandle->Library, SharedLibraryEntryName(Name).c_str());
    return dlerror() ? nullptr : reinterpret_cast<TEntry>(sym);
}

} // namespace zx
