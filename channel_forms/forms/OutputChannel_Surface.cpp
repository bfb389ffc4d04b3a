// How an output strip puts its controls on its surface: its rows and row LCDs, the channel
// section's processing controls while it is the bank's assigned strip, the dynamics LCD's
// meters and gate lamps, and the screen's panels that follow the assignment.
#include <algorithm>
#include <cmath>
#include <string>

#include "channel_forms/forms/BussTrimFram.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/OutputChannel.h"
#include "channel_forms/forms/StripForms.h"
#include "channel_forms/forms/VantleFrames.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/SessionState.h"
#include "modules/FaderModule.h"
#include "modules/SoloModule.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// Strips on screen 0 send their dynamics meters to this surface number; on other screens the
// screen number itself is used, so screen 2 sends to surface 2.
constexpr int32_t OutCentreScreen = 3;
// Rows show the alternate solo (or dual AFL/PFL) on the second row.
constexpr uint16_t RowsShowAlternateSolo = 1u << 3;
// Parameter numbers are the lowest byte of a row ID. The module sits in the byte above and the
// band in the third byte, so a row ID reads as band << 16 | module << 8 | parameter.
constexpr uint8_t ParTrim = 1, ParAltTrim = 134, ParRowCoarseDelay = 8, ParRowFineDelay = 23;
constexpr uint8_t ParFilterFreq = 5, ParAllGains = 56, ParAllThresholds = 57, ParGateThreshold = 14;
// Rows with these parameters keep their own key text in WriteRowLCD when row 2 would otherwise
// show the alternate solo.
constexpr uint8_t ParTalk = 30, ParTalk2 = 32;
constexpr uint8_t OutGateBand = 3;
// The low byte of a meter's message header that marks the first leg of the strip's own channel;
// another value there means the second leg.
constexpr uint8_t OutInMeterLeft = 48;
// The row LCD's border colours of the dynamics rows.
constexpr uint8_t Dyn1GainColour = 22, Dyn1ThresholdColour = 5, Dyn2ThresholdColour = 21;
constexpr uint8_t OutRowContext = 5, PannerRowContext = 11;

// Returns null while there is no surface, so callers must test the section before they use it.
tChannelSection* OutSectionOf(int32_t Surface) {
    tSurface* s = GlobalSurface();
    return s ? s->GetChannelSection(Surface) : nullptr;
}

// The meter and lamp handlers use this as a presence test: without a current bank they send
// nothing to the surface.
tChannelBankRec* CurrentBankOf(int32_t Surface) {
    tChannelBanks* banks = ChannelBanks();
    return banks ? banks->Bank(BankLayoutCurrentChannel(Surface)) : nullptr;
}

// A missing rotary, or one whose active colour is clNone, is looked up as colour 0, so the LCD
// border gets a valid index.
uint8_t RotaryLCDColour(const tIndicator32* Rotary) {
    const TColor c = Rotary ? Rotary->ActiveColour() : clNone;
    return NearestLCDColourIndex(c == clNone ? 0 : c);
}

// The branded dynamics parameters count as the standard gain and threshold rows.
uint32_t NormalisedRow(uint32_t ID) {
    // The mask keeps the band and module and swaps the parameter alone. Band 0 with parameter 9
    // becomes band 0 with 56, and band 0 with 14 becomes 57.
    if (static_cast<uint8_t>(ID >> 8) != mtDynamics) return ID;
    switch (static_cast<uint8_t>(ID)) {
        case 9: case 77: case 81: return (ID & 0xFFFFFF00u) | ParAllGains;
        // Band 3 with parameter 14 must keep its number, because AssignRowControllers recognises
        // the gate threshold row by exactly that pair. Turned into 57, it would match no branch
        // there and the row would be cleared.
        case 14: case 65: case 82:
            // The gate's own threshold (band 3) stays.
            return (ID >> 16 & 0xFF) == OutGateBand ? ID : (ID & 0xFFFFFF00u) | ParAllThresholds;
        default: return ID;
    }
}

// The solo bus the alternate solo key solos on: "AFL 1", "PFL 2" ...
std::string AlternateSoloText() {
    // The first solo module's dual solo control picks the bus, then the AFL control of that bus's
    // module picks the word. A missing module or control counts as off, so with no solo modules
    // the text is "PFL 1".
    const tSoloModule* first = SoloModuleAt(0);
    const tSoloModule* second = SoloModuleAt(1);
    auto on = [](const tController* k) { return k && k->OutputValue != 0; };
    if (first && on(first->DualSoloLCDControl))
        return on(second ? second->SoloAFLControl : nullptr) ? "AFL 2" : "PFL 2";
    return on(first ? first->SoloAFLControl : nullptr) ? "AFL 1" : "PFL 1";
}

bool RowsShowAltSolo() { return (ConsoleMapGlobals().ConsoleRec.ExtraOptions & RowsShowAlternateSolo) != 0; }

// Round to the nearest integer, halves to even.
uint8_t RoundLevel(double v) { return static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0)); }

// A gain-reduction meter's level on the dynamics LCD: only the top 36 steps show.
uint8_t ReductionLevel(int32_t v) { return v < 219 ? 255 : RoundLevel(255.0 * (255 - v) / 36.0); }
// An input meter's level: 135 .. 255 spread over 0 .. 255.
uint8_t InputLevel(int32_t v) { return RoundLevel((std::clamp(v, 135, 255) - 135) * 2.125); }

uint8_t ChannelKindOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }
// One channel's type is the other's buss type.
bool RelatedTypes(const tChannel& A, const tChannel& B) {
    // Tested in both directions, since either channel may be the buss and the other its leg.
    return ChannelKindOf(A) == static_cast<uint8_t>(B.DataRec.BussID >> 8) || ChannelKindOf(B) == static_cast<uint8_t>(A.DataRec.BussID >> 8);
}

