// The strip's sends and rows as the surface keys move them, and the assigned strip the
// surface's keys and fader touches pick or clear.
#include <algorithm>
#include <array>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "platform/Timers.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/SurfaceLayerUnit.h"

namespace zx {

namespace {

constexpr uint8_t RowsModInput = 1, RowsModDynamicsRow = 5, RowsModFilters = 7, RowsModInsertRow = 9, RowsModBussTrim = 11,
                  RowsModPanner = 13, RowsModInputTrim = 17, RowsModSoft = 20;

tChannelBankRec* SendsCurrentBank(int32_t Surface) {
    tChannelBanks* banks = ChannelBanks();
    return banks ? banks->Bank(BankLayoutCurrentChannel(Surface)) : nullptr;
}

uint8_t SendsKindOf(const tChannel& C) { return C.ChannelGroup(); }

} // namespace

void TChannelForm::ScrollSends(int32_t Direction) {
    if (SendCount <= MaxSendVisible) return;
    SendScrollIndex = std::clamp(SendScrollIndex + Direction, 0, SendCount - MaxSendVisible);
}

void TChannelForm::SetAssignedSend(int32_t n) {
    AssignedSend = static_cast<uint8_t>(std::max(0, n));
    const int32_t unlocked = (AssignedRowLocked[1] ? 0 : 1) + (AssignedRowLocked[2] ? 0 : 1);
    if (n < SendScrollIndex) ScrollSends(n - SendScrollIndex);
    else if (const int32_t last = SendScrollIndex + MaxSendVisible - 1; last < n + unlocked) ScrollSends(n + unlocked - last);
    for (int32_t row = 1; row <= 2; ++row)
        if (!AssignedRowLocked[static_cast<size_t>(row)] && nStrip >= 1 && nStrip <= 12 && StripFormOn(nWS, nStrip) == this)
            AssignRow(row);
}

void TChannelForm::ScrollSendCol(int32_t Direction) {
    AssignedSendCol = static_cast<uint8_t>(std::clamp(AssignedSendCol + Direction, 0, std::max(0, SendCount - 4)));
    // Every strip of the surface keeps the column in view.
    const int32_t last = SendScrollIndex + MaxSendVisible - 1;
    int32_t scroll = 0;
    if (AssignedSendCol < SendScrollIndex) scroll = AssignedSendCol - SendScrollIndex;
    else if (AssignedSendCol + 3 > last) scroll = AssignedSendCol + 3 - last;
    if (scroll != 0)
        for (int32_t j = 1; j <= 12; ++j)
            if (TChannelForm* f = StripFormOn(nWS, j)) f->ScrollSends(scroll);
    if (scroll != 0 && StripFormOn(nWS, nStrip) != this) ScrollSends(scroll);
    UpdateBankRec();
}

void TChannelForm::LockAssignedRow(int32_t Row, bool Locked) {
    if (Row < 1 || Row > 3) return;
    AssignedRowLocked[static_cast<size_t>(Row)] = Locked;
    if (Locked) AssignRow(Row);
    else SetAssignedSend(AssignedSend);
    // A turned rotary's text on the row's LCD ends at once.
    if (TSurfaceForm* s = SurfaceFormOf(nWS); s && Row <= 2) {
        int32_t& countdown = s->AuxRowLCDCountdowns[static_cast<size_t>(Row - 1)];
        if (countdown > 1) countdown = 1;
        if (countdown > 0) TickRowLCDTimeouts();
    }
}

void TChannelForm::ScrollAssignedRow(int32_t Direction) {
    auto id = static_cast<uint32_t>(AssignedRowIDs[1]);
    const auto module = static_cast<uint8_t>(id >> 8);
    const auto parameter = static_cast<uint8_t>(id);
    const uint32_t band = (id >> 16) & 0xFF;
    auto withParameter = [&](uint32_t p) { return (id & 0xFFFFFF00u) | p; };
    switch (module) {
    case RowsModInput: case RowsModInsertRow: case RowsModBussTrim: case RowsModInputTrim:
        ChangeTopRow(1, Direction);
        break;
    case RowsModDynamicsRow:
        if (parameter == 57 && Direction > 0) id = withParameter(56);
        else if (parameter == 56 && Direction < 0) id = withParameter(57);
        break;
    case RowsModFilters:
        if (Direction > 0 && band == 0) id = (id & 0xFF00FFFFu) | 0x10000u;
        else if (Direction < 0 && band == 1) id &= 0xFF00FFFFu;
        break;
    case RowsModPanner: {
        // Pan, front-back, LCR blend, and the LFE level on consoles with its format.
        constexpr std::array<uint8_t, 4> order{35, 22, 7, 23};
        tConsole* console = Console();
        const uint8_t surround = console ? console->MaxSurroundMode() : 0;
        if (surround < 4) break;
        const int32_t top = surround >= 6 ? 3 : 2;
        const auto* at = std::find(order.begin(), order.end(), parameter);
        if (at == order.end()) break;
        const int32_t pos = std::clamp(static_cast<int32_t>(at - order.begin()) + Direction, 0, top);
        id = withParameter(order[static_cast<size_t>(pos)]);
        break;
    }
    case RowsModSoft:
        id = withParameter(10u + static_cast<uint32_t>(std::clamp(2 * Direction + parameter - 10, 0, 4)));
        break;
    default:
        break;
    }
    SwitchAssignedRow(id);
}

void TChannelForm::ClearLastAssignedChannelInBank() {
    tChannelBankRec* bank = SendsCurrentBank(nWS);
    if (!bank || bank->AssignedStrip < 1 || bank->AssignedStrip > 12) return;
    TChannelForm* assigned = StripFormOn(nWS, bank->AssignedStrip);
    tConsole* console = Console();
    if (!assigned || !assigned->Channel || !console) return;
    const uint8_t kind = SendsKindOf(*assigned->Channel);
    if (console->GetLastAssignedChannel(kind) == assigned->Channel) console->ClearLastAssignedChannel(kind);
}

void TChannelForm::ManualAssignment() {
    ClearLastAssignedChannelInBank();
    AssignModules();
    const auto& linked = ChannelFormGlobals().LinkedSurfaces;
    if (nStrip >= 1 && nStrip <= 12 && (linked[0] == nWS || linked[1] == nWS)) {
        const int32_t partner = linked[0] == nWS ? linked[1] : linked[0];
        TSurfaceForm* own = SurfaceFormOf(nWS);
        if (SurfaceFormOf(partner)) {
            if (own && own->Unfolded()) {
                if (TChannelForm* f = StripFormOn(partner, nStrip)) f->AssignModules();
            } else if (tChannelBankRec* bank = SendsCurrentBank(partner); bank && bank->AssignedStrip != nStrip) {
                if (TChannelForm* f = BankStripForm(bank->Key, nStrip)) f->AssignModules();
            }
        }
    }
    if (tConsole* console = Console()) console->SetLastAssignedChannel(Channel, nWS);
}

void TChannelForm::ClearAssignedStrip() {
    CloseExpandedForms(nWS, nullptr);
    SwitchAssignHighlight(false);
    tSurfaceAssigner::UnassignChannelProcessing(nWS == 0 ? 3 : nWS);
    tChannelBankRec* bank = SendsCurrentBank(nWS);
    if (bank) bank->AssignedStrip = 0;
    const tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS % ChannelFormScreens];
    for (TTouchForm* eq : {screen.EQForm, screen.VantleEQForm})
        if (auto* f = dynamic_cast<TChannelForm*>(eq)) f->SetChannel(nullptr);
    if (tConsole* console = Console(); console && Channel && console->GetLastAssignedChannel(SendsKindOf(*Channel)) == Channel)
        console->ClearLastAssignedChannel(SendsKindOf(*Channel));
    // The partner of a linked pair lets go of its assigned strip at this strip number too.
    const auto& linked = ChannelFormGlobals().LinkedSurfaces;
    if (linked[0] == nWS || linked[1] == nWS) {
        const int32_t partner = linked[0] == nWS ? linked[1] : linked[0];
        tChannelBankRec* other = SendsCurrentBank(partner);
        if (other && other->AssignedStrip != 0)
            if (TChannelForm* f = BankStripForm(other->Key, nStrip); f && f != this) {
                other->AssignedStrip = 0;
                f->SwitchAssignHighlight(false);
                tSurfaceAssigner::UnassignChannelProcessing(partner);
            }
    }
}

