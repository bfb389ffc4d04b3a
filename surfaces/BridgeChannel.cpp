/*
 * Works out where the meters of a bridge strip sit and which controller feeds each of them. A
 * channel is first reduced to a display mode, and the mode and slot then index constant tables for
 * the pixel position and for the member shown. From that member BridgeMeterHeader packs a 32-bit
 * header, which BridgeHeaderController later unpacks to find the controller. Zero means "nothing
 * here" throughout: no mode, unused slot, no member or no header. The functions keep no state, so
 * they can be called in any order.
 */
#include "surfaces/BridgeChannel.h"

#include <array>
#include <cctype>
#include <cmath>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"

namespace zx {

namespace {

using tSlotRow = std::array<uint8_t, BridgeMeterSlots>;
using tModeTable = std::array<tSlotRow, BridgeDisplayModes>;

// Left pixel per [height class][mode - 1][slot - 1]; 0 = slot unused.
constexpr std::array<tModeTable, 3> MeterPositions = {{
    {{
        {99},
        {96, 0, 0, 0, 103},
        {87, 0, 94, 0, 101},
        {84, 0, 91, 0, 98, 105},
        {83, 0, 89, 0, 95, 101, 107},
        {80, 0, 86, 0, 92, 98, 104, 110},
        {82, 86, 90, 94, 98, 102, 106},
        {80, 84, 88, 92, 96, 100, 104, 108},
        {83, 86, 89, 92, 95, 98, 101, 104, 107},
        {81, 84, 87, 90, 93, 96, 99, 102, 105, 108},
        {80, 83, 86, 89, 92, 95, 98, 101, 104, 107, 110},
    }},
    {{
        {40},
        {34, 0, 0, 0, 46},
        {26, 0, 38, 0, 50},
        {26, 0, 38, 0, 50, 62},
        {22, 0, 34, 0, 46, 58, 70},
        {19, 0, 29, 0, 39, 49, 59, 69},
        {19, 28, 37, 46, 55, 64, 73},
        {19, 27, 35, 43, 51, 59, 67, 75},
        {7, 15, 23, 31, 39, 47, 55, 63, 71},
        {3, 11, 19, 27, 35, 43, 51, 59, 67, 75},
        {4, 11, 18, 25, 32, 39, 46, 53, 60, 67, 74},
    }},
    {{
        {34},
        {26, 0, 0, 0, 36},
        {22, 0, 32, 0, 42},
        {22, 0, 32, 0, 42, 52},
        {20, 0, 29, 0, 38, 47, 56},
        {18, 0, 26, 0, 34, 42, 50, 58},
        {18, 25, 32, 39, 46, 53, 60},
        {18, 24, 30, 36, 42, 48, 54, 60},
        {8, 14, 20, 26, 32, 38, 44, 50, 56},
        {5, 11, 17, 23, 29, 35, 41, 47, 53, 59},
        {7, 12, 17, 22, 27, 32, 37, 42, 47, 52, 57},
    }},
}};

// The slots modes 1..6 use, in member order; modes 7..11 use slot n for member n.
constexpr std::array<std::array<uint8_t, 6>, 6> ModeSlots = {{
    {1},
    {1, 5},
    {1, 3, 5},
    {1, 3, 5, 6},
    {1, 3, 5, 6, 7},
    {1, 3, 5, 6, 7, 8},
}};

// Surround order takes the position of another slot and nudges some of them by a pixel.
int32_t SurroundSlot(int32_t Mode, int32_t Slot) {
    // The result is always a slot that the same mode uses, so the caller can read the table with
    // it unchecked. Mode 4 swaps 3 and 5; mode 6 does that too and turns 6, 7, 8 into 7, 8, 6.
    if (Mode == 4) return Slot == 3 ? 5 : Slot == 5 ? 3 : Slot;
    if (Mode == 6) {
        switch (Slot) {
        case 3: return 5;
        case 5: return 3;
        case 6: return 7;
        case 7: return 8;
        case 8: return 6;
        default: return Slot;
        }
    }
    return Slot;
}

// Expects the slot whose table position was taken, that is, the slot after any remapping.
int32_t SurroundCorrection(int32_t Mode, int32_t RemappedSlot) {
    if (Mode == 4) return RemappedSlot == 3 ? -1 : RemappedSlot == 5 ? 1 : 0;
    if (Mode == 6) return (RemappedSlot == 3 || RemappedSlot == 6 || RemappedSlot == 8) ? -1 : 0;
    return 0;
}

uint8_t TypeOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }

std::string Lower(std::string s) {
    // tolower is undefined for negative values other than EOF, so characters above 127 must pass
    // through unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

int32_t BridgeHeightClass(int32_t FormHeight) {
    // The class is an index into MeterPositions and does not rise with height: the tallest forms
    // have class 1, the middle ones class 2.
    if (FormHeight <= 52) return 0;
    return FormHeight >= 200 ? 1 : 2;
}

int32_t BridgeDisplayMode(const tChannel* Channel, bool Unfolded, bool* SurroundOrder) {
    // Written before the null check, so the caller's flag is set to false when there is no
    // channel. It follows StereoMode alone, even when the returned mode is a member count or 1.
    if (SurroundOrder) *SurroundOrder = Channel && (Channel->DataRec.StereoMode == 4 || Channel->DataRec.StereoMode == 6);
    if (!Channel) return 0;
    const uint8_t t = TypeOf(*Channel);
    if (Unfolded && (t == ctAuxOutputs || t == ctGroupOutputs)) return 1;
    const int32_t mode = t == ctMultis ? GetMultiCount(*Channel) : Channel->DataRec.StereoMode;
    // Clamped to 0..11, because the mode serves as a table index. A multi-channel with 14 members
    // therefore shows 11 meters.
    return mode < 0 ? 0 : mode > BridgeDisplayModes ? BridgeDisplayModes : mode;
}

int32_t MeterSlotLeft(int32_t HeightClass, int32_t Mode, int32_t Slot, bool SurroundOrder) {
    return MeterSlotLeft(HeightClass, Mode, Slot, SurroundOrder, SurroundOrder);
}

int32_t MeterSlotLeft(int32_t HeightClass, int32_t Mode, int32_t Slot, bool Remap, bool Adjust) {
    // A mode of 0, as a strip without a channel has, ends here before the subtraction below could
    // wrap the index.
    if (HeightClass < 0 || HeightClass > 2 || Mode < 1 || Mode > BridgeDisplayModes || Slot < 1 ||
        Slot > BridgeMeterSlots)
        return 0;
    const tModeTable& table = MeterPositions[static_cast<size_t>(HeightClass)];
    // Tested with the slot as asked for, not the remapped one. No used slot has position 0, so 0
    // is free to mean unused.
    if (!table[static_cast<size_t>(Mode - 1)][static_cast<size_t>(Slot - 1)]) return 0;
    const int32_t s = Remap ? SurroundSlot(Mode, Slot) : Slot;
    const int32_t left = table[static_cast<size_t>(Mode - 1)][static_cast<size_t>(s - 1)];
    // In height class 1, mode 6, slot 5 with both flags takes slot 3's position 29 and loses a
    // pixel, giving 28. With Adjust alone it keeps its own 39, since slot 5 has no correction in
    // mode 6.
    return Adjust ? left + SurroundCorrection(Mode, s) : left;
}

int32_t MeterSlotMember(int32_t Mode, int32_t Slot) {
    if (Mode < 1 || Mode > BridgeDisplayModes || Slot < 1 || Slot > BridgeMeterSlots) return 0;
    // From mode 7 on the slots fill without gaps. Below that the row is searched: in mode 3, slot
    // 5 is the third entry and gives member 3, while slot 2 is not found and gives 0.
    if (Mode >= 7) return Slot <= Mode ? Slot : 0;
    const auto& slots = ModeSlots[static_cast<size_t>(Mode - 1)];
    for (size_t i = 0; i < static_cast<size_t>(Mode); ++i)
        if (slots[i] == Slot) return static_cast<int32_t>(i) + 1;
    return 0;
}

int32_t RescaledMeterLeft(float Rescale, int32_t Left, int32_t Width) {
    if (Rescale == 1.0f) return Left;
    // Scales the centre of the control but not its width, then steps back half a width and rounds
    // up. Left 40 and Width 10 at 0.5 give 2.5 + 20 - 5 = 17.5, so 18.
    return static_cast<int32_t>(std::ceil(Rescale * static_cast<float>(Width) / 2 + Rescale * static_cast<float>(Left) -
                                          static_cast<float>(Width) / 2));
}

uint32_t BridgeMeterHeader(const tChannel& Channel, int32_t Mode, int32_t Slot, int32_t MasterStrip) {
    const int32_t member = MeterSlotMember(Mode, Slot);
    if (!member) return 0;
    const uint32_t meter = Channel.DataRec.BridgeMeterID;
    switch (const uint8_t t = TypeOf(Channel)) {
    case ctAuxOutputs:
    case ctGroupOutputs:
        // The first slot is the channel's own meter. Further members are found by counting up from
        // BussID: member 2 gives BussID itself, member 3 the ID after it, placed in the upper half
        // of the header.
        if (Slot == 1) return meter;
        return static_cast<uint32_t>(member + Channel.DataRec.BussID - 2) << 16 | meter;
    // Fixed headers counted by slot rather than member. Slot 1 gives 6256, or 0x1870, which the
    // lookup splits into module 0x18 and parameter 0x70.
    case ctMonitoring: return static_cast<uint32_t>(Slot + 6255);
    case ctSolo:
        if (MasterStrip == 13 || MasterStrip == 14) return meter + static_cast<uint32_t>(Slot - 1);
        return static_cast<uint32_t>(Slot + 5935);
    case ctMultis: {
        // Members are counted from 0 here, hence the minus 1. The header carries the member's own
        // channel ID and meter ID, and a missing member gives 0.
        const tChannel* m = GetMultiMember(Channel, member - 1);
        return m ? static_cast<uint32_t>(m->DataRec.ID) << 16 | m->DataRec.BridgeMeterID : 0;
    }
    default:
        (void)t;
        // The offset is the slot, not the member: in mode 2 the second meter sits in slot 5 and so
        // reads meter + 4.
        return meter + static_cast<uint32_t>(Slot - 1);
    }
}

tController* BridgeHeaderController(const tChannel& Channel, uint32_t Header) {
    if (!Header) return nullptr;
    const auto parameter = static_cast<uint8_t>(Header);
    const auto module = static_cast<uint8_t>(Header >> 8);
    // The high byte of a channel ID is its type, so a non-zero top byte marks another channel's
    // ID. That channel is searched with band 0, because its ID takes up the byte that otherwise
    // holds the band.
    if (Header >> 24) {
        tConsole* console = Console();
        tChannel* other = console ? console->FindChannelID(static_cast<uint16_t>(Header >> 16)) : nullptr;
        return other ? other->FindController(module, 0, parameter) : nullptr;
    }
    return Channel.FindController(module, static_cast<uint8_t>(Header >> 16), parameter);
}

std::string BridgeChannelNumberText(const tChannel& Channel, bool Vertical) {
    uint8_t group = TypeOf(Channel);
    uint16_t number = Channel.DataRec.nLogicalChannel;
    // A buss leg is numbered as the output it belongs to.
    if (group == ctBusses) {
        group = static_cast<uint8_t>(Channel.DataRec.BussID >> 8);
        number = static_cast<uint16_t>(Channel.DataRec.BussID & 0xFF);
    }
    const tChannelTypeConsts& c = ChannelTypeConsts(group);
    std::string text;
    if (Vertical) {
        // Types from ctInputs up to 4 share the label IN; other types use their short prefix in
        // capitals.
        text = group >= ctInputs && group <= 4 ? std::string("IN") : Upper(c.ShortPrefix);
    } else {
        text = c.DisplayName;
        // Keeps the first word and drops one final s, so a display name "Inputs" becomes "input"
        // before the number is added.
        if (const size_t space = text.find(' '); space != std::string::npos) text.resize(space);
        if (!text.empty() && text.back() == 's') text.pop_back();
        text = Lower(text);
    }
    // Monitoring strips show the bare name without a number.
    if (group == ctMonitoring) return text;
    return text + (Vertical ? "_" : " ") + std::to_string(number);
}

std::string BridgeOverLabelText(int32_t Layer, int32_t Bank) {
    // Layer counts from 0 and Bank from 1, so only the layer is raised: Layer 1, Bank 3 reads
    // "OVER L 2 B 3".
    return "OVER L " + std::to_string(Layer + 1) + " B " + std::to_string(Bank);
}

} // namespace zx
