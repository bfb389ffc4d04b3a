// The converter's save: a fresh copy of the loaded session is converted for the chosen
// destination, step by step in a fixed order, and stored with the session writer. Only a
// successful save puts the converted session in place; a failed one leaves the loaded
// session, and everything else the conversion touched, as it was.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "foundation/Banks.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Globals_Models.h"
#include "foundation/MacroCalls.h"
#include "foundation/RTControls.h"
#include "foundation/Controller.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "foundation/Utils.h"
#include "modules/VantleModules.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/MessageProc.h"
#include "session/forms/ChannelGrid.h"
#include "session/Filing.h"
#include "session/forms/MainUnit.h"
#include "session/MainUnit_Convert.h"
#include "session/forms/MainUnit_p.h"
#include "session/PlayerCalls.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// ---- Designed values ----

// The default bus mode of a 96 kHz destination; 14 and 19 take the one chosen on the form.
struct tBusModeRow {
    uint8_t ConsoleType;
    uint8_t BusMode;
};
constexpr tBusModeRow Default96kHzBusModes[] = {
    {14, 8}, {15, 4}, {16, 4}, {17, 4}, {18, 4}, {19, 8}, {20, 8},
    {21, 8}, {22, 4}, {23, 8}, {24, 8}, {25, 8}, {26, 8}, {27, 8},
};

// Channel types that exist only with the branded processing: nodal processors and Cargo racks.
constexpr uint8_t VantleOnlyChannelTypes[] = {20, 21, 22, 23, 24};
constexpr const char* CargoRackSocketGroup = "Cargo Rack";

// Destinations that keep their own LCD colours when the banks are rebuilt.
constexpr uint8_t OwnLCDColourModels[] = {23, 25, 26, 27};

constexpr const char* SavingMessage = "Please wait - saving session as ";
constexpr const char* SaveErrorMessage = "Error saving session : ";
constexpr int64_t ProgressRange = 100;

template <size_t N> bool IsIn(const uint8_t (&Set)[N], uint8_t Value) {
    return std::find(std::begin(Set), std::end(Set), Value) != std::end(Set);
}

// The progress form of a save: open while the object lives, closed also after a failure.
class tSaveProgressForm {
public:
    explicit tSaveProgressForm(const std::string& aFilename) : FDisplay(RegisteredLoadProgress()) {
        if (!FDisplay) {
            NoteUnregisteredCall("ShowProgressForm");
            return;
        }
        FDisplay->ShowProgressForm(SavingMessage + aFilename, ProgressRange);
    }
    ~tSaveProgressForm() {
        if (FDisplay) FDisplay->CloseProgressForm();
    }
    tSaveProgressForm(const tSaveProgressForm&) = delete;
    tSaveProgressForm& operator=(const tSaveProgressForm&) = delete;

    void Position(int64_t Position) {
        if (FDisplay) FDisplay->UpdatePosition(Position);
    }

private:
    tLoadProgress* FDisplay;
};

// What a conversion changes outside the session state: the model's program globals, the
// snapshot switches, the grid's marks and the branded-processing pool. A failed save puts
// them back.
struct tProgramStateBefore {
    tGlobals Program = Globals();
    tSnapshotGlobals Snapshots = SnapshotGlobals();
    tChannelGridGlobals Grid = ChannelGridGlobals();
    tVantleChannelAllocator Pool = VantleChannelAllocator();

    void Restore() const {
        Globals() = Program;
        SnapshotGlobals() = Snapshots;
        ChannelGridGlobals() = Grid;
        VantleChannelAllocator() = Pool;
    }
};

// The controller values that differ between two consoles read from the same file: what
// the user changed on the loaded one (the grid's Tamblor switches). They reach the copy
// the way they reached the original.
void TakeChangedControllerValues(const tConsole& From, tConsole& To) {
    for (const tGroup* g : From)
        for (const tChannel* ch : *g) {
            tChannel* copy = To.FindChannelID(ch->DataRec.ID);
            if (!copy) continue;
            for (const tModule* m : *ch)
                for (const tController* c : *m) {
                    tController* target = copy->FindController(c->ID);
                    if (target && target->NextValue != c->NextValue) target->NonSurfaceInputToAll(0, c->NextValue);
                }
        }
}

