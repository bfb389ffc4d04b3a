// The effect presets list's recall: an FX channel made, re-made, kept or freed for the touched
// preset, and the sends that feed it disconnected and connected again.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/ChannelRoutingCalls.h"
#include "effects/EffectPresets.h"
#include "effects/FXPrograms.h"
#include "effects/forms/FXPresets.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "modules/SnapshotEditorCalls.h"
#include "snapshots/PresetCommands.h"
#include "snapshots/Presets.h"
#include "snapshots/SnapshotData.h"
#include "ui/ConfirmForms.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr uint8_t InsertReturnParameter = 0, SendModeParameter = 232;
constexpr uint16_t RecallFXPresetSection = 439, DeleteFXSection = 440;
// Programs from the studio delay on may run on one leg; every other effect runs on two.
constexpr uint16_t FirstMonoProgram = 20254;
constexpr int32_t MaxFXChannelNumber = 255;
// Pending changes processed at most, so that a flood cannot hold the recall.
constexpr int32_t ChangeBudget = 100000;
// The channel groups whose routes may use an FX channel, in the order searched.
constexpr std::array<uint8_t, 6> UserGroups = {1, 5, 6, 7, 15, 16};

bool RangeEdit() { return SnapshotEditorCalls().SnapshotEditorOpen() && SnapshotEditorCalls().SnapshotEditorRangeEdit(); }

uint16_t RouteChannel(int32_t Route) { return static_cast<uint16_t>(static_cast<uint32_t>(Route) >> 16); }

// The controller's module type and band.
uint8_t ModuleOf(const tController& C) { return C.Parent ? C.Parent->ID.Module : 0; }
uint8_t BandOf(const tController& C) { return C.Parent ? C.Parent->ID.Band : 0; }

// The same insert's return route.
tController* InsertReturn(const tController& Send) {
    return Send.Parent ? Send.Parent->FindController(BandOf(Send), InsertReturnParameter) : nullptr;
}

void SetRoute(tController& C, int32_t Bits, bool Unfolded) {
    // The flag goes with a change only: a route that stays is not processed, nothing would clear
    // the flag, and the next change of the route would carry it.
    if (Unfolded && SingleBits(C.OutputValue) != Bits) C.Changes |= chgFurtherSignal;
    C.SetFromSurfaceNow(false, BitsSingle(Bits));
}

// The FX channel IDs' low bytes that the snapshots hold.
std::array<bool, 256> SnapshotFXChannels() {
    std::array<bool, 256> used{};
    for (const tConsoleSnapshot* snapshot : SnapshotList())
        for (const tChannelSnapshot* cs : *snapshot)
            if ((cs->ChannelID >> 8) == ctFX) used[cs->ChannelID & 0xFF] = true;
    return used;
}

// The first channel of the user groups whose input, alternative input or key route, or an
// insert's return, takes the FX channel; null when none does.
tChannel* FirstUserOf(tConsole& Console, uint16_t FXID) {
    for (const uint8_t g : UserGroups) {
        tGroup* group = Console.FindGroup(g);
        if (!group) continue;
        for (tChannel* ch : *group) {
            const tChannelRec& r = ch->DataRec;
            if (RouteChannel(r.InputRoute) == FXID || RouteChannel(r.AltInputRoute) == FXID ||
                RouteChannel(r.KeyRoute) == FXID)
                return ch;
            for (uint8_t band = 0; band < 2; ++band)
                if (const tController* back = ch->FindController(mtInsert, band, InsertReturnParameter);
                    back && RouteChannel(SingleBits(back->OutputValue)) == FXID)
                    return ch;
        }
    }
    return nullptr;
}

} // namespace

bool TFXPresetsForm::ConfirmClearingPreset(tPreset* Preset) {
    if (ClearingConfirmForm || ClearingConfirmed) return ClearingConfirmed;
    tConsole* console = Console();
    if (!console || !FXChannel) return true;
    tChannel* user = FirstUserOf(*console, FXChannel->DataRec.ID);
    if (!user) return true;
    std::string message;
    // The owner's own channel, or the member on top that a multi-channel's list sends from.
    const tChannel* owner = OwnerChannelForm ? OwnerChannelForm->Channel : nullptr;
    const tModule* sending = SendRouteController[0] ? SendRouteController[0]->Parent : nullptr;
    const bool own = owner && (owner == user || (owner->ChannelGroup() == ctMultis && sending && sending->Channel() == user));
    if (own) {
        message = "Are you sure you want to remove this effect?";
    } else {
        std::string kind = ChannelTypeConsts(user->ChannelGroup()).DefaultPrefix;
        message = "This effect is in use by\r\n" + kind + std::to_string(user->DataRec.nLogicalChannel) + " " +
                  user->DataRec.Title.str() + "\r\nUnroute it and proceed?";
    }
    int32_t row = 1;
    for (int32_t r = 1; r <= Grid->RowCount() - 1; ++r)
        if (RowPreset(r) == Preset) row = r;
    TRect rect = Grid->CellRect(ColName, row);
    rect.Right = Grid->CellRect(ColLock, row).Right;
    OffsetRect(rect, Grid->Left() + Grid->BorderWidth(), Grid->Top() + Grid->BorderWidth());
    ClearingConfirmForm = ShowConfirmForm(this, rect, message, nullptr, [this, Preset](tConfirmForm* F, bool Confirmed) {
        ClearingConfirm(F, Confirmed, Preset);
    });
    return false;
}

