// What the Audio I/O panel shows for a port.
#include "io/AudioIOPanelValues.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Ports.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/IOKinds.h"

namespace zx {

namespace {

bool KindIn(uint8_t Kind, std::initializer_list<uint8_t> Kinds) {
    return std::find(Kinds.begin(), Kinds.end(), Kind) != Kinds.end();
}

std::string Cut31(std::string s) {
    if (s.size() > 31) s.resize(31);
    return s;
}

// The configured and detected types a valid card report lets the panel compare.
bool CardReportValid(const tRackRec& R) { return (R.State & rsPresent) != 0; }
// PortMismatch compares this word whole, while DetectedKindText looks kinds up by its low byte
// only.
uint16_t HardwareKind(const tRackRec& R) { return R.StatusWord(108); }

// "»" in the panel's 8-bit text.
constexpr const char* OwnedBy = "\xBB ";

} // namespace

// Rack 0 is tested before the kind, so the local I/O keeps its own view whatever kind its record
// holds.
tPortView PortViewOf(int32_t nRack, uint8_t Kind) {
    if (nRack == 0) return tPortView::LocalIO;
    switch (Kind) {
    case 3: case 5: case 6: return tPortView::FennRack;
    case 4: return tPortView::WRack;
    case 11: return tPortView::HVRack;
    default: return tPortView::Rack16;
    }
}

// The local I/O goes in without a lookup, so the list is never empty. A position in it is not a
// rack number: with groups for racks 1 and 3 only, the list is 0, 1, 3.
std::vector<int32_t> AudioIOPortList(const tConsole& Console) {
    std::vector<int32_t> ports{0};
    for (int32_t r = 1; r <= MaxRackNumber; ++r)
        if (Console.FindGroup(InputPortOfRack(r)) || Console.FindGroup(OutputPortOfRack(r))) ports.push_back(r);
    return ports;
}

// Listed is the count before the add and includes the local I/O, so Listed <= 5 lets the list grow
// to six entries, five of them racks. Optocore lifts the limits by console type and leaves the
// general one: at 48 entries one more fits, at 49 none.
bool AddPortEnabled(uint8_t ConsoleType, int32_t Listed, bool Optocore) {
    if (!Optocore) {
        if (ConsoleType == 15 || ConsoleType == 17) return Listed <= 5;
        if (ConsoleType == 16) return Listed <= 4;
        if (ConsoleType == 18) return Listed <= 3;
    }
    return Listed < 49;
}

bool RemovePortEnabled(int32_t nRack, uint8_t PortCode, uint8_t ConsoleType, bool Runs96k) {
    const bool fourPorts = Runs96k || ConsoleType == 21 || (ConsoleType >= 23 && ConsoleType <= 27);
    const int32_t fixed = fourPorts ? 4 : 8;
    // A port inside the fixed range can go only once its port code is 0. Rack 5 with a connection
    // is removable when four ports are fixed, but stays when eight are.
    return !(nRack <= fixed && PortCode != 0);
}

bool RackSlotLabelShown(uint8_t Kind, int32_t Column) {
    if (!KindIn(Kind, {1, 2, 7, 8, 9, 13, 20, 23, 24, 31, 32, 35, 36, 37, 38})) return false;
    if ((Kind == 1 || Kind == 2 || Kind == 11) && (Column == 7 || Column == 15)) return false;
    // Leaves columns 0 to 5 and 8 to 11, the six input and four output cards that the two column
    // counts below give for kind 7.
    if (Kind == 7 && (Column == 6 || Column == 7 || Column >= 12)) return false;
    return true;
}

int32_t RackInputCardColumns(uint8_t Kind) { return Kind == 7 ? 6 : 8; }
int32_t RackOutputCardColumns(uint8_t Kind) { return Kind == 7 ? 4 : 8; }

int32_t HVRackInputSocket(int32_t Row, int32_t Position) { return Row * 12 + Position; }
// The 24 line outputs come first in the group and the eight AES outputs follow, two to a row: row
// 2 position 3 is socket 15, row 2 position 7 is 24 + 4 + 1 = 29.
int32_t HVRackOutputSocket(int32_t Row, int32_t Position) {
    return Position < 6 ? Row * 6 + Position : 24 + 2 * Row + (Position - 6);
}

tStripSocket FennRackStripSocket(uint8_t InputCardType, uint8_t OutputCardType, int32_t Slot, int32_t Position) {
    const int32_t base = Slot * 8;
    // Odd positions show the output with the same index as the input before them, so in slot 1
    // positions 2 and 3 give input 10 and output 10. The card's odd sockets get no strip.
    if (SplitCardTypes.Has(InputCardType))
        return Position % 2 == 0 ? tStripSocket{false, base + Position} : tStripSocket{true, base + Position - 1};
    if (InputCardType == 0 && (OutputCardType == 1 || OutputCardType == 3 || OutputCardType == 8))
        return {true, base + Position};
    return {false, base + Position};
}

bool LocalIOSocketShown(int32_t SocketIndex) {
    const int32_t i = SocketIndex % 8;
    return i != 5 && i != 7;
}

// nStrip counts strips, not sockets: each card of eight has six, so six fill a row. Output strip 7
// is the second of row 1 and lands in column 5.
tLocalIOCell LocalIOStripCell(bool Output, int32_t nStrip) {
    static constexpr std::array<int32_t, 6> InputColumns{0, 1, 2, 3, 8, 10};
    static constexpr std::array<int32_t, 6> OutputColumns{4, 5, 6, 7, 9, 11};
    const auto& columns = Output ? OutputColumns : InputColumns;
    return {columns[static_cast<size_t>(nStrip % 6)], nStrip / 6};
}

bool NewerOptocoreRack(const tRackRec& R, uint16_t OptocoreVersion) {
    return OptocoreVersion > 220 && IsOptocorePort(R.PortCode) &&
           KindIn(R.Kind, {2, 4, 5, 6, 7, 8, 9, 23, 24, 30, 31, 32, 35, 36, 37, 38});
}

std::string SlotCode(uint8_t CardType) {
    std::string s = SocketTypeCode(CardType);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

tSlotLabel SlotLabelOf(const tRackRec& R, int32_t Slot, bool OptocoreRack, uint8_t OwnEngineID) {
    const tRackCardSlot& s = R.Card(Slot);
    const uint8_t t = s.CardType;
    const bool fault = (s.Flags & sfOptocoreChanged) != 0;
    const std::string code = SlotCode(t);
    // Here one label speaks for two slots, input slot n and output slot n + 8: for slot 3 the
    // second line takes its owner from slot 11. A change flag on either slot turns the whole label
    // red.
    if (OptocoreRack && (R.Kind == 5 || R.Kind == 6) && Slot <= 8 && SplitCardTypes.Has(t)) {
        const tRackCardSlot& out = R.Card(Slot + 8);
        const std::string line1 = (s.Owner != 0 ? "X  " : "") + code;
        const std::string line2 =
            out.Owner == 255 ? "X  " + code : std::to_string(out.Owner + 1) + OwnedBy + code;
        TColor colour = s.Owner == OwnEngineID ? clWhite : clGray;
        if (s.Owner != 0) colour = clGray;
        if (fault || (out.Flags & sfOptocoreChanged)) colour = clRed;
        return {line1 + "_" + line2, colour};
    }
    // Owners count from 0 and show from 1, so Owner 4 reads as 5; 255 means no owner and shows as
    // X.
    if (OptocoreRack && Slot >= 9 && t != 0) {
        const std::string text = s.Owner == 255 ? "X  " + code : std::to_string(s.Owner + 1) + OwnedBy + code;
        return {text, fault ? clRed : s.Owner == OwnEngineID ? clWhite : clGray};
    }
    if (OptocoreRack && Slot <= 8 && t != 0 && s.Owner != 0) return {"X  " + code, fault ? clRed : clGray};
    std::string text = code;
    if (R.Kind == 11) text = Slot <= 4 ? "MIC" : "OUT";
    return {text, OptocoreRack ? (fault ? clRed : clWhite) : clSilver};
}

tSlotEnable SlotEnableOf(const tRackRec& R, int32_t nRack, int32_t Slot, bool OptocoreRack, uint8_t OwnEngineID,
                         bool SetupOptocoreDown, bool OutputsEditable) {
    tSlotEnable e;
    if (!OptocoreRack) return e;
    if (RackCardEmpty(nRack, Slot)) {
        e.BlankVisible = R.StreamCode == 64 || R.Kind == 8 || R.Kind == 9 || (Slot != 8 && Slot != 16);
        return e;
    }
    const tRackCardSlot& s = R.Card(Slot);
    e.Visible = true;
    if (Slot >= 9) {
        // The XOR picks the other half of an engine pair: own ID 4 also accepts 5, and own ID 5
        // accepts 4. Testing 255 first keeps an unowned slot from matching when the own ID is 254
        // or 255.
        const bool ours = s.Owner != 255 && (s.Owner == OwnEngineID || s.Owner == (OwnEngineID ^ 1));
        e.Down = ours;
        // An output owned by another pair stays locked here until its owner is 255, and a split
        // slot stays locked whoever owns it.
        e.Enabled = (ours || s.Owner == 255) && OutputsEditable && !(s.Flags & sfSplit);
    } else {
        e.Enabled = SetupOptocoreDown;
        e.Down = s.Owner != 255;
    }
    return e;
}

tHardwareSlotLabel HardwareSlotLabelOf(int32_t nRack, int32_t Slot) {
    const tRackRec& R = Rack(nRack);
    tHardwareSlotLabel h;
    if (!CardReportValid(R)) return h;
    const bool crateKind = R.Kind == 8 || R.Kind == 9 || R.Kind == 13;
    // Hardware word 7 belongs to kinds 8, 9 and 13. If only one side says so, the slots cannot be
    // compared and the label stays empty.
    if (crateKind != (HardwareKind(R) == 7)) return h;
    const uint8_t detected = OptocoreSlotCardType(nRack, Slot);
    h.Text = detected == 0 ? "---" : SlotCode(detected);
    h.Mismatch = detected != R.Card(Slot).CardType;
    h.Colour = h.Mismatch ? clRed : clLime;
    return h;
}

bool PortMismatch(int32_t nRack, bool BoxAccepts) {
    if (nRack <= 0) return false;
    const tRackRec& R = Rack(nRack);
    bool mismatch = false;
    if (CardReportValid(R)) {
        if (KindIn(R.Kind, {1, 2, 3, 4, 5, 6, 7, 11})) {
            switch (HardwareKind(R)) {
            case 0: mismatch = R.Kind != 1 && R.Kind != 3; break;
            case 2: mismatch = R.Kind != 2; break;
            case 3: mismatch = R.Kind != 4; break;
            case 4: mismatch = R.Kind != 5; break;
            case 5: mismatch = R.Kind != 6; break;
            case 6: mismatch = R.Kind != 7; break;
            case 9: mismatch = R.Kind != 11; break;
            case 8: case 133: mismatch = true; break;
            default: break;
            }
        }
        // The slots are compared only if the device kind already agrees, or could not be judged,
        // and the loop stops at the first difference.
        if (!mismatch && !KindIn(R.Kind, {10, 25, 26, 33}))
            for (int32_t s = 1; s <= 16 && !mismatch; ++s) mismatch = R.Card(s).CardType != OptocoreSlotCardType(nRack, s);
    }
    const bool kpxCard = (R.Kind >= 40 && R.Kind <= 58) || R.Kind == 79;
    // On KPX ports the box's answer replaces the result so far, even a mismatch the card
    // comparison found.
    if (kpxCard && (R.PortCode == 32 || R.PortCode == 33)) mismatch = !BoxAccepts;
    return mismatch;
}

std::string DetectedKindText(int32_t nRack, bool BoxAccepts, uint8_t BoxKind) {
    if (nRack <= 0) return {};
    const tRackRec& R = Rack(nRack);
    const uint16_t hw = HardwareKind(R);
    const auto hwKind = static_cast<uint8_t>(hw & 0xFF);
    // Must come before the name test: hardware that maps to kind 8 counts as agreeing when the
    // stream code is 32 or 64, whatever kind is configured.
    if (CanonicalRackKind(hwKind) == 8 && (R.StreamCode == 32 || R.StreamCode == 64)) return {};
    if (hw != 0 && !SameRackKind(hwKind, R.Kind)) return RackKindName(CanonicalRackKind(hwKind));
    if (hw == 0 && R.StatusWord(106) != 0 && R.Kind != 1 && R.Kind != 3) return RackKindName(1);
    if ((R.PortCode == 32 || R.PortCode == 33) && !BoxAccepts) return RackKindName(BoxKind);
    return {};
}

tKPXSRCPanel KPXSRCPanelOf(const tRackRec& R, const tKPXPortReading& Port, uint32_t ConsoleRate) {
    tKPXSRCPanel p;
    const bool kpxPort = R.PortClassByte == 5;
    if (kpxPort && (R.PortIndexByte > 1 || !Port.Present)) {
        p.Unchanged = true;
        return p;
    }
    const bool dante = (R.Kind == 51 || R.Kind == 79) && !Port.Skylane;
    const bool madiDevice = kpxPort && (R.Kind == 25 || R.Kind == 33) && Port.Answers;
    p.Visible = dante || madiDevice;
    if (!p.Visible) return p;
    // Rounds to whole kHz, so 47,998 Hz and 48,000 Hz both compare as 48. A rate of 0 stays 0 and
    // leaves its text empty.
    const uint32_t console = (ConsoleRate + 500) / 1000;
    const uint32_t device = (Port.DeviceRate + 500) / 1000;
    if (console != 0) p.ConsoleRateText = "Console SR: " + std::to_string(console) + "kHz";
    if (device != 0 && dante) p.DeviceRateText = "Dante SR: " + std::to_string(device) + "kHz";
    p.SRCOn = Port.SRCOn;
    if (madiDevice) {
        p.PanelWidth = 70;
        p.PanelLeft = 480;
        p.ActiveLeft = 1;
        p.ButtonVisible = true;
    }
    p.ActiveColour = madiDevice && Port.SRCFault ? clRed : clWhite;
    // Differing rates are accepted while the converter runs: 48 against 96 is lime with
    // SRCConverting and red without, but a fault is red in either case.
    p.RateColour = Port.SRCFault || (device != console && !Port.SRCConverting) ? clRed : clLime;
    return p;
}

bool SkylanePort(const tRackRec& R, const tKPXPortReading& Port) {
    return (R.Kind == 10 || R.Kind == 51) && Port.Skylane;
}

tConformControls ConformControlsOf(uint8_t Kind, bool Skylane) {
    tConformControls c;
    if (Kind == 51 && Skylane) {
        c.ConformVisible = false;
        c.ConformDisabled = true;
        c.SkylaneVisible = true;
        return c;
    }
    c.DefaultVisible = Kind <= 7 || KindIn(Kind, {11, 43, 50, 51});
    return c;
}

std::string SocketCardTypeText(uint8_t T, uint8_t Kind, bool Skylane) {
    switch (T) {
    case 0: return {};
    case 26: return "Con Audio";
    case 51:
        if (Skylane) return "SKYLANE";
        return Kind == 15 ? SocketTypeShortName(15) : "Dnt64";
    default: return SocketTypeShortName(T);
    }
}

std::string SplitCardCaption(int32_t Slot) {
    const int32_t out = Slot + 7;
    return "split card " + std::to_string(Slot) + " >" + (out < 10 ? " " : "") + std::to_string(out);
}

std::string EngineIDPairName(uint8_t ID) {
    if (ID == 255) return {};
    const std::string pair = std::to_string(ID + 1) + "+" + std::to_string(ID + 2);
    if (ID == IOServices().OptocoreOwnID[0]) return Cut31("local (" + pair + ")");
    int32_t rack = -1;
    // Tries both engines of the pair on the first loop, then on the second: ID 4 looks at 132,
    // 133, 196 and 197.
    for (const int32_t code : {128 + ID, 128 + ID + 1, 192 + ID, 192 + ID + 1}) {
        // Without this the cast would wrap: 192 + 70 is 262, which would be looked up as port 6.
        if (code > 255) continue;
        rack = RackOnPort(static_cast<uint8_t>(code));
        if (rack > 0) break;
    }
    if (rack <= 0) return Cut31("ID " + pair);
    const tConsole* c = Console();
    const std::string name = c ? c->GetRackNumberName(rack) : std::to_string(rack) + ":";
    return Cut31(name + " (" + pair + ")");
}

} // namespace zx
