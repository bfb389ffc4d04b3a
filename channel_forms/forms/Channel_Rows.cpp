// The strip's rotary rows on its surface beyond binding them: scrolling and locking the assigned
// row, the processing section taken by hand, the touch-turn encoder and the fader's detent.
#include <algorithm>
#include <memory>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Layout.h"
#include "modules/ControlGroup.h"
#include "surfaces/AuxToFaders.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

constexpr uint8_t ModDynamicsRow = 5, ModFilters = 7, ModPanner = 13, ModSoft = 20;
constexpr uint8_t ParCompAllThresh = 57, ParCompAllGain = 56;
constexpr uint8_t DetentCentre = 127, DetentUnity = 194;

// Swaps the lowest byte and keeps module and band: 0x00010D23 with parameter 22 becomes
// 0x00010D16.
uint32_t WithParameter(uint32_t RowID, uint8_t Parameter) { return (RowID & 0xFFFFFF00u) | Parameter; }

// The next panner parameter of the row: pan, f-b, LCR blend and (on consoles with 5.1 groups)
// LFE level; nothing without LCRS or 5.1 groups.
uint32_t NextPannerRow(uint32_t RowID, int32_t Direction) {
    const auto& groups = ConsoleMapGlobals().ConsoleRec.nGroups;
    const bool lfe = groups[5] != 0;
    if (groups[3] == 0 && !lfe) return RowID;
    static constexpr uint8_t Order[] = {35, 22, 7, 23};
    // Without 5.1 groups the last step, 23, is out of reach.
    const int32_t last = lfe ? 3 : 2;
    const auto* at = std::find(std::begin(Order), std::end(Order), static_cast<uint8_t>(RowID));
    // A parameter outside the order counts as the first, so one step forward leads to 22. The
    // clamp stops at both ends without wrapping: without 5.1 groups, 7 stays 7 on a further step.
    const int32_t from = at == std::end(Order) ? 0 : static_cast<int32_t>(at - std::begin(Order));
    return WithParameter(RowID, Order[std::clamp(from + Direction, 0, last)]);
}

} // namespace

// Returns the position where the fader should catch, or 0 for no detent. The centre, for a fader
// that works as an aux send, takes precedence over unity.
uint8_t TChannelForm::FaderDetentPosition() const {
    if (!Channel) return 0;
    bool centre = false;
    if (Channel->ChannelGroup() == ctControlGroups) {
        const auto* group = dynamic_cast<const tControlGroup*>(Channel->FaderModule);
        centre = ActiveAuxToFadersControl() && group && group->AuxSendEnableControl &&
                 group->AuxSendEnableControl->OutputValue != 0;
    }
    // The channel's own aux send on an aux-to-masters form of the surface.
    if (IsAuxToFadersEnabled(*Channel))
        centre = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].AuxToMastersForm != nullptr;
    // For a channel with aux to faders enabled, the test just above replaces the control group's
    // result and doesn't add to it.
    if (centre) return DetentCentre;
    return UseFaderDetent(*Channel) ? DetentUnity : 0;
}

void TChannelForm::GetControllerLCDText(uint32_t, std::array<std::string, 3>& Texts, uint32_t& Colour) {
    Texts = {};
    Colour = 0;
}

void TChannelForm::ScrollAssignedRow(int32_t Direction) {
    auto id = static_cast<uint32_t>(AssignedRowIDs[1]);
    const auto module = static_cast<uint8_t>(id >> 8);
    const auto parameter = static_cast<uint8_t>(id);
    switch (module) {
        case mtInput: case 9: case mtBussTrim: case 17: ChangeTopRow(1, Direction); break;
        case ModDynamicsRow:
            // Threshold and gain are two ends of a short list: forward leads to the gain, back to
            // the threshold, and a step past either end changes nothing.
            if (parameter == ParCompAllThresh && Direction > 0) id = WithParameter(id, ParCompAllGain);
            else if (parameter == ParCompAllGain && Direction < 0) id = WithParameter(id, ParCompAllThresh);
            break;
        case ModFilters: {
            // The filters scroll by band and not by parameter. Forward turns band 0 into 1 by
            // setting bits 16-23, back clears them; module and parameter stay.
            const uint32_t band = id >> 16 & 0xFF;
            if (Direction > 0 && band == 0) id = (id & 0xFF00FFFFu) | 1u << 16;
            else if (Direction < 0 && band == 1) id &= 0xFF00FFFFu;
            break;
        }
        case ModPanner: id = NextPannerRow(id, Direction); break;
        // Soft rows run from 10 to 14 in steps of two. From 12 one step forward gives 2 + 12 - 10
        // = 4, so 14; the next gives 6, clamped to 4, and stays at 14.
        case ModSoft: id = WithParameter(id, static_cast<uint8_t>(10 + std::clamp(2 * Direction + parameter - 10, 0, 4))); break;
        default: break;
    }
    SwitchAssignedRow(id);
}

