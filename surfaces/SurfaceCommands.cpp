/*
 * Carries out surface key commands: 2nd function, option/all, quick select, vertical scroll and
 * the choice of screen. RegisterSurfaceCommands puts their handlers in the command list; a handler
 * checks its input, acts through the surface form calls and, if asked, mirrors the command to the
 * network. The on/off states are kept as one bit per surface in a shared state, which lets a
 * negative value toggle them. Surfaces 0 and 3 form a pair, so a change on one also shows on the
 * other.
 */
#include "surfaces/SurfaceCommands.h"

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/LinkCalls.h"
#include "platform/UnitState.h"
#include "surfaces/FaderBankCalls.h"
#include "surfaces/SurfaceFormCalls.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Spiller.h"
#include "surfaces/Surfaces.h"

namespace zx {

namespace {

tSurfaceCommandState SurfaceCommandsFState;
void ResetSurfaceCommandState() { SurfaceCommandsFState = {}; }
[[maybe_unused]] const bool SurfaceCommandsResetRegistered = RegisterUnitReset("SurfaceCommands", &ResetSurfaceCommandState);

constexpr uint16_t SurfaceScreenMacroGroup = 202;
constexpr uint32_t SecondFunctionKey = 111;

// Surface must be 0 to 15 for the bit to fit; CommandSurface ensures this for command indices.
uint16_t Bit(int32_t Surface) { return static_cast<uint16_t>(1u << Surface); }
void SetBit(uint16_t& Set, int32_t Surface, bool On) {
    // With bits 0 and 2 set (5), switching surface 2 off gives 5 & ~4 = 1, leaving surface 0
    // alone.
    Set = static_cast<uint16_t>(On ? Set | Bit(Surface) : Set & ~Bit(Surface));
}

bool CommandSurface(int32_t Index) {
    // The range is tested before the form is asked for, and the limit of 16 matches the width of
    // the state's bit sets.
    return Index >= 0 && Index <= Globals().SurfaceCount && Index < 16 && SurfaceFormCalls().SurfaceFormExists(Index);
}

// Surfaces 0 and 3 go together.
int32_t Partner(int32_t Surface) {
    if (Surface == 0) return CentreSectionNumber;
    if (Surface == CentreSectionNumber) return 0;
    return -1;
}

// The key's LED on channel section Surface (the centre section for surface 0) of every surface.
void SetSectionKeyLed(int32_t Surface, tSurfaceSwitch* (tChannelSection::*Key)() const, bool On) {
    // Surface 0 borrows the centre section's key, so 0 and the centre surface drive the same LED.
    const int32_t section = Surface == 0 ? CentreSectionNumber : Surface;
    for (const auto& surface : Surfaces()) {
        const tChannelSection* s = surface->GetChannelSection(section);
        tSurfaceSwitch* key = s ? (s->*Key)() : nullptr;
        if (key && key->Led()) key->Led()->SetOn(On);
    }
}

void Echo(uint16_t Section, int32_t Index, int32_t Value, bool ToNetwork) {
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(Section, 0, Index, false, Value);
}

// The strips of the surface hear the 2nd function key (111) with the surface and the state.
void SendSecondFunctionKey(int32_t Surface, bool On) {
    // The object type sits in the upper 16 bits and the key in the lower. The state is packed the
    // same way: surface 2 switched on sends 65538, switched off 2.
    SurfaceFormCalls().SendStripKey(Surface, SwitchObjectType * 65536 + SecondFunctionKey,
                                    Surface + (On ? 65536 : 0));
}

} // namespace

// Hands out the live state, so a caller's writes take effect here, such as OptionAllDisplayOption,
// which SetOptionAll reads.
tSurfaceCommandState& SurfaceCommandState() { return SurfaceCommandsFState; }

void SetSecondFunction(int32_t Surface, bool On) {
    SetBit(SurfaceCommandsFState.SecondFunctionSet, Surface, On);
    SurfaceFormCalls().SetModeButton(Surface, tOptionDisplay::SecondFunction, On);
    SurfaceFormCalls().SetOptionDisplay(Surface, tOptionDisplay::SecondFunction, On, true);
    SetSectionKeyLed(Surface, &tChannelSection::GetSecondFunctionSwitch, On);
    SendSecondFunctionKey(Surface, On);
    // The row switches are left alone while the aux sends form is open on this surface.
    if (!SurfaceFormCalls().AuxSendsFormOpen(Surface)) FaderBankCalls().RefreshStripRowSwitches(Surface);
}

void SecondFunctionCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    if (!CommandSurface(Index)) return;
    // A negative value toggles. It is turned into 0 or 1 here, before Echo, so the network
    // receives a definite state and a receiver cannot toggle the other way.
    if (Value < 0) Value = (SurfaceCommandsFState.SecondFunctionSet & Bit(Index)) ? 0 : 1;
    const bool on = Value != 0;
    // With bit 0 of ExtraOptions clear, the change stays with the surface and its partner; with it
    // set, it goes to all existing surface forms.
    if ((ConsoleMapGlobals().ConsoleRec.ExtraOptions & 1) == 0) {
        SetSecondFunction(Index, on);
        const int32_t partner = Partner(Index);
        if (partner >= 0 && SurfaceFormCalls().SurfaceFormExists(partner)) {
            // The partner gets only its bit, button and strip message. Its LED needs no second
            // call, because SetSectionKeyLed already maps surface 0 to the centre section.
            SetBit(SurfaceCommandsFState.SecondFunctionSet, partner, on);
            SurfaceFormCalls().SetModeButton(partner, tOptionDisplay::SecondFunction, on);
            SendSecondFunctionKey(partner, on);
        }
    } else {
        for (int32_t s = Globals().FirstSurfaceNumber; s <= Globals().SurfaceCount; ++s)
            if (CommandSurface(s)) SetSecondFunction(s, on);
    }
    Echo(SecondFunctionCommandSection, Index, Value, ToNetwork);
}

