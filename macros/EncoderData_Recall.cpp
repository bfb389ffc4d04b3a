// What an encoder does when turned or pressed, and what the surfaces show of it.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/ResponseCurves.h"
#include "foundation/SurfaceCalls.h"
#include "macros/EncoderData.h"
#include "macros/MacroSurfaceCalls.h"

namespace zx {

namespace {

// Command groups above this are console commands; up to it, controller commands.
constexpr uint16_t LastControllerGroup = 24;
// Program numbers of the FX definitions count from here (the effect types of the commands).
constexpr uint16_t FXEffectTypeBase = 20000;
// The centre section serves surface 0's encoders.
constexpr int32_t CentreSurface = 3;
// The same limit as the 31 characters of an encoder's stored name.
constexpr size_t EncoderNameLength = 31;

// Keeps a position inside the 256 entries of a response table, so turning past an end stays at
// that end.
int32_t ClampIndex(int32_t v) { return std::clamp(v, 0, 255); }

// The oscillator's frequency knob: 10 Hz to 20 kHz on a log scale.
const tResponseLUT& OscFrequencyTable() {
    // Calculated on the first call and kept, since every turn of the frequency knob needs it.
    static const tResponseLUT table = [] {
        static const tResponsePoint points[] = {{0, 10.0f}, {255, 20000.0f}};
        tResponseSeed seed;
        seed.CurveType = cv_Log10;
        seed.nPoints = 2;
        seed.ResponsePoints = points;
        tResponseLUT t{};
        CalculateResponseLUT(seed, t);
        return t;
    }();
    return table;
}

// A console command stepped from its current value.
void RecallConsoleCommand(const tControlID& ID, int32_t Change) {
    // The two halves of the ID are the command's section and sub-number, and are passed on to the
    // command list as such.
    const uint16_t main = ID.IDhi(), sub = ID.IDlo();
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    const tConsoleOptionsRec& options = ConsoleMapGlobals().ConsoleOptions;
    int32_t v = 0;
    if (main == 600) {
        switch (sub) {
            case 1: v = rec.BridgeLightBrightness; break;
            case 2: v = rec.BridgeScreenBrightness; break;
            case 3: v = rec.TouchScreenBrightness; break;
            // One byte holds two levels of 0 to 15, the low half here and the high half in case 6:
            // 0x5A reads as 10 here and 5 there. The turn is halved for this short range, and the
            // division drops the remainder: 3 becomes 1, and 1 becomes 0.
            case 4: v = rec.SurfaceLEDBrightness & 0x0F; Change /= 2; break;
            case 6: v = rec.SurfaceLEDBrightness >> 4; Change /= 2; break;
            case 140: v = options.LEDBarBrightness; break;
            case 141: v = options.KeyboardBrightness; break;
            case 143: v = options.BankSwitchScreenBrightness; break;
            case 144: v = options.MeterLEDBrightness; break;
            // A command not listed here has no current value to start from, so it is executed with
            // the turn itself as its value.
            default: break;
        }
    } else if (main == 1550 && sub == 1) {
        // Steps along the table instead of adding hertz: the current frequency's position is moved
        // by Change, kept within 0 to 255 and turned back into a frequency.
        const tResponseLUT& lut = OscFrequencyTable();
        v = static_cast<int32_t>(std::lround(lut[static_cast<size_t>(
            ClampIndex(ResponseLUTIndex(lut, 255, rec.OscFrequency) + Change))]));
        // The turn is already contained in v; without this it would be added a second time below.
        Change = 0;
    } else if (main == 1550 && sub == 2) {
        v = static_cast<int32_t>(std::lround(rec.OscLevel));
    }
    CommandList().Execute(main, sub, 0, v + Change, true);
}

// The channel a command with channel number 0 acts on.
tChannel* SelectedChannel(int32_t ToSurface) {
    // A negative surface is the infinity rotary, which has no strip of its own and so follows the
    // console's last selected channel.
    if (ToSurface < 0) {
        const tConsole* console = Console();
        return console ? console->LastChannelSelected : nullptr;
    }
    return SurfaceCalls().SelectedStripChannel(ToSurface);
}

// A send names its aux by number: the band becomes that aux channel's number byte; false
// without the aux.
bool TranslateAuxBand(tControlID& ID) {
    // Changes ID in place and must run once per copy: after it the band is no longer an aux
    // number, and a second run would look up the wrong aux. Controls of other modules pass through
    // unchanged.
    if (ID.Module != mtAuxSend) return true;
    const tConsole* console = Console();
    const tChannel* aux = console ? console->FindChannel(ctAuxOutputs, ID.Band) : nullptr;
    if (!aux) return false;
    // Only the low byte of the channel ID is kept: 0x0203 gives band 3.
    ID.Band = static_cast<uint8_t>(aux->DataRec.ID);
    return true;
}

// The channels a controller command covers, in order: the selected one for channel 0, else the
// stored channel and ChannelCount more.
template <class F> void ForEachCommandChannel(const tEncoderCommandRec& Command, int32_t ToSurface, F f) {
    const tControlID stored = Command.ControlID();
    const int32_t number = stored.Channel != 0 ? ChannelIndexOfID(stored) : 0;
    // ChannelCount is the number of extra channels: stored channel 5 with a count of 3 covers 5,
    // 6, 7 and 8. With channel 0 the count is ignored and the selected channel is visited once.
    const int32_t n = stored.Channel != 0 ? Command.ChannelCount() + 1 : 1;
    const tConsole* console = Console();
    for (int32_t k = 0; k < n; ++k) {
        tChannel* ch = number != 0 ? (console ? console->FindChannel(stored.ChannelType, static_cast<uint16_t>(number + k))
                                              : nullptr)
                                   : SelectedChannel(ToSurface);
        // Numbers without a channel are skipped and the rest of the range is still visited.
        if (ch) f(*ch);
    }
}

// Moves the control by Change positions of its table, or, for a whole-number control of a
// small span, by Change 255ths of that span.
void StepController(tChannel& Channel, const tControlID& ID, int32_t Change, int32_t ToSurface) {
    tController* c = Channel.FindController(ID);
    // Both tables are needed: the library entry must have one, and the current one supplies the
    // values. SecurityCheck can refuse the surface, in which case the control stays as it is.
    if (!c || !c->Lib || !c->Lib->ResponseLUT || !c->CurrentResponseLUT || !c->SecurityCheck(ToSurface)) return;
    const tResponseLUT& lut = *c->CurrentResponseLUT;
    // The distance between the table's two ends, whichever is larger.
    const int32_t span = std::abs(static_cast<int32_t>(std::lround(lut[255] - lut[0])));
    float value;
    // Stepping by table position suits fine-grained controls. A whole-number control with a span
    // from 1 to 254 takes the other branch, because neighbouring table positions can hold the same
    // whole number.
    if (c->Lib->DataType != 0 || span >= 255 || span <= 0) {
        value = lut[static_cast<size_t>(ClampIndex(ResponseLUTIndex(lut, 255, c->Value) + Change))];
    } else {
        // Rounded to whole steps: with a span of 100, a turn of 5 gives 1.96 and adds 2, while a
        // turn of 1 gives 0.39 and adds 0.
        const float x = c->Value + static_cast<float>(std::lround(static_cast<double>(span) / 255.0 * Change));
        value = x < lut[0] ? lut[0] : x > lut[255] ? lut[255] : x;
    }
    c->SetFromSurface(false, value);
}

// Taken from the first effect module: band 12 gives 20012. A channel without one gives 0, which
// lies below every program number counted from the base.
uint16_t EffectTypeOf(const tChannel& Channel) {
    const tModule* fx = Channel.FindFirstModule(mtEffect);
    return fx ? static_cast<uint16_t>(FXEffectTypeBase + fx->ID.Band) : 0;
}

} // namespace

// ==== Commands ====

void tEncoderCommandList::Recall(int32_t ToSurface, int32_t Index, int32_t Change) const {
    // Turns made while an engine reply is awaited are dropped, not queued.
    if (LinkCalls().EngineReplyWait() || Index < 0 || Index >= Count()) return;
    const tEncoderCommandRec& command = *Items(Index);
    // Console commands leave here because they act on no channel; the rest of the method is for
    // controller commands.
    if (command.CommandGroup() > LastControllerGroup) return RecallConsoleCommand(command.ControlID(), Change);
    const tConsole* console = Console();
    ForEachCommandChannel(command, ToSurface, [&](tChannel& ch) {
        // An FX channel is stepped only if its loaded effect lies in the command's range, both
        // ends included. Elsewhere the same parameter could belong to a different effect.
        if (ch.ChannelGroup() == ctFX) {
            const uint16_t type = EffectTypeOf(ch);
            if (type < command.MinSubType() || type > command.MaxSubType()) return;
        }
        // A fresh copy for each channel, because TranslateAuxBand rewrites the band.
        tControlID id = command.ControlID();
        if (!TranslateAuxBand(id)) return;
        StepController(ch, id, Change, ToSurface);
        const uint8_t group = ch.ChannelGroup();
        // Wide aux and group outputs also step their further channels, counted from BussID:
        // StereoMode 3 with BussID 40 steps 40 and 41, StereoMode 2 only 40. Each moves from its
        // own current value, so differences between them remain unless a limit or rounding
        // intervenes.
        if ((group == ctAuxOutputs || group == ctGroupOutputs) && ch.DataRec.StereoMode > 1 && console)
            for (int32_t j = 1; j <= ch.DataRec.StereoMode - 1; ++j)
                if (tChannel* leg = console->FindChannelID(static_cast<uint16_t>(ch.DataRec.BussID + j - 1)))
                    StepController(*leg, id, Change, ToSurface);
    });
}

void tEncoderCommandList::RecallSwitch(int32_t ToSurface) const {
    if (LinkCalls().EngineReplyWait() || Count() == 0) return;
    // Only the first command decides the switch, however many commands the encoder has.
    const tEncoderCommandRec& command = *Items(0);
    if (command.CommandGroup() > LastControllerGroup) return;
    const tControlID sw = GetAssociatedSwitchID(command.ControlID());
    if (sw.Module == 0) return;
    ForEachCommandChannel(command, ToSurface, [&](tChannel& ch) {
        tControlID id = sw;
        if (!TranslateAuxBand(id)) return;
        tController* c = ch.FindController(id);
        // Each channel toggles from its own state, so channels that differ before the press still
        // differ after it. Any output value other than 0 counts as on.
        if (c && c->SecurityCheck(ToSurface)) c->SetFromSurface(false, c->OutputValue == 0 ? 1.0f : 0.0f);
    });
}

tControlID tEncoderCommandList::GetAssociatedSwitchID(const tControlID& aControlID) {
    // Starts as a copy, so the channel, its type and the module carry over and only the parameter,
    // and in some cases the band, is replaced.
    tControlID r = aControlID;
    const uint8_t p = aControlID.Parameter;
    auto to = [&r](uint8_t Parameter) { r.Parameter = Parameter; };
    // For switches that serve the whole module instead of one band: an mtEQ control with parameter
    // 1 in band 3 leads to parameter 2 in band 0.
    auto toBand0 = [&r](uint8_t Parameter) {
        r.Parameter = Parameter;
        r.Band = 0;
    };
    bool found = true;
    switch (aControlID.Module) {
        case mtInput:
            if (p == 1) toBand0(20);
            else if (p == 10) to(13);
            else if (p == 15) to(16);
            else if (p == 17 || p == 18) to(19);
            else if (p == 134) to(2);
            else found = false;
            break;
        // The band stays, because it still names the aux that TranslateAuxBand looks up later.
        case mtAuxSend: to(p == 12 ? 13 : 2); break;
        case mtEQ:
            if (p == 14) to(11);
            else if (p == 16) to(3);
            else if (p == 17 || p == 18) to(125);
            else toBand0(2);
            break;
        case mtDynamics: to(2); break;
        case mtMatrixSend: to(p == 8 ? 7 : 37); break;
        case mtInputFilters: to(3); break;
        case mtInsert: to(2); break;
        case mtDelay: to(7); break;
        case mtBussTrim:
            // Parameter 1 has a switch only in a band other than 0; in band 0 it falls through to
            // the last branch and has none.
            if (p == 1 && aControlID.Band != 0) toBand0(14);
            else if (p == 17 || p == 18) to(19);
            else if (p == 134) to(2);
            else found = false;
            break;
        case mtFader: to(p == 30 || p == 32 ? 31 : 34); break;
        case mtPanner: to(p == 23 ? 24 : 20); break;
        case mtOutputRouting: to(61); break;
        case mtGraphicEQ: toBand0(2); break;
        case mtEffect:
            if (p == 2) to(85);
            else found = false;
            break;
        case mtTamblorPreAmp:
        case mtTamblorEQ:
        case mtTamblorDyn1:
        case mtTamblorDyn2: toBand0(2); break;
        case mtCargoRack:
            if (p == 5 || p == 6 || p == 10 || p == 17 || p == 18) to(3);
            else if (p == 14) to(24);
            else to(2);
            break;
        default: found = false; break;
    }
    // A control that is already the switch reports none: mtDynamics parameter 2 maps to itself.
    // Callers test Module for 0 to see this.
    const bool same = r.Parameter == aControlID.Parameter && r.Module == aControlID.Module &&
                      r.Band == aControlID.Band && r.Channel == aControlID.Channel;
    if (!found || same) {
        tControlID none;
        none.ChannelType = aControlID.ChannelType;
        return none;
    }
    return r;
}

// ==== Encoders on the surfaces ====

void tEncodersList::RecallEncoder(const tEncoderRec* anEncoder, int32_t ToSurface, int32_t Change) const {
    // Each command is recalled separately with the full turn, so one that does not apply to the
    // channel does not stop those after it.
    if (!anEncoder || !anEncoder->CommandList) return;
    for (int32_t i = 0; i < anEncoder->CommandList->Count(); ++i) anEncoder->CommandList->Recall(ToSurface, i, Change);
}

void tEncodersList::RecallSwitch(const tEncoderRec* anEncoder, int32_t ToSurface) const {
    if (anEncoder && anEncoder->CommandList && anEncoder->CommandList->Count() > 0)
        anEncoder->CommandList->RecallSwitch(ToSurface);
}

pEncoderRec tEncodersList::GetAssignedEncoder(int32_t SurfaceIndex, int32_t RotaryIndex) const {
    if (SurfaceIndex < 0 || SurfaceIndex >= EncoderSurfaces || RotaryIndex < 0 || RotaryIndex >= EncoderRotaries)
        return nullptr;
    const tChannel* channel = nullptr;
    // Surfaces 1 and 2 are asked for their selected channel every time, surfaces 0 and 3 only
    // while their form is shown. Otherwise the default assignment applies at once.
    if (SurfaceIndex == 1 || SurfaceIndex == 2 || MacroSurfaceCalls().SurfaceFormShown(SurfaceIndex))
        channel = SurfaceCalls().SelectedStripChannel(SurfaceIndex);
    // The cast yields null for an empty slot or an item that is not an encoder, and the default
    // assignment is used then.
    if (channel)
        if (auto* e = dynamic_cast<tEncoderRec*>(channel->DataRec.EncoderMacros[static_cast<size_t>(RotaryIndex)].Item))
            return e;
    return DefaultAssignment[static_cast<size_t>(SurfaceIndex)][static_cast<size_t>(RotaryIndex)];
}

void tEncodersList::ReceiveEncoderRotary(int32_t SurfaceIndex, int32_t RotaryIndex, int32_t TurnedBy) const {
    // The replaced index is also handed to the recall, so the selected channel and the security
    // check are those of surface 3, not of surface 0.
    if (SurfaceIndex == 0 && MacroSurfaceCalls().SurfaceFormShown(CentreSurface)) SurfaceIndex = CentreSurface;
    RecallEncoder(GetAssignedEncoder(SurfaceIndex, RotaryIndex), SurfaceIndex, TurnedBy);
}

void tEncodersList::ReceiveEncoderSwitch(int32_t SurfaceIndex, int32_t SwitchIndex, bool Pressed) const {
    if (SurfaceIndex == 0 && MacroSurfaceCalls().SurfaceFormShown(CentreSurface)) SurfaceIndex = CentreSurface;
    // Acts on the press and ignores the release, or each push would toggle twice. A negative
    // surface is caught in GetAssignedEncoder, which returns null.
    if (SurfaceIndex < EncoderSurfaces && Pressed && SwitchIndex >= 0 && SwitchIndex < EncoderRotaries)
        RecallSwitch(GetAssignedEncoder(SurfaceIndex, SwitchIndex), SurfaceIndex);
}

// The -1 makes commands with channel 0 use the console's last selected channel.
void tEncodersList::ReceiveInfinityRotary(int32_t TurnedBy) const { RecallEncoder(InfinityAssignment, -1, TurnedBy); }

void tEncodersList::ClearSwitchController(int32_t SurfaceIndex, int32_t SwitchIndex) {
    if (SurfaceIndex < 0 || SurfaceIndex >= EncoderSurfaces || SwitchIndex < 0 || SwitchIndex >= EncoderRotaries) return;
    // The switch leaves every tally list itself: the controller it was given may be gone.
    if (!MacroSurfaceCalls().BindEncoderSwitch(SurfaceIndex, SwitchIndex, nullptr)) return;
    SwitchControllers[static_cast<size_t>(SurfaceIndex)][static_cast<size_t>(SwitchIndex)] = nullptr;
}

void tEncodersList::SetSwitchController(int32_t SurfaceIndex, int32_t SwitchIndex, const tEncoderCommandRec& Command) {
    if (SurfaceIndex < 0 || SurfaceIndex >= EncoderSurfaces || SwitchIndex < 0 || SwitchIndex >= EncoderRotaries) return;
    const tControlID stored = Command.ControlID();
    // One LED can show only one controller, so a command over several stored channels gets none.
    // With channel 0 the count does not matter, since only the selected channel is used.
    if (Command.CommandGroup() > LastControllerGroup || (Command.ChannelCount() != 0 && stored.Channel != 0)) return;
    tControlID sw = tEncoderCommandList::GetAssociatedSwitchID(stored);
    if (sw.Module == 0) return;
    const tConsole* console = Console();
    tChannel* ch = stored.Channel != 0
                       ? (console ? console->FindChannel(stored.ChannelType, static_cast<uint16_t>(ChannelIndexOfID(stored)))
                                  : nullptr)
                       : SurfaceCalls().SelectedStripChannel(SurfaceIndex);
    // The translation is applied to the switch's ID, after the mapping, as in RecallSwitch.
    if (!ch || !TranslateAuxBand(sw)) return;
    tController* c = ch->FindController(sw);
    // The pointer is recorded only when the surface accepted the binding, so the array does not
    // claim a binding that was refused.
    if (c && MacroSurfaceCalls().BindEncoderSwitch(SurfaceIndex, SwitchIndex, c))
        SwitchControllers[static_cast<size_t>(SurfaceIndex)][static_cast<size_t>(SwitchIndex)] = c;
}

void tEncodersList::ClearSwitchControllers() {
    for (int32_t s = 0; s < EncoderSurfaces; ++s)
        for (int32_t r = 0; r < EncoderRotaries; ++r) {
            // The result is ignored here, unlike in ClearSwitchController: the controllers are
            // about to go, so the pointers are dropped in any case.
            MacroSurfaceCalls().BindEncoderSwitch(s, r, nullptr);
            SwitchControllers[static_cast<size_t>(s)][static_cast<size_t>(r)] = nullptr;
        }
}

void tEncodersList::RefreshSurfaceEncoders(int32_t SurfaceIndex) {
    tMacroSurfaceCalls& surfaces = MacroSurfaceCalls();
    for (int32_t r = 0; r < EncoderRotaries; ++r) {
        // Unbinds first, because the steps below bind a switch only in some cases; an LED would
        // otherwise go on following the previous encoder's control.
        ClearSwitchController(SurfaceIndex, r);
        if (const tEncoderRec* e = GetAssignedEncoder(SurfaceIndex, r)) {
            surfaces.SetEncoderRingColour(SurfaceIndex, r, e->LEDColour);
            surfaces.SetEncoderLabel(SurfaceIndex, r, e->Name.str().substr(0, EncoderNameLength));
            // The LED follows a control only when the encoder has exactly one command, although a
            // press works on the first of several.
            if (e->CommandList && e->CommandList->Count() == 1) SetSwitchController(SurfaceIndex, r, *e->CommandList->Items(0));
        } else {
            // An unassigned rotary is written too, so the ring colour and name of an earlier
            // encoder do not stay on the surface.
            surfaces.SetEncoderRingColour(SurfaceIndex, r, 0);
            surfaces.SetEncoderLabel(SurfaceIndex, r, "");
        }
    }
}

void tEncodersList::RefreshRotaryRing(int32_t EncoderIndex) const {
    const tEncoderRec* e = Encoder(EncoderIndex);
    if (!e) return;
    tMacroSurfaceCalls& surfaces = MacroSurfaceCalls();
    const int32_t count = surfaces.EncoderSurfaceCount();
    // Starts at surface 1 and stops at the count or at 3, whichever comes first: a count of 2
    // covers surfaces 1 and 2.
    for (int32_t s = 1; s <= count && s < EncoderSurfaces; ++s)
        for (int32_t r = 0; r < EncoderRotaries; ++r)
            if (GetAssignedEncoder(s, r) == e) surfaces.SetEncoderRingColour(s, r, e->LEDColour);
}

std::string tEncodersList::GetAssignedString(const tEncoderRec* anEncoder) const {
    std::string text;
    // Cuts after every addition, so once the text has 31 characters further parts change nothing.
    auto append = [&text](const std::string& Part) { text = (text + Part).substr(0, EncoderNameLength); };
    if (!anEncoder) return text;
    // This order lists the surfaces as L, C, R; surface 0 is passed over without a letter. An
    // encoder on surface 1 rotary 0 and surface 3 rotary 3 gives "L1 C4 ".
    for (const int32_t s : {0, 1, 3, 2})
        for (int32_t r = 0; r < EncoderRotaries; ++r) {
            if (DefaultAssignment[static_cast<size_t>(s)][static_cast<size_t>(r)] != anEncoder || s == 0) continue;
            append((s == 1 ? "L" : s == 3 ? "C" : "R") + std::to_string(r + 1) + " ");
        }
    if (const tConsole* console = Console())
        for (const tGroup* g : *console) {
            const uint8_t t = g->ID;
            // Groups of other types are left out, so an encoder assigned only to one of their
            // channels shows no entry for it.
            if (!(t <= ctGroupOutputs || t == ctControlGroups || t == ctTalkbackInput || t == ctMatrixOutputs || t == ctMultis))
                continue;
            for (const tChannel* ch : *g)
                for (const tItemRef& slot : ch->DataRec.EncoderMacros)
                    if (slot.Item == anEncoder)
                        append(std::string(ChannelTypeConsts(t).ShortPrefix) + std::to_string(ch->DataRec.nLogicalChannel) + " ");
        }
    // Comes last, so it is the first part lost when the encoder has many assignments.
    if (InfinityAssignment == anEncoder) append("oo ");
    return text;
}

} // namespace zx
