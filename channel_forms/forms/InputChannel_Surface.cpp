// The input strip on its surface: the aux rows' LCDs and switches, and the strip becoming the
// selected one.
#include "channel_forms/forms/InputChannel.h"

#include <algorithm>
#include <array>
#include <string>

#include "channel_forms/forms/AuxSendsFram.h"
#include "channel_forms/forms/ChannelMeterFrame.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/StripForms.h"
#include "channel_forms/forms/SurroundPanFrame.h"
#include "channel_forms/forms/TalkDirectFrame.h"
#include "channel_forms/forms/VantleFrames.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/SessionState.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// Input assignment option: the aux-to-masters key on row 2's buttons.
constexpr uint8_t InStripAuxToMastersOnButtons = 1u << 6;
// Row LCD palette entries.
constexpr uint8_t InStripSendColour = 19, InStripDyn1Colour = 5, InStripDyn2Colour = 21, InStripGainColour = 22,
                  InStripPannerColour = 25;
constexpr uint8_t InStripRowContext = 5, InStripPannerContext = 11;
constexpr uint8_t ModTamblorDynamics = 29, ModTamblorGateModule = 30;

tChannelSection* InStripSection(int32_t Surface) {
    tSurface* s = GlobalSurface();
    return s ? s->GetChannelSection(Surface) : nullptr;
}

uint8_t InStripColour(TColor Colour) {
    return Colour == clNone ? 0 : NearestLCDColourIndex(static_cast<uint32_t>(Colour));
}

} // namespace

// ---- Row LCDs ----

void TInputChannelForm::DisplayRowLCD(uint32_t RowID, int32_t Surface, int32_t Row) {
    if (!Channel || Row < 1 || Row > 3) return;
    uint8_t parameter = static_cast<uint8_t>(RowID), module = static_cast<uint8_t>(RowID >> 8),
            band = static_cast<uint8_t>(RowID >> 16);
    if (module == ModTamblorDynamics) module = mtDynamics;
    if (module == ModTamblorGateModule) module = mtDynamics, band = 3;
    const bool broadcast = ConsoleMapGlobals().BroadcastFlag;
    if (!broadcast && module == mtFader && (parameter == 30 || parameter == 32)) module = 0;
    tChannelSection* own = InStripSection(Surface);
    tChannelSection* rows = own && own->GetAuxRowLCD(Row - 1) ? own : InStripSection(1);
    tSurfaceLCD* lcd = rows ? rows->GetAuxRowLCD(Row - 1) : nullptr;
    if (!lcd) return;
    const bool shift = SecondFunctionActive(nWS);
    std::string t1, t2, t3;
    uint8_t colour = 0;
    const bool smallTrim = InputFrame->SmallInputTrim->Visible();
    switch (module) {
    case 0: ClearLCD(lcd); return;
    case mtInput:
    case mtBussTrim:
    case mtInputSocket:
        if (parameter == 1 || (parameter == 134 && !smallTrim)) {
            t1 = "INPUT", t2 = "TRIM", t3 = smallTrim ? "GAINTRACK" : "PHASE";
            colour = InStripColour(InputFrame->BigInputTrim->ActiveColour());
        } else if (parameter == 134) {
            t1 = "INPUT", t2 = "GAIN", t3 = "PHASE";
            colour = InStripColour(InputFrame->InputGain->ActiveColour());
        } else {
            return;
        }
        break;
    case mtAuxSend: {
        if (Sends.empty()) break;
        tConsole* console = Console();
        const tChannel* aux = console ? console->FindChannelID(static_cast<uint16_t>(ctAuxOutputs << 8 | band)) : nullptr;
        if (!aux) return;
        t1 = aux->DataRec.Title.str();
        if (shift) t2 = aux->DataRec.StereoMode > 1 ? "PAN" : "LEVEL", t3 = "POSITION";
        else if (parameter == 3) t2 = "PAN";
        else t2 = "LEVEL", t3 = "ON/OFF";
        colour = InStripSendColour;
        break;
    }
    case mtDynamics:
        if ((band == 0 && (parameter == 14 || parameter == 57)) || parameter == 65 || parameter == 82) {
            if (band == 3 && parameter == 14) t1 = "DYN 2", t2 = "THRESH", t3 = "ON/OFF", colour = InStripDyn2Colour;
            else t1 = "DYN 1", t2 = "THRESH", t3 = "ON/OFF", colour = InStripDyn1Colour;
        } else if (band == 3 && parameter == 14) {
            t1 = "DYN 2", t2 = "THRESH", t3 = "ON/OFF", colour = InStripDyn2Colour;
        } else if ((band == 0 && (parameter == 9 || parameter == 56)) || parameter == 77 || parameter == 81) {
            t1 = "DYN 1", t2 = "GAIN", t3 = "ON/OFF", colour = InStripGainColour;
        } else {
            return;
        }
        break;
    case mtInputFilters:
    case 27:
        if (parameter != 5 || band > 1) return;
        t1 = "FILTERS", t2 = band == 0 ? "HI FREQ" : "LO FREQ", t3 = "ON/OFF";
        colour = InStripColour((band == 0 ? FiltersFrame->HiFilterFreq : FiltersFrame->LoFilterFreq)->GradColour());
        break;
    case mtDelay: {
        if (parameter != 8 && parameter != 23) return;
        const bool coarse = (parameter == 8) != shift;
        t1 = "DELAY", t2 = coarse ? "COARSE" : "FINE", t3 = "ON/OFF";
        colour = InStripColour((coarse ? InputFrame->InputCoarseDelay : InputFrame->InputFineDelay)->ActiveColour());
        break;
    }
    case mtFader:
        if (parameter != 30 && parameter != 32) return;
        t1 = "TALK", t2 = "LEVEL", t3 = "ON/OFF";
        colour = InStripColour(TalkDirectFrame->TalkDirectGain->ActiveColour());
        break;
    case mtPanner: {
        const uint8_t p = parameter == 35 && shift ? 7 : parameter;
        t1 = "PANNER", t3 = "PAN POS", colour = InStripPannerColour;
        if (SurroundPanFrame->Visible()) {
            if (p == 7) t2 = "LCRBLEND";
            else if (p == 22) t2 = "PAN F-B";
            else if (p == 23) t2 = "LFE LEVEL", t3 = "LFE ON/OFF";
            else if (p == 35) t2 = "PAN L-R";
            else return;
        } else {
            if (p == 7) t2 = "LCR BLEND";
            else if (p == 35) t2 = "PAN";
            else return;
        }
        break;
    }
    default: return;
    }
    if (AssignedRowLocked[static_cast<size_t>(Row)]) t1 = "* " + t1;
    if (lcd->GetBoundTextComponent(3)) t2 = Channel->DataRec.Title.str();
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    if (Row == 2 && !shift && module != mtFader && (rec.InputAssignment & InStripAuxToMastersOnButtons))
        t3 = "Aux to Mast";
    tControlID id;
    id.SetID32(RowID & 0xFFFFFFu);
    lcd->SetContext(module == mtPanner ? InStripPannerContext : InStripRowContext);
    SetLCDControllerType(*lcd, id);
    SetLCDBorderColourIndex(lcd, colour, true);
    SetLCDBackgroundColourIndex(lcd, 0, true);
    lcd->SendText(6, 1, t1.substr(0, 31));
    lcd->SendText(7, 6, t2.substr(0, 31));
    lcd->SendText(9, 1, t3.substr(0, 31));
    lcd->SendText(12, 1, "");
}

