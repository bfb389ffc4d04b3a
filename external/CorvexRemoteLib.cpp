/*
 * Loads the remote-control library, binds its entries into one process-wide table and creates the
 * interface through which both sides talk. LoadDLL comes first: it checks the binding version,
 * opens the library and binds the entries. CreateRemoteLibInterface then hands over the callback
 * tables and keeps the returned handle. The bound flag is set only after the last entry is found,
 * and version text and interface creation depend on it.
 */
#include "external/CorvexRemoteLib.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "external/RemoteCallbacks.h"
#include "external/RemoteDLLHub.h"
#include "foundation/FormCalls.h"
#include "foundation/LogFile.h"
#include "platform/Files.h"
#include "platform/SharedLibraries.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Owns what has to outlive single calls: the opened library, into which the bound entry pointers
// lead, and the callback tables handed to it.
struct tRemoteBinding {
    std::unique_ptr<TSharedLibrary> Library;
    // Every set handed to the library stays: it may call any of them until the program ends.
    std::vector<std::unique_ptr<tRemoteCallbackTables>> Tables;
};

tRemoteBinding& RemoteBinding() {
    static tRemoteBinding b;
    return b;
}

// Entries, flags and library go together, so that no bound flag or entry pointer outlives the
// library it belongs to.
void ResetRemoteLib() {
    CorvexRemoteLib() = tCorvexRemoteLib{};
    RemoteLibState() = tRemoteLibState{};
    RemoteBinding() = tRemoteBinding{};
}

std::string RemoteHex8(uintptr_t v) {
    char s[16];
    // Only the low 32 bits are shown, padded to eight digits: 0x1A2B gives "00001A2B".
    std::snprintf(s, sizeof s, "%.8X", static_cast<unsigned>(v & 0xFFFFFFFFu));
    return s;
}

// Binds one entry; false (with the hub line) when the library lacks it.
template <class F> bool BindRemoteEntry(const TSharedLibrary& Lib, F*& Entry, const char* Name) {
    Entry = Lib.Bind<F>(Name);
    if (Entry) return true;
    RemoteHubLog(RemoteLogError, std::string("Failed to bind ") + Name);
    return false;
}

} // namespace

tCorvexRemoteLib& CorvexRemoteLib() {
    static tCorvexRemoteLib t;
    return t;
}

tRemoteLibState& RemoteLibState() {
    static tRemoteLibState s;
    return s;
}

// The presence check and every load name the same file, so that a library of that name
// elsewhere on the search path is never the one loaded.
std::string CorvexRemoteLibFileName() { return SharedLibraryFileName(CorvexRemoteLibraryName); }
bool CorvexRemoteLibPresent() { return FileExists(CorvexRemoteLibFileName()); }

int32_t GetRemoteBindingVersion() {
    // This handle is local, so the library is let go on return; LoadDLL opens it again for
    // keeping.
    std::unique_ptr<TSharedLibrary> lib = TSharedLibrary::Open(CorvexRemoteLibFileName());
    if (!lib) return -1;
    auto* version = lib->Bind<tCorvexRemoteLib::tGetBindingVersion>("GetBindingVersion");
    if (!version) return -2;
    return version();
}

bool LoadDLL() {
    tRemoteLibState& s = RemoteLibState();
    if (s.RemoteLibBound) return true;
    const int32_t version = GetRemoteBindingVersion();
    // The failure results -1 and -2 differ from the expected version too, so a library that cannot
    // be opened or asked takes this same path.
    if (version != RemoteBindingVersion) {
        FormCalls().ShowInformation(
            "Incorrect Remote DLL version\r\nThe CorvexRemoteLib DLL does not work with this version of the console "
            "software and has been disabled!\r\nPlease update the CorvexRemoteLib DLL to the latest supported version.",
            0);
        char line[96];
        std::snprintf(line, sizeof line, "Wrapper binding version returned %d, expected %d", version,
                      RemoteBindingVersion);
        RemoteHubLog(RemoteLogInfo, line);
        s.RemoteLibEnabled = false;
        return false;
    }
    tRemoteBinding& b = RemoteBinding();
    // A library kept from an earlier attempt that failed at a missing entry is used again.
    if (!b.Library) b.Library = TSharedLibrary::Open(CorvexRemoteLibFileName());
    if (!b.Library) {
        s.RemoteLibBound = false;
        return false;
    }
    WriteLogLine("Loaded Remote DLL Handle at " + RemoteHex8(b.Library->NativeHandle()), "Remote DLL", "RemoteDLLWrapper",
                 "LoadDLL");
    tCorvexRemoteLib& t = CorvexRemoteLib();
    const TSharedLibrary& lib = *b.Library;
// Expands to one bind per listed entry, in list order. The first missing name ends LoadDLL with
// the bound flag still false, although the entries before it are already filled.
#define ZX_REMOTE_BIND(Name, ...) \
    if (!BindRemoteEntry(lib, t.Name, #Name)) return false;
    ZX_CORVEX_REMOTE_ENTRIES(ZX_REMOTE_BIND)
#undef ZX_REMOTE_BIND
    s.RemoteLibBound = true;
    return true;
}

std::string GetRemoteLibVersionText() {
    const tCorvexRemoteLib& t = CorvexRemoteLib();
    if (!RemoteLibState().RemoteLibBound || !t.FillVersionInfo) return {};
    int32_t major = 0, minor = 0, release = 0, build = 0;
    // The library reports success as 0; any other result gives an empty text.
    if (t.FillVersionInfo(&major, &minor, &release, &build) != 0) return {};
    char s[64];
    std::snprintf(s, sizeof s, "%d.%d.%d.%d", major, minor, release, build);
    return s;
}

tRemoteHandle CreateRemoteLibInterface() {
    tCorvexRemoteLib& t = CorvexRemoteLib();
    if (!RemoteLibState().RemoteLibBound || !t.CreateRemoteInterface) return 0;
    auto tables = std::make_unique<tRemoteCallbackTables>();
    FillRemoteCallbackTables(*tables);
    // The reference is taken before the move below. It stays valid because the tables live on the
    // heap and the vector moves only their owning pointers when it grows.
    const tRemoteCallbackTables& handed = *tables;
    // Stored before the library is called, so the tables already have their lasting owner when the
    // library first sees their addresses.
    RemoteBinding().Tables.push_back(std::move(tables));
    t.Interface = t.CreateRemoteInterface(&handed.Commands, &handed.Surfaces, &handed.Sockets, &handed.Video);
    return t.Interface;
}

const tRemoteCallbackTables* RemoteCallbackTables() {
    const auto& tables = RemoteBinding().Tables;
    return tables.empty() ? nullptr : tables.back().get();
}

bool RemoteInterfaceUsable() { return RemoteLibState().RemoteLibLoaded && RemoteLibState().RemoteLibBound; }

// Takes the load and creation steps in their required order, then sets the flags that the hub's
// calls test.
bool BindRemoteInterfaceForTests() {
    tRemoteLibState& s = RemoteLibState();
    if (!LoadDLL()) return false;
    CreateRemoteLibInterface();
    s.RemoteLibEnabled = true;
    s.RemoteLibLoaded = true;
    s.RemoteMetersEnabled = true;
    return true;
}

[[maybe_unused]] const bool CorvexRemoteLibResetRegistered = RegisterUnitReset("CorvexRemoteLib", &ResetRemoteLib);

} // namespace zx
