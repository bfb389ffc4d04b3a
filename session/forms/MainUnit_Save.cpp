// The converter's save: the loaded session is converted in place for the chosen destination,
// step by step in a fixed order, and stored with the session writer. A failed save rebuilds
// the loaded session from its file's kept bytes and swaps it in: everything the conversion
// touched is the session's, so the swap puts it all back.
#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/ChannelRelease.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/ConsoleStore.h"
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
#include "platform/LongJob.h"
#include "platform/Memory.h"
#include "platform/MessageProc.h"
#include "platform/TextCodec.h"
#include "session/forms/ChannelGrid.h"
#include "session/Filing.h"
#include "session/forms/MainUnit.h"
#include "session/MainUnit_Convert.h"
#include "session/forms/MainUnit_p.h"
#include "session/forms/MainUnit_UserChanges.h"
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
        FDisplay->ShowProgressForm(SavingMessage + FileNameToText(aFilename), ProgressRange);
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

// The conversion of the running session for the destination chosen on the form, in place.
// The order is relied on: deletions before additions and before the renumbering, which
// closes the gaps they leave; snapshots updated before the renumbering rewrites their
// channel IDs; the destination made the current type only after every step that tests the
// source type; banks rebuilt after the renumbering.
void ConvertSession(TMainForm& Form, tSaveProgressForm& Progress) {
    const tDestinationChoice& mu = DestinationChoice();
    const uint8_t dest = mu.DestConsoleType;
    const uint8_t source = Session().ConsoleType;
    const bool wasVantle = VantleProcessingEnabled();
    const bool differentHardware = dest != source && !SameHardware(source, dest);
    const bool destVantle = HasVantleProcessing(dest);
    tConsoleMapGlobals& cg = ConsoleMapGlobals();
    uint32_t deleteMask = 0;

    Session().VantleProcessing = destVantle;
    Session().HighestFixedBankRow = HighestFixedBankRowFor(dest);

    if (differentHardware) ConvertLocalIO();

    if (!destVantle) {
        for (uint8_t t : VantleOnlyChannelTypes) ChannelGridMarks().DeletionSets[size_t(t - 1)].set();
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

// The writer on exactly the file name chosen, as a session: a name the file system cannot
// take fails with its reason, and nothing is written elsewhere. The writer's own message about
// a failure becomes the reason the save reports; other messages are shown.
int32_t WriteSessionFile(const std::string& aFilename, std::string& Reason,
                         std::unique_ptr<tConsoleSnapshot>& Written, std::vector<uint8_t>& WrittenBytes) {
    std::vector<std::string> shown;
    TMessageProcedure previous = SetMessageProc([&shown](const std::string& Text) { shown.push_back(Text); });
    int32_t result = frNotWritten;
    try {
        result = SaveSessionFile(aFilename, fkSession, &Written, &WrittenBytes);
    } catch (...) {
        SetMessageProc(std::move(previous));
        throw;
    }
    SetMessageProc(std::move(previous));
    if (result != 0) {
        if (shown.empty()) {
            Reason = "error " + std::to_string(result) + " writing " + FileNameToText(aFilename);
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
    // The blocks the deletion empties go back to the system beside the main thread, and all of
    // them before the save is done.
    const tConsoleStoreReleaseBeside releaseBeside;
    // The window keeps painting (the progress form with it) while the session is converted.
    const TLongJob job;
    tSaveProgressForm progress(aFilename);
    // The snapshot taken at load is of no use from here: a save that succeeds puts the one it
    // wrote in its place and a rollback takes a fresh one of the rebuilt session. Kept, its
    // copy of every value (tens of MB on a large show) would lie under the save's peak, and
    // its pages, kept by the heap, under the user's values taken next: both go first.
    Session().Parts.Reset<tSessionSnapshotPart>();
    ReturnFreedMemory();
    tUserChanges changes = TakeUserChanges();
    // The conversion changes the tree under the grid: its rows let go of the channels until
    // they are read again.
    if (TChannelGridForm* grid = MainUnit().ChannelGridForm) grid->ReleaseChannels();
    // A session that cannot be rebuilt goes whole (its tree went, or was converted, or came back
    // in part): the window shows none and offers no save of it.
    auto loseSession = [&] {
        SwapSession(nullptr).reset();
        ShowNoSession(*this);
        MessageProc("Cannot load file " + FileNameToText(changes.SessionFileName));
    };
    // Unless the save succeeded, the loaded session comes back from its bytes.
    auto rollBack = [&] {
        if (!RebuildLoadedSession(changes)) loseSession();
    };
    // The same, with the room held back for it: memory that runs out again is reported.
    auto rollBackInRoomHeldBack = [&] {
        // The failed conversion's snapshots and tree go first: the rebuild's peak then holds
        // one session, not two (what it takes over from the state stays).
        Session().Parts.Reset<tSessionSnapshotPart>();
        Session().Parts.Replace<tSnapshotList>(nullptr).reset();
        Session().FreeConsole();
        ReleaseMemoryReserve();
        ReturnFreedMemory();
        try {
            rollBack();
        } catch (const std::bad_alloc&) {
            loseSession();
        }
    };
    // The session snapshot the file holds: the converted console's values, as saved.
    std::unique_ptr<tConsoleSnapshot> written;
    std::vector<uint8_t> writtenBytes;
    try {
        ProcessInputQueue();
        {
            // The deleted channels' controllers are freed beside the conversion's later steps.
            tControllersFreedApart apart;
            ConvertSession(*this, progress);
        }
        // The pages the deleted channels left empty are not kept under the file's bytes.
        Session().Store.ReleaseFreePages();
        std::string reason;
        if (const int32_t result = WriteSessionFile(aFilename, reason, written, writtenBytes); result != 0)
            throw EInOutError(reason);
        progress.Position(99);
    } catch (const Exception& e) {
        // It refers to the store that the rollback frees.
        written.reset();
        std::vector<uint8_t>().swap(writtenBytes);
        // A write that found no memory for its buffer ends here too: the rollback may run out
        // as well, and must not leave the handler.
        rollBackInRoomHeldBack();
        MessageProc(SaveErrorMessage + std::string(e.what()));
        HoldMemoryReserve();
        return;
    } catch (const std::bad_alloc&) {
        // Thrown on out of a button's handler it would end the program: the loaded session
        // comes back, with the room held back for this moment, and the save is reported.
        written.reset();
        std::vector<uint8_t>().swap(writtenBytes);
        rollBackInRoomHeldBack();
        MessageProc(SaveErrorMessage + std::string("Out of memory"));
        HoldMemoryReserve();
        return;
    } catch (...) {
        written.reset();
        rollBack();
        throw;
    }

    // The converted session is the loaded one now, read back from what was written.
    tSessionState& converted = Session();
    converted.SessionFileName = aFilename;
    tSessionSourcePart& source = converted.Part<tSessionSourcePart>();
    source.FileKind = fkSession;
    // The bytes just written are the file's: the loaded ones go first, and the written ones
    // are kept instead of being read back into a fresh copy.
    std::vector<uint8_t>().swap(source.Bytes);
    source.Bytes = std::move(writtenBytes);
    // The snapshot the save took is the session snapshot of the converted session: taking the
    // same values again would only repeat the work.
    if (written) Session().Part<tSessionSnapshotPart>().Snapshot = std::move(written);
    else TakeSessionSnapshot();
    DisplaySession();
    SetVantleChannelsAvailable(VantleChannelLimit(converted.ConsoleType));
}

} // namespace zx