void TChannelForm::LockAssignedRow(int32_t Row, bool Locked) {
    if (Row < 1 || Row > 3) return;
    // The surface's wait for a touch to take this row ends here.
    if (TSurfaceForm* s = SurfaceFormOf(nWS); s && s->RowForTouchAssignment == Row) {
        s->RowForTouchAssignment = 0;
        // Closing the expanded forms can destroy this strip. The token is taken beforehand, and if
        // it has expired the method returns without touching a member.
        std::weak_ptr<bool> alive = AliveToken();
        CloseExpandedForms(nWS, nullptr);
        if (alive.expired()) return;
    }
    AssignedRowLocked[static_cast<size_t>(Row)] = Locked;
    // A lock assigns just the row concerned; an unlock sets the current send again, so the row
    // returns to what that send gives it.
    if (Locked) AssignRow(Row);
    else SetAssignedSend(AssignedSend);
    // A turned rotary's text on the row's LCD ends at once.
    if (TSurfaceForm* s = SurfaceFormOf(nWS); s && Row <= 2) {
        int32_t& countdown = s->AuxRowLCDCountdowns[static_cast<size_t>(Row - 1)];
        // A longer wait is cut to 1 and then ticked, so the text ends through the usual timeout
        // path. A countdown of 0 means nothing is showing and is left alone.
        if (countdown > 1) countdown = 1;
        if (countdown > 0) TickRowLCDTimeouts();
    }
}

void TChannelForm::ClearLastAssignedChannelInBank() {
    tChannelBanks* banks = ChannelBanks();
    const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(nWS)) : nullptr;
    tConsole* console = Console();
    if (!bank || !console || bank->AssignedStrip < 1 || bank->AssignedStrip > 12 || !SurfaceFormOf(nWS)) return;
    const TChannelForm* form = StripFormOn(nWS, bank->AssignedStrip);
    tChannel* shown = form ? form->Channel : nullptr;
    if (!shown) return;
    const uint8_t kind = shown->ChannelGroup();
    // The memory is kept per kind of channel, so it is cleared only if it still names the channel
    // shown on the bank's assigned strip. Another bank's newer choice survives.
    if (console->GetLastAssignedChannel(kind) == shown) console->ClearLastAssignedChannel(kind);
}

void TChannelForm::ManualAssignment() {
    // The bank's former strip gives up its place as last assigned first; this strip's channel is
    // recorded at the end, so the clearing can't remove it.
    ClearLastAssignedChannelInBank();
    AssignModules();
    const auto& linked = ChannelFormGlobals().LinkedSurfaces;
    // This surface may stand in either place of the linked pair, so both are tried. With the pair
    // 0 and 1 and nWS 1, the second pass finds partner 0. A partner of 255 means none.
    for (size_t i = 0; i < 2 && nStrip >= 1 && nStrip <= 12; ++i) {
        if (linked[i] != nWS || linked[1 - i] == 255) continue;
        const int32_t partner = linked[1 - i];
        if (!SurfaceFormOf(partner)) continue;
        const TSurfaceForm* own = SurfaceFormOf(nWS);
        // An unfolded surface pairs by strip number directly on the partner. Otherwise the
        // partner's current bank decides which form is the twin, and a bank already on this strip
        // is left alone.
        if (own && own->Unfolded()) {
            if (TChannelForm* twin = StripFormOn(partner, nStrip)) twin->AssignModules();
            continue;
        }
        tChannelBanks* banks = ChannelBanks();
        const int32_t index = BankLayoutCurrentChannel(partner);
        const tChannelBankRec* bank = banks ? banks->Bank(index) : nullptr;
        if (!bank || bank->AssignedStrip == nStrip) continue;
        // The twin gets AssignModules and not ManualAssignment, which would look up its own
        // partner and come back here.
        if (TChannelForm* twin = BankStripForm(index, nStrip)) twin->AssignModules();
    }
    if (tConsole* console = Console(); console && Channel) console->SetLastAssignedChannel(Channel, nWS);
}

void TChannelForm::AssignTouchTurn(tIndicator32* Rotary, tIndicator32* Button) {
    if (!Channel || !Rotary) return;
    uint32_t colour = dynamic_cast<tRotary32*>(Rotary) ? static_cast<uint32_t>(Rotary->ActiveColour()) : 0;
    if (colour == static_cast<uint32_t>(clNone)) colour = 0;
    std::array<std::string, 3> texts;
    // The colour goes in with the rotary's active colour, but the call may replace it. The version
    // in this class sets it to 0 and empties the texts.
    GetControllerLCDText(Rotary->MessageHeader, texts, colour);
    // The encoder gets 65535 in place of a colour of 0, while the LCD call below receives the 0
    // itself.
    TouchTurnerCalls().TouchTurnerAssignRotary(Rotary, Button, colour == 0 ? 65535 : colour);
    TouchTurnerCalls().TouchTurnerSetLCDColour(Channel->DataRec.Title.str(), texts[0], texts[1], texts[2], colour);
}

int32_t TChannelForm::GetRotaryAssigned(const tController* Controller) const {
    tSurface* surface = GlobalSurface();
    const tChannelSection* section = surface ? surface->GetChannelSection(nWS) : nullptr;
    if (!section || !Controller || nStrip < 1 || nStrip > 12) return -1;
    // -1 means the controller is on none of the three rows. The loop doesn't stop at a match, so a
    // controller bound on rows 0 and 2 gives 2.
    int32_t found = -1;
    for (int32_t row = 0; row <= 2; ++row) {
        const tSurfaceRotary* rotary = section->GetChannelRotary(row, nStrip);
        const auto* bound = dynamic_cast<const tIndicator32*>(rotary ? rotary->Bound<TControl>() : nullptr);
        if (bound && bound->TagController == Controller) found = row;
    }
    return found;
}

} // namespace zx
