/*
 * Loads the remote library at run time, opens a session in it and fills the table of entry points
 * through which the rest of the program calls it. BindFourierRemoteLib must succeed before the
 * entries are usable, which Loaded shows; UnbindFourierRemoteLib empties the table, closes the
 * session and releases the library. The table is shared with callers, while the library object and
 * its close function stay private here.
 */
#include "external/FourierRemoteLib.h"

#include <memory>
#include <string>

#include "foundation/LogFile.h"
#include "platform/SharedLibraries.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Built on first use, so it is ready even if called while other files' globals are still being set
// up.
tCorvexFourierRemoteLib& Table() {
    static tCorvexFourierRemoteLib t;
    return t;
}

// Owns the loaded library. Close points into that library and must not be called after Library is
// released.
struct tBinding {
    std::unique_ptr<TSharedLibrary> Library;
    tCorvexFourierRemoteLib::tCloseRemoteLib* Close = nullptr;
};

tBinding& Binding() {
    static tBinding b;
    return b;
}

void ResetTable() {
    UnbindFourierRemoteLib();
    Table() = tCorvexFourierRemoteLib{};
}

// The function type F is deduced from the table field, so a field's declaration alone decides the
// signature its entry is called with.
template <class F> void BindEntry(const TSharedLibrary& Lib, F*& Entry, const char* Name) { Entry = Lib.Bind<F>(Name); }

} // namespace

tCorvexFourierRemoteLib& CorvexFourierRemoteLib() { return Table(); }

bool BindFourierRemoteLib(const tFourierRemoteEvents* Events) {
    tCorvexFourierRemoteLib& t = Table();
    // A second call keeps the existing session, and its Events are ignored.
    if (t.Loaded) return true;
    std::string why;
    std::unique_ptr<TSharedLibrary> lib = TSharedLibrary::Open(SharedLibraryFileName(FourierRemoteLibraryName), &why);
    if (!lib) {
        WriteLogLine("cannot load " + std::string(FourierRemoteLibraryName) + ": " + why, "FourierRemoteLib");
        return false;
    }
    auto* open = lib->Bind<tCorvexFourierRemoteLib::tOpenRemoteLib>("OpenRemoteLib");
    // A missing OpenRemoteLib and a refused open both end as handle 0. Returning then destroys
    // lib, and the shared table has not been touched.
    const int32_t handle = open ? open(Events) : 0;
    if (handle == 0) {
        WriteLogLine(std::string(FourierRemoteLibraryName) + " gives no handle", "FourierRemoteLib");
        return false;
    }
    // Entries are gathered in a local table and copied over in one go at the end, so Loaded never
    // appears in the shared table ahead of the entries.
    tCorvexFourierRemoteLib fresh;
    BindEntry(*lib, fresh.Connect, "Connect");
    BindEntry(*lib, fresh.Disconnect, "Disconnect");
    BindEntry(*lib, fresh.StartPluginStream, "StartPluginStream");
    BindEntry(*lib, fresh.StopPluginStream, "StopPluginStream");
    BindEntry(*lib, fresh.SelectChannel, "SelectChannel");
    BindEntry(*lib, fresh.SelectPluginInstance, "SelectPluginInstance");
    BindEntry(*lib, fresh.SendMouse, "SendMouse");
    BindEntry(*lib, fresh.SendControlMessages, "SendControlMessages");
    BindEntry(*lib, fresh.SendPluginMessages, "SendPluginMessages");
    BindEntry(*lib, fresh.SendCueMessages, "SendCueMessages");
    BindEntry(*lib, fresh.SendPluginTemplateMessages, "SendPluginTemplateMessages");
    BindEntry(*lib, fresh.BuildFragment, "BuildFragment");
    BindEntry(*lib, fresh.DecodeFrame, "DecodeFrame");
    BindEntry(*lib, fresh.ResyncShow, "ResyncShow");
    BindEntry(*lib, fresh.RequestState, "RequestState");
    BindEntry(*lib, fresh.DeleteCues, "DeleteCues");
    BindEntry(*lib, fresh.InsertCue, "InsertCue");
    BindEntry(*lib, fresh.CopyCue, "CopyCue");
    BindEntry(*lib, fresh.UpdateCue, "UpdateCue");
    BindEntry(*lib, fresh.LoadShow, "LoadShow");
    BindEntry(*lib, fresh.SaveShow, "SaveShow");
    BindEntry(*lib, fresh.SetSyncState, "SetSyncState");
    BindEntry(*lib, fresh.NewShow, "NewShow");
    BindEntry(*lib, fresh.SyncShow, "SyncShow");
    BindEntry(*lib, fresh.CreateUuid, "CreateUuid");
    BindEntry(*lib, fresh.SelectParameter, "SelectParameter");
    BindEntry(*lib, fresh.RenumberCues, "RenumberCues");
    BindEntry(*lib, fresh.SetCueNumbers, "SetCueNumbers");
    fresh.Handle = handle;
    fresh.Loaded = true;
    // Must come before the move on the next line, which leaves lib empty.
    Binding().Close = lib->Bind<tCorvexFourierRemoteLib::tCloseRemoteLib>("CloseRemoteLib");
    Binding().Library = std::move(lib);
    t = fresh;
    return true;
}

void UnbindFourierRemoteLib() {
    tBinding& b = Binding();
    // Saved first, because clearing the table wipes the handle that Close needs.
    const int32_t handle = Table().Handle;
    Table() = tCorvexFourierRemoteLib{};
    // The session is closed while the library is still loaded; the assignment below then releases
    // it. With nothing bound, Close is null and the whole call has no effect, so it may be
    // repeated.
    if (b.Close && handle != 0) b.Close(handle);
    b = tBinding{};
}

// The constant exists only for its initializer, which registers ResetTable at program start;
// nothing reads its value.
[[maybe_unused]] const bool FourierRemoteLibResetRegistered = RegisterUnitReset("FourierRemoteLib", &ResetTable);

} // namespace zx