// A null panel gives null too, because dynamic_cast of a null pointer is null; callers can pass a
// screen's panel pointer untested.
tChannel* PanelChannel(TTouchForm* Panel) {
    auto* f = dynamic_cast<TChannelForm*>(Panel);
    return f ? f->Channel : nullptr;
}

} // namespace

bool TOutputChannelForm::ShiftHeld() const { return SecondFunctionActive(nWS); }

tSurfaceSwitch* TOutputChannelForm::RowSwitch(int32_t Surface, int32_t Row) const {
    // The surface has twelve strip places numbered from 1. A strip elsewhere, or a missing
    // section, yields no key, and callers treat that as nothing to assign.
    tChannelSection* section = OutSectionOf(Surface);
    return section && nStrip >= 1 && nStrip <= 12 ? section->GetChannelSwitch(Row, nStrip) : nullptr;
}

// ---- Rows ----

void TOutputChannelForm::ConditionallyAssignRowSwitch(int32_t Surface, int32_t Row) {
    // With no buttons given, the key goes to the alternate solo on row 2 if the console shows it
    // there and shift is up; otherwise it is unassigned.
    ConditionallyAssignRowSwitch(Surface, Row, nullptr, nullptr);
}

void TOutputChannelForm::ConditionallyAssignRowSwitch(int32_t Surface, int32_t Row, tIndicator32* Function2Button,
                                                      tIndicator32* NormButton) {
    tSurfaceSwitch* key = RowSwitch(Surface, Row);
    if (!key) return;
    const bool shift = ShiftHeld();
    // Shift is decided first, and the alternate solo then overrides NormButton on an unshifted row
    // 2. With shift held on row 2 the key therefore goes to Function2Button even on a console that
    // shows the alternate solo.
    tIndicator32* to = shift ? Function2Button : NormButton;
    if (Row == 2 && !shift && RowsShowAltSolo()) to = FaderMuteFrame->AlternateSoloButton;
    // A null target releases the key, so it does not go on working the control it was bound to
    // before.
    if (to) tSurfaceAssigner::AssignSwitch(*key, to);
    else tSurfaceAssigner::UnassignSwitch(key);
}

void TOutputChannelForm::AssignRowControllers(int32_t Surface, int32_t Row) {
    tChannelSection* section = OutSectionOf(Surface);
    // Row indexes AssignedRowIDs below without a further check, so the range 0 to 3 has to be
    // settled here.
    if (!section || nStrip < 1 || nStrip > 12 || Row < 0 || Row > 3) return;
    tSurfaceSwitch* key = section->GetChannelSwitch(Row, nStrip);
    tSurfaceRotary* rotary = section->GetChannelRotary(Row, nStrip);
    // The branded parameters are folded into the standard ones first, so the dynamics case below
    // has one gain number and one compressor threshold number to test.
    uint32_t id = Channel ? NormalisedRow(GetAssignableRowID(static_cast<uint32_t>(AssignedRowIDs[static_cast<size_t>(Row)])))
                          : 0;
    uint8_t module = static_cast<uint8_t>(id >> 8);
    // A row this strip has no controller for is treated as empty, and so is an aux send row on a
    // talkback input. The lookup uses the low 24 bits: band, module and parameter.
    if (id != 0 && (!GetMessageHeaderController(id & 0xFFFFFFu) || (ChannelKindOf(*Channel) == ctTalkbackInput && module == mtAuxSend)))
        id = 0;
    // Read again because the ID may just have been cleared to 0.
    module = static_cast<uint8_t>(id >> 8);
    uint8_t parameter = static_cast<uint8_t>(id);
    const uint8_t band = static_cast<uint8_t>(id >> 16);
    TBussTrimFrame& trim = *BussTrimFrame;
    tIndicator32* knob = nullptr;
    bool assigned = false;
    // The same button is passed for both shift states, so shift does not change what the key does,
    // except that it lifts the alternate solo off row 2. The row counts as assigned even with a
    // null button, which keeps its knob bound at the end.
    auto conditional = [&](tIndicator32* Button) {
        ConditionallyAssignRowSwitch(Surface, Row, Button, Button);
        assigned = true;
    };
    switch (id == 0 ? 0 : module) {
        case mtInput:
        case mtBussTrim:
            if (parameter == ParAltTrim) parameter = ParTrim;
            if (parameter != ParTrim) break;
            trim.SwitchDelayAssignment(0);
            if (trim.PhaseButton->Visible()) {
                conditional(trim.PhaseButton);
            } else {
                // With the phase key hidden, the key falls to the alternate solo or to nothing.
                // The lamp is put out only if the key ended up without an indicator, so an
                // alternate solo key keeps its light.
                conditional(nullptr);
                if (key && !key->Indicator() && key->Led()) key->Led()->SetOn(false);
            }
            knob = trim.TrimGain;
            break;
        case mtDelay:
            // Shift turns a coarse delay row into the fine one, for the knob and for the trim
            // frame's display alike. SwitchShiftIndicators assigns the rows again when shift
            // changes, which brings this line into play.
            if (parameter == ParRowCoarseDelay && ShiftHeld()) parameter = ParRowFineDelay;
            if (parameter != ParRowCoarseDelay && parameter != ParRowFineDelay) break;
            trim.SwitchDelayAssignment(parameter == ParRowCoarseDelay ? 1 : 2);
            // Bound directly and not through the conditional route, so the delay key stays on row
            // 2 even where the console shows the alternate solo there.
            if (key) tSurfaceAssigner::AssignSwitch(*key, trim.DelayButton);
            assigned = true;
            knob = parameter == ParRowCoarseDelay ? trim.InputDelay : trim.InputDelayFine;
            break;
        case mtInputFilters:
            if (!FiltersFrame || parameter != ParFilterFreq) break;
            conditional(band == 0 ? FiltersFrame->HiFilterButton : FiltersFrame->LoFilterButton);
            knob = band == 0 ? FiltersFrame->HiFilterFreq : FiltersFrame->LoFilterFreq;
            break;
        case mtDynamics: {
            TCompressorFrame& comp = *CompressorFrame;
            if (band == 0 && parameter == ParAllGains) {
                conditional(comp.CompOnButton);
                // A de-esser has no gain knob on this row: the key still switches the compressor,
                // while the rotary is released by the null knob.
                knob = comp.IsDesser() ? nullptr : comp.CompGain;
            } else if (band == 0 && parameter == ParAllThresholds) {
                conditional(comp.CompOnButton);
                knob = comp.IsDesser() ? comp.DesserThreshold : comp.CompThreshold;
            } else if (band == OutGateBand && parameter == ParGateThreshold) {
                conditional(GateFrame->GateOnButton);
                // The gate frame's threshold knob depends on its mode. A compressor in the second
                // dynamics slot uses SCCompThreshold, but when the mode control belongs to the
                // mtTamblorDyn2 module GateThreshold stays in use.
                const tController* mode = GateFrame->GateModeTallyButton->TagController;
                const bool vantleGate = mode && mode->ID.Module == mtTamblorDyn2;
                knob = GateFrame->IsCompressor() && !vantleGate ? GateFrame->SCCompThreshold : GateFrame->GateThreshold;
            }
            break;
        }
        case mtMatrixSend:
            // The band is the index of the send. One beyond the strip's sends leaves the row
            // unassigned, and the end of the method then clears it.
            if (band < Sends.size()) {
                conditional(Sends[band].OnButton());
                knob = Sends[band].SendGain();
            }
            break;
        default: break;
    }
    if (assigned) {
        // The knob may be null here, as for a de-esser's gain row; that unbinds the rotary while
        // the key keeps its assignment.
        tSurfaceAssigner::AssignRotary(rotary, knob);
    } else {
        // An empty row must release its rotary, or the knob would go on moving its previous
        // control. Its key still serves the alternate solo on row 2, here whether or not shift is
        // held.
        tSurfaceAssigner::AssignRotary(rotary, nullptr);
        if (Row == 2 && RowsShowAltSolo() && key) tSurfaceAssigner::AssignSwitch(*key, FaderMuteFrame->AlternateSoloButton);
        else tSurfaceAssigner::UnassignSwitch(key);
    }
    // The filter knobs light while the strip is selected or a row drives them.
    const bool highlighted = IsAssigned();
    // This pass lights a knob that is dark and leaves a lit one as it is. SwitchAssignHighlight
    // sets the glyph both ways, so turning the light off is its work.
    for (tRotary32* f : {FiltersFrame->HiFilterFreq, FiltersFrame->LoFilterFreq})
        if (f->GlyphIndex() == 0)
            f->SetGlyphIndex(highlighted || GetRotaryAssigned(f->TagController) >= 0 ? 1 : 0);
}

