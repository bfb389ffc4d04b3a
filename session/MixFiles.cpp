/*
 * Writes and reads the automation events as a file of their own, and connects the automation's
 * parts to session filing. Saving puts down a header, the events section and the header again;
 * loading checks the header, finds the section's address in it and reads the events from there.
 * Exceptions in either direction end as a message and an error number.
 * RegisterAutomationSectionOwners supplies the load and store routines for the sections, so it has
 * to run before session files are handled.
 */
#include "session/MixFiles.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "foundation/Globals_Models.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/Upward.h"
#include "platform/Exceptions.h"
#include "platform/MessageProc.h"
#include "session/Filing.h"
#include "snapshots/AutoChannels.h"
#include "snapshots/AutomationEvents.h"
#include "snapshots/AutomationPlay.h"
#include "snapshots/MixEditor.h"
#include "snapshots/MixPasses.h"

namespace zx {

namespace {

constexpr uint8_t EventsSectionID = 241;
constexpr uint8_t AutoModesSectionID = 214;
constexpr uint8_t MixPassesSectionID = 242;
constexpr uint8_t AutomationScopeSectionID = 204;
constexpr uint8_t SafeScopeSectionID = 205;
constexpr uint8_t MixEditorSectionID = 240;

// Looks for a system error code first, then an I/O error code; a code of 0 counts as none.
// Anything else becomes frNotWritten.
int32_t ErrorNumber(const std::exception& e) {
    if (const auto* os = dynamic_cast<const EOSError*>(&e); os && os->ErrorCode != 0) return os->ErrorCode;
    if (const auto* io = dynamic_cast<const EInOutError*>(&e); io && io->ErrorCode != 0) return io->ErrorCode;
    return frNotWritten;
}

// Seeks to the start itself, so it can be called again once sections follow the header.
void WriteMixHeader(tPXStream& S, const tFileHeader& H) {
    S.Seek(0, TSeekOrigin::soBeginning);
    const auto b = H.ToBytes();
    S.WriteBytes(b.data(), b.size());
}

class tMixFiles : public tMixFileCalls {
public:
    // The zx:: qualifier is needed: without it the name would find this member and the call would
    // recurse without end.
    int32_t SaveMixFile(const std::string& FileName) override { return zx::SaveMixFile(FileName); }
    int32_t LoadMixPassFile(uint16_t Number, const std::string& Caption) override {
        return zx::LoadMixPassFile(Number, Caption);
    }
};

// A static object, because its address is handed to the registration and has to stay valid
// afterwards.
tMixFiles& MixFiles() {
    static tMixFiles m;
    return m;
}

void LoadScope(tPXStream& S, tControllerScope& Scope) {
    std::array<uint8_t, tControllerScope::StoredSize> b{};
    S.ReadLen(b.data(), static_cast<uint16_t>(b.size()));
    Scope = tControllerScope::FromBytes(b.data());
}

void StoreScope(tPXStream& S, const tControllerScope& Scope) {
    const auto b = Scope.ToBytes();
    S.WriteLen(b.data(), static_cast<uint16_t>(b.size()));
}

} // namespace

int32_t SaveMixFile(const std::string& FileName) {
    try {
        tPXStream S(FileName, fmCreate);
        tFileHeader header;
        std::memcpy(header.Signature.data(), Globals().HeaderTemplates[hkMix].data(), HeaderTemplateSize);
        header.HeaderSize = FileHeaderSize;
        header.SoftwareVersion = Shared().ProgramBuild;
        S.Context.FileVersion = header.SoftwareVersion;
        S.Context.FileKind = fkMix;
        tSectionDirectory directory(S, header);
        // Takes up the header's room so that the events land behind it; the second write below
        // replaces it with the header as it stands after the section was registered.
        WriteMixHeader(S, header);
        RegisterSection(EventsSectionID);
        StoreAutomationEvents(S);
        RegisterSection(0);
        WriteMixHeader(S, header);
        S.Commit();
    } catch (const std::exception& e) {
        CallMessageProc(e.what());
        return ErrorNumber(e);
    }
    return 0;
}

// Leaves clearing the store to the caller, as LoadMixPassFile does. An incomplete event load shows
// a message but still returns 0, so the result alone does not tell whether every event arrived.
int32_t LoadMixFile(const std::string& FileName, const std::string& Caption) {
    tLoadProgress* progress = nullptr;
    try {
        tPXStream S(FileName, fmOpenRead);
        uint8_t kind = fkMix;
        uint8_t type = 0;
        tFileHeader header;
        if (const int32_t check = CheckSessionHeader(S, kind, type, header); check != frLoaded) return check;
        S.Context.FileVersion = header.SoftwareVersion;
        S.Context.FileConsoleType = type;
        S.Context.FileKind = fkMix;
        const int32_t entry = FindSection(EventsSectionID, header);
        if (entry == 0) return frNoSections;
        const int64_t at = header.ObjectAddresses[static_cast<size_t>(entry)];
        if (at < 0 || at > S.Size()) RaiseUnexpectedEnd(static_cast<uint64_t>(std::max<int64_t>(at, 0)));
        S.SetPosition(at);
        progress = RegisteredLoadProgress();
        if (progress) progress->ShowProgressForm(Caption.substr(0, 31), S.Size());
        const bool complete = LoadAutomationEvents(S);
        if (progress) progress->CloseProgressForm();
        // Cleared so that an exception from here on does not close the form a second time.
        progress = nullptr;
        if (!complete) CallMessageProc(AutomationNotLoadedMessage);
    } catch (const std::exception& e) {
        if (progress) progress->CloseProgressForm();
        CallMessageProc(e.what());
        const int32_t code = ErrorNumber(e);
        // An error without a number of its own comes back as 1, since frNotWritten would mislead
        // after a read.
        return code == frNotWritten ? 1 : code;
    }
    return 0;
}

// The store is emptied before the file is opened, so a failed load does not leave the previous
// pass's events. The editor reset and the chase run whatever the result, since the store has
// changed either way.
int32_t LoadMixPassFile(uint16_t Number, const std::string& Caption) {
    EventsList().ClearEvents();
    const int32_t result = LoadMixFile(MixPassFileName(CurrentMixSessionName(), Number), Caption);
    LastMixLoadResult() = result;
    ResetEditState();
    ChaseAutomation(TransportState().Timecode);
    return result;
}

void RegisterAutomationSectionOwners() {
    tUpward<tMixFileCalls>::Register(&MixFiles());
    RegisterAutomationCommands();

    RegisterSectionOwner(MixEditorSectionID, {LoadMixEditorSection, StoreMixEditorSection, {}});
    RegisterSectionOwner(AutomationScopeSectionID, {[](tPXStream& S) { LoadScope(S, ModuleRefs().AutomationScope); },
                                                    [](tPXStream& S) { StoreScope(S, ModuleRefs().AutomationScope); },
                                                    {}});
    RegisterSectionOwner(SafeScopeSectionID, {[](tPXStream& S) { LoadScope(S, SafeScope()); },
                                              [](tPXStream& S) { StoreScope(S, SafeScope()); }, {}});
    RegisterSectionOwner(AutoModesSectionID,
                         {[](tPXStream& S) {
                              S.CheckObjectID(AutoModesSectionID, "AutoModeList");
                              LoadAutoModeList(S);
                          },
                          [](tPXStream& S) {
                              S.WriteObjectID(AutoModesSectionID);
                              StoreAutoModeList(S);
                          },
                          {}});
    RegisterSectionOwner(MixPassesSectionID,
                         {[](tPXStream& S) {
                              // Console files carry no passes of their own.
                              if (S.Context.FileKind != fkSession) return;
                              S.CheckObjectID(MixPassesSectionID, "MixPassList");
                              ReplaceMixPassList(tMixPassList::Load(S));
                          },
                          [](tPXStream& S) {
                              S.WriteObjectID(MixPassesSectionID);
                              // Without a list an empty one is written, so the section still has
                              // content for tMixPassList::Load to read.
                              if (const tMixPassList* list = MixPassList()) list->Store(S);
                              else tMixPassList().Store(S);
                              // The pass files follow the session to its new name.
                              const std::string target = S.FileName();
                              // Saving over the open session or the startup session copies
                              // nothing; a save under another name copies the current mix
                              // session's pass files to it.
                              if (!target.empty() && target != Globals().SessionFile &&
                                  target != Globals().StartupSessionFile)
                                  CopyMixPassFiles(CurrentMixSessionName(), target);
                          },
                          {}});
    RegisterSectionOwner(EventsSectionID, {[](tPXStream& S) {
                                               // Other kinds of file are left here before anything
                                               // is read; mix files reach the same reader through
                                               // LoadMixFile.
                                               if (S.Context.FileKind != fkSession) return;
                                               if (!LoadAutomationEvents(S)) CallMessageProc(AutomationNotLoadedMessage);
                                           },
                                           StoreAutomationEvents, {}});
}

} // namespace zx
