/*
 * Keeps the fader function of eight surfaces and moves surfaces between functions. A menu press or
 * direct request ends in ApplySurfaceFormFaderFunction for surface forms and in SurfaceFormCalls
 * for the master faders' sides. The former checks the console lock, saves codes worth returning to
 * and brings solo switches and menu into line. RefreshSurfaceFaderFunction spreads a pending
 * selection to the other surfaces, and once the selection has ended the same call sends them back
 * to their saved codes. Whatever ends a selection must therefore change the shared state before it
 * refreshes.
 */
#include "surfaces/FaderFunctions.h"

#include <algorithm>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/LiveSecurity.h"
#include "foundation/SessionState.h"
#include "modules/FaderModule.h"
#include "modules/InputModules.h"
#include "platform/UnitState.h"
#include "surfaces/SurfaceBankLCDs.h"

namespace zx {

// Indexed by function code, so the order must follow the ff constants: ffGang (3) gives section 3,
// ffJoinCG (9) gives 4, ffAutomation (17) gives 11. A new code needs its entry here, because the
// lock check and RefreshAllFaderFunctions both read this table.
const std::array<uint8_t, FaderFunctionCount> FaderFunctionSecurity = {255, 255, 255, 3, 2, 2, 2, 2, 2, 4,
                                                                       2,   2,   2,   2, 2, 2, 2, 11, 255, 255};

namespace {

constexpr uint8_t LiveSecurityLockState = 1;
constexpr uint8_t BankLockedOn = 1;

tFaderFunctionState FaderFunctionsFState;
[[maybe_unused]] const bool FaderFunctionsResetRegistered = RegisterUnitReset("FaderFunctions", [] { FaderFunctionsFState = {}; });

// Guards the per-surface arrays; a surface number may come from the layout globals and exceed
// them.
bool FaderFunctionsValidSurface(int32_t S) { return S >= 0 && S < FaderFunctionSurfaces; }
bool IsSurfaceForm(int32_t S) { return S >= Globals().FirstSurfaceNumber && S <= Globals().SurfaceCount; }
int32_t MasterSide() { return Globals().MasterSideSurface; }
// The surfaces walked by the spreading rules: 0 .. surface count, one more with a master side.
int32_t LastWalkedSurface() { return Globals().SurfaceCount + (MasterSide() != 0 ? 1 : 0); }

// Codes a pending selection returns to; the selection codes themselves are never saved.
bool SavesFunction(uint8_t Code) {
    // Codes missing here, such as ffAssignTarget (11) and ffJoinCG (9), can be shown on a surface
    // without losing what it returns to. Swap counts as an ordinary function until a first strip
    // is picked; from then on it spreads to other surfaces and must not overwrite their saved
    // codes.
    return (Code >= 1 && Code <= 7) || Code == 13 || Code == 14 || Code == 17 || Code >= 20 ||
           (Code == ffSwapFaders && !FaderFunctionsFState.SwapForm);
}

// Surface forms through their own operation, the master faders' sides through theirs.
void SetAnySurfaceFunction(int32_t S, uint8_t Code) {
    if (IsSurfaceForm(S)) ApplySurfaceFormFaderFunction(S, Code);
    else SurfaceFormCalls().SetSurfaceFaderFunction(S, Code);
}

// An out-of-range surface reads as 0, the same value as ffLCDMenu, so a caller that must tell the
// two apart has to check the range first.
uint8_t FunctionOf(int32_t S) { return FaderFunctionsValidSurface(S) ? FaderFunctionsFState.FaderFunction[static_cast<size_t>(S)] : 0; }
uint8_t SavedOf(int32_t S) { return FaderFunctionsValidSurface(S) ? FaderFunctionsFState.SavedFunction[static_cast<size_t>(S)] : 0; }

} // namespace

tFaderFunctionState& FaderFunctionState() { return FaderFunctionsFState; }

// The conditions that blank buttons 2 and 4 are repeated in LCDMenuButtonAction, which ignores
// those presses. Change both together, or a blank button would act or a labelled one would do
// nothing.
std::string LCDMenuLabel(int32_t Button) {
    switch (Button) {
        case 1: return "SOLO";
        case 2: return (ConsoleMapGlobals().ConsoleRec.ExtraOptions & 0x08) != 0 ? "" : "SOLO_CHOICE";
        case 3: return "GANG";
        case 4: return Globals().HideCGJoinLeave ? "" : "JOIN_CG";
        case 5: return "ASSIGN_FADERS";
        case 6: return "UNASSIGN_FADERS";
        case 7: return "SWAP_FADERS";
        case 8: return Globals().MoveFaders ? "MOVE_FADERS" : "AUTO_REC PLAY";
        case 9: return "COPY BNK_FROM";
        case 10: return "COPY BNK_TO";
        case 11: return "CLEAR_BANK";
        case 12: return "CREATE_MULTI";
        default: return {};
    }
}

// Runs in a fixed order: drop a pending selection, check the bank lock, then turn the button into
// a code and enter it. A press refused by the bank lock has already ended the pending selection.
void LCDMenuButtonAction(int32_t S, uint8_t CurrentLCDFunction, int32_t nButton) {
    // The strips are cleared before the refresh so that it finds nothing live and returns the
    // other surfaces to their saved functions instead of spreading the selection again.
    if (FaderFunctionsFState.PendingStrips != 0 && (CurrentLCDFunction == ffAssignFaders || PendingOnMenuSurface(S))) {
        FaderFunctionsFState.PendingStrips = 0;
        RefreshSurfaceFaderFunction(S);
    }
    if (CurrentLCDFunction == ffSwapFaders && FaderFunctionsFState.SwapForm) {
        FaderFunctionsFState.SwapForm = nullptr;
        RefreshSurfaceFaderFunction(S);
    }
    if (nButton == 5 || nButton == 6 || nButton == 7 || nButton == 8 || nButton == 9 || nButton == 11) {
        // Numbers outside 0..SurfaceCount stand for the master side, which the bank layouts keep
        // under -1.
        const int32_t side = S >= 0 && S <= Globals().SurfaceCount ? S : -1;
        tChannelBanks* banks = ChannelBanks();
        const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(side)) : nullptr;
        if (bank && bank->BankLocked == BankLockedOn) {
            FormCalls().ShowInformation("Bank Locked\r\nThis bank cannot be overwritten without unlocking it", S);
            return;
        }
    }
    uint8_t code = 0;
    switch (nButton) {
        case 1: code = ffSolo; break;
        case 2:
            if ((ConsoleMapGlobals().ConsoleRec.ExtraOptions & 0x08) != 0) return;
            code = ffSoloChoice;
            break;
        case 3: code = ffGang; break;
        case 4:
            if (Globals().HideCGJoinLeave) return;
            code = ffJoinCG;
            break;
        // A second press while an assignment is pending makes this surface a target instead of
        // starting a new selection. AssignModeActive is more than a query: it may put idle
        // assigning surfaces back to solo.
        case 5: code = AssignModeActive(ffAssignFaders) ? ffAssignTarget : ffAssignFaders; break;
        case 6: code = ffUnassignFaders; break;
        case 7:
            // A swap starts with the other surfaces in solo, so none of them still holds a
            // half-made selection of its own.
            ResetOtherSurfaces(S);
            code = ffSwapFaders;
            break;
        case 8: code = Globals().MoveFaders ? ffMoveFaders : ffAutomation; break;
        case 9: code = ffCopyBankFrom; break;
        case 10: code = ffCopyBankTo; break;
        case 11: code = ffClearBank; break;
        case 12:
            if (!IsSurfaceForm(S)) return;
            code = ffCreateMulti;
            break;
        default: return;
    }
    if (IsSurfaceForm(S)) SetFormFaderFunction(S, code);
    else SurfaceFormCalls().SetSurfaceFaderFunction(S, code);
}