void TOutputChannelForm::DisplayRowLCD(uint32_t RowID, int32_t Surface, int32_t Row) {
    tSurfaceLCD* lcd = RowLCD(Surface, Row);
    if (!lcd) return;
    uint8_t module = static_cast<uint8_t>(RowID >> 8);
    uint8_t band = static_cast<uint8_t>(RowID >> 16);
    const uint8_t parameter = static_cast<uint8_t>(RowID);
    // The branded modules share the standard dynamics layouts. The first keeps its band; the
    // second is given the gate band, so its threshold row reads "DYN 2".
    if (module == mtTamblorDyn1) module = mtDynamics;
    if (module == mtTamblorDyn2) {
        module = mtDynamics;
        band = OutGateBand;
    }
    // The key text for the rows that switch something on or off; the trim row replaces it with
    // "PHASE".
    std::string title, line2, key = "ON/OFF";
    uint8_t colour = 0;
    switch (module) {
        // Module 0 is an empty row and wipes the LCD. The early returns for unhandled modules and
        // parameters leave the LCD as it was.
        case 0: ClearLCD(lcd); return;
        case mtInput:
        case mtBussTrim:
            if (parameter != ParTrim) return;
            title = "INPUT", line2 = "TRIM", key = "PHASE";
            colour = RotaryLCDColour(BussTrimFrame->TrimGain);
            break;
        case mtDynamics:
            // The band must be tested along with the parameter, as 14 is a threshold in both
            // sections: with band 3 it is titled "DYN 2", with band 0 "DYN 1".
            if (band == OutGateBand && parameter == ParGateThreshold) {
                title = "DYN 2", line2 = "THRESH", colour = Dyn2ThresholdColour;
            } else if (band == 0 && (parameter == 9 || parameter == ParAllGains || parameter == 81)) {
                title = "DYN 1", line2 = "GAIN", colour = Dyn1GainColour;
            } else if (band == 0 && (parameter == ParGateThreshold || parameter == ParAllThresholds || parameter == 82)) {
                title = "DYN 1", line2 = "THRESH", colour = Dyn1ThresholdColour;
            } else {
                return;
            }
            break;
        case mtMatrixSend: {
            if (band >= Sends.size()) return;
            // The send's name is taken from the caption of its fifth component. If that is not a
            // label, the title stays empty and the row still shows "LEVEL".
            auto* label = dynamic_cast<tPXLabel32*>(Sends[band].SendComponents[4]);
            title = label ? label->Caption() : std::string();
            line2 = "LEVEL";
            colour = RotaryLCDColour(Sends[band].SendGain());
            break;
        }
        case mtInputFilters:
            if (parameter != ParFilterFreq || band > 1) return;
            title = "FILTERS", line2 = band == 0 ? "HI FREQ" : "LO FREQ";
            colour = RotaryLCDColour(band == 0 ? FiltersFrame->HiFilterFreq : FiltersFrame->LoFilterFreq);
            break;
        case mtDelay:
            if (parameter != ParRowCoarseDelay && parameter != ParRowFineDelay) return;
            title = "DELAY", line2 = parameter == ParRowCoarseDelay ? "COARSE" : "FINE";
            // Both delay rows take their border colour from the coarse knob.
            colour = RotaryLCDColour(BussTrimFrame->InputDelay);
            break;
        default: return;
    }
    WriteRowLCD(*lcd, RowID, Row, title, line2, key, colour);
}

