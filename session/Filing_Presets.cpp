// The presets section reader with its replace-or-merge rule, and the preset libraries.
#include <memory>

#include "foundation/SessionState.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/MessageProc.h"
#include "session/Filing.h"
#include "snapshots/Presets.h"

namespace zx {

namespace {

int32_t LibraryErrorCode(const std::exception& e) {
    if (const auto* io = dynamic_cast<const EInOutError*>(&e); io && io->ErrorCode != 0) return io->ErrorCode;
    if (const auto* os = dynamic_cast<const EOSError*>(&e); os && os->ErrorCode != 0) return os->ErrorCode;
    return 1;
}

// Opens a library and checks its header; the stream is left at the presets section.
int32_t OpenLibrary(tPXStream& S) {
    uint8_t kind = fkLibrary;
    uint8_t type = 0;
    tFileHeader header;
    const int32_t check = CheckSessionHeader(S, kind, type, header);
    if (check != frLoaded) return check;
    S.Context.FileVersion = header.SoftwareVersion;
    S.Context.FileKind = fkLibrary;
    S.Context.FileConsoleType = 0;
    return frLoaded;
}

// A library's failure: its message shown, the progress display closed.
int32_t LibraryFailed(const std::exception& e) {
    CallMessageProc(e.what());
    if (tLoadProgress* p = RegisteredLoadProgress()) p->CloseProgressForm();
    return LibraryErrorCode(e);
}

} // namespace

void LoadPresetsSection(tPXStream& S) {
    S.CheckObjectID(PresetsObjectID, "PresetsList");
    // Read whole before anything running changes: a damaged section leaves the presets as
    // they were.
    std::unique_ptr<tPresetsList> loaded = tPresetsList::Load(S);
    tSessionState* running = SessionBeingReplaced();
    const tPresetsList* current = running ? running->FindPart<tPresetsList>() : FindPresetsList();
    const bool replace = S.Context.FileVersion < 116 || !current || current->Count() == 0 ||
                         PresetsGlobals().LoadClearsPresets;
    if (replace) {
        ReplacePresetsList(std::move(loaded));
    } else if (running) {
        // The session being replaced keeps its own presets until the load has succeeded.
        std::unique_ptr<tPresetsList> merged = current->Copy();
        MergePresets(*merged, *loaded);
        ReplacePresetsList(std::move(merged));
    } else {
        MergePresets(PresetsList(), *loaded);
    }
}

int32_t LoadPresetsFile(const std::string& FileName) {
    try {
        tPXStream S(FileName, fmOpenRead);
        const int32_t check = OpenLibrary(S);
        if (check != frLoaded) return check;
        LoadPresetsSection(S);
    } catch (const std::exception& e) {
        return LibraryFailed(e);
    }
    return frLoaded;
}

int32_t CountLibraryPresets(const std::string& FileName, tPresetCounts& Counts) {
    try {
        tPXStream S(FileName, fmOpenRead);
        const int32_t check = OpenLibrary(S);
        if (check != frLoaded) return check;
        S.CheckObjectID(PresetsObjectID, "PresetsList");
        const std::unique_ptr<tPresetsList> list = tPresetsList::Load(S);
        for (const tPreset* p : *list) CountPreset(*p, Counts);
    } catch (const std::exception& e) {
        return LibraryFailed(e);
    }
    return frLoaded;
}

} // namespace zx