// S comes back unchanged whether or not the code was entered, so the result does not tell a caller
// about a refusal. It can run nested: the refreshes below call it again for other surfaces, and
// sometimes for S itself.
int32_t ApplySurfaceFormFaderFunction(int32_t S, uint8_t Code) {
    if (!FaderFunctionsValidSurface(S) || Code >= FaderFunctionCount) return S;
    // The check comes before the first write, so a refusal leaves function, saved code and menu as
    // they were.
    if (!ConsoleLockCalls().CheckLiveSecurity(nullptr, FaderFunctionSecurity[Code], S)) return S;
    const auto s = static_cast<size_t>(S);
    const uint8_t old = FaderFunctionsFState.FaderFunction[s];
    // Must precede the release of SwapForm further down, since SavesFunction looks at it to decide
    // whether swap is saved.
    if (SavesFunction(Code)) FaderFunctionsFState.SavedFunction[s] = Code;
    FaderFunctionsFState.FaderFunction[s] = Code;
    if (Code == ffCopyBankFrom || Code == ffCopyBankTo) {
        const tBankLayoutRec& layout = Session().ConsoleLayout.Layout(S);
        const uint8_t layer = layout.CurrentLayer;
        // Records where the copy began. A layer outside the bank rows has no CurrentBank entry, so
        // bank 0 is stored instead of reading past the array.
        FaderFunctionsFState.CopyPosition[s] = {layer, layer < BankLayoutRows ? layout.CurrentBank[layer] : uint8_t{0}};
    }
    if (Code != ffLCDMenu) {
        SurfaceFormCalls().CloseLCDMenu(S);
        // The new code is already stored, so the refresh no longer sees S as assigning and sends
        // the other surfaces back, unless Code is ffAssignFaders again.
        if (old == ffAssignFaders && FaderFunctionsFState.PendingStrips != 0) RefreshSurfaceFaderFunction(S);
        if (old == ffSwapFaders && FaderFunctionsFState.SwapForm) {
            FaderFunctionsFState.SwapForm = nullptr;
            // If the current bank has changed since the pick, the refresh also returns S to its
            // saved function. Saving Code first makes that return land on the function just
            // requested.
            FaderFunctionsFState.SavedFunction[s] = Code;
            RefreshSurfaceFaderFunction(S);
        }
        SurfaceFormCalls().ReassignStripSoloSwitches(S, old, Code);
    } else {
        SurfaceFormCalls().ReassignStripSoloSwitches(S, old, Code);
        SurfaceFormCalls().OpenLCDMenu(S, old);
    }
    // Reads the stored function instead of Code, because a nested refresh may have put S into
    // another one meanwhile.
    FaderFunctionsFState.GangState[s] = FaderFunctionsFState.FaderFunction[s] == ffGang ? 255 : 0;
    return S;
}