tSurfaceLCD* TOutputChannelForm::RowLCD(int32_t Surface, int32_t Row) const {
    tChannelSection* section = OutSectionOf(Surface);
    // Rows 1 to 3 map to LCDs 0 to 2, and row 0 has none. Refusing a strip without a channel
    // matters to WriteRowLCD, which uses Channel without testing it.
    return section && Row >= 1 && Channel ? section->GetAuxRowLCD(Row - 1) : nullptr;
}

void TOutputChannelForm::WriteRowLCD(tSurfaceLCD& LCD, uint32_t RowID, int32_t Row, std::string Title,
                                     std::string Line2, std::string Key, uint8_t Colour) {
    tSurfaceLCD* lcd = &LCD;
    const uint8_t module = static_cast<uint8_t>(RowID >> 8);
    const uint8_t parameter = static_cast<uint8_t>(RowID);
    // The star is added before the text is cut to 31 characters, so a locked row shows at most 30
    // characters of its title.
    if (Row >= 0 && Row <= 3 && AssignedRowLocked[static_cast<size_t>(Row)]) Title = "*" + Title;
    if (GetUserObject(lcd)) Line2 = Channel->DataRec.Title.str();
    const auto* fader = dynamic_cast<const tFaderModule*>(Channel->FaderModule);
    // The key text follows what the key does: on an unshifted row 2 it names the solo bus,
    // provided the channel's fader module has an alternate solo control. Without one, the row
    // keeps its own key text.
    if (Row == 2 && !ShiftHeld() && parameter != ParTalk && parameter != ParTalk2 && RowsShowAltSolo() && fader &&
        fader->AlternateSoloControl)
        Key = AlternateSoloText();
    lcd->SetContext(module == mtPanner ? PannerRowContext : OutRowContext);
    tControlID id;
    id.SetID32(RowID);
    SetLCDControllerType(*lcd, id);
    SetLCDBorderColourIndex(lcd, Colour, true);
    SetLCDBackgroundColourIndex(lcd, 0, true);
    lcd->SendText(6, 1, Title.substr(0, 31));
    lcd->SendText(7, 6, Line2.substr(0, 31));
    lcd->SendText(9, 1, Key.substr(0, 31));
    lcd->SendText(12, 1, "");
}

void TOutputChannelForm::ChangeTopRow(int32_t Row, int32_t Direction) {
    if (Row < 0 || Row > 3) return;
    // A negative direction picks the trim; any other value, zero included, picks the coarse delay.
    const tIndicator32* source = Direction < 0 ? static_cast<tIndicator32*>(BussTrimFrame->TrimGain)
                                               : static_cast<tIndicator32*>(BussTrimFrame->InputDelay);
    // The low 16 bits hold module and parameter. Dropping the upper half removes the band and the
    // channel, so the stored row ID is not tied to this strip's channel.
    const auto id = static_cast<int32_t>(source->MessageHeader & 0xFFFF);
    AssignedRowIDs[static_cast<size_t>(Row)] = id;
    AssignRow(Row);
    const uint8_t type = Session().ConsoleType;
    // On these console types row 0 takes the same ID as the changed row. This comes before
    // UpdateBankRec, so both entries are set when the bank record is updated.
    if (type == 16 || (type >= 18 && type <= 20) || (type >= 23 && type <= 27)) AssignedRowIDs[0] = id;
    UpdateBankRec();
}

void TOutputChannelForm::SwitchShiftIndicators(bool ShiftPressed) {
    // Row 0 is assigned again in every case. Rows 1 to 3 are redone here if the screen has no aux
    // sends panel; with one, the shift change is passed to the panel, and only by the strip that
    // is its main form.
    AssignRow(0);
    TTouchForm* sends = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].AuxSendsForm;
    if (!sends) {
        for (int32_t row = 1; row <= 3; ++row) AssignRow(row);
        return;
    }
    if (ExpandedFormCalls().AuxSendsMainChannelForm(*sends) == this)
        if (auto* f = dynamic_cast<TChannelForm*>(sends)) f->SwitchShiftIndicators(ShiftPressed);
}

void TOutputChannelForm::SwitchAssignHighlight(bool Assigned) {
    TChannelForm::SwitchAssignHighlight(Assigned);
    if (Channel) {
        // The number that selects the frame background. A buss strip uses its buss type plus 256,
        // so a BussID of 0x0302 gives 3 + 256 = 259. Other strips add 256 when the legs they show
        // differ from the channel's own mode, as with a stereo channel shown as mono.
        int32_t kind = ChannelKindOf(*Channel);
        if (kind == ctBusses) kind = (Channel->DataRec.BussID >> 8) + 256;
        else if (DisplayStereoMode != Channel->DataRec.StereoMode) kind += 256;
        SwitchFrameBackground(*this, kind, false, Assigned);
    }
    if (UsesTouchTurn) return;
    // Unlike the pass in AssignRowControllers this also dims the knobs, but one that a row still
    // drives stays lit after the strip loses the assignment.
    for (tRotary32* f : {FiltersFrame->HiFilterFreq, FiltersFrame->LoFilterFreq})
        f->SetGlyphIndex(Assigned || GetRotaryAssigned(f->TagController) >= 0 ? 1 : 0);
}

