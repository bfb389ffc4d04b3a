// The macro editors' value rules: per row kind and column, how a typed text is read and how a
// step moves the value, always wrapping within the value's range.
#include "macros/forms/MacroValueEditing.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_MIDI.h"
#include "foundation/IOCalls.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/ResponseCurves.h"
#include "foundation/Utils.h"
#include "links/LocalIOInterface.h"
#include "macros/MacroCommands.h"
#include "snapshots/BridgeCalls.h"
#include "snapshots/MIDImessages.h"

namespace zx {

namespace {

// The CommandID, PointID and GPO-style numbers are compared with the high half of a row's control
// ID, the SubIDs with its low half and the Groups with CommandGroup(). A new row kind must be
// matched on the same halves.
constexpr uint16_t VeMIDICommandID = 3420, VeMIDIGroup = 205, VeSysExSubID = 240;
constexpr uint16_t VeBankCommandID = 1700, VeBankSubID = 12;
constexpr uint16_t VeZurozuCommandID = 4070, VeZurozuGroup = 210;
constexpr uint16_t VeMurrenCommandID = 4072, VeMarkerSubID = 8;
constexpr uint16_t VeScreenPointID = 913, VeSystemGroup = 200, VeLayoutGroup = 202, VeOSCCommandID = 1090;

// Command groups 1 to 24 double as channel types: the same number is passed to the channel count
// and to ChannelIDOfIndex. The other groups are tested one by one in the functions below.
bool VeIsControllerRow(const tMacroCommandRec& C) { return C.CommandGroup() >= 1 && C.CommandGroup() <= 24; }
uint16_t VeRowID(const tMacroCommandRec& C) { return C.ControlID().IDhi(); }
uint16_t VeRowSubID(const tMacroCommandRec& C) { return C.ControlID().IDlo(); }
bool VeIsFileCommand(uint16_t ID) {
    return ID == 411 || ID == 419 || ID == 421 || ID == 431 || ID == 432 || ID == 436;
}
bool VeIsBankSwitch(const tMacroCommandRec& C) { return VeRowID(C) == VeBankCommandID && VeRowSubID(C) == VeBankSubID; }
bool VeIsGPORow(const tMacroCommandRec& C) { return VeRowID(C) == 1816 && (VeRowSubID(C) == 121 || VeRowSubID(C) == 122); }
bool VeIsSpillSetRow(const tMacroCommandRec& C) { return VeRowID(C) == 1910 && VeRowSubID(C) == 220; }
// The sub ID is the MIDI status byte. SysEx is ruled out first because its data is a text of free
// length, not two data bytes packed into IntValue.
bool VeIsThreeByteMIDI(const tMacroCommandRec& C) {
    return VeRowSubID(C) != VeSysExSubID && MIDIDataByteCount(uint8_t(VeRowSubID(C))) == 3;
}

// The casts to uint8_t matter here and in VeLower: isspace and tolower are undefined for negative
// char values, which bytes above 127 can be. A text of blanks gives an empty string.
std::string VeTrimmed(const std::string& Text) {
    size_t a = 0, b = Text.size();
    while (a < b && std::isspace(uint8_t(Text[a]))) ++a;
    while (b > a && std::isspace(uint8_t(Text[b - 1]))) --b;
    return Text.substr(a, b - a);
}

std::string VeLower(std::string Text) {
    for (char& c : Text) c = char(std::tolower(uint8_t(c)));
    return Text;
}

// A decimal integer, the whole text (blanks around it allowed).
std::optional<int32_t> VeReadInt(const std::string& Text) {
    // from_chars takes no leading plus sign, so it is skipped by hand. The end pointer must reach
    // the end of the text, so "12a" is refused as a whole rather than read as 12, and a number too
    // large for 32 bits is refused as well.
    const std::string t = VeTrimmed(Text);
    if (t.empty()) return std::nullopt;
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    int32_t v = 0;
    const auto r = std::from_chars(first, t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

// A decimal number, the whole text.
std::optional<double> VeReadNumber(const std::string& Text) {
    const std::string t = VeTrimmed(Text);
    if (t.empty()) return std::nullopt;
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    double v = 0;
    const auto r = std::from_chars(first, t.data() + t.size(), v);
    // from_chars also reads "inf" and "nan", so the isfinite test is what keeps those out of the
    // values. Exponents such as "1e3" are accepted.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Out-of-range input is refused, not clamped, so callers leave the row as it was. With Hi below
// Lo, as when a count is 0, no text is accepted.
std::optional<int32_t> VeReadIntIn(const std::string& Text, int32_t Lo, int32_t Hi) {
    const std::optional<int32_t> v = VeReadInt(Text);
    if (!v || *v < Lo || *v > Hi) return std::nullopt;
    return v;
}

// Rounding as the console's values are rounded: halves to even.
int32_t VeRoundEven(double V) {
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. Results beyond the 32-bit range
    // are pinned to its ends, since casting them to int32_t would be undefined.
    const double r = std::nearbyint(V);
    return r > 2147483647.0 ? 2147483647 : r < -2147483648.0 ? int32_t(-2147483647 - 1) : int32_t(r);
}

// Two numbers share one 32-bit value: MIDI rows keep column 4 in the low half of IntValue and
// column 3 in the high half, and group 210 rows split Index the same way between columns 2 and 3.
// The With functions replace one half and keep the other, working unsigned so that the shifts
// don't drag a sign along.
int32_t VeLow16(int32_t V) { return V & 0xFFFF; }
int32_t VeHigh16(int32_t V) { return int32_t(uint32_t(V) >> 16); }
int32_t VeWithLow16(int32_t V, int32_t Low) { return int32_t((uint32_t(V) & 0xFFFF0000u) | (uint32_t(Low) & 0xFFFF)); }
int32_t VeWithHigh16(int32_t V, int32_t High) { return int32_t((uint32_t(High) << 16) | (uint32_t(V) & 0xFFFF)); }

// These three undo the packing of CombineBankTarget: index 131331 gives screen 2, layer 1, bank 3.
// The parts are signed so that a step below 0 is still negative when CombineBankTarget wraps it.
int8_t VeBankScreen(int32_t Index) { return int8_t(uint8_t(uint32_t(Index) >> 16)); }
int8_t VeBankLayer(int32_t Index) { return int8_t(uint8_t(uint32_t(Index) >> 8)); }
int8_t VeBankNumber(int32_t Index) { return int8_t(uint8_t(Index)); }

// Without a lookup the count is 0, which makes typed channel numbers fail their 1-to-count range
// check.
int32_t VeChannelCountOf(const tValueEditContext& X, uint8_t Type) { return X.ChannelCount ? X.ChannelCount(Type) : 0; }

// The first channel of a controller row's range (0: the last selected channel).
int32_t VeFirstChannel(const tMacroCommandRec& C) { return ChannelIndexOfID(C.ControlID()); }
void VeSetFirstChannel(tMacroCommandRec& C, int32_t N) {
    // The row's range starts in the control ID and ends in Index. The ID is edited as a copy and
    // written back, because only its high half changes and the controller in the low half must
    // stay.
    tControlID id = C.ControlID();
    id.SetIDhi(ChannelIDOfIndex(uint8_t(C.CommandGroup()), N));
    C.SetControlID(id);
}

// The controller a value edit reads its texts and range from, when its value may be edited.
const tController* VeEditableController(const tMacroCommandRec& C, const tValueEditContext& X) {
    // A null result makes column 4 refuse the edit. This happens with no lookup, no example, no
    // library entry, a value that is itself a channel ID, or the one controller excluded by its
    // low ID half.
    const tController* example = X.ExampleController ? X.ExampleController(C.ControlID()) : nullptr;
    if (!example || !example->Lib || example->Lib->DataType == mdtChannelID) return nullptr;
    if (C.ControlID().IDlo() == 4 * 256 + 12) return nullptr;
    return example;
}

const tResponseLUT* VeResponseTable(const tController& Controller) {
    return Controller.Lib ? Controller.Lib->ResponseLUT : nullptr;
}

// A new text is handed back in the edit and not written to the command, so the caller has to store
// it. Numbers, by contrast, are set in the command directly.
tValueEdit VeStringEdit(std::string Text) {
    tValueEdit e;
    e.Action = tValueEdit::veString;
    e.Text = std::move(Text);
    return e;
}

// Returned when the typed text can't be used at all. The command is unchanged.
tValueEdit VeRefill() {
    tValueEdit e;
    e.Action = tValueEdit::veRefill;
    return e;
}

tValueEdit VeNothing() {
    tValueEdit e;
    e.Action = tValueEdit::veNone;
    return e;
}

// ---- Typed values ----

void VeEnterFrom(tMacroCommandRec& C, const std::string& Text, const tValueEditContext& X) {
    const uint16_t group = C.CommandGroup(), id = VeRowID(C);
    if (VeIsControllerRow(C)) {
        if (group == ctFX) return;
        if (const auto n = VeReadIntIn(Text, 1, VeChannelCountOf(X, uint8_t(group)))) {
            VeSetFirstChannel(C, *n);
            // A range never ends before it starts: typing 9 as the start of 3 to 5 gives 9 to 9.
            // VeEnterTo does the reverse and pulls the start down.
            if (C.Index() < *n) C.SetIndex(*n);
        }
        return;
    }
    if (id == VeScreenPointID) {
        // Unreadable text is the left edge.
        const int32_t x = VeReadInt(Text).value_or(0);
        // A readable number outside 0 to 1023 is ignored, unlike unreadable text.
        if (x >= 0 && x <= 1023) C.SetIndex(x);
    } else if (VeIsGPORow(C)) {
        if (const auto n = VeReadIntIn(Text, 1, X.GPORelays)) C.SetIndex(*n);
    } else if (VeIsSpillSetRow(C)) {
        if (const auto n = VeReadIntIn(Text, 1, X.SpillSets)) C.SetIndex(*n);
    } else if (id == 1920) {
        if (const auto n = VeReadIntIn(Text, 1, X.ControlGroups)) C.SetIndex(*n);
    } else if (id == 2012) {
        // Typed numbers count from 1 while Index counts from 0, so "3" is stored as 2. The same
        // holds for the 3201 rows below.
        if (const auto n = VeReadIntIn(Text, 1, X.CopyAudioPresets)) C.SetIndex(*n - 1);
    } else if (id == 3201) {
        if (const auto n = VeReadIntIn(Text, 1, 2)) C.SetIndex(*n - 1);
    } else if (id == VeMIDICommandID) {
        const std::string t = VeTrimmed(Text);
        if (t.empty()) return;
        const int32_t port = std::tolower(uint8_t(t[0])) - 'a';
        // Index is port * 16 + channel, with channel 1 to 16, so 1 is taken off before dividing.
        // Typing "c" with index 5 gives port 2 and (5 - 1) % 16 + 32 + 1 = 37, the same channel on
        // the third port. Only the first letter counts.
        if (port >= 0 && port < X.MIDIPorts) C.SetIndex((C.Index() - 1) % 16 + port * 16 + 1);
    }
}

void VeEnterTo(tMacroCommandRec& C, const std::string& Text, const tValueEditContext& X) {
    const uint16_t group = C.CommandGroup(), id = VeRowID(C);
    if (VeIsControllerRow(C)) {
        if (group == ctFX) return;
        if (const auto n = VeReadIntIn(Text, 1, VeChannelCountOf(X, uint8_t(group)))) {
            C.SetIndex(*n);
            if (*n < VeFirstChannel(C)) VeSetFirstChannel(C, *n);
        }
        return;
    }
    if (group == VeSystemGroup && id == VeScreenPointID) {
        if (const auto y = VeReadIntIn(Text, 0, 767)) C.SetIntValue(*y);
    } else if (group == VeLayoutGroup && VeIsBankSwitch(C)) {
        const std::vector<std::string>& names = BankScreenNames();
        const std::string typed = VeLower(VeTrimmed(Text));
        for (int32_t s = LowestBankScreen; s < int32_t(names.size()); ++s)
            if (typed == names[size_t(s)]) {
                // The whole target is recombined, not just its screen byte, because moving to
                // screen 0 also forces layer 0 and a bank of at most 4. A name that matches
                // nothing changes nothing.
                C.SetIndex(CombineBankTarget(int8_t(s), VeBankLayer(C.Index()), VeBankNumber(C.Index()), X.HighestLayer));
                break;
            }
    } else if (group == VeMIDIGroup) {
        // The port is kept: index 37 with "16" typed gives 36 / 16 * 16 + 16 = 48.
        if (const auto n = VeReadIntIn(Text, 1, 16)) C.SetIndex((C.Index() - 1) / 16 * 16 + *n);
    } else if (group == VeZurozuGroup) {
        if (const auto n = VeReadIntIn(Text, 1, 10)) C.SetIndex(VeWithLow16(C.Index(), *n));
    }
}

std::optional<tValueEdit> VeEnterColumn3(tMacroCommandRec& C, const std::string& Text, const tValueEditContext& X) {
    const uint16_t id = VeRowID(C), sub = VeRowSubID(C);
    if (VeIsControllerRow(C)) return std::nullopt;
    if (VeIsFileCommand(id)) return VeStringEdit(VeLower(Text));
    if (id == VeOSCCommandID) {
        // An empty argument is left empty for both number types; only text that can't be read as
        // the type is replaced by zero. The complete OSC text is then rebuilt from the stored one.
        std::string argument = Text;
        switch (sub) {
            case mcAddressOnlyOSC: return VeRefill();
            case mcIntegerOSC:
                if (!argument.empty() && !VeReadInt(argument)) argument = "0";
                break;
            case mcFloatOSC:
                if (!argument.empty() && !VeReadNumber(argument)) argument = "0.0";
                break;
            default: break;
        }
        return VeStringEdit(ComposeOSCText(C.StringValue(), sub, argument));
    }
    if (VeIsBankSwitch(C)) {
        // Layers are typed from 1 and stored from 0. Unreadable text becomes -1, which
        // CombineBankTarget wraps to the highest layer, except on screen 0, where the layer is 0.
        const int32_t layer = VeReadInt(Text).value_or(0) - 1;
        C.SetIndex(CombineBankTarget(VeBankScreen(C.Index()), int8_t(layer), VeBankNumber(C.Index()), X.HighestLayer));
    } else if (id == VeMIDICommandID && sub == VeSysExSubID) {
        tValueEdit e = VeStringEdit(HexToMIDIBytes(Text));
        // A malformed message is still returned with its bytes; the flag lets the caller decide
        // what to do with it.
        e.InvalidMIDI = !ValidMIDIMessage(e.Text);
        return e;
    } else if (id == VeMIDICommandID && VeIsThreeByteMIDI(C)) {
        if (const auto n = VeReadIntIn(Text, 0, 127)) C.SetIntValue(VeWithHigh16(C.IntValue(), *n));
    } else if (id == VeZurozuCommandID) {
        if (const auto n = VeReadIntIn(Text, 1, 256)) C.SetIndex(VeWithHigh16(C.Index(), *n));
    } else if (id == VeMurrenCommandID && sub == VeMarkerSubID) {
        return VeStringEdit(Text);
    }
    return std::nullopt;
}

std::optional<tValueEdit> VeEnterColumn4(tMacroCommandRec& C, const std::string& Text, const tValueEditContext& X) {
    const uint16_t group = C.CommandGroup();
    if (VeIsControllerRow(C)) {
        const tController* example = VeEditableController(C, X);
        // A text-valued controller's row holds no number to write.
        if (!example || C.DataType() == mdtString) return VeRefill();
        const tResponseLUT* table = VeResponseTable(*example);
        // For a controller with a response table, "off" means the table's first entry. Without a
        // table the word goes through GetMatchedStringValue like other text.
        if (VeLower(VeTrimmed(Text)) == "off" && table) {
            C.SetFloatValue((*table)[0]);
        } else {
            float v = GetMatchedStringValue(*example, Text, C.FloatValue(), X);
            if (table) {
                // The negated comparison also catches NaN, which would pass both plain range
                // tests. Values are held between the table's ends, not wrapped.
                if (!(v >= (*table)[0])) v = (*table)[0];
                else if (v > (*table)[255]) v = (*table)[255];
            }
            C.SetFloatValue(v);
        }
    } else if (group == VeMIDIGroup) {
        if (const auto n = VeReadIntIn(Text, 0, 127)) C.SetIntValue(VeWithLow16(C.IntValue(), *n));
    } else if (group == MacroOSCGroup) {
        if (const auto n = VeReadInt(Text)) C.SetIndex(*n);
    } else if (VeIsBankSwitch(C)) {
        // Unreadable text becomes bank 0, which wraps to 6 on the screens other than 0.
        const int32_t bank = VeReadInt(Text).value_or(0);
        C.SetIndex(CombineBankTarget(VeBankScreen(C.Index()), VeBankLayer(C.Index()), int8_t(bank), X.HighestLayer));
    } else {
        SetCommandValue(C, Text);
    }
    return std::nullopt;
}

// ---- Steps ----

void VeStepFrom(tMacroCommandRec& C, int32_t Step, const tValueEditContext& X) {
    const uint16_t group = C.CommandGroup(), id = VeRowID(C);
    if (VeIsControllerRow(C)) {
        if (group == ctFX) return;
        // The types whose rows may name the last selected channel ("*", 0).
        const bool lastSelected = group <= 6 || group == 16 || group == 18;
        // For the types that allow 0, stepping down from channel 1 gives 0 and one more step gives
        // the last channel. For the others channel 1 goes straight to the last.
        const int32_t n = WrapValue(VeFirstChannel(C) + Step, lastSelected ? 0 : 1, VeChannelCountOf(X, uint8_t(group)));
        VeSetFirstChannel(C, n);
        if (C.Index() < n) C.SetIndex(n);
        return;
    }
    if (id == VeScreenPointID || id == 2012) C.SetIndex(WrapValue(C.Index() + Step, 0, 1023));
    else if (id == 3201) C.SetIndex(WrapValue(C.Index() + Step, 0, 1));
    else if (id == 1920) C.SetIndex(WrapValue(C.Index() + Step, 1, X.ControlGroups));
    else if (VeIsGPORow(C)) C.SetIndex(WrapValue(C.Index() + Step, 1, X.GPORelays));
    else if (VeIsSpillSetRow(C)) C.SetIndex(WrapValue(C.Index() + Step, 1, X.SpillSets));
    else if (id == VeMIDICommandID) {
        // With no ports the range would be 0 to -1, and stepping down from port 0 would store port
        // -1 as a negative index. Stepping up wraps back to port 0, so it needs no guard.
        if (Step < 0 && X.MIDIPorts <= 0) return;
        const int32_t port = WrapValue((C.Index() - 1) / 16 + Step, 0, X.MIDIPorts - 1);
        C.SetIndex((C.Index() - 1) % 16 + port * 16 + 1);
    }
}

void VeStepTo(tMacroCommandRec& C, int32_t Step, const tValueEditContext& X) {
    const uint16_t group = C.CommandGroup(), id = VeRowID(C);
    if (VeIsControllerRow(C)) {
        if (group == ctFX) return;
        C.SetIndex(WrapValue(C.Index() + Step, 1, VeChannelCountOf(X, uint8_t(group))));
        // The end wraps within all channels, not within the range, so stepping it below the start
        // takes the start along. At the last channel a step up makes the range 1 to 1.
        if (C.Index() < VeFirstChannel(C)) VeSetFirstChannel(C, C.Index());
    } else if (group == VeMIDIGroup) {
        // The channel is wrapped on its own from 0 to 15, so a step never spills into the next
        // port: index 32 stepped up gives channel 0 of port 1, which is index 17.
        const int32_t channel = WrapValue((C.Index() - 1) % 16 + Step, 0, 15);
        C.SetIndex((C.Index() - 1) / 16 * 16 + channel + 1);
    } else if (id == VeScreenPointID) {
        C.SetIntValue(WrapValue(C.IntValue() + Step, 0, 767));
    } else if (group == VeZurozuGroup) {
        C.SetIndex(VeWithLow16(C.Index(), WrapValue(VeLow16(C.Index()) + Step, 1, 10)));
    } else if (VeIsBankSwitch(C)) {
        C.SetIndex(CombineBankTarget(int8_t(VeBankScreen(C.Index()) + Step), VeBankLayer(C.Index()), VeBankNumber(C.Index()),
                                     X.HighestLayer));
    }
}

std::optional<tValueEdit> VeStepColumn3(tMacroCommandRec& C, int32_t Step, const tValueEditContext& X) {
    const uint16_t group = C.CommandGroup(), sub = VeRowSubID(C);
    if (group == VeMIDIGroup && VeRowID(C) == VeMIDICommandID && VeIsThreeByteMIDI(C)) {
        C.SetIntValue(VeWithHigh16(C.IntValue(), WrapValue(VeHigh16(C.IntValue()) + Step, 0, 127)));
    } else if (group == MacroOSCGroup && sub == mcIntegerOSC) {
        const std::optional<int32_t> v = VeReadInt(OSCArgumentPart(C.StringValue()));
        // The sum is made in 64 bits so that it can't overflow, then held at the 32-bit limits: an
        // OSC integer stops at 2147483647 and doesn't wrap. A missing or unreadable argument
        // starts at 0.
        const int64_t next = v ? int64_t(*v) + Step : 0;
        return VeStringEdit(ComposeOSCText(C.StringValue(), sub, std::to_string(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX))));
    } else if (group == MacroOSCGroup && sub == mcFloatOSC) {
        const std::optional<double> v = VeReadNumber(OSCArgumentPart(C.StringValue()));
        // One step is 0.1. Rounding to six decimals keeps binary error from piling up over many
        // steps: 0.2 + 0.1 is stored as 0.300000, matching the six decimals printed below.
        const double x = v ? std::round((*v + 0.1 * Step) * 1e6) / 1e6 : 0.0;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%-1.6f", x);
        return VeStringEdit(ComposeOSCText(C.StringValue(), sub, buffer));
    } else if (group == VeZurozuGroup) {
        // The high half runs from 1 to 256, so it needs more than a byte; 256 stepped up gives 1.
        C.SetIndex(VeWithHigh16(C.Index(), WrapValue(VeHigh16(C.Index()) + Step, 1, 256)));
    } else if (VeIsBankSwitch(C)) {
        C.SetIndex(CombineBankTarget(VeBankScreen(C.Index()), int8_t(VeBankLayer(C.Index()) + Step), VeBankNumber(C.Index()),
                                     X.HighestLayer));
    }
    return std::nullopt;
}

std::optional<tValueEdit> VeStepColumn4(tMacroCommandRec& C, int32_t Step, const tValueEditContext& X) {
    const uint16_t group = C.CommandGroup();
    if (VeIsControllerRow(C)) {
        const tController* example = VeEditableController(C, X);
        const tControlID id = C.ControlID();
        if (!example || C.DataType() == mdtString || (id.ChannelType == ctFX && id.Parameter == 84)) return VeNothing();
        if (const tResponseLUT* table = VeResponseTable(*example)) {
            const float value = C.FloatValue();
            // Neighbouring table entries can be equal, so a single index move might not change
            // anything. The loops run on to the first entry that differs from the stored value:
            // with entries -20, -20, -19.5 and a stored -20, a step up gives -19.5. Only the sign
            // of Step counts, and the table's ends stop the move without wrapping.
            int32_t i = ResponseLUTIndex(*table, 255, value);
            if (Step > 0)
                while (i < 255 && (*table)[size_t(i)] == value) ++i;
            else
                while (i > 0 && (*table)[size_t(i)] == value) --i;
            C.SetFloatValue((*table)[size_t(i)]);
        } else {
            float v = C.FloatValue();
            SetNextControllerValue(*example, v, Step);
            C.SetFloatValue(v);
        }
    } else if (group == VeMIDIGroup) {
        if (VeRowSubID(C) == VeSysExSubID) return std::nullopt;
        C.SetIntValue(VeWithLow16(C.IntValue(), WrapValue(VeLow16(C.IntValue()) + Step, 0, 127)));
    } else if (group == MacroOSCGroup) {
        // Index holds the OSC device's ID here. The IDs needn't be consecutive, so the neighbour
        // comes from the lookup, and without one the step is refused.
        if (!X.AdjacentOSCDevice) return VeNothing();
        C.SetIndex(X.AdjacentOSCDevice(C.Index(), Step));
    } else if (VeIsBankSwitch(C)) {
        C.SetIndex(CombineBankTarget(VeBankScreen(C.Index()), VeBankLayer(C.Index()), int8_t(VeBankNumber(C.Index()) + Step),
                                     X.HighestLayer));
    } else {
        ChangeCommandValue(C, Step);
    }
    return std::nullopt;
}

// Range lookup for SetCommandValue and ChangeCommandValue. Null makes both do nothing, which
// covers controller rows, values that aren't integers and commands the registry doesn't know.
const tCommandRec* VeRegistryCommand(const tMacroCommandRec& C) {
    if (VeIsControllerRow(C) || C.DataType() != mdtInteger) return nullptr;
    return CommandList().Find(VeRowID(C), VeRowSubID(C));
}

} // namespace

// The position in this list is the screen number packed into a bank target, so the order must not
// change. Names are lower case because typed text is lowered before it is compared.
const std::vector<std::string>& BankScreenNames() {
    static const std::vector<std::string> names{"upper", "left", "right", "lower"};
    return names;
}

// Overshoot isn't carried over: leaving the range by any distance lands on the opposite end, so
// 1025 in 0 to 1023 gives 0, not 1.
int32_t WrapValue(int32_t V, int32_t Lo, int32_t Hi) {
    if (V < Lo) V = Hi;
    if (V > Hi) V = Lo;
    return V;
}

// Every edit of a bank target goes through here, so stored targets stay in range. Screen 2, layer
// 1, bank 3 packs to 2 * 65536 + 256 + 3 = 131331. Screen 0 has a single layer and four banks, so
// bank 5 there becomes 1.
int32_t CombineBankTarget(int8_t Screen, int8_t Layer, int8_t Bank, int32_t HighestLayer) {
    int32_t screen = WrapValue(Screen, LowestBankScreen, int32_t(BankScreenNames().size()) - 1);
    int32_t layer = WrapValue(Layer, 0, HighestLayer);
    int32_t bank = WrapValue(Bank, 1, 6);
    if (screen == 0) {
        layer = 0;
        bank = WrapValue(bank, 1, 4);
    }
    return screen * 65536 + layer * 256 + bank;
}

tValueEdit EnterCommandValue(tMacroCommandRec& Command, int32_t Column, const std::string& Text,
                             const tValueEditContext& Context) {
    // Input is cut to 255 characters and lowered once here, so the column functions can compare
    // names directly.
    const std::string text = VeLower(Text.substr(0, 255));
    switch (Column) {
        case 0:
            if (!VeIsControllerRow(Command) && Command.CommandGroup() == MacroOSCGroup) {
                // The address ends at the first comma. When there is none, find returns the
                // largest size_t and min falls back to 255.
                const std::string address = Text.substr(0, std::min(Text.find(','), size_t(255)));
                return VeStringEdit(ReplaceOSCAddress(Command.StringValue(), address, VeRowSubID(Command)));
            }
            break;
        case 1: VeEnterFrom(Command, text, Context); break;
        case 2: VeEnterTo(Command, text, Context); break;
        case 3: {
            // Texts stored as typed keep their case.
            const bool asTyped = VeRowID(Command) == VeOSCCommandID || VeRowID(Command) == VeMurrenCommandID;
            // An edit from the column function is passed on as it is; no edit means the command
            // was changed in place or left alone, and the default edit is returned. Columns 1 and
            // 2 don't produce edits of their own.
            if (auto e = VeEnterColumn3(Command, asTyped ? Text.substr(0, 255) : text, Context)) return *e;
            break;
        }
        case 4:
            if (auto e = VeEnterColumn4(Command, text, Context)) return *e;
            break;
        default: break;
    }
    return {};
}

// Column 0 has no steps. The command may be unchanged after the call, for instance when the row
// kind has nothing to step in that column.
tValueEdit StepCommandValue(tMacroCommandRec& Command, int32_t Column, int32_t Step, const tValueEditContext& Context) {
    switch (Column) {
        case 1: VeStepFrom(Command, Step, Context); break;
        case 2: VeStepTo(Command, Step, Context); break;
        case 3:
            if (auto e = VeStepColumn3(Command, Step, Context)) return *e;
            break;
        case 4:
            if (auto e = VeStepColumn4(Command, Step, Context)) return *e;
            break;
        default: break;
    }
    return {};
}

float GetMatchedStringValue(const tController& Controller, const std::string& Text, float Stored,
                            const tValueEditContext& Context) {
    const std::bitset<256> valid = GetValidValues(Controller);
    const bool table = VeResponseTable(Controller) != nullptr;
    const std::string typed = VeLower(Text.substr(0, 31));
    if (!table) {
        // The enumerated values' own texts first.
        int32_t highest = -1;
        for (int32_t v = 0; v < 256; ++v)
            if (valid.test(size_t(v))) highest = v;
        // Matching texts win over numbers, so a value whose text is a digit is found by that text
        // and not by its number. With no valid values highest stays -1 and the loop is skipped.
        for (int32_t v = 0; v <= highest; ++v)
            if (valid.test(size_t(v)) && typed == VeLower(GetStringValue(Controller, false, float(v)).str())) return float(v);
    }
    const std::optional<double> number = VeReadNumber(typed);
    // Unreadable text gives back the stored value, so a typing error doesn't alter the row.
    if (!number) return Stored;
    float result = float(*number);
    if (!table) {
        const int32_t r = VeRoundEven(*number);
        if (r < 0 || r > 255 || !valid.test(size_t(r))) result = Controller.OutputValue;
    }
    if (Controller.ID.Module == mtExternal) {
        if (Context.ExternalUserValue) result = Context.ExternalUserValue(Controller, result);
    } else if (Controller.Lib && Controller.Lib->Units.str() == "%") {
        // Percent values are typed as 0 to 100 and stored as fractions: "50" becomes 0.5.
        result /= 100.0f;
    }
    return result;
}

void SetNextControllerValue(const tController& Controller, float& Value, int32_t Step) {
    const std::bitset<256> valid = GetValidValues(Controller);
    std::bitset<256> aSwitch;
    aSwitch.set(0);
    aSwitch.set(1);
    if (valid == aSwitch) {
        // A plain switch has a third state, -1, besides off and on, the one SetCommandValue gives
        // for texts starting with "to". The cycle upward is -1, 0, 1 and back to -1.
        Value = float(WrapValue(VeRoundEven(double(Value) + Step), -1, 1));
        return;
    }
    int32_t count = 0;
    for (int32_t v = 0; v < 32; ++v) count += valid.test(size_t(v)) ? 1 : 0;
    if (count < 2) return;
    // At least two values of 0..31 are valid, so this ends within 33 steps.
    int32_t v = VeRoundEven(Value);
    // Steps pass over invalid values: with 0, 3 and 7 valid, 3 stepped by 1 runs through 4, 5 and
    // 6 to 7. The extra state -1 is a stop only when exactly two values are valid. The bound also
    // ends the loop for a Step of 0, which would otherwise never leave an invalid value.
    for (int32_t guard = 0; guard < 40; ++guard) {
        v = WrapValue(v + Step, -1, 31);
        if ((v >= 0 && valid.test(size_t(v))) || (v == -1 && count == 2)) break;
    }
    Value = float(v);
}

void SetCommandValue(tMacroCommandRec& Command, const std::string& Text) {
    const tCommandRec* command = VeRegistryCommand(Command);
    if (!command) return;
    // A range of exactly 0 to 1 marks an on/off command, read as words below. Other ranges take a
    // number, or keep the current value if it can't be read, and clamp it; min and max put the
    // limits in order because clamp requires that.
    if (!(command->MinValue == 0 && command->MaxValue == 1)) {
        const int32_t v = VeReadInt(Text).value_or(Command.IntValue());
        Command.SetIntValue(std::clamp(v, std::min(command->MinValue, command->MaxValue),
                                       std::max(command->MinValue, command->MaxValue)));
        return;
    }
    // Two letters are enough to tell the words apart, so "off" is matched as "of". Empty text
    // means off, and anything else, such as "10", leaves the value alone.
    const std::string first = VeLower(Text.substr(0, 2));
    if (first == "to" || first == "-1") Command.SetIntValue(-1);
    else if (first == "of" || first == "0" || first.empty()) Command.SetIntValue(0);
    else if (first == "on" || first == "1") Command.SetIntValue(1);
}

void ChangeCommandValue(tMacroCommandRec& Command, int32_t Step) {
    const tCommandRec* command = VeRegistryCommand(Command);
    if (!command) return;
    const bool onOff = command->MinValue == 0 && command->MaxValue == 1;
    // On/off commands get -1 as an extra low end, so stepping down from 0 gives -1 and then 1.
    Command.SetIntValue(WrapValue(Command.IntValue() + Step, onOff ? -1 : command->MinValue, command->MaxValue));
}

// Called once per timer tick while a step is held. The gaps between true results shrink from 6
// ticks (24 to 18) through 4 to 2, and once the count is 0 every call returns true, so the repeat
// speeds up. The caller sets the starting count; 25 makes the first call fire.
bool RepeatTick(int32_t& RepeatCount) {
    if (RepeatCount > 0) --RepeatCount;
    switch (RepeatCount) {
        case 0: case 2: case 4: case 6: case 10: case 14: case 18: case 24: return true;
        default: return false;
    }
}

namespace {

// The inputs of all four input types are numbered together.
int32_t ConsoleChannelCount(uint8_t Type) {
    const tConsole* console = Console();
    if (!console) return 0;
    // Asking for any of types 1 to 4 gives the sum over all four, so a row of one input type can
    // reach every input number.
    if (Type >= 1 && Type <= 4) {
        int32_t n = 0;
        for (uint8_t t = 1; t <= 4; ++t) n += console->ChannelCount(t);
        return n;
    }
    return console->ChannelCount(Type);
}

} // namespace

// The counts are copied now, so a context should be built afresh when the console's setup may have
// changed. ExampleController isn't set here; while it is empty, column 4 of controller rows can't
// be edited.
tValueEditContext ConsoleValueEditContext(int32_t SpillSets, int32_t HighestLayer) {
    tValueEditContext x;
    x.ChannelCount = &ConsoleChannelCount;
    x.GPORelays = LocalIOBoard().RelayCount;
    x.SpillSets = SpillSets;
    x.ControlGroups = ConsoleMapGlobals().ConsoleRec.nControlGroups;
    x.CopyAudioPresets = IOCalls().CopyAudioPresetCount();
    x.MIDIPorts = LocalIOBoard().MIDIPortCount;
    x.HighestLayer = HighestLayer;
    // Without a loaded bridge the lookup stays empty, and steps of the OSC device column do
    // nothing.
    if (BridgeCalls().BridgeLoaded())
        x.AdjacentOSCDevice = [](int32_t ID, int32_t Step) { return BridgeCalls().AdjacentMacroOSCDeviceID(ID, Step); };
    // A controller without a parent module has no conversion of its own, so the typed number is
    // used as it is.
    x.ExternalUserValue = [](const tController& C, float V) {
        return C.Parent ? C.Parent->UserToConsoleValue(C, V) : V;
    };
    return x;
}

} // namespace zx