// Reads a fresh copy of the loaded session from its file's bytes into a new session state
// and puts it in place; returns the loaded one. The copy takes over what the loaded one got
// after its load: its file name, records and flags, and the user's controller changes.
std::unique_ptr<tSessionState> SwapInFreshCopy() {
    tSessionState& loaded = Session();
    std::vector<uint8_t> bytes;
    uint8_t kind = fkDetect;
    if (const auto* source = loaded.FindPart<tSessionSourcePart>(); source && !source->Bytes.empty()) {
        bytes = source->Bytes;
        kind = source->FileKind;
    } else {
        bytes = ReadFileBytes(loaded.SessionFileName);
    }
    tPXStream S(std::move(bytes));
    S.Context.ConsoleType = loaded.ConsoleType;
    S.Context.ConsoleVariant = loaded.ConsoleVariant;

    // The reader frees the state it replaces: it gets a stand-in with what it takes over, and
    // the loaded state stays aside, untouched.
    auto standIn = std::make_unique<tSessionState>();
    standIn->ConsoleType = loaded.ConsoleType;
    standIn->ConsoleVariant = loaded.ConsoleVariant;
    standIn->ConsoleVariantFlags = loaded.ConsoleVariantFlags;
    standIn->ConsoleMap.ConsoleOptions = loaded.ConsoleMap.ConsoleOptions;
    // A file without the MIDI device table keeps the loaded session's.
    if (const auto* devices = loaded.FindPart<tMIDIDevices>()) standIn->Part<tMIDIDevices>().Table = devices->Table;
    std::unique_ptr<tSessionState> original = SwapSession(std::move(standIn));
    const int32_t result = LoadSessionStream(S, original->SessionFileName, kind, false);
    if (result != frLoaded) {
        SwapSession(std::move(original));
        throw EInOutError("Cannot load file " + Session().SessionFileName);
    }

    tSessionState& copy = Session();
    copy.SessionFileName = original->SessionFileName;
    tConsoleMapGlobals& cg = copy.ConsoleMap;
    const tConsoleMapGlobals& og = original->ConsoleMap;
    cg.ConsoleRec = og.ConsoleRec;
    cg.ConsoleOptions = og.ConsoleOptions;
    cg.TheatreFlag = og.TheatreFlag;
    cg.BroadcastFlag = og.BroadcastFlag;
    cg.ModelExtensionFlag = og.ModelExtensionFlag;
    // The copy's recalled values are processed first, as the loaded session's were after its
    // load: compared half-way, values that follow others (a pan's position button) would
    // look changed, and taking them over would act on them.
    ProcessInputQueue();
    if (original->Console && copy.Console) TakeChangedControllerValues(*original->Console, *copy.Console);
    ProcessInputQueue();
    return original;
}