// ---- The processing section ----

void TOutputChannelForm::AssignModules() {
    // The strip becomes the assigned one before the panels are touched, and the base class step
    // comes last, after the panels have been given this strip's channel.
    SwitchAssignedStrip();
    ResetProcessingUndo(nWS, Channel, CopyToFolded);
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS % ChannelFormScreens];
    // A panel of the screen takes this strip's channel.
    auto follow = [this](TTouchForm* Panel, bool AndModules) {
        // A null panel or one that is not a channel form is skipped. The screen number and fold
        // flag are set before SetChannel, and the panel's own AssignModules runs last, when it has
        // its channel and strip.
        auto* f = dynamic_cast<TChannelForm*>(Panel);
        if (!f) return;
        f->nWS = nWS;
        f->CopyToFolded = DisplayStereoMode > 1;
        f->SetChannel(Channel);
        f->AssignChannelStrip(nWS, nStrip);
        if (AndModules) f->AssignModules();
    };
    // The EQ panels follow the strip; the one of the view not shown gives way to the other.
    if (auto* eq = dynamic_cast<TChannelForm*>(screen.EQForm)) {
        eq->CopyToFolded = DisplayStereoMode > 1;
        eq->AssignModules();
        eq->SetChannel(Channel);
        eq->AssignChannelStrip(nWS, nStrip);
    }
    // The branded panel gets its channel and strip even while the standard view is shown; its
    // AssignModules waits for the block below, which runs it in the branded view.
    if (auto* eq = dynamic_cast<TChannelForm*>(screen.VantleEQForm)) {
        eq->CopyToFolded = DisplayStereoMode > 1;
        eq->SetChannel(Channel);
        eq->AssignChannelStrip(nWS, nStrip);
    }
    if (screen.EQForm) {
        if (!ViewingVantle)
            if (auto* f = dynamic_cast<TChannelForm*>(screen.EQForm)) f->AssignModules();
        screen.EQForm->SetParent(Parent());
        // An EQ panel that is open but belongs to the other view is closed and its counterpart
        // opened, so the operator keeps an EQ panel on the screen across the change of strip.
        if (screen.EQForm->Visible()) {
            if (!ViewingVantle) {
                DisplayEQForm();
            } else {
                screen.EQForm->Close();
                DisplayVantleEQForm();
            }
        }
    }
    if (screen.VantleEQForm) {
        if (ViewingVantle)
            if (auto* f = dynamic_cast<TChannelForm*>(screen.VantleEQForm)) f->AssignModules();
        screen.VantleEQForm->SetParent(Parent());
        if (screen.VantleEQForm && screen.VantleEQForm->Visible() && Channel) {
            if (ViewingVantle) {
                DisplayVantleEQForm();
            } else {
                screen.VantleEQForm->Close();
                DisplayEQForm();
            }
        }
    }
    // The dynamics panels: the one of the view shown follows, the other gives way to it.
    if (screen.DynamicsForm) {
        if (ViewingVantle) {
            DisplayDynamicsForm(0);
            DisplayVantleDynamicsForm(0);
        } else {
            follow(screen.DynamicsForm, true);
        }
    }
    if (screen.VantleDynamicsForm) {
        if (!ViewingVantle) {
            DisplayVantleDynamicsForm(0);
            DisplayDynamicsForm(0);
        } else if (PanelChannel(screen.VantleDynamicsForm) != Channel) {
            follow(screen.VantleDynamicsForm, true);
        }
    }
    if (screen.VantlePreAmpForm && PanelChannel(screen.VantlePreAmpForm) != Channel) follow(screen.VantlePreAmpForm, true);
    // The aux sends panel follows inputs, groups and buss legs; others close it.
    if (screen.AuxSendsForm && Channel) {
        const uint8_t group = Channel->ChannelGroup();
        if (group == ctInputs || group == ctGroupOutputs || group == ctBusses) {
            auto* f = dynamic_cast<TChannelForm*>(screen.AuxSendsForm);
            if (f) {
                f->CopyToFolded = DisplayStereoMode > 1;
                f->SetChannel(Channel);
                f->AssignModules();
            }
        } else {
            DisplayAuxSendsForm(-1);
        }
    }
    if (screen.ExternalForm) {
        // The panel has nothing to show for a channel without external controllers, so it closes;
        // otherwise it is assigned to this strip.
        if (!Channel || Channel->DataRec.ExternalControllers == 0) screen.ExternalForm->Close();
        else AssignExternalForm(*screen.ExternalForm);
    }
    // The setup and feeds panels stay for a channel of the same type, open again for the buss
    // and its legs, and close for any other.
    if (tChannel* shown = PanelChannel(screen.SetupForm); screen.SetupForm && Channel) {
        if (shown && ChannelKindOf(*shown) == ChannelKindOf(*Channel)) {
            AssignSetupForm();
        } else if (shown && RelatedTypes(*shown, *Channel)) {
            // The first call closes the open panel and the second opens it anew for this channel,
            // as a buss and its legs differ in type and the panel cannot simply be reassigned.
            DisplaySetupForm();
            DisplaySetupForm();
        } else {
            DisplaySetupForm();
        }
    }
    if (tChannel* shown = PanelChannel(screen.FeedsForm); screen.FeedsForm && Channel) {
        if (shown && ChannelKindOf(*shown) == ChannelKindOf(*Channel)) {
            AssignFeedsForm();
        } else if (shown && RelatedTypes(*shown, *Channel)) {
            // The route view is kept before the panel is closed and handed to the second call, so
            // the panel opens again on the same view.
            const int32_t view = screen.FeedsRouteView;
            DisplayFeedsForm(0);
            DisplayFeedsForm(view);
        } else {
            DisplayFeedsForm(0);
        }
    }
    // The effect presets list follows a strip of the same or a related type when the channel has
    // one effect output; it closes for any other.
    if (TChannelForm* owner = ExpandedFormCalls().FXPresetsFormOwner(nWS); owner && Channel && CheckedSingleFXOutput(nullptr)) {
        // A null owner channel makes this false and fails the related test as well, so a list
        // without a channel is closed.
        const bool same = owner->Channel && ChannelKindOf(*owner->Channel) == ChannelKindOf(*Channel);
        if (same || (owner->Channel && RelatedTypes(*owner->Channel, *Channel)))
            ExpandedFormCalls().SetFXPresetsFormChannel(nWS, *Channel);
        else
            ExpandedFormCalls().CloseFXPresetsForm(nWS);
    }
    TChannelForm::AssignModules();
}