void SetFormFaderFunction(int32_t S, uint8_t Code) {
    if (IsSurfaceForm(S)) ApplySurfaceFormFaderFunction(S, Code);
}

// Called after a selection on S starts, changes or ends. It works out from the state whether one
// is live, then either spreads it or undoes the spread.
void RefreshSurfaceFaderFunction(int32_t S) {
    if (!FaderFunctionsValidSurface(S)) return;
    const uint8_t c = FunctionOf(S);
    // The others show ffAssignTarget instead of ffAssignFaders. That code is not saved, so their
    // return function survives, and they are not taken for the surface where the strips were
    // picked.
    const uint8_t shown = c == ffAssignFaders ? ffAssignTarget : c;
    const int32_t side = MasterSide() != 0 && S == MasterSide() ? -1 : S;
    // The function alone is not enough: each of these four modes is live only with something
    // selected in it.
    const bool live = (c == ffAssignFaders && FaderFunctionsFState.PendingStrips != 0) || (c == ffSwapFaders && FaderFunctionsFState.SwapForm) ||
                      (c == ffJoinCG && FaderModuleSettings().SelectedControlGroup != NoControlGroupSelected) ||
                      (c == ffJoinGroups && JoinGroupState().Groups.any());
    const int32_t current = BankLayoutCurrentChannel(side);
    if (live) {
        FaderFunctionsFState.PendingBank = current;
        if (S != 0) SurfaceFormCalls().SetSurfaceFaderFunction(0, shown);
        if (MasterSide() != 0 && MasterSide() != S) SurfaceFormCalls().SetSurfaceFaderFunction(MasterSide(), shown);
        for (int32_t n = Globals().FirstSurfaceNumber; n <= Globals().SurfaceCount; ++n)
            if (n != S) SetFormFaderFunction(n, shown);
        return;
    }
    // With bank 12 pending and S still on 12, S keeps its present function and the others return.
    // If S has moved to bank 13, S returns as well.
    const bool changed = current != FaderFunctionsFState.PendingBank;
    if (changed || S != 0) SurfaceFormCalls().SetSurfaceFaderFunction(0, SavedOf(0));
    if (MasterSide() != 0 && (changed || MasterSide() != S))
        SurfaceFormCalls().SetSurfaceFaderFunction(MasterSide(), SavedOf(MasterSide()));
    for (int32_t n = Globals().FirstSurfaceNumber; n <= Globals().SurfaceCount; ++n)
        if (changed || n != S) SetFormFaderFunction(n, SavedOf(n));
    // -1 means no pending bank; AssignModeActive and PendingOnMenuSurface both test for it.
    FaderFunctionsFState.PendingBank = -1;
}

