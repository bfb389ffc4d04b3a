#pragma once
// The outside libraries the program binds late: a library is a file beside the program,
// opened on first need; an entry it lacks binds to null, and a library that is missing or
// cannot be loaded opens to null, so that its callers take their "not available" paths.
#include <cstdint>
#include <memory>
#include <string>

namespace zx {

// The file of an outside library named as the system names it ("CueRelay.dll"): in the
// program's folder, "lib" + the name without its extension + ".so".
std::string SharedLibraryFileName(const std::string& Name);

class TSharedLibrary {
public:
    // Null when the file is missing or is no loadable library (the loader's reason in Error).
    static std::unique_ptr<TSharedLibrary> Open(const std::string& FileName, std::string* Error = nullptr);
    ~TSharedLibrary();
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    // The entry point of that name as a function of type F; null when the library has none.
    template <class F> F* Bind(const char* Name) const { return reinterpret_cast<F*>(Entry(Name)); }
    const std::string& FileName() const { return FFileName; }
    // The loader's handle as a number, for the log.
    uintptr_t NativeHandle() const;

private:
    struct THandle;
    using TEntry = void (*)();
    TSharedLibrary(std::unique_ptr<THandle> Handle, std::string FileName);
    TEntry Entry(const char* Name) const;

    std::unique_ptr<THandle> FHandle;
    std::string FFileName;
};

} // namespace zx