void TOutputChannelForm::AssignModuleControllers(int32_t Surface) {
    // Touch-and-turn strips do not take over the section's controls, so the surface is left
    // untouched for them.
    if (UsesTouchTurn) return;
    tChannelSection* section = OutSectionOf(Surface);
    if (!section) return;
    // Controls an output strip has no use for are released along with the others being bound;
    // otherwise they would still work the strip assigned before.
    tSurfaceAssigner::UnassignSwitch(section->GetAltInputSwitch());
    tSurfaceAssigner::AssignSwitch(section->GetEQOnSwitch(), EQFrame->EQOnButton);
    tSurfaceAssigner::AssignRotary(section->GetInputGainRotary(), nullptr);
    tSurfaceAssigner::UnassignSwitch(section->GetGainTrackSwitch());
    tSurfaceAssigner::AssignRotary(section->GetInputTrimRotary(), BussTrimFrame->TrimGain);
    tSurfaceAssigner::AssignSwitch(section->GetPolaritySwitch(), BussTrimFrame->PhaseButton);
    AssignDynamicsModuleControllers(Surface);
    tSurfaceAssigner::AssignSwitch(section->GetInsertSwitch(0), InsertAFrame->InsertButton);
    tSurfaceAssigner::AssignSwitch(section->GetInsertSwitch(1), InsertBFrame->InsertButton);
    tSurfaceAssigner::UnassignSwitch(section->GetDirectSwitch());
    tSurfaceAssigner::AssignJoystick(section->GetJoystick(), nullptr);
    AssignSendCol();
    // Called by hand so the surface gets this strip's level at once and does not wait for the
    // meter's next change.
    FaderMuteFrameInputMeterValueChange(FaderMuteFrame->InputMeter);
    // Strips without the view switch leave this key as it is.
    if (VantleViewFrame) tSurfaceAssigner::AssignSwitch(section->GetDynamicsDisplaySwitch(), VantleViewFrame->ToggleProcViewButton);
}

void TOutputChannelForm::AssignDynamicsModuleControllers(int32_t Surface) {
    if (UsesTouchTurn) return;
    tChannelSection* section = OutSectionOf(Surface);
    if (!section) return;
    TCompressorFrame& comp = *CompressorFrame;
    TGateFrame& gate = *GateFrame;
    tSurfaceAssigner::AssignSwitch(section->GetDynamicsOnSwitch(0), comp.CompOnButton);
    const bool desser = comp.IsDesser();
    tSurfaceAssigner::AssignRotary(section->GetDynamicsThreshRotary(0), desser ? comp.DesserThreshold : comp.CompThreshold);
    tSurfaceAssigner::AssignRotary(section->GetDynamicsGainRotary(), desser ? nullptr : comp.CompGain);
    tSurfaceAssigner::AssignSwitch(section->GetDynamicsOnSwitch(1), gate.GateOnButton);
    // The same choice as for a gate threshold row in AssignRowControllers; the two must agree, or
    // the row knob and the section knob would work different thresholds.
    const tController* mode = gate.GateModeTallyButton->TagController;
    const bool vantleGate = mode && mode->ID.Module == mtTamblorDyn2;
    tSurfaceAssigner::AssignRotary(section->GetDynamicsThreshRotary(1),
                                   gate.IsCompressor() && !vantleGate ? gate.SCCompThreshold : gate.GateThreshold);
    // Comes before the meters: the input meter handler sends nothing unless the LCD's text 1 is
    // bound to a control of this strip's channel.
    DisplaySelectedLCD(section->GetDynamicsLCD());
    // The meters and lamps of the dynamics LCD.
    GateFrameGateRedIndValueChange(gate.GateRedInd);
    // The handler is attached while the meter is visible and dropped when it is hidden, so a
    // hidden meter sends no levels. The direct call sends the present value straight away.
    if (gate.DynamicsGR4Meter->Visible()) {
        gate.DynamicsGR4Meter->OnValueChange = [this](TObject* S) { CompressorFrameDynamicsGRMeterValueChange(S); };
        CompressorFrameDynamicsGRMeterValueChange(gate.DynamicsGR4Meter);
    } else {
        gate.DynamicsGR4Meter->OnValueChange = nullptr;
        GateFrameGateRedIndValueChange(gate.GateRedInd);
    }
    // The expander meter and the three gate lamps exclude each other as sources: while the meter
    // shows, the lamps lose their handlers, and when it is hidden they get them back.
    if (gate.DynamicsGRMeterExp->Visible()) {
        gate.DynamicsGRMeterExp->OnValueChange = [this](TObject* S) { CompressorFrameDynamicsGRMeterValueChange(S); };
        CompressorFrameDynamicsGRMeterValueChange(gate.DynamicsGRMeterExp);
        for (tIndicator32* l : {gate.GateRedInd, gate.GateYellowInd, gate.GateGreenInd}) l->OnValueChange = nullptr;
    } else {
        for (tIndicator32* l : {gate.GateRedInd, gate.GateYellowInd, gate.GateGreenInd})
            l->OnValueChange = [this](TObject* S) { GateFrameGateRedIndValueChange(S); };
        gate.DynamicsGRMeterExp->OnValueChange = nullptr;
        GateFrameGateRedIndValueChange(gate.GateRedInd);
    }
    // A compressor frame has either the single meter or one per leg. In the second case each call
    // sends the levels of all legs, so the loop ends with a full set on the LCD.
    if (comp.DynamicsGR1Meter) {
        CompressorFrameDynamicsGRMeterValueChange(comp.DynamicsGR1Meter);
    } else {
        for (tVMeter32* m : {comp.SurroundLGRMeter, comp.SurroundCGRMeter, comp.SurroundRGRMeter, comp.SurroundSLGRMeter,
                             comp.SurroundSRGRMeter, comp.SurroundLFEGRMeter})
            if (m) CompressorFrameDynamicsGRMeterValueChange(m);
    }
    auto shows = [](const tVMeter32* m) { return m && m->Visible(); };
    // The first layout found visible wins: single meter, then left and right, then surround.
    if (shows(comp.DynamicsInMeter)) {
        CompressorFrameDynamicsInMeterValueChange(comp.DynamicsInMeter);
    } else if (shows(comp.LeftDynamicsInMeter)) {
        CompressorFrameDynamicsInMeterValueChange(comp.LeftDynamicsInMeter);
        if (shows(comp.RightDynamicsInMeter)) CompressorFrameDynamicsInMeterValueChange(comp.RightDynamicsInMeter);
    } else {
        for (tVMeter32* m : {comp.SurroundLDynamicsInMeter, comp.SurroundRDynamicsInMeter, comp.SurroundCDynamicsInMeter,
                             comp.SurroundLFEDynamicsInMeter, comp.SurroundSLDynamicsInMeter,
                             comp.SurroundSRDynamicsInMeter})
            if (shows(m)) CompressorFrameDynamicsInMeterValueChange(m);
    }
}