bool TChannelForm::AutoExpandSwitchValid(int32_t Switch) const {
    if (!ConsoleMapGlobals().ConsoleOptions.AutoExpandExcludesOff) return true;
    if (Switch != 45 && Switch != 46 && Switch != 47 && Switch != 53 && Switch != 54) return true;
    tSurface* surface = GlobalSurface();
    const tChannelSection* c = surface ? surface->GetChannelSection(nWS == 0 ? 3 : nWS) : nullptr;
    const tSurfaceObject* object = !c              ? nullptr
                                   : Switch == 45 ? c->GetFilterOnSwitch(0)
                                   : Switch == 46 ? c->GetFilterOnSwitch(1)
                                   : Switch == 47 ? c->GetEQOnSwitch()
                                                  : c->GetDynamicsOnSwitch(Switch == 54 ? 1 : 0);
    const tController* k = object ? BoundController(object->Bound<TControl>()) : nullptr;
    return !k || k->NextValue != 0;
}

void TChannelForm::CheckAutoExpandFunctions(int32_t Module, int32_t Band) {
    if (nWS >= ChannelFormScreens) return;
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS];
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    const int32_t count = 2 * Globals().ModulePopupTime + 1;
    // The branded view expands its own EQ and dynamics panels.
    if (ViewingVantle && !screen.AuxNodeForm && (Module == 4 || Module == 5)) {
        const int32_t vantle = Module == 4 ? 28 : Band != 0 ? 30 : 29;
        if (vantle == 28 && (rec.InputAssignment & 0x10)) {
            auto* eq = dynamic_cast<TChannelForm*>(screen.VantleEQForm);
            if (eq && Channel && eq->Channel == Channel) {
                EQPopupTimerCount = count;
                PopupTimer->SetEnabled(true);
            }
        } else if (vantle != 28 && (rec.InputAssignment & 0x20)) {
            if (!screen.VantleDynamicsForm) DisplayVantleDynamicsForm(vantle);
            DynamicsPopupTimerCount = count;
            PopupTimer->SetEnabled(true);
        }
        return;
    }
    if (Module == 4 && (rec.InputAssignment & 0x10)) {
        auto* eq = dynamic_cast<TChannelForm*>(screen.EQForm);
        if (eq && Channel && eq->Channel == Channel) {
            EQPopupTimerCount = count;
            PopupTimer->SetEnabled(true);
        }
    } else if (Module == 5 && (rec.InputAssignment & 0x20) && !screen.AuxNodeForm) {
        if (!screen.DynamicsForm) DisplayDynamicsForm(3 * Band);
        DynamicsPopupTimerCount = count;
        PopupTimer->SetEnabled(true);
    }
}

} // namespace zx