// ---- Rows ----

void TInputChannelForm::ConditionallyAssignRowSwitch(int32_t Surface, int32_t Row, tIndicator32* First,
                                                     tIndicator32* Second) {
    tChannelSection* section = InStripSection(Surface);
    if (!section || Row < 1 || nStrip < 1 || nStrip > 12) return;
    tSurfaceSwitch* key = section->GetAuxSwitch(Row - 1, nStrip - 1);
    if (!key) return;
    const bool shift = SecondFunctionActive(nWS);
    if (Row == 2 && !shift && (ConsoleMapGlobals().ConsoleRec.InputAssignment & InStripAuxToMastersOnButtons)) {
        tSurfaceAssigner::AssignSwitch(key, FaderMuteFrame->AuxToMastersButton);
        return;
    }
    if (!First) tSurfaceAssigner::UnassignSwitch(key);
    else tSurfaceAssigner::AssignSwitch(key, shift && Second ? Second : First);
}

void TInputChannelForm::AssignModules() {
    SwitchAssignedStrip();
    ResetProcessingUndo(nWS, Channel, CopyToFolded);
    tChannelBanks* banks = ChannelBanks();
    const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(nWS)) : nullptr;
    const TSurfaceForm* surface = SurfaceFormOf(nWS);
    if (bank && nStrip >= 1 && nStrip <= 12 && !(surface && surface->Unfolded()))
        AssignedSendCol = bank->AssignedSendCol[static_cast<size_t>(nStrip - 1)];
    TChannelForm::AssignModules();
}

} // namespace zx