void TOutputChannelForm::RefreshDynamicsAssignment() {
    tChannelSection* section = OutSectionOf(nWS);
    for (int32_t row = 1; row <= 3 && section && nStrip >= 1 && nStrip <= 12; ++row) {
        const auto module = static_cast<uint8_t>(static_cast<uint32_t>(AssignedRowIDs[static_cast<size_t>(row)]) >> 8);
        if (module != mtDynamics && module != mtTamblorDyn1 && module != mtTamblorDyn2) continue;
        const tSurfaceRotary* rotary = section->GetChannelRotary(row, nStrip);
        // The row is assigned again only if its knob is bound to a control inside this strip,
        // found by climbing the owner chain. A knob that another form has taken, or that is
        // unbound, is left alone.
        const TComponent* bound = rotary ? rotary->Bound<TComponent>() : nullptr;
        bool own = false;
        for (const TComponent* c = bound ? bound->Owner() : nullptr; c && !own; c = c->Owner()) own = c == this;
        if (own) AssignRow(row);
    }
    if (IsAssigned()) {
        AssignDynamicsModuleControllers(nWS);
        // A strip that is also assigned to the centre has its dynamics on a second section, which
        // must follow the mode too.
        if (AssignedToCentre()) AssignDynamicsModuleControllers(OutCentreScreen);
    }
    GateFrameGateRedIndValueChange(GateFrame->GateRedInd);
}

// ---- The dynamics LCD ----

void TOutputChannelForm::GateFrameGateRedIndValueChange(TObject* Sender) {
    // The frame's own lamps are updated first and in every case; the tests below hold back the
    // surface lamps alone.
    GateFrame->GateRedIndValueChange(Sender);
    if (!Channel || !CurrentBankOf(nWS) || !IsAssigned()) return;
    const int32_t surface = SurfaceForScreen(nWS);
    // A gate section working as a compressor has no gate state to show, so all three lamps are
    // sent as off.
    if (GateFrame->IsCompressor()) {
        tSurfaceAssigner::SendGateLEDs(surface, false, false, false);
        return;
    }
    // The red lamp is reported the other way round from the other two: a red value of 0 is sent as
    // true, while green and yellow are true when not 0.
    tSurfaceAssigner::SendGateLEDs(surface, GateFrame->GateRedInd->Value() == 0, GateFrame->GateGreenInd->Value() != 0,
                                   GateFrame->GateYellowInd->Value() != 0);
}