// The conversion of the running session for the destination chosen on the form, in place.
// The order is relied on: deletions before additions and before the renumbering, which
// closes the gaps they leave; snapshots updated before the renumbering rewrites their
// channel IDs; the destination made the current type only after every step that tests the
// source type; banks rebuilt after the renumbering.
void ConvertSession(TMainForm& Form, tSaveProgressForm& Progress) {
    const tMainUnitGlobals& mu = MainUnit();
    const uint8_t dest = mu.DestConsoleType;
    const uint8_t source = Session().ConsoleType;
    const bool wasVantle = VantleProcessingEnabled();
    const bool differentHardware = dest != source && !SameHardware(source, dest);
    const bool destVantle = HasVantleProcessing(dest);
    tConsoleMapGlobals& cg = ConsoleMapGlobals();
    uint32_t deleteMask = 0;

    Session().VantleProcessing = destVantle;
    Globals().HighestFixedBankRow = HighestFixedBankRowFor(dest);

    if (differentHardware) ConvertLocalIO();

    if (!destVantle) {
        for (uint8_t t : VantleOnlyChannelTypes) ChannelGridGlobals().DeletionSets[size_t(t - 1)].set();
        for (tSocketGroupList* list : {&InputSocketGroups(), &OutputSocketGroups()})
            if (const int32_t i = list->IndexOf(CargoRackSocketGroup); i >= 0) list->Delete(i);
    }

    ProcessInputQueue();
    Progress.Position(5);
    Form.DeleteChannels();
    Progress.Position(10);
    Form.AddChannels();
    Progress.Position(20);
    if (InConsoleFamilyA(source) && !InConsoleFamilyA(dest)) Form.AddFilterModules();
    if (destVantle && !wasVantle) Form.AddTamblorModules();
    Progress.Position(30);
    Form.UpdateFourierData();
    Form.UpdateSnapshots(wasVantle);
    Form.ConvertIDs();
    ConvertInsertSends();
    Progress.Position(40);

    tConsoleRec& rec = cg.ConsoleRec;
    if (mu.Dest96kHz) {
        rec.BussingMode = (dest == 14 || dest == 19) ? mu.DestBusMode : Default96kHzBusMode(dest);
        rec.SampleFrequency = 96000.0f;
    } else {
        rec.BussingMode = 1;
        rec.SampleFrequency = 48000.0f;
    }

    ConvertRacks();
    ConvertSyncSources();
    Progress.Position(50);

    if (!cg.BroadcastFlag && mu.DestExtension == 3) {
        AddBussToBussMatrixes();
        KeepTalkbackSendLevels();
    }
    if (!cg.TheatreFlag && mu.DestExtension == 2) {
        cg.TheatreFlag = true;
        CreateTheatreFaderModules();
        SnapshotList().ConvertToTheatreFaderModules();
    } else if (cg.TheatreFlag && mu.DestExtension != 2) {
        deleteMask = TheatreFaderModuleTypes;
        KeepTheatreFaderLevels();
        if (RefListExists(tRefList::Players)) PlayerCalls().DeleteAllPlayers(10, 0, 0, false);
        cg.TheatreFlag = false;
    }
    if (wasVantle && !destVantle) deleteMask |= TamblorModuleTypes;
    Progress.Position(60);

    if (deleteMask != 0) SnapshotList().DeleteModules(deleteMask);

    SetConsoleFolder(dest, "");
    // The converter writes no settings file.
    Globals().SettingsFile.clear();
    // The console type says it from now on.
    Session().VantleProcessing.reset();
    Session().ConsoleVariant = ConsoleVariantFor(mu.DestExtension == 4 ? extModelExtension : 0, dest);
    SetBankRows(dest);
    cg.TheatreFlag = mu.DestExtension == 2;
    cg.BroadcastFlag = mu.DestExtension == 3;
    cg.ModelExtensionFlag = mu.DestExtension == 4;
    Progress.Position(70);

    if (differentHardware) {
        SetSurfaceSectionCount();
        // The layer names of every surface.
        Session().SurfaceLayerBlock.fill(0);
        if (tConsole* console = Console()) console->BuildBanks();
        if (!IsIn(OwnLCDColourModels, dest)) ConvertLCDColours(source);
    } else if (tChannelBanks* banks = ChannelBanks()) {
        banks->CheckClearedBanks();
    }

    if (!cg.TheatreFlag && (dest == 16 || dest == 18)) {
        tSnapshotGlobals& sg = SnapshotGlobals();
        sg.SnapshotAutoUpdate = false;
        sg.SnapshotAutoUpdateRequest = false;
        sg.TheatreAutoUpdateOption = false;
    }

    if (dest == 26) {
        if (source == 22 || source == 23) rec.BridgeScreenBrightness = Sv8BridgeScreenBrightness(rec.BridgeScreenBrightness);
        cg.ConsoleOptions.MeterLEDBrightness = 255;
        cg.ConsoleOptions.BankSwitchScreenBrightness = 255;
        if (IsMeterOverMenu()) MoveMasterFloatingMetersForSv8();
    }
    if (source == 26) MoveMasterFloatingMetersForClassic();

    if (tConsole* console = Console()) CheckInsertSwitches(*console);
    // The destination's surfaces are other ones: no rotary keeps an encoder of its own.
    MacroCalls().ClearDefaultEncoderAssignments();
    Progress.Position(80);
}

