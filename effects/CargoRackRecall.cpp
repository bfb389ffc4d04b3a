/*
 * Changes the rack type of a channel by deleting its rack module and building a new one. What has
 * to outlive the old module is read first (listen destination, result signal, default-name state,
 * shown form), then put back onto the new one. A stereo pair is handled as two calls, one for each
 * half, with the link restored in the call for the odd half. Afterwards the snapshots are told of
 * the controllers and the change is sent to linked consoles.
 */
#include "effects/CargoRackRecall.h"

#include <string>

#include "effects/CargoRackAllocator.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Controller.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals.h"
#include "foundation/LinkCalls.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/SnapshotFormCalls.h"
#include "modules/CargoRackModule.h"

namespace zx {

namespace {

constexpr uint16_t cmdCargoRackRecallCargoRackType = 445;
constexpr uint8_t mtCargoRack = 31;
// The meters of a rack are keyed by its result signal with this parameter byte as well.
constexpr uint8_t MeterParameter = 200;

// A channel ID has the channel type in its high byte and the number in its low byte; the mask
// keeps a large index from spilling into the type.
tChannel* RackChannel(tConsole& Console, int32_t Index) {
    return Console.FindChannelID(static_cast<uint16_t>(ctCargoRack * 256 + (Index & 0xFF)));
}

tCargoRackModule* RackModule(tChannel* Channel) {
    return Channel ? dynamic_cast<tCargoRackModule*>(Channel->FindFirstModule(mtCargoRack)) : nullptr;
}

// The stereo link set at once, marked so that it is not mirrored on its own.
void SetStereoLink(tCargoRackModule* Rack, float Value, bool Mark) {
    if (!Rack || !Rack->StereoLinkControl) return;
    if (Mark) Rack->StereoLinkControl->Changes |= chLocalOnly;
    Rack->StereoLinkControl->SetFromSurfaceNow(false, Value);
}

tEngineHeader WithParameter(tEngineHeader ID, uint8_t Parameter) {
    ID.Parameter = Parameter;
    return ID;
}

} // namespace

void RecallCargoRack(uint16_t SubID, int32_t Index, bool Local, int32_t Value, bool FromSnapshot) {
    tConsole* console = Console();
    tChannel* ch = console ? RackChannel(*console, Index) : nullptr;
    if (!ch) return;
    tCargoRackModule* rack = RackModule(ch);
    if (rack) rack->DeactivateSolos();
    // Value 129 means stereo with type 1, and 1 means the same type in mono.
    const bool stereo = Value > 127;
    const int32_t type = Value % 128;
    // A type without an engine channel ends here, before the old module is touched and before
    // anything is broadcast. The solos have been dropped by then.
    if (CargoRackAllocator().ObtainEngineChannels(ch, stereo, type) < 0) return;
    // Read before the rebuild, so that only a channel still carrying its default name is renamed
    // at the end and a title of the user's own survives.
    const bool hadDefaultName = ch->DataRec.Title.str() == ch->GetDefaultChannelName();
    const bool odd = (ch->ChannelNumber() & 1) != 0;

    // The host's rack form of this channel goes while the module is rebuilt and comes back
    // for the new type, on the faders again when it held them.
    int32_t restoreRow = -1;
    bool wasShowing = false;
    if (tCargoRackHost* host = CargoRackForm()) {
        // The list's tallies are unbound while the old module still exists; they are bound again
        // after the new one is made.
        host->BindListButtonTallies(ch->ChannelNumber(), false);
        if (host->ShownChannel() == ch) {
            restoreRow = host->FadersRow();
            wasShowing = true;
            host->ShowRackChannelForm(nullptr);
        }
    }

    if (type == 0 || type == 1) {
        // An even pair member leaves its pair first; a stereo odd one joins it again below.
        if (ch->DataRec.GangMember != 0 && !odd) {
            SetStereoLink(rack, 0.0f, false);
            SetStereoLink(RackModule(RackChannel(*console, Index + 1)), 0.0f, true);
        }
        float listen = 0;
        tEngineHeader oldID;
        const bool hadRack = rack != nullptr;
        if (rack) {
            if (rack->ListenDestControl) listen = static_cast<float>(RoundValue(rack->ListenDestControl->OutputValue));
            // The old signal's ID can only be asked for while its module exists; it is needed
            // below to redirect the meter entries.
            oldID = rack->ResultSignalID();
            // Its destruction gives the engine channels back.
            ch->Delete(ch->IndexOf(rack));
        }
        // The new subtype is stored only after the delete, because the allocator's release reads
        // the stereo bit to decide whether to free the partner too. It comes before the engine
        // channel is set and the modules are created, so that both steps run with the new type.
        ch->DataRec.ModuleSubType = static_cast<uint8_t>(Value);
        ch->SetAudioChannel();
        ch->CreateModules();
        // The old rack pointer is dead after the delete, so the module is looked up anew.
        tCargoRackModule* fresh = RackModule(ch);
        if (fresh) {
            if (fresh->ListenDestControl) fresh->ListenDestControl->SetOutputValue(true, true, listen);
            if (ch->DataRec.InputRoute > 0 && fresh->SourceRouteControl)
                fresh->SourceRouteControl->SetOutputValue(true, true, BitsSingle(ch->DataRec.InputRoute));
            if (ch->DataRec.SnapshotSafe.any() && fresh->SafeControl) fresh->SafeControl->SetOutputValue(true, true, 1.0f);
        }
        const auto partnerID = static_cast<uint16_t>(ch->DataRec.ID - 1);
        // Only the odd half of a pair reroutes its partner as well, the even channel at ID - 1. An
        // even half reroutes just itself.
        if (stereo && odd) RerouteInputs(*console, static_cast<int32_t>(partnerID) << 16);
        RerouteInputs(*console, static_cast<int32_t>(ch->DataRec.ID) << 16);
        if (fresh) {
            fresh->RoutingSwitchesStereo = false;
            fresh->ResendControllers();
            fresh->RoutingSwitchesStereo = true;
            const tEngineHeader newID = fresh->ResultSignalID();
            // Without an old module there is no former ID, and so nothing to move in the list.
            if (hadRack) {
                DMAListChangeAudioID(oldID, newID);
                DMAListChangeAudioID(WithParameter(oldID, MeterParameter), WithParameter(newID, MeterParameter));
            }
            // The link waits for the odd half's call. After the call for an even half alone, the
            // pair is still unlinked.
            if (stereo && odd) {
                SetStereoLink(RackModule(console->FindChannelID(partnerID)), 1.0f, true);
                SetStereoLink(fresh, 1.0f, true);
            }
        }
        if (tCargoRackHost* host = CargoRackForm()) host->BindListButtonTallies(ch->ChannelNumber(), true);
        if (hadDefaultName) SetChannelName(*ch, ch->GetDefaultChannelName(), SubID == 3, SubID == 4);
    }
    if (tCargoRackHost* host = CargoRackForm(); host && wasShowing) {
        // The form has to show the channel again before its fader row can be restored; a row of -1
        // means it did not hold the faders.
        host->ShowRackChannelForm(ch);
        if (restoreRow >= 0) host->RestoreFaders(restoreRow);
    }
    // A type change that comes from a snapshot is not written back into the selected snapshots.
    if (!FromSnapshot) ApplyCargoRackToSelectedSnapshots(*ch, SubID);
    if (Local) LinkCalls().NetBroadcastCommand(cmdCargoRackRecallCargoRackType, SubID, Index, Value);
}

bool CargoRackFadersAssigned() {
    const tCargoRackHost* host = CargoRackForm();
    return host && host->FadersRow() >= 0;
}

// Looks only at the channel's first module, and there only at controllers whose library entry has
// snapshot type 1. Controllers without a library entry are skipped.
void ApplyCargoRackToSelectedSnapshots(tChannel& Channel, uint16_t SubID) {
    if (Channel.Count() == 0) return;
    tModule* first = Channel.Items(0);
    for (int i = 0; i < first->Count(); ++i) {
        tController* c = first->Items(i);
        if (!c->Lib || c->Lib->SnapshotType != 1) continue;
        // Marked before the call below, so that the snapshot side can see the option on the
        // controller it is handed.
        if (SubID == 4) c->Changes |= chgOptionAll;
        SnapshotFormCalls().SnapshotControllerChanged(*c, c->OutputValue);
    }
}

void RegisterCargoRackTypeCommands() {
    tCommandList& commands = CommandList();
    // All three sub-commands run the same recall, which tells them apart by SubID: 3 and 4 change
    // how the default name is set, and 4 also marks the snapshot controllers. Preset recall uses
    // 2.
    for (uint16_t sub = 2; sub <= 4; ++sub) {
        if (commands.Find(cmdCargoRackRecallCargoRackType, sub)) continue;
        commands.CreateHiddenItem(cmdCargoRackRecallCargoRackType, sub, "CargoRack Type", 0,
                                  [](tCommandList*, uint16_t Sub, int32_t Index, int32_t Value, bool Local) {
                                      RecallCargoRack(Sub, Index, Local, Value);
                                  },
                                  0, 255);
    }
}

} // namespace zx