void TOutputChannelForm::CompressorFrameDynamicsGRMeterValueChange(TObject* Sender) {
    if (!Channel || !CurrentBankOf(nWS) || !IsAssigned()) return;
    const int32_t surface = nWS == 0 ? OutCentreScreen : nWS;
    // The sender selects the slot: 2 for the expander meter, 1 for the gate section's other meter,
    // and 0 for anything else, which is taken as the compressor.
    const int32_t index = Sender == GateFrame->DynamicsGRMeterExp ? 2 : Sender == GateFrame->DynamicsGR4Meter ? 1 : 0;
    if (index != 0) {
        if (const auto* m = dynamic_cast<const tVMeter32*>(Sender))
            tSurfaceAssigner::SendCompressorMeter(surface, index, static_cast<uint8_t>(std::clamp(m->Value(), 0, 255)));
        return;
    }
    TCompressorFrame& comp = *CompressorFrame;
    if (comp.DynamicsGR1Meter) {
        tSurfaceAssigner::SendCompressorMeter(surface, 0,
                                              static_cast<uint8_t>(std::clamp(comp.DynamicsGR1Meter->Value(), 0, 255)));
        return;
    }
    tChannelSection* section = OutSectionOf(surface);
    tSurfaceLCD* lcd = section ? section->GetDynamicsLCD() : nullptr;
    if (!lcd) return;
    // The meter count follows the channel's stereo mode and is read back from the LCD below to
    // choose the slot order.
    lcd->SetGRMeterCount(Channel->DataRec.StereoMode);
    // Maps a meter value to an LCD level: 255 gives 0, 237 gives 255 × 18 / 36 = 127.5, rounded to
    // 128, and 219 or lower gives 255. A missing meter also gives 255.
    auto level = [](const tVMeter32* m) { return m ? ReductionLevel(m->Value()) : uint8_t{255}; };
    // Three meters run left, centre, right. The other counts put right second and centre third;
    // with four, slot 3 is SL, otherwise slots 3 to 5 are LFE, SL and SR.
    if (lcd->GRMeterCount() == 3) {
        lcd->SetGRMeterLevel(0, level(comp.SurroundLGRMeter));
        lcd->SetGRMeterLevel(1, level(comp.SurroundCGRMeter));
        lcd->SetGRMeterLevel(2, level(comp.SurroundRGRMeter));
    } else {
        lcd->SetGRMeterLevel(0, level(comp.SurroundLGRMeter));
        lcd->SetGRMeterLevel(1, level(comp.SurroundRGRMeter));
        lcd->SetGRMeterLevel(2, level(comp.SurroundCGRMeter));
        if (lcd->GRMeterCount() == 4) {
            lcd->SetGRMeterLevel(3, level(comp.SurroundSLGRMeter));
        } else {
            lcd->SetGRMeterLevel(3, level(comp.SurroundLFEGRMeter));
            lcd->SetGRMeterLevel(4, level(comp.SurroundSLGRMeter));
            lcd->SetGRMeterLevel(5, level(comp.SurroundSRGRMeter));
        }
    }
    // Sent once after the slots are filled, so the LCD receives one consistent set.
    lcd->SendGRMeters();
}

void TOutputChannelForm::CompressorFrameDynamicsInMeterValueChange(TObject* Sender) {
    const auto* meter = dynamic_cast<const tVMeter32*>(Sender);
    // The sender may be something other than a meter; the cast then gives null and nothing is
    // sent. Hidden meters and strips that are not assigned are ignored as well.
    if (!meter || !Channel || !CurrentBankOf(nWS) || !meter->Visible() || !IsAssigned()) return;
    if (ChannelFormGlobals().Screens[nWS % ChannelFormScreens].AuxNodeForm) return;
    tChannelSection* section = OutSectionOf(nWS == 0 ? OutCentreScreen : nWS);
    tSurfaceLCD* lcd = section ? section->GetDynamicsLCD() : nullptr;
    const auto* name = lcd ? lcd->BoundText<tIndicator32>(1) : nullptr;
    const tController* named = name ? name->TagController : nullptr;
    // The LCD must be showing this channel. If its bound text belongs to another one, the level
    // would appear beside the wrong name, so it is dropped.
    if (!named || named->GetChannel() != Channel) return;
    const uint8_t mode = Channel->DataRec.StereoMode;
    const uint8_t group = Channel->ChannelGroup();
    // Aux and group outputs show one meter per leg if the strip is folded, else one. Multis show
    // one or none, depending on bit 0x20. Other groups follow the stereo mode, so a stereo matrix
    // shows 2.
    const uint8_t count = group == ctAuxOutputs || group == ctGroupOutputs ? (CopyToFolded ? mode : 1)
                          : group == ctMultis ? ((Channel->DataRec.MultiModulesOnTop & 0x20) ? 1 : 0)
                                              : mode;
    if (lcd->MeterCount() != count) lcd->SetMeterCount(count);
    // The upper half of the message header is the ID of the channel the meter reads, which tells
    // the leg.
    const uint16_t legID = static_cast<uint16_t>(meter->MessageHeader >> 16);
    int32_t leg = 0;
    // For the strip's own channel, or a header without a channel type, the parameter tells left
    // (0) from right (1). For another leg the distance from the buss ID counts: a leg ID one above
    // BussID gives 1 + 1 = 2.
    if ((meter->MessageHeader >> 24) == 0 || legID == Channel->DataRec.ID)
        leg = static_cast<uint8_t>(meter->MessageHeader) == OutInMeterLeft ? 0 : 1;
    else
        leg = legID - Channel->DataRec.BussID + 1;
    // The LCD holds legs 1 and 2 in the opposite order here: 3 - 1 = 2 and 3 - 2 = 1.
    if (mode == 4 && (leg == 1 || leg == 2)) leg = 3 - leg;
    if (mode == 6) {
        // The index is the leg and the entry its LCD slot, so leg 3 goes to slot 4 and leg 5 to
        // slot 3. A leg outside 0 to 5 is not looked up, which keeps the read inside the table.
        static constexpr int32_t Six[] = {0, 2, 1, 4, 5, 3};
        if (leg >= 0 && leg < 6) leg = Six[leg];
    }
    // Level and peak share one scale: 135 or less gives 0, 195 gives 60 × 2.125 = 127.5, rounded
    // to 128, and 255 gives 255.
    lcd->SetMeterLevel(leg, InputLevel(meter->Value()));
    lcd->SetMeterPeak(leg, InputLevel(meter->PeakValue()));
    lcd->SendMeterLevels();
    lcd->SendMeterPeaks();
}

} // namespace zx