// While the console lock state is on, puts surfaces whose function belongs to a locked section
// back to solo. A surface in gang (section 3) is reset when Sections has bit 3, 0x08, set.
void RefreshAllFaderFunctions() {
    if (ControllerSettings().ConsoleLockState != LiveSecurityLockState) return;
    for (int32_t n = 0; n < FaderFunctionSurfaces; ++n) {
        const uint8_t code = FunctionOf(n);
        const uint8_t section = code < FaderFunctionCount ? FaderFunctionSecurity[code] : 255;
        // Section 255 means none and must be skipped before the shift, since shifting 1u by its
        // width or more is undefined.
        if (section > 31 || (LiveSecurityState().Sections & (1u << section)) == 0) continue;
        if (n == 0 || n == MasterSide()) SurfaceFormCalls().SetSurfaceFaderFunction(n, ffSolo);
        else if (IsSurfaceForm(n)) ApplySurfaceFormFaderFunction(n, ffSolo);
    }
}

void EnterFaderFunctionEverywhere(uint8_t Code) {
    for (int32_t n = 0; n <= LastWalkedSurface(); ++n) SetAnySurfaceFunction(n, Code);
}

// Surfaces that have since moved to another function are left alone.
void LeaveFaderFunctionEverywhere(uint8_t Code, bool Stay) {
    for (int32_t n = 0; n <= LastWalkedSurface(); ++n)
        if (FunctionOf(n) == Code) SetAnySurfaceFunction(n, Stay ? Code : SavedOf(n));
}

// Clears the selection only; surfaces keep the codes they show, so spread functions need a
// separate call to be undone.
void ResetSurfaceSelection() {
    FaderFunctionsFState.PendingBank = -1;
    FaderFunctionsFState.PendingStrips = 0;
    FaderFunctionsFState.SwapSource = 0;
    FaderFunctionsFState.SwapForm = nullptr;
}

// A pending bank answers true at once. Otherwise surfaces count when they are in Code or have the
// menu open over it. For ffAssignFaders with no strips picked, such surfaces are set to solo and
// not counted, so the answer is false.
bool AssignModeActive(uint8_t Code) {
    if (FaderFunctionsFState.PendingBank != -1) return true;
    bool any = false;
    for (int32_t n = 0; n <= LastWalkedSurface() && FaderFunctionsValidSurface(n); ++n) {
        uint8_t menuFunction = 0;
        const bool counted = FunctionOf(n) == Code ||
                             (SurfaceFormCalls().LCDMenuFunction(n, menuFunction) && menuFunction == Code);
        if (!counted) continue;
        if (Code == ffAssignFaders && FaderFunctionsFState.PendingStrips == 0) {
            SetAnySurfaceFunction(n, ffSolo);
            continue;
        }
        any = true;
    }
    return any;
}

// Solo is itself a saved code, so surface forms reset here also lose the function they would have
// returned to.
void ResetOtherSurfaces(int32_t S) {
    for (int32_t n = 0; n <= LastWalkedSurface() && FaderFunctionsValidSurface(n); ++n)
        if (n != S) SetAnySurfaceFunction(n, ffSolo);
}

