/*
 * Turns controllers into what people read: value texts, switch texts, names, the values a
 * controller may take and its LED colour. Most choices hang on a key made of module * 256 +
 * parameter. GetStringValue goes from the particular to the general: channel-bound texts, formats
 * of certain modules, SpecialText, and last the text made from the library entry. Ordinary values
 * are rounded to integers, while routes and masks are integers kept in the float's bits and read
 * with SingleBits. The functions look things up and change no controller; the one state kept here
 * is the settings record.
 */
#include "foundation/ControllerTexts.h"

#include <array>
#include <cstdio>
#include <optional>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/EffectCalls.h"
#include "foundation/FormCalls.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Module.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"

namespace zx {

// ==== State ====

namespace {
struct tControllerTextState {
    tControllerTextSettings Settings;
};
tControllerTextState& State() {
    static tControllerTextState s;
    return s;
}
}  // namespace

// Gives out the live record for reading and writing. SwitchValueString takes the group-send
// selection and the selected control group from it.
tControllerTextSettings& ControllerTextSettings() { return State().Settings; }
void ResetControllerTexts() { State() = tControllerTextState{}; }

// ==== Helpers ====

namespace {

// Format must take exactly one double. The buffer cuts the text at 63 characters, which leaves
// room even for the largest float in the formats used here, at about 46.
std::string ControllerTextsFormatted(const char* Format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, Format, v);
    return buf;
}

std::string RouteText(int32_t Route) {
    const tConsole* console = Console();
    return console ? console->FindSocketName(Route) : std::string();
}

// FindChannelID takes 16 bits, so larger IDs are refused first: 0x10005 would otherwise be cut to
// 0x0005 and find an unrelated channel. The result can be null, and callers test it.
tChannel* ControllerTextsChannelOfID(uint32_t ChannelID) {
    const tConsole* console = Console();
    return console && ChannelID <= 0xFFFF ? console->FindChannelID(static_cast<uint16_t>(ChannelID)) : nullptr;
}

std::string TitleOfID(uint32_t ChannelID) {
    const tChannel* ch = ControllerTextsChannelOfID(ChannelID);
    return ch ? ch->DataRec.Title.str() : std::string();
}

// A missing module or controller reads as 0, the same as a real 0, so SoloButtonText falls back to
// the first solo and mode 0.
int32_t RoundedOutput(const tModule* Module, uint8_t Band, uint8_t Parameter) {
    const tController* c = Module ? Module->FindController(Band, Parameter) : nullptr;
    return c ? RoundValue(c->OutputValue) : 0;
}

// ==== Value texts ====

// The high word of a route word: the channel ID it names.
uint32_t ControllerTextsRouteChannelID(float Value) { return static_cast<uint32_t>(SingleBits(Value)) >> 16; }

// The separator depends on List alone: none before the first item, one before each later item.
void AppendJoined(std::string& List, const std::string& Item, const char* Separator) {
    if (!List.empty()) List += Separator;
    List += Item;
}

// Controllers whose values stand for fixed words, laid out like the table.
struct tNamedValue {
    int32_t Value;
    // Null in the unused places. NameOfValue has to test it, because such a place also holds Value
    // 0 and would otherwise match a real 0.
    const char* Text;
};
// One row serves up to four keys that share the same words; a fifth key or a ninth word does not
// compile. A key such as 0x050B means module 5, parameter 11.
struct tValueNames {
    std::array<uint16_t, 4> Ws;        // unused places 0
    std::array<tNamedValue, 8> Names;  // unused places have no text
};

// A key should stand in one row, since the first match wins. A key listed here also hides a case
// of the same key in SpecialText, which looks in this table first.
constexpr tValueNames kValueNames[] = {
    {{0x0102, 0x0B02}, {{{0, "in"}, {1, "out"}, {2, "in/out"}, {3, "out/in"}}}},
    {{0x0204, 0x08E1, 0x0E3E, 0x1AE1},
     {{{0, "post"}, {1, "pre-F"}, {2, "pre-M"}, {3, "mid-EQ/Dyn"}, {4, "pre-EQ/Dyn"}, {5, "pre-proc"}}}},
    {{0x050B}, {{{0, "gate"}, {1, "duck"}, {2, "comp"}, {3, "mse"}, {-1, "toggle"}}}},
    {{0x050F}, {{{0, "hard"}, {1, "med"}, {2, "soft"}}}},
    {{0x053A}, {{{0, "comp"}, {1, "multi"}, {2, "desser"}}}},
    {{0x0B38}, {{{0, "off"}, {1, "tone"}, {2, "noise"}}}},
    {{0x0C0B}, {{{0, "1"}, {1, "2"}, {2, "1+2"}}}},
    {{0x0C11}, {{{0, "off"}, {1, "1"}, {2, "2"}, {3, "1+2"}}}},
    {{0x1019}, {{{0, "moving fader"}, {1, "vca"}, {2, "mute only"}}}},
    {{0x1556}, {{{0, "off"}, {1, "x 0.25"}, {2, "x 0.5"}, {3, "x 1"}, {4, "x 2"}, {5, "x 3"}, {6, "x 4"}}}},
    {{0x1702}, {{{1, "mono"}, {2, "stereo"}, {3, "LCR"}, {4, "LCRS"}, {6, "5.1"}}}},
    {{0x1A37}, {{{-1, "toggle"}, {0, "even"}, {1, "odd"}}}},
    {{0x1A39}, {{{0, "off"}, {1, "even"}, {2, "odd"}}}},
    {{0x1A3B}, {{{-1, "toggle"}, {0, "amp model"}, {1, "tubes"}}}},
    {{0x1A45},
     {{{0, "odd harm"}, {1, "even harm"}, {2, "overdrive"}, {3, "distortion"}, {4, "crunch"}, {5, "hi distortion"}}}},
    {{0x1D0B}, {{{0, "classic"}, {3, "VCA"}, {4, "FET"}, {5, "optical"}, {8, "LA"}}}},
    {{0x1D0F}, {{{-1, "toggle"}, {0, "soft"}, {1, "hard"}}}},
    {{0x1D46}, {{{-1, "toggle"}, {0, "rms"}, {1, "peak"}}}},
    {{0x1D48, 0x1D49, 0x1E4C}, {{{0, "slow"}, {1, "medium"}, {2, "fast"}}}},
    {{0x1D4A}, {{{0, "all"}, {1, "4"}, {2, "8"}, {3, "12"}, {4, "20"}}}},
    {{0x1D50}, {{{-1, "toggle"}, {0, "compress"}, {1, "limit"}}}},
    {{0x1E0B}, {{{-1, "toggle"}, {0, "gate"}, {1, "duck"}, {2, "mse"}}}},
};

// EQ band types 0..9; 5 to 8 have no name.
constexpr std::array<const char*, 10> kEQBandTypes = {"lopass", "bell", "hipass", "loshelf", "hishelf",
                                                      "",       "",     "",       "",        "allpass"};
// Ratios of the branded compressor's parameter 76.
constexpr std::array<double, 7> kBrandedRatios = {1.2, 1.5, 2.0, 3.0, 4.0, 6.0, 10.0};

// Unused places hold 0 and are passed over, so a key of 0 cannot match the padding.
const tValueNames* FindValueNames(uint16_t W) {
    for (const tValueNames& row : kValueNames)
        for (uint16_t w : row.Ws)
            if (w != 0 && w == W) return &row;
    return nullptr;
}

// A value without a word gives an empty text: 5 under key 0x1702 has none, for example.
std::string NameOfValue(const tValueNames& Row, int32_t v) {
    for (const tNamedValue& n : Row.Names)
        if (n.Text && n.Value == v) return n.Text;
    return {};
}

// Module 19, even parameters from 10 (0x0A) to 30 (0x1E). The test on the key's lowest bit works
// because module * 256 is even: 0x130C passes and 0x130D does not.
bool IsExternalControl(uint16_t W) { return W >= 0x130A && W <= 0x131E && (W & 1) == 0; }

// The special text of W; nothing for a W that has none.
std::optional<std::string> SpecialText(const tController& C, uint16_t W, float Value) {
    // Meaningful for plain numbers only; the cases that hold a route or a mask go back to Value
    // and read its bits.
    const int32_t v = RoundValue(Value);
    if (const tValueNames* row = FindValueNames(W)) return NameOfValue(*row, v);
    const tChannel* ch = C.GetChannel();
    if (IsExternalControl(W)) {
        // An empty text, not nullopt: the key is known, so GetStringValue must not go on to the
        // general text.
        if (!C.Parent) return std::string();
        return C.Parent->ExternalControllerString(C, Value);
    }
    switch (W) {
        case 0x0111:
        case 0x0B11: return std::to_string(v);
        case 0x0186:
        case 0x0886:
        case 0x1186: return ControllerTextsFormatted("%-2.1f", Value);
        case 0x030A: {
            // Lists the groups the channel is routed to and does not use Value: bit n of
            // BussRoutes stands for the group output with ID ctGroupOutputs * 256 + n.
            std::string titles;
            if (ch)
                for (uint32_t n = 0; n < ch->DataRec.BussRoutes.size(); ++n)
                    if (ch->DataRec.BussRoutes.test(n))
                        if (const tChannel* group = ControllerTextsChannelOfID(ctGroupOutputs * 256u + n))
                            AppendJoined(titles, group->DataRec.Title.str(), ", ");
            return titles;
        }
        case 0x0404:
            if (v == -1) return std::string("toggle");
            // Types 5 to 8 give an empty text here, while numbers outside 0 to 9 are shown as
            // digits. The range test must come before the cast to size_t.
            if (v >= 0 && v <= 9) return std::string(kEQBandTypes[static_cast<size_t>(v)]);
            return std::to_string(v);
        case 0x0514:
        case 0x0516:
        case 0x1D16:
        case 0x1E16: return SingleBits(Value) < 1 ? std::string("self") : RouteText(SingleBits(Value));
        case 0x1F16: return SingleBits(Value) < 1 ? std::string("none") : RouteText(SingleBits(Value));
        case 0x0608:
        case 0x0908:
        case 0x0918:
        case 0x1708:
            // Theatre consoles with this option show whole milliseconds; otherwise the value keeps
            // five decimals, so 0.0125 reads "0.01250".
            if (ConsoleMapGlobals().TheatreFlag && (ConsoleMapGlobals().ConsoleRec.LCDoptions & 0x20)) {
                // Milliseconds of a single value: 0.0125 s gives 12.5, which rounds to 12.
                const float ms = Value * 1000.0f;
                return std::to_string(RoundValue(ms));
            }
            return ControllerTextsFormatted("%-7.5f", Value);
        case 0x0C04: {
            // A mask of 24 bits per band, shown as numbers counted from 1 across the bands: in
            // band 1, bits 0 and 2 give "25,27".
            const uint32_t bits = static_cast<uint32_t>(SingleBits(Value));
            std::string numbers;
            for (uint32_t i = 0; i < 24; ++i)
                if ((bits >> i) & 1u) AppendJoined(numbers, std::to_string(i + C.ID.Band * 24u + 1), ",");
            return numbers;
        }
        case 0x0C10:
            // Has to come before the odd-even test, since -1 % 2 is -1 in C++ and would read as
            // "on".
            if (v == -1) return std::string("toggle");
            return std::string(v % 2 != 0 ? "on" : "off");
        case 0x0C1B: {
            const tConsole* console = Console();
            if (!ch || !console) return std::string();
            std::array<uint8_t, 8> groups{};
            for (size_t n = 0; n < ch->DataRec.ControlGroups.size(); ++n)
                if (ch->DataRec.ControlGroups.test(n)) groups[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
            return console->GetControlGroupNames(groups);
        }
        case 0x1713: return TitleOfID(ControllerTextsRouteChannelID(Value));
        case 0x1D4C:
            // The value is an index into the ratios: 2 gives "2.0". Outside the table the text is
            // empty.
            if (v >= 0 && v < static_cast<int32_t>(kBrandedRatios.size()))
                return ControllerTextsFormatted("%.1f", kBrandedRatios[static_cast<size_t>(v)]);
            return std::string();
        case 0x210A: {
            std::string titles;
            if (C.Parent)
                for (const tController* c : *C.Parent) {
                    // Controllers at 0 are not routed anywhere and add no title.
                    if (c->OutputValue == 0) continue;
                    uint32_t type = 0;
                    switch (c->ID.Parameter) {
                        case 229: type = ctMatrixOutputs; break;
                        case 230: type = ctGroupOutputs; break;
                        case 234: type = ctAuxOutputs; break;
                        // Continues the loop over the controllers, not the switch, so a parameter
                        // of another kind never reaches the lookup with type 0.
                        default: continue;
                    }
                    // The band is the output's place within its type and so forms the low byte of
                    // the channel ID.
                    if (const tChannel* out = ControllerTextsChannelOfID(type * 256u + c->ID.Band))
                        AppendJoined(titles, out->DataRec.Title.str(), ", ");
                }
            return titles;
        }
        // nullopt means that the key has no special text and the general one is to be used. An
        // empty string is a final answer.
        default: return std::nullopt;
    }
}

// A chorus effect is an effects module of programs 246..249.
bool IsChorusEffect(const tController& C) {
    const tChannel* ch = C.GetChannel();
    if (!ch) return false;
    const int32_t program = EffectType(*ch);
    return program >= 246 && program <= 249;
}

// The channel-bound texts of parameters 0, 253, 254 and 255.
std::string ChannelText(const tController& C, float Value) {
    const uint8_t P = C.ID.Parameter;
    const uint8_t M = C.ID.Module;
    const tChannel* ch = C.GetChannel();
    switch (P) {
        case 0: {
            // Module 18 holds a channel in the route's high word; in other modules the whole word
            // is a socket route.
            if (M != 18) return RouteText(SingleBits(Value));
            const tChannel* target = ControllerTextsChannelOfID(ControllerTextsRouteChannelID(Value));
            if (!target) return {};
            // An untitled target is named by the default prefix of its type, taken from the high
            // byte of its ID, and its logical number.
            if (!target->DataRec.Title.empty()) return target->DataRec.Title.str();
            return std::string(ChannelTypeConsts(static_cast<uint8_t>(target->DataRec.ID >> 8)).DefaultPrefix) +
                   std::to_string(target->DataRec.nLogicalChannel);
        }
        case 253: return ch ? GetStatus(*ch) : std::string();
        case 254: {
            // Module 14 can hold several output routes, so the channel's socket list is shown
            // instead of Value: the first socket's name, with "..." if there are more.
            if (M != 14) return RouteText(SingleBits(Value));
            if (!ch || !ch->OutputSockets || ch->OutputSockets->Count() == 0) return {};
            std::string text = RouteText(ch->OutputSockets->Items(0));
            if (ch->OutputSockets->Count() >= 2) text += "...";
            return text;
        }
        // Reached by parameter 255 alone, since GetStringValue sends just 0 and 253 to 255 here.
        default: return ch ? ch->DataRec.Title.str() : std::string();
    }
}

}  // namespace

// Value is passed apart from the controller, so a caller can ask for the text of a value that the
// controller does not hold. Some texts, such as the channel title, come from the channel and
// ignore it.
tShortString<31> GetStringValue(const tController& C, bool WithUnits, float Value) {
    const uint8_t P = C.ID.Parameter;
    const uint8_t M = C.ID.Module;
    const uint8_t B = C.ID.Band;
    // Must come first: these parameters mean the same across modules and must not meet the module
    // formats or the key lookup below.
    if (P == 0 || P >= 253) return ChannelText(C, Value);

    std::string text, units;
    if ((M == 4 || M == 5 || M == 29 || M == 30) && P >= 17 && P <= 19) {
        text = ControllerTextsFormatted("%7.5f", Value);
    } else if ((M == 7 || M == 27) && P == 5) {
        // Scales the value and leaves the text empty, so the scaled value goes on to the general
        // text: 1000 becomes 800 in band 0 and 1250 in band 1. Other bands keep their value.
        if (B == 0)
            Value *= 0.8f;
        else if (B == 1)
            Value *= 1.25f;
    } else if (M == 21 && IsChorusEffect(C)) {
        if (P == 3 || P == 17)
            text = ControllerTextsFormatted("%1.5f", Value);
        else if (P == 12)
            text = ControllerTextsFormatted("%-1.3f", Value);
    } else if (M == 31) {
        // Units stay apart from the number so that WithUnits can decide on them. No other branch
        // fills them, so the flag matters for module 31 alone.
        std::optional<tValueText> t;
        if (P == 17 || P == 18)
            t = TimeValueText(Value);
        else if (P == 5)
            t = FrequencyText(Value);
        else if (P == 7 || P == 10 || P == 14 || P == 60)
            t = DBValueText(Value);
        if (t) {
            text = t->Text;
            units = t->Units;
        }
    }
    if (WithUnits && !units.empty()) text += " " + units;
    // Parameters that the branches above did not format arrive here empty and go on to the key
    // lookup.
    if (!text.empty()) return text;

    const uint16_t W = static_cast<uint16_t>(M * 256 + P);
    // Tests whether there is an answer, not whether it has characters: an empty special text is
    // returned as it is.
    if (std::optional<std::string> special = SpecialText(C, W, Value)) return *special;
    return C.Lib ? ControllerValueText(*C.Lib, Value) : tShortString<31>();
}

// ==== Switch texts ====

namespace {

// A missing module or controller counts as off.
bool SwitchOn(const tModule* Module, uint8_t Band, uint8_t Parameter) {
    const tController* c = Module ? Module->FindController(Band, Parameter) : nullptr;
    return c && c->OutputValue != 0;
}

// The solo and listen buttons of a fader module (parameters 3 and 228).
std::string SoloButtonText(const tController& C) {
    const tChannel* ch = C.GetChannel();
    const uint32_t type = ch ? ch->DataRec.ID >> 8 : 0;
    // Channel types 1 to 4, taken from the ID's high byte, are inputs; other types may use the
    // separate labels at the end.
    const bool input = type >= 1 && type <= 4;
    const auto& solos = ModuleRefs().SoloModules;
    // With this switch on, input channels read "SIP" and the solo assignment below is not looked
    // at.
    if (input && SwitchOn(solos[0], 0, 6)) return "SIP";
    const bool nodal = ch && ch->NodalSoloActive;
    // A nodal solo replaces both words. The two differ by one space, so the labels still differ in
    // width.
    const std::string A = nodal ? "Nodal " : "PFL";
    const std::string F = nodal ? "Nodal  " : "AFL";
    // The mode this button stands for: 0 for parameter 3, 1 for parameter 228. A solo whose own
    // mode equals k gets the first word, otherwise the second.
    const int32_t k = C.ID.Parameter == 228 ? 1 : 0;
    // The solo assignment of the channel: 0 is solo 1, 1 is solo 2 and 2 is both, as in the texts
    // for parameter 11 of module 12.
    const int32_t n = RoundedOutput(C.Parent, 0, 11);
    if (input || !(ConsoleMapGlobals().ConsoleRec.ExtraOptions & 0x40)) {
        const int32_t a = RoundedOutput(solos[0], 0, 4);
        const int32_t b = RoundedOutput(solos[1], 0, 4);
        if (n == 0 || n == 2) {
            // For parameter 3, k is 0. With both solos assigned, modes a = 0 and b = 0 give "PFL1
            // & 2"; a = 0 and b = 1 give "PFL1 AFL2", since the second solo is then spelled out.
            std::string text = (a == k ? A : F) + "1";
            if (n == 2) {
                if (a == b || nodal)
                    text += " & 2";
                else
                    text += b == k ? " PFL2" : " AFL2";
            }
            return text;
        }
        if (n == 1) return (b == k ? A : F) + "2";
        return {};
    }
    // Channels other than inputs, with the option bit set: the modes of the two solos play no part
    // and the second word is used throughout.
    switch (n) {
        case 0: return F + "1";
        case 1: return F + "2";
        case 2: return F + "1 & 2";
        default: return {};
    }
}

// The mark belongs to the off state, the reverse of the other switches: off reads as included and
// marked, on as excluded without a mark.
std::string IncludeExcludeText(bool On) { return On ? std::string("EXCLUDE   ") : std::string("INCLUDE ") + MarkGlyph; }

}  // namespace

// Reads the controller's own OutputValue, unlike GetStringValue. Controllers without a case here
// get an empty text.
tShortString<31> SwitchValueString(const tController& C) {
    const uint8_t M = C.ID.Module;
    const uint8_t P = C.ID.Parameter;
    const bool on = C.OutputValue != 0;
    const std::string mark(1, MarkGlyph);
    // A word with the mark two places after it when the switch is on.
    auto lit = [&](const char* Word) { return std::string(Word) + (on ? "  " + mark : std::string()); };
    const int32_t v = RoundValue(C.OutputValue);
    switch (M) {
        case 3:
            if (P == 222) {
                const tControllerTextSettings& s = ControllerTextSettings();
                // Without a selected group there is nothing to send to, so the button stays blank.
                // When the switch is off, spaces fill the mark's place.
                if (s.GroupSendSelection.none()) return {};
                return "to " + s.GroupSendSelectionName + (on ? "  " + mark : std::string("    "));
            }
            return {};
        case 10:
            switch (v) {
                case 0:
                case 1: return "AUTO OFF";
                case 2: return "PLAY";
                case 3: return "READY";
                case 4: return "RECORD";
                // The same state reads differently with the RelativeTrim option; without it, it
                // cannot be told from state 4.
                case 5: return RTControls().Options.RelativeTrim ? "TRIM" : "RECORD";
                case 6: return "NULLING";
                default: return {};
            }
        case 12:
            switch (P) {
                case 3:
                case 228: return SoloButtonText(C);
                case 5: return lit("GANG");
                case 11:
                    switch (v) {
                        case 0: return "SOLO 1";
                        case 1: return "SOLO 2";
                        case 2: return "SOLO 1 + 2";
                        default: return {};
                    }
                case 23: {
                    const uint8_t group = ControllerTextSettings().SelectedControlGroup;
                    // 255 stands for no group selected. Group numbers count from 0 and are shown
                    // from 1: 4 gives "to CG 5".
                    if (group == 255) return {};
                    return "to CG " + std::to_string(group + 1) + (on ? " " + mark : std::string());
                }
                case 223: return IncludeExcludeText(on);
                case 238: {
                    // The button has two jobs: it joins while the multi-setup form is shown and
                    // copies otherwise, and then the switch state is not shown.
                    if (!FormCalls().ShowsMultiSetup()) return "COPY";
                    return on ? "JOIN " + mark : std::string("JOIN   ");
                }
                case 240: return lit("SAFE");
                default: return {};
            }
        case 16:
            switch (P) {
                case 3: return lit("SOLO");
                case 23: return lit("JOIN");
                case 223: return IncludeExcludeText(on);
                default: return {};
            }
        case 23:
            // A push button with a fixed word whatever its value; parameter 2 names the channel
            // format of the solo by number, with no word for 5.
            if (P == 3) return "CLEAR";
            if (P != 2) return {};
            switch (v) {
                case 1: return "MONO";
                case 2: return "STEREO";
                case 3: return "LCR";
                case 4: return "LCRS";
                case 6: return "5.1";
                default: return {};
            }
        default: return {};
    }
}

// ==== Names ====

namespace {

// Dynamics names drop the section word that the module name already says.
std::string WithoutSectionWord(const std::string& Name) {
    // Both prefixes are five characters long with their space, so one cut serves both: "gate hold"
    // becomes "hold".
    if (Name.compare(0, 5, "gate ") == 0 || Name.compare(0, 5, "comp ") == 0) return Name.substr(5);
    return Name;
}

}  // namespace

tShortString<31> GetName(const tController& C, bool IncBussName, bool iPadFriendly) {
    const uint8_t M = C.ID.Module;
    const uint8_t B = C.ID.Band;
    std::string name = C.Lib ? C.Lib->Name.str() : std::string();
    // Marks routes, which have data type 2, and parameter 4 of module 12. It is added before the
    // switch, so a case that builds on name keeps the star, while module 3 replaces the whole name
    // when it finds its group.
    if ((C.Lib && C.Lib->DataType == 2) || (M == 12 && C.ID.Parameter == 4)) name += " *";
    const std::string moduleName = C.Parent && C.Parent->Lib ? C.Parent->Lib->Name.str() : std::string();
    switch (M) {
        case 2:
            // The band is the aux's place in its type. If that channel is not found, the plain
            // library name stays; modules 3 and 6 do the same.
            if (IncBussName)
                if (const tChannel* aux = ControllerTextsChannelOfID(ctAuxOutputs * 256u + B))
                    name = aux->DataRec.Title.str() + " " + name;
            break;
        case 3:
            if (IncBussName)
                if (const tChannel* group = ControllerTextsChannelOfID(ctGroupOutputs * 256u + B))
                    name = "to " + group->DataRec.Title.str();
            break;
        case 5:
            if (!iPadFriendly) name = "ZX " + moduleName + " " + WithoutSectionWord(name);
            break;
        case 29:
        case 30: name = iPadFriendly ? "Tamblor " + name : moduleName + " " + WithoutSectionWord(name); break;
        case 6:
            if (IncBussName)
                if (const tConsole* console = Console())
                    if (const tChannel* matrix = console->FindChannel(ctMatrixOutputs, static_cast<uint16_t>(B + 1)))
                        name = matrix->DataRec.Title.str() + " " + name;
            break;
        // The band becomes a letter, so band 1 gives "insert B" and then the name.
        case 8: name = std::string("insert ") + static_cast<char>('A' + B) + " " + name; break;
        case 21:
            if (const tChannel* ch = C.GetChannel()) {
                char number[16];
                // Pads to at least two digits: logical channel 3 gives "fx03".
                std::snprintf(number, sizeof number, "%.2u", static_cast<unsigned>(ch->DataRec.nLogicalChannel));
                name = "fx" + std::string(number) + " " + name;
            }
            break;
        case 27:
        case 28: name = "Tamblor " + name; break;
        default: break;
    }
    return name;
}

// ==== Valid values ====

namespace {

// Values as the table writes them: "0-2", "0, 3-5, 8".
std::bitset<256> ValueSet(const char* Text) {
    // For "0, 3-5, 8" the loop sets 0, then 3, 4 and 5, then 8. Texts may hold nothing but digits,
    // hyphens, commas and spaces, because the loop moves past no other character.
    std::bitset<256> set;
    const std::string t = Text;
    size_t i = 0;
    // Reads digits from i onwards and leaves i on the first character that is not one.
    auto number = [&]() {
        size_t v = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') v = v * 10 + static_cast<size_t>(t[i++] - '0');
        return v;
    };
    while (i < t.size()) {
        const size_t first = number();
        size_t last = first;
        if (i < t.size() && t[i] == '-') {
            ++i;
            last = number();
        }
        // A single number is a range of one. Values from 256 on are left out, which keeps set.set
        // from throwing.
        for (size_t v = first; v <= last && v < set.size(); ++v) set.set(v);
        while (i < t.size() && (t[i] == ',' || t[i] == ' ')) ++i;
    }
    return set;
}

struct tValidValuesRow {
    std::array<uint16_t, 13> Ws;  // unused places 0
    const char* Values;
};

// A key needs a row here if its values are other than 0 and 1. The sets can be narrower than the
// named values: 0x08E1 leaves out 1, though kValueNames has a word for it. The -1 for "toggle"
// cannot be held in a set and is not listed.
constexpr tValidValuesRow kValidValues[] = {
    {{0x0102, 0x0B02, 0x0C11}, "0-3"},
    {{0x011A}, "1, 2"},
    {{0x01E0, 0x050B, 0x050F, 0x053A, 0x0B38, 0x0C0B, 0x0E3E, 0x1019, 0x1A39, 0x1D48, 0x1D49, 0x1E0B, 0x1E4C}, "0-2"},
    {{0x0204, 0x1A45}, "0-5"},
    {{0x020B, 0x1D4A}, "0-4"},
    {{0x08E1, 0x1AE1}, "0, 2-5"},
    {{0x0B1A, 0x1702, 0x1802}, "1-4, 6"},
    {{0x1556}, "0-6"},
    {{0x1D0B}, "0, 3-5, 8"},
};

bool ConsoleTypeIn(std::initializer_list<uint8_t> Types) {
    const uint8_t t = Session().ConsoleType;
    for (uint8_t x : Types)
        if (x == t) return true;
    return false;
}

// EQ band types a band may take.
const char* EQBandTypeValues(uint8_t Band) {
    // On these console types bands 1 and 2 offer the bell alone; elsewhere band 1 adds type 4 and
    // band 2 adds type 3, the high and low shelf of kEQBandTypes.
    const bool shelvesOnlyBell = ConsoleTypeIn({15, 16, 17, 18, 22, 23, 25, 26, 27});
    switch (Band) {
        case 0: return "1, 4";
        case 1: return shelvesOnlyBell ? "1" : "1, 4";
        case 2: return shelvesOnlyBell ? "1" : "1, 3";
        case 3: return "1, 3";
        case 4:
        case 5:
        case 6:
        case 7:
            // Bands 4 to 7 have a choice on the listed consoles only: lopass or bell for 4 and 5,
            // bell or hipass for 6 and 7.
            if (!ConsoleTypeIn({14, 17, 19, 20, 21, 24})) return "1";
            return Band <= 5 ? "0, 1" : "1, 2";
        default: return "0, 1";
    }
}

// Independent of the console type, unlike EQBandTypeValues; the two middle bands offer 9 in place
// of a shelf.
const char* BrandedEQBandTypeValues(uint8_t Band) {
    switch (Band) {
        case 0: return "1, 4";
        case 1:
        case 2: return "1, 9";
        case 3: return "1, 3";
        default: return "0, 1";
    }
}

}  // namespace

std::bitset<256> GetValidValues(const tController& C) {
    // The set comes back empty for a controller without a library entry or with a data type other
    // than 0, so callers must expect a set with no values.
    if (!C.Lib || C.Lib->DataType != 0) return {};
    const uint16_t W = static_cast<uint16_t>(C.ID.Module * 256 + C.ID.Parameter);
    // Both band-type keys are settled before the table, as their values depend on the band, which
    // the key does not contain.
    if (W == 0x0404) return ValueSet(EQBandTypeValues(C.ID.Band));
    if (W == 0x1C04) return ValueSet(BrandedEQBandTypeValues(C.ID.Band));
    for (const tValidValuesRow& row : kValidValues)
        for (uint16_t w : row.Ws)
            if (w != 0 && w == W) return ValueSet(row.Values);
    // Keys without a row are taken as on-off switches.
    return ValueSet("0, 1");
}

// ==== Colours ====

TColor GetLEDColour(const tController& C) {
    const TColor colour = C.Lib ? C.Lib->Colour : 0;
    const uint8_t M = C.ID.Module;
    // The fixed colours replace the library's only while this option bit is set; otherwise module
    // 19 falls through to its library colour.
    if (M == 19 && (ConsoleMapGlobals().ConsoleRec.ExternalOptions & 0x04)) {
        switch (C.ID.Parameter) {
            case 16:
            case 26: return 0x9E43DC;
            case 18:
            case 28: return 0xF0FAFF;
            default: return 0xF29F15;
        }
    }
    if (M == 31) {
        const tChannel* ch = C.GetChannel();
        if (ch && ch->CargoRackType() == 1) {
            // The band colour is optional: if none comes back, the library colour is used.
            if (const auto c = EffectCalls().CargoRackBandColour(1, C.ID.Band)) return *c;
        }
    }
    return colour;
}

// Registers the reset during static initialisation, so settings made by one user of the program
// state do not carry over once the unit resets are run.
[[maybe_unused]] const bool ControllerTextsResetRegistered = RegisterUnitReset("ControllerTexts", &ResetControllerTexts);

}  // namespace zx