// Frees a session state that is not the running one with an empty state in place: the
// teardown of its tree looks up the running session's references, which must be neither
// the loaded session's nor the converted one's.
void FreeAside(std::unique_ptr<tSessionState> State) {
    std::unique_ptr<tSessionState> running = SwapSession(nullptr);
    State.reset();
    SwapSession(std::move(running));
}

// The writer with the converter's file name (at most 255 characters) as a session. Its own
// message about a failure becomes the reason the save reports; other messages are shown.
int32_t WriteSessionFile(const std::string& aFilename, std::string& Reason) {
    std::vector<std::string> shown;
    TMessageProcedure previous = SetMessageProc([&shown](const std::string& Text) { shown.push_back(Text); });
    int32_t result = frNotWritten;
    try {
        result = SaveSessionFile(aFilename.substr(0, 255), fkSession);
    } catch (...) {
        SetMessageProc(std::move(previous));
        throw;
    }
    SetMessageProc(std::move(previous));
    if (result != 0) {
        if (shown.empty()) {
            Reason = "error " + std::to_string(result) + " writing " + aFilename;
        } else {
            Reason = shown.back();
            shown.pop_back();
        }
    }
    for (const std::string& s : shown) MessageProc(s);
    return result;
}

} // namespace

uint8_t Default96kHzBusMode(uint8_t aConsoleType) {
    for (const tBusModeRow& r : Default96kHzBusModes)
        if (r.ConsoleType == aConsoleType) return r.BusMode;
    return 0;
}

uint8_t Sv8BridgeScreenBrightness(uint8_t Value) {
    // The doubled scale would wrap the byte at both ends.
    return static_cast<uint8_t>(std::clamp(2 * int32_t(Value) - 1, 1, 255));
}

void TMainForm::SaveSession(const std::string& aFilename) {
    tSaveProgressForm progress(aFilename);
    const tProgramStateBefore before;
    std::unique_ptr<tSessionState> loaded;
    // Puts the loaded session and the program state back unless the save succeeded.
    auto rollBack = [&] {
        if (!loaded) {
            before.Restore();
            return;
        }
        std::unique_ptr<tSessionState> failed = SwapSession(std::move(loaded));
        before.Restore();
        // The grid lets go of the failed copy's channels before they go.
        if (TChannelGridForm* grid = MainUnit().ChannelGridForm) grid->GetValues();
        FreeAside(std::move(failed));
        before.Restore();
    };
    try {
        loaded = SwapInFreshCopy();
        ConvertSession(*this, progress);
        std::string reason;
        if (const int32_t result = WriteSessionFile(aFilename, reason); result != 0) throw EInOutError(reason);
        progress.Position(99);
    } catch (const Exception& e) {
        rollBack();
        MessageProc(SaveErrorMessage + std::string(e.what()));
        return;
    } catch (...) {
        rollBack();
        throw;
    }

    // Nothing rolls back now: the loaded session goes before anything more is built, so that
    // no more than one session state is ever held aside. The grid lets go of its channels first.
    if (TChannelGridForm* grid = MainUnit().ChannelGridForm) grid->GetValues();
    FreeAside(std::move(loaded));

    // The converted session is the loaded one now, read back from what was written.
    tSessionState& converted = Session();
    converted.SessionFileName = aFilename;
    tSessionSourcePart& source = converted.Part<tSessionSourcePart>();
    source.FileKind = fkSession;
    try {
        source.Bytes = ReadFileBytes(aFilename);
    } catch (const Exception&) {
        // The next save reads the file itself.
        source.Bytes.clear();
    }
    TakeSessionSnapshot();
    DisplaySession();
    SetVantleChannelsAvailable(VantleChannelLimit(converted.ConsoleType));
}


} // namespace zx