void SetOptionAll(int32_t Surface, bool On) {
    // OptionAllSet takes the bit of the addressed surface, while the partner's bit goes to
    // OptionAllMask: surface 3 writes mask bit 0, surface 0 writes mask bit 3.
    SetBit(SurfaceCommandsFState.OptionAllSet, Surface, On);
    if (Surface == CentreSectionNumber) SetBit(SurfaceCommandsFState.OptionAllMask, 0, On);
    if (Surface == 0) SetBit(SurfaceCommandsFState.OptionAllMask, 3, On);
    // The partner's key shows it too.
    if (const int32_t partner = Partner(Surface); partner >= 0)
        SurfaceFormCalls().SetModeButton(partner, tOptionDisplay::OptionAll, On);
    SetSectionKeyLed(Surface, &tChannelSection::GetOptionAllSwitch, On);
    SurfaceFormCalls().SetModeButton(Surface, tOptionDisplay::OptionAll, On);
    SurfaceFormCalls().SetOptionDisplay(Surface, tOptionDisplay::OptionAll, On, SurfaceCommandsFState.OptionAllDisplayOption);
}

void OptionAllCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    if (!CommandSurface(Index)) return;
    // Toggles from the addressed surface's own bit in OptionAllSet, and again resolves the value
    // before it is mirrored.
    if (Value < 0) Value = (SurfaceCommandsFState.OptionAllSet & Bit(Index)) ? 0 : 1;
    SetOptionAll(Index, Value != 0);
    Echo(OptionAllCommandSection, Index, Value, ToNetwork);
}

void QuickSelectCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    // A row ID's top byte is zero; anything else from a macro or the network is no row.
    if (!CommandSurface(Index) || (static_cast<uint32_t>(Value) >> 24) != 0) return;
    SurfaceFormCalls().QuickSelect(Index, static_cast<uint32_t>(Value));
    Echo(QuickSelectCommandSection, Index, Value, ToNetwork);
}

void VerticalScroll(int32_t Surface, int32_t Key) {
    // The centre keys scroll the master side's form while it is on screen.
    if (Surface == CentreSectionNumber && SurfaceFormCalls().SurfaceFormVisible(0)) Surface = 0;
    SurfaceFormCalls().SendStripKey(Surface, SwitchObjectType * 65536 + static_cast<uint32_t>(Key), 65536);
    switch (Key) {
        // After these five keys the row switches are refreshed, again unless the aux sends form is
        // open; other keys, such as 108, are just passed to the strips.
        case 105: case 106: case 107: case 109: case 110:
            if (!SurfaceFormCalls().AuxSendsFormOpen(Surface)) FaderBankCalls().RefreshStripRowSwitches(Surface);
            break;
        default: break;
    }
}

void VerticalScrollCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    // Limits the key to one byte, so it cannot spill into the object type that VerticalScroll
    // packs above it.
    if (!CommandSurface(Index) || Value < 0 || Value > 255) return;
    VerticalScroll(Index, Value);
    Echo(VerticalScrollCommandSection, Index, Value, ToNetwork);
}

void SwitchScreenCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    // An unknown value returns before the broadcast, so it is not mirrored. Index plays no part in
    // the choice and is only passed on.
    switch (Value) {
        case 0: SurfaceFormCalls().ShowMasterScreen(); break;
        case 1: SurfaceFormCalls().ShowSurfaceScreen(CentreSectionNumber); break;
        case 2: SurfaceFormCalls().ShowSurfaceScreen(0); break;
        default: return;
    }
    // Sends directly instead of through Echo, which would replace SubID with 0.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(SwitchScreenCommandSection, SubID, Index, false, Value);
}

void RegisterSurfaceCommands() {
    // Must come before CommandList() is used below.
    EnsureCommandList();
    tCommandList& list = CommandList();
    // Each command is looked up before it is created, so a repeated call adds no second entry and
    // leaves an existing one in place.
    if (!list.Find(SecondFunctionCommandSection, 0))
        list.CreateItem(SecondFunctionCommandSection, 0, "2nd Function", 0,
                        [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                            SecondFunctionCommand(Index, Value, ToNetwork);
                        },
                        0, 1);
    if (!list.Find(OptionAllCommandSection, 0))
        list.CreateItem(OptionAllCommandSection, 0, "Option/All", 0,
                        [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                            OptionAllCommand(Index, Value, ToNetwork);
                        },
                        0, 1);
    if (!list.Find(QuickSelectCommandSection, 0))
        list.CreateItem(QuickSelectCommandSection, 0, "Quick Select", 0,
                        [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                            QuickSelectCommand(Index, Value, ToNetwork);
                        },
                        0, 0);
    if (!list.Find(VerticalScrollCommandSection, 0))
        list.CreateItem(VerticalScrollCommandSection, 0, "Vertical Scroll", 0,
                        [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                            VerticalScrollCommand(Index, Value, ToNetwork);
                        },
                        0, 0);
    // The three names follow the values in SwitchScreenCommand: 0 is master, 1 the centre surface
    // as lower, 2 surface 0 as upper.
    if (!list.Find(SwitchScreenCommandSection, 0))
        list.CreateItem(SwitchScreenCommandSection, 0, "Switch screen", SurfaceScreenMacroGroup,
                        [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
                            SwitchScreenCommand(SubID, Index, Value, ToNetwork);
                        },
                        0, 2, {"master", "lower", "upper"});
    RegisterSpillControlGroupCommand();
}

} // namespace zx