void TFXPresetsForm::ClearingConfirm(tConfirmForm*, bool Confirmed, tPreset* Preset) {
    ClearingConfirmForm = nullptr;
    ClearingConfirmed = Confirmed;
    if (!Confirmed) return;
    RecallPreset(GlobalIndex(Preset) >= 0 ? Preset : nullptr);
    ClearingConfirmed = false;
    if (StayOpenButton->Value() == 0) Close();
}

void TFXPresetsForm::RecallPreset(tPreset* Preset) {
    tConsole* console = Console();
    tGroup* fx = console ? console->FindGroup(ctFX) : nullptr;
    const int32_t index = GlobalIndex(Preset);
    if (!fx || index < 0) return;

    // 1. The effect's legs.
    uint8_t m = 2;
    if (OwnerChannelForm && OwnerChannelForm->Channel)
        m = std::min<uint8_t>(2, OwnerChannelForm->Channel->DataRec.StereoMode);
    else if (FXChannel)
        m = FXChannel->DataRec.StereoMode;
    if (Preset->FXResource < FirstMonoProgram) m = 2;
    m = std::max<uint8_t>(m, 1);

    // 2, 3. A second touch on the effect's own preset removes it, once confirmed.
    const auto* held = FXChannel ? static_cast<const tPreset*>(FXChannel->DataRec.Preset.Item) : nullptr;
    if (held && GlobalIndex(held) < 0) held = nullptr;
    const bool isCurrent = FXChannel && held == Preset;
    const bool sameProgram = !isCurrent && held && held->FXResource == Preset->FXResource;
    if (isCurrent && !ConfirmClearingPreset(Preset)) return;

    // The sends' routes change below: the strips that hear it must not re-target the list
    // half-way through.
    FRecalling = true;
    struct tEnd {
        bool& Flag;
        ~tEnd() { Flag = false; }
    } end{FRecalling};

    // 4, 5. The sends leave the old effect.
    if (!SendRouteController[0] && !SendRouteController[1]) FindSendRouteControllers();
    if (RangeEdit()) SnapshotEditorCalls().StoreEditUndoSnapshots();
    for (int32_t i = 0; i < 2; ++i) {
        tController* send = SendRouteController[size_t(i)];
        if (!send) continue;
        if (ModuleOf(*send) == mtInsert) {
            SetRoute(*send, 0, ForceMono);
            if (tController* back = InsertReturn(*send)) SetRoute(*back, 0, ForceMono);
        } else {
            const int32_t route = FXChannel ? -((int32_t{FXChannel->DataRec.ID} << 16) + (i << 8)) : 0;
            SetRoute(*send, route, ForceMono);
        }
    }

    // 6. Another program, or none: the channel goes.
    bool changed = false;
    int32_t number = -1, id = -1;
    if (FXChannel && (isCurrent || !sameProgram)) {
        FXChannelsChanging().Announce();
        number = FXChannel->DataRec.nLogicalChannel;
        id = FXChannel->DataRec.ID;
        if (isCurrent) {
            UnrouteAllUsing(*console, static_cast<uint16_t>(id), true, true, false, false);
            LinkCalls().NetBroadcastCommand(DeleteFXSection, 0, 0, id);
        }
        if (tGroup* g = FXChannel->Group()) g->FreeItem(FXChannel);
        FXChannel = nullptr;
        if (isCurrent) ActiveRow = 0;
        changed = true;
    }

    // 7.
    for (int32_t n = 0; n < ChangeBudget && ProcessControllerChanges(); ++n) {
    }

    // 8. A new FX channel for the program.
    if (!FXChannel && !isCurrent) {
        const auto fail = [&] {
            if (id >= 0) UnrouteAllUsing(*console, static_cast<uint16_t>(id), true, true, false, false);
            ShowWarning("Unable to recall FX\r\nToo many FX channels already in use", Screen);
            ActiveRow = 0;
            if (changed) FXListeners().ChannelsChanged.Announce();
            EnableChannelButtons();
        };
        if (FXResources().FindFreeFXResource(m, Preset->FXResource) < 0) return fail();
        if (number < 0) {
            std::array<bool, 257> used{};
            for (const tChannel* c : *fx)
                if (c->DataRec.nLogicalChannel <= 256) used[c->DataRec.nLogicalChannel] = true;
            number = 1;
            while (number <= MaxFXChannelNumber && used[size_t(number)]) ++number;
        }
        if (id < 0) {
            std::array<bool, 256> taken = RangeEdit() ? SnapshotFXChannels() : std::array<bool, 256>{};
            for (const tChannel* c : *fx) taken[c->DataRec.ID & 0xFF] = true;
            const auto free = std::find(taken.begin(), taken.end(), false);
            if (free == taken.end()) return fail();
            id = ctFX * 256 + static_cast<int32_t>(free - taken.begin());
        }
        FXChannelsChanging().Announce();
        auto made = std::make_unique<tChannel>(fx, m, 0, static_cast<uint16_t>(id));
        made->DataRec.nLogicalChannel = static_cast<uint16_t>(number);
        tChannel* ch = made.get();
        int at = 0;
        for (int i = 0; i < fx->Count(); ++i)
            if (fx->Items(i)->DataRec.nLogicalChannel <= number) at = i + 1;
        fx->Insert(at, std::move(made));
        SetChannelName(*ch, Preset->Name.str());
        FXChannel = ch;
        changed = true;
    }

    // 9. The preset onto the channel.
    if (FXChannel) {
        std::bitset<256>& scope = PresetsGlobals().PresetRecallScope;
        scope.reset();
        scope.set(mtFX);
        const uint16_t fxID = FXChannel->DataRec.ID;
        CommandList().Execute(PresetCommandSection, pcRecallPreset, index, fxID, true);
        FXChannel = Console()->FindChannelID(fxID);
        if (!FXChannel) return;
        LinkCalls().NetBroadcastCommand(RecallFXPresetSection, 200, index, fxID + (int32_t{m} << 16));
        SetChannelName(*FXChannel, Preset->Name.str());
        if (RangeEdit()) {
            ProcessInputQueue();
            SnapshotEditorCalls().AddChannelToSnapshots(*FXChannel);
        }
        tSnapshotEditorCalls& editor = SnapshotEditorCalls();
        if (editor.SnapshotEditorOpen() && editor.SnapshotAutoUpdate()) editor.AddChannelToCurrentSnapshot(*FXChannel);
    } else if (id >= 0 && RangeEdit()) {
        SnapshotEditorCalls().RemoveChannelFromSnapshots(static_cast<uint16_t>(id));
    }

    // 10. The send's mode.
    if (tController* first = SendRouteController[0]; first && first->Parent && first->Parent->Channel()) {
        const tChannel& sending = *first->Parent->Channel();
        if (tController* mode = first->Parent->FindController(BandOf(*first), SendModeParameter)) {
            const float v = sending.DataRec.StereoMode > 1 ? 2.0f : m > 1 ? 0.0f : 1.0f;
            mode->SetFromSurfaceNow(false, v);
        }
    }

    // 11. The sends to the effect.
    const int32_t base = FXChannel ? int32_t{FXChannel->DataRec.ID} << 16 : 0;
    for (int32_t i = 0; i < 2; ++i) {
        tController* send = SendRouteController[size_t(i)];
        if (!send || (i == 1 && send == SendRouteController[0])) continue;
        const int32_t route = FXChannel ? base + (i << 8) : 0;
        SetRoute(*send, route, ForceMono);
        if (ModuleOf(*send) == mtInsert)
            if (tController* back = InsertReturn(*send)) SetRoute(*back, route, ForceMono);
    }
    // No send tells the routing pop-ups: they list the effects again themselves.
    if (!SendRouteController[0] && !SendRouteController[1]) ChannelRoutingCalls().RefreshRoutingForms();

    // 12. The strip shows its effect.
    if (FXChannel) {
        if (FXChannel->Count() > 0) FXChannel->Items(0)->ChangedSinceSnapshot = true;
        if (OwnerChannelForm && SendRouteController[0] && SendRouteController[0]->Parent) {
            const tModule& sendModule = *SendRouteController[0]->Parent;
            OwnerChannelForm->DisplayEffect(uint32_t{sendModule.ID.Module} << 8 | sendModule.ID.Band,
                                            uint32_t{FXChannel->DataRec.ID} << 16, 1);
        }
    }

    // 13, 14.
    if (changed) {
        FXListeners().ChannelsChanged.Announce();
        FXListeners().EffectChanged.Announce();
    }
    EnableChannelButtons();
}

} // namespace zx
