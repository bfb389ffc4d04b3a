/*
 * Fixed lookup rules that say what each scope column means for a channel type: its module, its
 * parameter, its module mask and its wording. Two column numberings are in use: caption, module
 * and parameter take grid columns 2 to 14, while mask and description take 0 to 12, the grid
 * column minus 2. A cell is resolved in two steps, first its module type and then, with that type,
 * the parameter that separates columns sharing a module. Nothing here keeps state, and a
 * combination that has no meaning yields 0 or an empty text.
 */
#include "snapshots/ScopeColumns.h"

#include <array>
#include <initializer_list>

#include "foundation/ChannelServices.h"
#include "foundation/Globals_ControlIDs.h"

namespace zx {

namespace {

// Indexed by grid column minus FirstScopeColumn: column 2 reads entry 0, column 14 entry 12. The
// size has to match the column range, because the range test in ScopeColumnCaption is the only
// guard.
constexpr std::array<const char*, 13> Captions{"input/trim", "delay",   "filters",   "eq",      "dynamics",
                                               "inserts",    "sends",   "fader",     "mute",    "panner",
                                               "to groups",  "outputs", "external"};

bool InputTypes(uint8_t t) { return t >= 1 && t <= 4; }
// Inputs, aux and group outputs and matrix outputs: the full processing strip.
bool StripTypes(uint8_t t) { return (t >= 1 && t <= 6) || t == ctMatrixOutputs; }
// The two device ranges adjoin without overlap: 76 is the last input device type, 77 the first
// output device type.
bool InputDevices(uint8_t t) { return t >= 27 && t <= 76; }
bool OutputDevices(uint8_t t) { return t >= 77 && t <= 126; }

bool HasFilters(uint8_t t) {
    // The string is a list of module type numbers, one per character, and not readable text.
    const std::string types = ChannelModuleTypes(t);
    // The cast matters where char is signed: a type above 127 would otherwise compare as a
    // negative number. Either kind of filter is enough.
    for (const char c : types)
        if (static_cast<uint8_t>(c) == mtInputFilters || static_cast<uint8_t>(c) == mtTamblorFilters) return true;
    return false;
}

// Which addition a text gets when Tamblor is on; ScopeColumnDescription holds the wording for
// each.
enum tSuffix { None, T1, T2, T3 };
struct tText {
    // Points to a string literal and is never null, so a std::string can be built from it
    // directly.
    const char* Text;
    tSuffix Suffix;
};

tText Describe(uint8_t t, int32_t Column) {
    // Narrower than StripTypes: of the types 1 to 4, only 1 counts here.
    const bool strip = t == 1 || t == 5 || t == 6 || t == ctMatrixOutputs;
    // A column that does not apply to the type breaks out of the switch and ends at the empty text
    // below.
    switch (Column) {
    case 0:
        if (t == 1) return {"input routes, trims, phase, channel name", T1};
        if (t == 5 || t == 6 || t == ctMatrixOutputs) return {"trims, phase, buss name", T1};
        if (t == ctFX) return {"all controllers", None};
        if (t == ctMatrixInputs) return {"input routes, channel name", None};
        if (t == ctVideoLink) return {"all routes and controllers", None};
        if (InputDevices(t)) return {"analog gains & switches, phantom power", None};
        break;
    case 1:
        if (strip) return {"channel delay", None};
        if (t == ctMatrixInputs) return {"nodal delay", None};
        break;
    case 2:
        if (strip) return {"high-pass & low-pass filters", T2};
        break;
    case 3:
        // T3 begins with a plural "s", so this text must stay singular and end in the noun.
        if (strip) return {"four-band equaliser", T3};
        // No suffix for this type, so its text stays the same with Tamblor on.
        if (t == ctNodal) return {"four-band equaliser", None};
        if (t == ctGraphicEQs) return {"graphic equaliser", None};
        break;
    case 4:
        if (strip) return {"dynamics", T2};
        if (t == ctNodal || t == ctCargoRack) return {"dynamics", None};
        break;
    case 5:
        if (strip) return {"insert send & return routes, on/off switch", None};
        break;
    case 6:
        if (t == 1 || t == 6) return {"aux send gains, on/off & pre/post switches, aux pans", None};
        if (t == 5) return {"ALL aux send gains, pans, on/off & pre/post switches, for this aux bus", None};
        if (t == ctMatrixInputs) return {"Matrix send gains & switches", None};
        break;
    case 7:
        if (strip) return {"fader", None};
        if (t == ctControlGroups) return {"control group fader", None};
        if (t == ctMultis) return {"multi and member faders", None};
        break;
    case 8:
        if (strip) return {"mute", None};
        if (t == ctControlGroups) return {"control group mute", None};
        if (t == ctMultis) return {"multi and member mutes", None};
        break;
    case 9:
        if (t == 1) return {"pan, LCR blend and LFE level", None};
        break;
    case 10:
        if (t == 1) return {"to group buss switches", None};
        if (t == 6) return {"group to group switches", None};
        break;
    case 11:
        if (t == 1) return {"direct output routes, direct gains & on/off switches", None};
        if (t == 5 || t == 6 || t == ctMatrixOutputs) return {"output routes & gains", None};
        if (OutputDevices(t)) return {"analog output pads, digital output SRC", None};
        break;
    case 12:
        if (t == 1 || t == 6) return {"external channel controllers", None};
        break;
    default:
        break;
    }
    // Pairs the empty text with None, so no suffix can ever stand alone.
    return {"", None};
}

} // namespace

const char* ScopeColumnCaption(int32_t ACol) {
    // The range is tested before the subtraction, since a column below 2 would turn into a huge
    // size_t index.
    return ACol >= FirstScopeColumn && ACol <= LastScopeColumn ? Captions[static_cast<size_t>(ACol - FirstScopeColumn)]
                                                               : "";
}

uint8_t ScopeColumnModuleID(int32_t ACol, uint8_t t, bool Theatre) {
    switch (ACol) {
    case 2:
        if (InputTypes(t) || t == ctMatrixInputs) return mtInput;
        if (t == 5 || t == 6 || t == ctMatrixOutputs) return mtBussTrim;
        if (t == ctFX) return mtEffect;
        if (t == ctVideoLink) return mtVideoLink;
        if (InputDevices(t)) return mtInputSocket;
        return 0;
    case 3:
        if (StripTypes(t)) return mtDelay;
        // With Theatre on, matrix inputs use the matrix send module both here and in column 8;
        // ScopeColumnParameter tells the two cells apart.
        if (t == ctMatrixInputs && Theatre) return mtMatrixSend;
        return 0;
    // The one column that also asks which modules the channel type has. The answer is
    // mtInputFilters even if only Tamblor filters were found.
    case 4: return StripTypes(t) && HasFilters(t) ? mtInputFilters : 0;
    case 5:
        if (StripTypes(t) || t == ctNodal) return mtEQ;
        if (t == ctGraphicEQs) return mtGraphicEQ;
        return 0;
    case 6:
        if (StripTypes(t) || t == ctNodal) return mtDynamics;
        if (t == ctCargoRack) return mtCargoRack;
        return 0;
    case 7: return StripTypes(t) ? mtInsert : 0;
    case 8:
        // Not StripTypes: matrix outputs have no send column.
        if (t >= 1 && t <= 6) return mtAuxSend;
        if (t == ctMatrixInputs) return mtMatrixSend;
        return 0;
    // Fader and mute are two parameters of one module, so both columns give the same type. Theatre
    // moves only column 9 to its own fader module, and the mute stays with mtFader.
    case 9:
    case 10:
        if (StripTypes(t)) return ACol == 9 && Theatre ? mtTheatreFader : mtFader;
        if (t == ctControlGroups || t == ctMultis) return mtControlGroup;
        return 0;
    case 11: return InputTypes(t) ? mtPanner : 0;
    case 12: return InputTypes(t) || t == 6 ? mtGroupSend : 0;
    case 13:
        if (StripTypes(t)) return mtOutputRouting;
        if (OutputDevices(t)) return mtOutputSocket;
        return 0;
    case 14: return InputTypes(t) || t == 6 ? mtExternal : 0;
    default: return 0;
    }
}

uint32_t ScopeColumnGlobalMask(int32_t Column) {
    const auto bits = [](std::initializer_list<uint8_t> Types) {
        uint32_t m = 0;
        // The module type is the bit number, so types 3 and 5 give 8 + 32 = 40. Types listed here
        // must be below 32 to fit the mask.
        for (const uint8_t t : Types) m |= 1u << t;
        return m;
    };
    switch (Column) {
    case 0: return bits({mtInput, mtBussTrim, mtInputSocket});
    case 1: return bits({mtDelay});
    case 2: return bits({mtInputFilters});
    case 3: return bits({mtEQ, mtGraphicEQ});
    case 4: return bits({mtDynamics, mtCargoRack});
    case 5: return bits({mtInsert});
    case 6: return bits({mtAuxSend, mtMatrixSend});
    // Columns 7 and 8 share the fader and control group bits, because a mask names whole modules
    // and cannot separate fader from mute. Only the theatre fader bit belongs to column 7 alone.
    case 7: return bits({mtFader, mtControlGroup, mtTheatreFader});
    case 8: return bits({mtFader, mtControlGroup});
    case 9: return bits({mtPanner});
    case 10: return bits({mtGroupSend});
    case 11: return bits({mtOutputRouting, mtOutputSocket});
    case 12: return bits({mtExternal});
    default: return 0;
    }
}

// Needed only where one module type fills two columns. Any other pair returns 0, the whole module,
// and that includes the theatre fader in column 9.
uint8_t ScopeColumnParameter(int32_t ACol, uint8_t ModuleID) {
    if (ModuleID == mtMatrixSend && ACol == 3) return 8;
    if (ModuleID == mtMatrixSend && ACol == 8) return 36;
    if ((ModuleID == mtFader || ModuleID == mtControlGroup) && ACol == 9) return 33;
    if ((ModuleID == mtFader || ModuleID == mtControlGroup) && ACol == 10) return 34;
    return 0;
}

std::string ScopeColumnDescription(uint8_t ChType, int32_t Column, bool Tamblor) {
    const tText d = Describe(ChType, Column);
    std::string s = d.Text;
    // Without Tamblor the suffix is ignored, whatever Describe returned.
    if (!Tamblor) return s;
    switch (d.Suffix) {
    case T1: return s + ", Tamblor insert position & tube/preamp";
    case T2: return s + " including Tamblor";
    // Completes the plural: "four-band equaliser" becomes "four-band equalisers including
    // Tamblor".
    case T3: return s + "s including Tamblor";
    default: return s;
    }
}

} // namespace zx
