/*
 * Creates the controls of the master and channel sections of a surface and ties each to a port, a
 * hardware number and an Index. Each constructor calls CreateObjects once, which fills the
 * section's fields and adds to the object list. Groups of like controls are made with Each and
 * Run, single keys come from the two switch tables. Number addresses the control on its port,
 * while Index tells apart controls that share a role. The brightness methods need none of these
 * objects and just send short byte messages to the unit.
 */
#include "surfaces/CustomSurfaceSections.h"

#include <initializer_list>

namespace zx {

namespace {

constexpr bool LED = true, NoLED = false;

// One object per number, on one port; Index from the list given or the element's position.
template <class F> auto Each(std::initializer_list<int32_t> Numbers, std::initializer_list<int32_t> Indexes, F Create) {
    // Indexes must be empty or at least as long as Numbers, since it is read by position without a
    // check. The decltype only names the pointer type that Create returns; no control is made by
    // it.
    std::vector<decltype(Create(0, 0))> made;
    size_t i = 0;
    for (int32_t n : Numbers) {
        const int32_t index = Indexes.size() == 0 ? static_cast<int32_t>(i) : Indexes.begin()[i];
        made.push_back(Create(n, index));
        ++i;
    }
    return made;
}

// Numbers First.. First + Count - 1 with Index 0.. Count - 1 (or all Index Fixed when given).
template <class F> auto Run(int32_t First, int32_t Count, F Create, int32_t Fixed = -1) {
    // A negative Fixed means "count up". Run(35, 4, ...) makes numbers 35..38 with Index 0..3,
    // whereas Run(137, 8, ..., 0) makes 137..144 that all have Index 0.
    std::vector<decltype(Create(0, 0))> made;
    for (int32_t i = 0; i < Count; ++i) made.push_back(Create(First + i, Fixed < 0 ? i : Fixed));
    return made;
}

// A single key of a section's layout: its field, port, number, Index and whether it has an LED.
template <class Section> struct tSwitchRow {
    // A pointer to member, so that one loop can store each new switch in the field its row names.
    tSurfaceSwitch* Section::*Field;
    uint8_t Port;
    int32_t Number;
    int32_t Index;
    bool HasLed;
};

// Index separates the two scroll keys: down is 0 and up is 1 here, the reverse of the channel
// section's table.
const tSwitchRow<tMasterSection> MasterSwitches[] = {
    {&tMasterSection::fSnapshotPrevSwitch, 3, 39, 0, LED},
    {&tMasterSection::fSnapshotNextSwitch, 3, 40, 0, LED},
    {&tMasterSection::fSnapshotInsertSwitch, 3, 172, 0, NoLED},
    {&tMasterSection::fSnapshotScrollDownSwitch, 3, 171, 0, NoLED},
    {&tMasterSection::fSnapshotScrollUpSwitch, 3, 170, 1, NoLED},
    {&tMasterSection::fSnapshotUpdateGroupSwitch, 3, 175, 0, LED},
    {&tMasterSection::fSnapshotUpdateSelectedSwitch, 3, 173, 0, NoLED},
    {&tMasterSection::fSnapshotRecallSwitch, 3, 169, 0, NoLED},
    {&tMasterSection::fSnapshotAutoUpdateSwitch, 3, 174, 0, LED},
    {&tMasterSection::fSnapshotUndoSwitch, 3, 168, 0, NoLED},
    {&tMasterSection::fReturnToAudioSwitch, 3, 177, 0, LED},
    {&tMasterSection::fSurfaceOfflineSwitch, 3, 176, 0, LED},
    {&tMasterSection::fSoloInPlaceSwitch, 0, 181, 0, LED},
    {&tMasterSection::fScreenFlipSwitch, 0, 135, 0, LED},
    {&tMasterSection::fMasterScreenSwitch, 0, 132, 0, LED},
    {&tMasterSection::fScreenAssignSwitch, 0, 128, 0, LED},
    {&tMasterSection::fTouchTurnSwitch, 0, 134, 0, NoLED},
    {&tMasterSection::fMacroAssignSwitch, 0, 136, 0, NoLED},
};

// Port StripPort: the section's own; ProcessingPort: the port of its processing controls.
constexpr uint8_t StripPort = 0, ProcessingPort = 1;

// The ports in this table are placeholders, not port numbers. CreateObjects replaces them, because
// the real ports depend on the surface number.
const tSwitchRow<tChannelSection> ChannelSwitches[] = {
    {&tChannelSection::fSecondFunctionSwitch, StripPort, 111, 0, LED},
    {&tChannelSection::fOptionAllSwitch, StripPort, 108, 0, LED},
    {&tChannelSection::fScrollUpSwitch, StripPort, 109, 0, NoLED},
    {&tChannelSection::fScrollDownSwitch, StripPort, 110, 1, NoLED},
    {&tChannelSection::fScrollLeftSwitch, ProcessingPort, 66, 0, NoLED},
    {&tChannelSection::fScrollRightSwitch, ProcessingPort, 67, 1, NoLED},
    {&tChannelSection::fScreenAssignSwitch, StripPort, 128, 0, LED},
    {&tChannelSection::fMasterScreenSwitch, StripPort, 132, 0, LED},
    {&tChannelSection::fAltInputSwitch, ProcessingPort, 44, 0, LED},
    {&tChannelSection::fChannelUndoSwitch, ProcessingPort, 68, 0, LED},
    {&tChannelSection::fDirectSwitch, ProcessingPort, 57, 0, LED},
    {&tChannelSection::fPolaritySwitch, ProcessingPort, 180, 0, LED},
    {&tChannelSection::fGainTrackSwitch, ProcessingPort, 179, 0, LED},
    {&tChannelSection::fEQOnSwitch, ProcessingPort, 47, 0, LED},
    {&tChannelSection::fDynamicsDisplaySwitch, ProcessingPort, 161, 0, LED},
    {&tChannelSection::fHardMuteSwitch, ProcessingPort, 65, 0, LED},
    {&tChannelSection::fFullSafeSwitch, ProcessingPort, 64, 0, LED},
};

} // namespace

// ---- Master ----

tCustomMasterSection::tCustomMasterSection(tSurface& Surface, tSurfaceObjectList& ObjectList) : tMasterSection(Surface) {
    // The base section is complete by now, which matters because CreateObjects fills fields that
    // belong to it.
    CreateObjects(ObjectList);
}

void tCustomMasterSection::CreateObjects(tSurfaceObjectList& L) {
    // These helpers fix the port and the LED or ring choice and leave number and Index open, which
    // is the form Each and Run call. They refer to L and this, so they are meant for use within
    // this function only.
    auto sw = [&](uint8_t Port, bool HasLed) {
        return [this, &L, Port, HasLed](int32_t n, int32_t i) { return CreateSwitch(L, Port, n, i, HasLed); };
    };
    auto rot = [&](uint8_t Port, bool Ring) {
        return [this, &L, Port, Ring](int32_t n, int32_t i) { return CreateRotary(L, Port, n, i, Ring); };
    };
    auto lcd = [&](uint8_t Port) { return [this, &L, Port](int32_t n, int32_t i) { return CreateLCD(L, Port, n, i); }; };
    auto led = [&](uint8_t Port) { return [this, &L, Port](int32_t n, int32_t i) { return CreateLed(L, Port, n, i); }; };

    // The master strips are on port 3 with faders 12..15, while the section's twelve ordinary
    // faders are 0..11 on port 0.
    fMasterFaders = Run(12, 4, [&](int32_t n, int32_t i) { return CreateFader(L, 3, n, i); });
    fMasterMuteSwitches = Run(35, 4, sw(3, LED));
    fMasterSoloSwitches = Run(12, 4, sw(3, LED));
    fMasterChannelLCDs = Run(12, 4, lcd(3));
    // The two macro rows interleave: even numbers form the first row, odd ones the second. The
    // second row's Index goes up in twos, as it does in the channel section.
    fMasterChannelMacroSwitches[0] = Each({220, 222, 224, 226}, {}, sw(3, LED));
    fMasterChannelMacroSwitches[1] = Each({221, 223, 225, 227}, {0, 2, 4, 6}, sw(3, LED));
    fHeadphoneLevelPots = Run(14, 2, [&](int32_t n, int32_t i) { return CreatePot(L, 0, n, i); });
    // The two mute keys have no neighbouring numbers, so they are listed; their places in the list
    // give Index 0 and 1.
    fHeadphoneMuteSwitches = Each({150, 182}, {}, sw(3, LED));
    fSolvane8Rotary = CreateRotary(L, 3, 80, 0, false);
    fTalkbackRotary = CreateRotary(L, 3, 1, 0, false);
    fTalkbackSwitches = Run(145, 4, sw(3, LED));
    // Index 4 follows on from the four talkback switches, which have 0..3.
    fTalkbackLCD = CreateLCD(L, 3, 34, 4);
    for (const tSwitchRow<tMasterSection>& r : MasterSwitches) this->*r.Field = CreateSwitch(L, r.Port, r.Number, r.Index, r.HasLed);
    fLCDFunctionSwitch = CreateSwitch(L, 0, 42, 0, NoLED);
    fSnapshotChangedLed = CreateLed(L, 3, 1302, 0);
    fSnapshotUpdateGroupLed = CreateLed(L, 3, 1303, 0);
    fSnapshotUndoLed = CreateLed(L, 3, 1305, 0);
    fReturnToAudioLed = CreateLed(L, 3, 1304, 0);
    fSnapshotLCD = CreateLCD(L, 3, 33, 0);
    // The solo keys come in two blocks of three, 162..164 with Index 0 and 165..167 with Index 1.
    // Each line here takes the same key from both blocks.
    fSoloAFLSwitches = Each({162, 165}, {}, sw(0, LED));
    fSoloSingleSwitches = Each({163, 166}, {}, sw(0, LED));
    fSoloClearSwitches = Each({164, 167}, {}, sw(0, LED));
    // The numbers run backwards: rotary 3 has Index 0 and rotary 2 has Index 1.
    fSoloTrimRotaries = Each({3, 2}, {}, rot(0, false));
    fSoloLeds = Run(1300, 2, led(0));
    fFaders = Run(0, 12, [&](int32_t n, int32_t i) { return CreateFader(L, 0, n, i); });
    fMuteSwitches = Run(23, 12, sw(0, LED));
    fBankSwitches = Run(19, 4, sw(0, NoLED));
    fBankLCDs = Run(19, 4, lcd(0));
    fTouchTurnRotary = CreateRotary(L, 0, 70, 0, true);
    fTouchTurnLCD = CreateLCD(L, 0, 35, 0);
    // All eight keys have Index 0, so only their numbers 137..144 tell them apart.
    fMacroBankSwitches = Run(137, 8, sw(0, LED), 0);
    // Must come before the loop below, which hands each macro key its LCD from this list.
    fMacroLCDs = Run(23, MacroKeyCount, lcd(0), 0);
    // A macro key knows its place among the macro keys and its LCD.
    for (int32_t i = 0; i < MacroKeyCount; ++i) {
        auto key = std::make_unique<tSurfaceSwitch>(Surface, i, fMacroLCDs[static_cast<size_t>(i)], 210 + i, false, 0);
        // The raw pointer is taken before the move, as key is empty afterwards. The object list
        // owns the switch; this vector only refers to it.
        fMacroSwitches.push_back(key.get());
        // The cast selects the Index of tSurfaceObject, which is set to 0 like that of the key's
        // LCD. The place i among the macro keys went in through the constructor.
        static_cast<tSurfaceObject&>(*key).Index = 0;
        L.Add(std::move(key));
    }
    // The console draws these on its screen.
    fChannelLCDs = Run(0, 12, [&](int32_t n, int32_t i) -> tSurfaceLCD* { return CreateScreenLCD(L, 0, n, i); });
    // The solo keys have no LED here, unlike those of the channel section.
    fSoloSwitches = Run(0, 12, sw(0, NoLED));
}

void tCustomMasterSection::SendBridgeLEDBarBrightness(uint8_t Value) {
    // The white option copies Value into the two neighbouring bytes as well. A Value of 80 sends
    // 100, 1, 80, 80, 80 with it and 100, 1, 0, 80, 0 without.
    const uint8_t w = SurfaceObjectSettings().BridgeLightsWhite ? Value : 0;
    SendToUnit({100, 1, w, Value, w});
}
// The second byte picks the light bar: 0 rear, 1 bridge, 2 front.
void tCustomMasterSection::SendRearLEDBarBrightness(uint8_t Value) { SendToUnit({100, 0, 0, Value, 0}); }
void tCustomMasterSection::SendFrontLEDBarBrightness(uint8_t Value) { SendToUnit({100, 2, 0, Value, 0}); }
void tCustomMasterSection::SendBridgeScreenBrightness(uint8_t Value) { SendToUnit({91, 2, Value}); }

// ---- Channel ----

tCustomChannelSection::tCustomChannelSection(tSurface& Surface, tSurfaceObjectList& ObjectList, int32_t aSurfaceNumber)
    : tChannelSection(Surface, aSurfaceNumber) {
    // The base constructor has been given aSurfaceNumber first, and CreateObjects derives its
    // ports from the base's fSurfaceNumber.
    CreateObjects(ObjectList);
}

void tCustomChannelSection::CreateObjects(tSurfaceObjectList& L) {
    // S carries the strip controls and P the processing controls. On section 2 both are 2; on
    // section 3 S is 3 and P is 0.
    const auto S = static_cast<uint8_t>(fSurfaceNumber);
    // Section 3's processing controls sit on the master unit.
    const uint8_t P = fSurfaceNumber == 3 ? 0 : S;
    auto sw = [&](uint8_t Port, bool HasLed) {
        return [this, &L, Port, HasLed](int32_t n, int32_t i) { return CreateSwitch(L, Port, n, i, HasLed); };
    };
    auto ring = [&](uint8_t Port) {
        return [this, &L, Port](int32_t n, int32_t i) { return CreateRotary(L, Port, n, i, true); };
    };
    auto lcd = [&](uint8_t Port) { return [this, &L, Port](int32_t n, int32_t i) { return CreateLCD(L, Port, n, i); }; };

    fFaders = Run(0, 12, [&](int32_t n, int32_t i) { return CreateFader(L, S, n, i); });
    fMuteSwitches = Run(23, 12, sw(S, LED));
    fSoloSwitches = Run(0, 12, sw(S, LED));
    fChannelLCDs = Run(0, 12, lcd(S));
    // Within each block of four the numbers run against the strips, so the lists spell out the
    // pairs: Index 12 is rotary 15 and Index 15 is rotary 12. Index is 12 times the row plus the
    // strip, with the rows counted from 1.
    fAuxRotaries[0] = Each({15, 14, 13, 12, 19, 18, 17, 16, 23, 22, 21, 20}, {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23},
                           ring(S));
    fAuxRotaries[1] = Each({27, 26, 25, 24, 31, 30, 29, 28, 35, 34, 33, 32}, {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35},
                           ring(S));
    for (int32_t strip = 0; strip < 12; ++strip) {
        // Each aux switch gets the same Index as the rotary of its strip and row. Strip 3 in the
        // first row is switch 72 with Index 15, the Index of rotary 12.
        fAuxSwitches[0].push_back(CreateSwitch(L, S, 69 + strip, 12 + strip, LED));
        fAuxSwitches[1].push_back(CreateSwitch(L, S, 81 + strip, 24 + strip, LED));
        // Macro keys alternate between the rows, so strip 3 has numbers 236 and 237, with Index 3
        // and 6.
        fChannelMacroSwitches[0].push_back(CreateSwitch(L, S, 230 + 2 * strip, strip, LED));
        fChannelMacroSwitches[1].push_back(CreateSwitch(L, S, 231 + 2 * strip, 2 * strip, LED));
    }
    // Index is the aux row, 1 or 2, and matches that of the row's LCD on the next line.
    fAuxRowSwitches = Each({105, 106}, {1, 2}, sw(S, LED));
    fAuxRowLCDs = Each({23, 24}, {1, 2}, lcd(S));
    fLCDFunctionSwitch = CreateSwitch(L, S, 42, 0, NoLED);
    // Swaps each placeholder port for S or P. On section 3 this sends the scroll left and right
    // keys to port 0 and keeps up and down on port 3.
    for (const tSwitchRow<tChannelSection>& r : ChannelSwitches)
        this->*r.Field = CreateSwitch(L, r.Port == StripPort ? S : P, r.Number, r.Index, r.HasLed);
    fInsertSwitches = Each({55, 56}, {}, sw(P, LED));
    fInputGainRotary = CreateRotary(L, P, 68, 0, true);
    fInputTrimRotary = CreateRotary(L, P, 79, 0, true);
    fFilterOnSwitches = Each({45, 46}, {}, sw(P, LED));
    // The order of the list sets the Index, so sorting it would swap the two filters: Index 0 is
    // switch 45 together with rotary 51.
    fFilterFreqRotaries = Each({51, 50}, {}, ring(P));
    // The four EQ lists run in parallel, and the same place in each belongs to one Index: Index 0
    // has frequency 49, Q 55, gain 48 and curve switch 48. Rotaries and switches are numbered
    // apart, so 48 can occur in both.
    fEQFreqRotaries = Each({49, 54, 59, 56}, {}, ring(P));
    fEQQRotaries = Each({55, 52, 57, 62}, {}, ring(P));
    fEQGainRotaries = Each({48, 53, 58, 63}, {}, ring(P));
    fEQCurveSwitches = Each({48, 49, 50, 51}, {}, sw(P, NoLED));
    // Both LEDs have Index 0 and differ only in number; LED 1002 comes first in the vector.
    fEQDynamicsOrderLeds = Each({1002, 1001}, {0, 0}, [&](int32_t n, int32_t i) { return CreateLed(L, P, n, i); });
    fDynamicsOnSwitches = Each({53, 54}, {}, sw(P, LED));
    fDynamicsThreshRotaries = Each({61, 67}, {}, ring(P));
    fDynamicsLCD = CreateLCD(L, P, 36, 3);
    // Encoder rotaries 75..78 and encoder switches 60..63 pair up through Index 0..3.
    fEncoderRotaries = Run(75, 4, ring(P));
    fEncoderSwitches = Run(60, 4, sw(P, LED));
    fEncoderLCD = CreateLCD(L, P, 37, 0);
}

void tCustomChannelSection::SendBridgeScreenBrightness(uint8_t Value) { SendToUnit({91, 2, Value}); }
// Uses the same message as the bridge screen, with 3 instead of 2 as the second byte to reach the
// bank switch screens.
void tCustomChannelSection::SendBankSwitchScreenBrightness(uint8_t Value) { SendToUnit({91, 3, Value}); }

} // namespace zx