// Serves two cases: strips picked on a pending bank, or a surface in ffCopyBankFrom, whose current
// bank then stands in with its twelve strips. It looks the bank up in the layouts and issues an
// assign command for its position.
bool AssignChannelToSelectedStrip(const tChannel& Channel) {
    const uint8_t type = Session().ConsoleType;
    uint16_t strips = FaderFunctionsFState.PendingStrips;
    int32_t copySurface = -1;
    if (FaderFunctionsFState.PendingBank == -1) {
        const int32_t first = type == 15 || type == 19 || type == 24 ? 1 : 0;
        for (int32_t n = first; n <= LastWalkedSurface() && FaderFunctionsValidSurface(n); ++n)
            if (FunctionOf(n) == ffCopyBankFrom) {
                copySurface = n;
                break;
            }
        if (copySurface < 0) return false;
        FaderFunctionsFState.PendingBank = BankLayoutCurrentChannel(copySurface <= Globals().SurfaceCount ? copySurface : -1);
        // Bits 1 to 12 set, bit 0 clear: 8192 - 2 = 8190.
        strips = 0x1FFE;   // strips 1..12
    } else if (strips == 0) {
        return false;
    }
    const int32_t first = (type == 14 || type == 21) && MasterSide() != 0 ? -1 : type == 15 ? 1 : 0;
    const int32_t lastSurface = std::min(Globals().SurfaceCount, BankLayoutCount - 2);
    const int32_t highestLayer = std::clamp(Session().HighestFixedBankRow, 0, SpecialLayoutRow - 1);
    // Taken now: the refresh after a match ends the selection and clears the pending bank, and
    // the empty positions (-1) must not match that.
    const int32_t target = FaderFunctionsFState.PendingBank;
    bool found = false;
    // A match stops the walk over surfaces but not the two inner loops, so a bank placed twice on
    // one surface gets a command for both positions.
    for (int32_t s = first; s <= lastSurface && !found && target >= 0; ++s)
        for (int32_t l = 0; l <= highestLayer; ++l)
            for (int32_t b = 1; b <= BankLayoutPositions; ++b) {
                if (Session().ConsoleLayout.Layout(s).Slots[static_cast<size_t>(l)][static_cast<size_t>(b - 1)] != target)
                    continue;
                found = true;
                // The command below uses the local copy in strips; the shared field is cleared now
                // so that the refresh sees the selection as ended.
                FaderFunctionsFState.PendingStrips = 0;
                // gcc 12 at -O3 loses the length of the short texts the registry's inlined std::string joins for
                // its unit name and warns of a copy past the string; the texts are a few characters.
#include "platform/GccFalseCopyWarningsBegin.h"
                // Packs surface, layer and position into one number: surface 2, layer 1, position
                // 3 give 131072 + 256 + 3 = 131331. The second value holds the channel ID above
                // the 16 strip bits.
                SurfaceFormCalls().AssignFaderCommand(s, s * 65536 + l * 256 + b,
                                                      Channel.DataRec.ID * 65536 + strips, true);
#include "platform/GccFalseWarningsEnd.h"
                if (copySurface < 0) RefreshSurfaceFaderFunction(s == -1 ? MasterSide() : s);
            }
    if (copySurface >= 0) {
        // The bank was taken for this call only: left set, every later assign would seem pending.
        FaderFunctionsFState.PendingBank = -1;
        // Runs even when no layout held the bank, so a copy ends after one attempt, whereas picked
        // strips stay pending when nothing is found.
        SetAnySurfaceFunction(copySurface, ffSolo);
    }
    return found;
}

// The layouts report the master side as -1, while S carries its surface number, hence the second
// comparison.
bool PendingOnMenuSurface(int32_t S) {
    if (FaderFunctionsFState.PendingBank == -1) return false;
    int32_t l = 0, row = 0, position = 0;
    if (!FindInBankLayouts(static_cast<int16_t>(FaderFunctionsFState.PendingBank), l, row, position)) return false;
    return l == S || (l == -1 && MasterSide() != 0 && S == MasterSide());
}

} // namespace zx
