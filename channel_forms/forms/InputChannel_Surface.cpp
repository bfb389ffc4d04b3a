// The input strip on its surface: the aux rows' LCDs and switches, and the strip becoming the
// selected one.
#include "channel_forms/forms/InputChannel.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "channel_forms/forms/AuxSendsFram.h"
#include "channel_forms/forms/ChannelMeterFrame.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/ExternalFrame.h"
#include "channel_forms/forms/MeyerExternalFrame.h"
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
#include "foundation/ChannelQueries.h"
#include "foundation/Globals_Layout.h"
#include "foundation/LCDPalette.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "modules/CRModule.h"
#include "modules/FaderModule.h"
#include "modules/SoloModule.h"
#include "surfaces/AuxToFaders.h"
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
// DisplayRowLCD sends the second context for panner rows and the first for rows of the other
// modules.
constexpr uint8_t InStripRowContext = 5, InStripPannerContext = 11;
// Two more module numbers that stand for dynamics. DisplayRowLCD folds both into mtDynamics, the
// gate one with band 3, so its dynamics case has a single module to test.
constexpr uint8_t ModTamblorDynamics = 29, ModTamblorGateModule = 30;

// The result is null without a surface, and the callers test it before they touch a key, knob or
// LCD.
tChannelSection* InStripSection(int32_t Surface) {
    tSurface* s = GlobalSurface();
    return s ? s->GetChannelSection(Surface) : nullptr;
}

// A control without a colour (clNone) gives palette index 0; other colours go to the nearest LCD
// palette entry.
uint8_t InStripColour(TColor Colour) {
    return Colour == clNone ? 0 : NearestLCDColourIndex(static_cast<uint32_t>(Colour));
}

// Console disable options.
constexpr uint16_t InStripJoystickDisabled = 1u << 2, InStripHardMuteDisabled = 1u << 3,
                   InStripAltInputDisabled = 1u << 4;
// Console extra options: dual AFL/PFL keys on row 2; the aux-to-faders pan on the panner row.
constexpr uint16_t InStripDualSolo = 1u << 3, InStripAuxToFaderPan = 1u << 5;
// Parameter numbers mean something only together with their module byte, as several are shared: 1
// is both the trim and a send's level, and 23 is both the fine delay and the LFE level.
constexpr uint8_t InParTrim = 1, InParGain = 134, InParFilterFreq = 5, InParCoarseDelay = 8, InParFineDelay = 23,
                  InParTalk = 30, InParTalk2 = 32, InParLevel = 1, InParPan = 3, InParFader = 33, InParAllGains = 56,
                  InParAllThresholds = 57, InParGateThreshold = 14, InParLCRBlend = 7, InParPanFB = 22, InParLFE = 23,
                  InParPanLR = 35, InParTube = 17, InParTubeDrive = 18;
constexpr uint8_t InGateBand = 3;
// Modules-on-top bits of a folded multi-channel.
constexpr uint32_t InTopInput = 1u << 1, InTopSends = 1u << mtAuxSend, InTopEQ = 1u << 4, InTopDynamics = 1u << 5,
                   InTopInserts = 1u << 8, InTopJoystick = 1u << 13, InTopDirect = 1u << 14;

// The high byte of a channel ID holds its group. A null channel gives false, so code that runs
// after a true result may use the channel without testing it again.
bool InStripIsMulti(const tChannel* C) { return C && static_cast<uint8_t>(C->DataRec.ID >> 8) == ctMultis; }

// Replaces only bits 16 to 23, the band, and keeps module and parameter: header 0x000201 with band
// 4 becomes 0x040201.
uint32_t InStripWithBand(uint32_t Header, uint8_t Band) { return (Header & 0xFF00FFFFu) | uint32_t{Band} << 16; }

// The dynamics gains and thresholds of every kind count as the compressor's own rows; the
// gate's threshold (band 3) stays.
uint32_t InStripNormalisedRow(uint32_t ID) {
    // A row ID holds the parameter in its low byte, the module in the next and the band in the
    // third. IDs of other modules pass through unchanged.
    if (static_cast<uint8_t>(ID >> 8) != mtDynamics) return ID;
    const auto band = static_cast<uint8_t>(ID >> 16);
    // The mask clears band and parameter together, so the merged rows always land on band 0: band
    // 2 with parameter 14 becomes band 0 with parameter 57. AssignRowControllers relies on this,
    // as it accepts 56 and 57 only with band 0.
    switch (static_cast<uint8_t>(ID)) {
        case 9: case 77: case 81: return (ID & 0xFF00FF00u) | InParAllGains;
        case 14:
            // Parameter 14 is shared between the thresholds, so the band decides: band 3 keeps its
            // own row and the other bands fall through to the merged one.
            if (band == InGateBand) return ID;
            [[fallthrough]];
        case 65: case 82: return (ID & 0xFF00FF00u) | InParAllThresholds;
        default: return ID;
    }
}

// The outside panel's kind for a channel: its party, and stereo or not for L-ISA and AFM.
int32_t InExternalPanelKind(const tChannel& C) {
    const uint8_t bits = C.DataRec.ExternalControllers;
    const bool stereo = C.DataRec.StereoMode >= 2;
    // The first party bit found wins, in the order 2, 4, 5, 6. Doubling leaves an odd number free
    // for stereo: party 2 gives 4, or 5 in stereo, party 4 gives 8 either way, and party 5 gives
    // 10 or 11. With no party bit set the kind is 0.
    for (uint8_t party : {uint8_t{2}, uint8_t{4}, uint8_t{5}, uint8_t{6}})
        if (bits & 1u << party) return party * 2 + ((party == 2 || party == 5) && stereo ? 1 : 0);
    return 0;
}

// The record belongs to the channel bank now laid out on this surface. It is null before the banks
// exist, and the callers test for that.
tChannelBankRec* InStripBank(int32_t Surface) {
    tChannelBanks* banks = ChannelBanks();
    return banks ? banks->Bank(BankLayoutCurrentChannel(Surface)) : nullptr;
}

// The send row's pre/post key stands raised while a surface key drives it.
void InStripRaisePrePost(const tSendRec& Row, bool Raised) {
    // The row's components are held under a general type, so the casts also filter out an empty
    // slot; without both parts nothing moves.
    auto* prePost = dynamic_cast<tIndicator32*>(Row.SendComponents[asPrePost]);
    const auto* readout = dynamic_cast<tIndicator32*>(Row.SendComponents[asReadout]);
    if (!prePost || !readout) return;
    // The top is worked out from the readout and not from the key's own position, so raising a key
    // twice does not make it creep upwards.
    prePost->SetTop(readout->Top() - (Raised ? 2 : 1));
    prePost->SetHeight(Raised ? 16 : 14);
    prePost->SetBorderSize(Raised ? 1 : 0);
}

// The dual AFL/PFL key's text: the solo bus and its kind.
std::string InStripAlternateSoloText() {
    // A missing module or control counts as off. With the dual control on, the second solo module
    // names the key, so a missing second module reads as PFL 2.
    const tSoloModule* first = SoloModuleAt(0);
    const tSoloModule* second = SoloModuleAt(1);
    auto on = [](const tController* k) { return k && k->OutputValue != 0; };
    if (first && on(first->DualSoloLCDControl))
        return on(second ? second->SoloAFLControl : nullptr) ? "AFL 2" : "PFL 2";
    return on(first ? first->SoloAFLControl : nullptr) ? "AFL 1" : "PFL 1";
}

} // namespace

// ---- Row LCDs ----

void TInputChannelForm::DisplayRowLCD(uint32_t RowID, int32_t Surface, int32_t Row) {
    // Rows count from 1 here, while the section counts its row LCDs from 0, hence the Row - 1
    // below. Row 0 has no LCD.
    if (!Channel || Row < 1 || Row > 3) return;
    uint8_t parameter = static_cast<uint8_t>(RowID), module = static_cast<uint8_t>(RowID >> 8),
            band = static_cast<uint8_t>(RowID >> 16);
    if (module == ModTamblorDynamics) module = mtDynamics;
    if (module == ModTamblorGateModule) module = mtDynamics, band = 3;
    const bool broadcast = ConsoleMapGlobals().BroadcastFlag;
    // Without the broadcast extension a talk row becomes module 0, which clears the LCD.
    // AssignRowControllers drops the same two parameters in its step 3, so text and knob go
    // together.
    if (!broadcast && module == mtFader && (parameter == 30 || parameter == 32)) module = 0;
    tChannelSection* own = InStripSection(Surface);
    // A section that has no LCD for this row borrows the one of section 1.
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
        // When the small trim is hidden, a gain row (134) is shown as the trim, in the big trim's
        // colour. AssignRowControllers makes the same swap before it picks the knob, so the two
        // must change together.
        if (parameter == 1 || (parameter == 134 && !smallTrim)) {
            t1 = "INPUT", t2 = "TRIM", t3 = smallTrim ? "GAINTRACK" : "PHASE";
            colour = InStripColour(InputFrame->BigInputTrim->ActiveColour());
        } else if (parameter == 134) {
            t1 = "INPUT", t2 = "GAIN", t3 = "PHASE";
            colour = InStripColour(InputFrame->InputGain->ActiveColour());
        } else {
            // Returning here leaves whatever the LCD showed before; only module 0 clears it. The
            // other returns in this switch work the same way.
            return;
        }
        break;
    case mtAuxSend: {
        // With no sends the case ends with blank texts and colour 0 and still goes on to the
        // writing below, whereas an aux that cannot be found leaves the LCD as it was.
        if (Sends.empty()) break;
        tConsole* console = Console();
        // An aux's channel ID is its group in the high byte and the send's band in the low byte,
        // so band 5 looks up output 5 of the aux group.
        const tChannel* aux = console ? console->FindChannelID(static_cast<uint16_t>(ctAuxOutputs << 8 | band)) : nullptr;
        if (!aux) return;
        t1 = aux->DataRec.Title.str();
        // With shift held the knob of a send row turns to the pan, which the text offers only when
        // the aux is stereo.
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
        // Band 0 is the high filter and band 1 the low one; a higher band has no filter knob here.
        if (parameter != 5 || band > 1) return;
        t1 = "FILTERS", t2 = band == 0 ? "HI FREQ" : "LO FREQ", t3 = "ON/OFF";
        colour = InStripColour((band == 0 ? FiltersFrame->HiFilterFreq : FiltersFrame->LoFilterFreq)->GradColour());
        break;
    case mtDelay: {
        if (parameter != 8 && parameter != 23) return;
        // Shift swaps the two delays, which the inequality expresses: parameter 8 is coarse
        // without shift and fine with it, and parameter 23 the reverse. AssignRowControllers picks
        // its knob by the same test.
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
        // Shift turns the left-right pan row into the LCR blend, as it does for the knob in
        // AssignRowControllers.
        const uint8_t p = parameter == 35 && shift ? 7 : parameter;
        t1 = "PANNER", t3 = "PAN POS", colour = InStripPannerColour;
        // The front-back pan and the LFE level exist only on the surround frame. Without that
        // frame those rows return and leave the LCD alone.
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
    // The star marks a row locked to its controller. It is put on before the cut to 31 characters,
    // so it always survives the cut.
    if (AssignedRowLocked[static_cast<size_t>(Row)]) t1 = "* " + t1;
    // An LCD with this extra text component shows the channel's title in place of the parameter
    // name chosen above.
    if (lcd->GetBoundTextComponent(3)) t2 = Channel->DataRec.Title.str();
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    // The third text names the key, and on row 2 without shift the console options can give that
    // key another job. Aux to masters is tested first and wins when both options are set, the same
    // order as in ConditionallyAssignRowSwitch.
    if (Row == 2 && !shift && module != mtFader) {
        const auto* fader = dynamic_cast<const tFaderModule*>(Channel->FaderModule);
        if (rec.InputAssignment & InStripAuxToMastersOnButtons) t3 = "Aux to Mast";
        else if ((rec.ExtraOptions & InStripDualSolo) && fader && fader->AlternateSoloControl) t3 = InStripAlternateSoloText();
    }
    tControlID id;
    // Only band, module and parameter are passed on; the top byte of the row ID is dropped.
    id.SetID32(RowID & 0xFFFFFFu);
    lcd->SetContext(module == mtPanner ? InStripPannerContext : InStripRowContext);
    SetLCDControllerType(*lcd, id);
    SetLCDBorderColourIndex(lcd, colour, true);
    SetLCDBackgroundColourIndex(lcd, 0, true);
    // Each text is cut to 31 characters; shorter ones go out whole.
    lcd->SendText(6, 1, t1.substr(0, 31));
    lcd->SendText(7, 6, t2.substr(0, 31));
    lcd->SendText(9, 1, t3.substr(0, 31));
    lcd->SendText(12, 1, "");
}

// ---- Rows ----

void TInputChannelForm::ConditionallyAssignRowSwitch(int32_t Surface, int32_t Row, tIndicator32* First,
                                                     tIndicator32* Second) {
    // The strip number picks the key's column and must be 1 to 12. Row 0 and a strip without a
    // place on the surface leave the keys untouched.
    tChannelSection* section = InStripSection(Surface);
    if (!section || Row < 1 || nStrip < 1 || nStrip > 12) return;
    tSurfaceSwitch* key = section->GetAuxSwitch(Row - 1, nStrip - 1);
    if (!key) return;
    const bool shift = SecondFunctionActive(nWS);
    // On row 2 without shift the console options own the key whatever First is, even null. That is
    // why AssignRowControllers also calls this for an empty row 2 instead of freeing the key
    // itself.
    if (Row == 2 && !shift) {
        const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
        if (rec.InputAssignment & InStripAuxToMastersOnButtons) {
            tSurfaceAssigner::AssignSwitch(key, FaderMuteFrame->AuxToMastersButton);
            return;
        }
        if (rec.ExtraOptions & InStripDualSolo) {
            tSurfaceAssigner::AssignSwitch(key, FaderMuteFrame->AlternateSoloButton);
            return;
        }
    }
    // Second counts only while shift is held, and a row without one keeps First. A null First
    // frees the key, even when Second is given.
    if (!First) tSurfaceAssigner::UnassignSwitch(key);
    else tSurfaceAssigner::AssignSwitch(key, shift && Second ? Second : First);
}

namespace {

// The result is null both for a closed panel and for an open one without a channel, so callers
// that need to know the difference test the panel pointer first.
tChannel* InPanelChannel(TTouchForm* Panel) {
    auto* f = dynamic_cast<TChannelForm*>(Panel);
    return f ? f->Channel : nullptr;
}

// An aux node panel that is open and not on its way out.
bool InNodePanelOpen(TTouchForm* Panel) {
    if (!Panel) return false;
    auto* f = dynamic_cast<TChannelForm*>(Panel);
    // Only a channel form can report that it is closing; a panel of another type counts as open.
    return !f || !f->Closing;
}

} // namespace

// Moves every open panel of this screen over to the newly selected strip. Each panel is handed the
// new channel, opened again for it or closed, depending on the view, the modules on top and the
// channel's group. The bank's send column is taken last, just before the base class assigns its
// own modules.
void TInputChannelForm::AssignModules() {
    SwitchAssignedStrip();
    ResetProcessingUndo(nWS, Channel, CopyToFolded);
    // The modulo keeps the index inside the screen array. The entry is held by reference, so the
    // tests further down read the panel pointers as they stand after the Display and Close calls
    // before them.
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS % ChannelFormScreens];
    tExpandedFormCalls& panels = ExpandedFormCalls();
    const bool folded = InStripIsMulti(Channel) && !UnfoldedMulti;
    // Outside a folded multi all bits are set, so the on-top tests below pass for an ordinary
    // channel without a special case.
    const uint32_t onTop = folded ? Channel->DataRec.MultiModulesOnTop : 0xFFFFFFFFu;
    // Taken once, before any panel is touched. Both EQ blocks below are skipped while an aux node
    // panel is open.
    const bool nodeOpen = InNodePanelOpen(screen.AuxNodeForm);
    // A processing panel takes this strip and the channel it shows of it.
    auto follow = [&](TTouchForm* Panel, tChannel* Shown) {
        // A panel that is not a channel form is left as it is. The channel and strip are set
        // before AssignModules, so that the panel assigns itself with the new values.
        auto* f = dynamic_cast<TChannelForm*>(Panel);
        if (!f) return;
        panels.SetPanelMainChannelForm(*Panel, this);
        f->CopyToFolded = CopyToFolded;
        f->SetChannel(Shown);
        f->AssignChannelStrip(nWS, nStrip);
        f->AssignModules();
    };
    // The EQ panels: the pop-ups of the dynamic bands open again over the new channel; the panel
    // of the view not shown gives way to the other.
    tChannel* eqChannel = folded && !(onTop & (InTopEQ | 1u << 7)) ? nullptr : Channel;
    if (screen.EQForm && !nodeOpen) {
        // Must be read before SetChannel replaces it, as the nodal test below asks about the
        // channel the panel showed until now.
        const tChannel* before = InPanelChannel(screen.EQForm);
        // Lets go of the panel's assignments and returns which dynamic bands had a pop-up open, so
        // that ReopenDynamicEQForms can bring the same ones back after the change.
        const uint8_t bands = panels.ReleaseEQFormAssignments(*screen.EQForm);
        panels.SetPanelMainChannelForm(*screen.EQForm, this);
        auto* eq = dynamic_cast<TChannelForm*>(screen.EQForm);
        if (eq) {
            eq->CopyToFolded = CopyToFolded;
            eq->AssignModules();
            eq->SetChannel(eqChannel);
            eq->AssignChannelStrip(nWS, nStrip);
        }
        // The other EQ panel gets the channel here too, so it already holds the right one if the
        // view switch below brings it up.
        if (auto* vantle = dynamic_cast<TChannelForm*>(screen.VantleEQForm)) {
            vantle->CopyToFolded = CopyToFolded;
            vantle->SetChannel(eqChannel);
            vantle->AssignChannelStrip(nWS, nStrip);
        }
        if (eq && !ViewingVantle) eq->AssignModules();
        screen.EQForm->SetParent(Parent());
        // The four groups starting at ctNodal count as nodal. A panel that was showing one of them
        // gets the new channel but is not displayed again here.
        const bool wasNodal = before && before->ChannelGroup() >= ctNodal && before->ChannelGroup() <= ctNodal + 3;
        // Nothing is displayed again for a hidden panel, or for a folded multi whose EQ is not on
        // top, where eqChannel is null.
        if (screen.EQForm->Visible() && eqChannel && !wasNodal) {
            if (ViewingVantle) {
                screen.EQForm->Close();
                DisplayVantleEQForm();
            } else {
                DisplayEQForm();
                panels.ReopenDynamicEQForms(*screen.EQForm, bands);
            }
        }
    }
    if (screen.VantleEQForm && !nodeOpen) {
        panels.SetPanelMainChannelForm(*screen.VantleEQForm, this);
        if (ViewingVantle)
            if (auto* f = dynamic_cast<TChannelForm*>(screen.VantleEQForm)) f->AssignModules();
        screen.VantleEQForm->SetParent(Parent());
        // The panel's channel is null when a folded multi has no EQ on top; the panel is then not
        // displayed again.
        if (screen.VantleEQForm->Visible() && InPanelChannel(screen.VantleEQForm)) {
            if (ViewingVantle) {
                DisplayVantleEQForm();
            } else {
                screen.VantleEQForm->Close();
                DisplayEQForm();
            }
        }
    }
    // The dynamics panels: the one of the view shown follows, the other gives way to it.
    tChannel* dynChannel = folded && !(onTop & InTopDynamics) ? nullptr : Channel;
    if (screen.DynamicsForm) {
        if (ViewingVantle) {
            DisplayDynamicsForm(0);
            DisplayVantleDynamicsForm(0);
        } else if (InPanelChannel(screen.DynamicsForm) != dynChannel) {
            // Runs only when the channel really changes, so selecting the same strip again leaves
            // the open panel undisturbed.
            follow(screen.DynamicsForm, dynChannel);
        }
    }
    if (screen.VantleDynamicsForm) {
        if (!ViewingVantle) {
            DisplayVantleDynamicsForm(0);
            DisplayDynamicsForm(0);
        } else if (InPanelChannel(screen.VantleDynamicsForm) != dynChannel) {
            follow(screen.VantleDynamicsForm, dynChannel);
        }
    }
    if (screen.VantlePreAmpForm && InPanelChannel(screen.VantlePreAmpForm) != Channel)
        follow(screen.VantlePreAmpForm, Channel);
    // The aux sends panel shows the sends of the channel on top of a folded multi.
    if (screen.AuxSendsForm) {
        // Three cases: an ordinary or unfolded channel shows itself, a folded multi with its sends
        // on top shows its on-top member, and a folded multi without them shows nothing.
        tChannel* shown = !folded ? Channel : (onTop & InTopSends) ? GetOnTopChannel() : nullptr;
        panels.SetPanelMainChannelForm(*screen.AuxSendsForm, this);
        if (auto* f = dynamic_cast<TChannelForm*>(screen.AuxSendsForm)) {
            // The sends panel works on the one channel it shows, so unlike the processing panels
            // it does not take over the strip's CopyToFolded.
            f->CopyToFolded = false;
            f->SetChannel(shown);
            f->AssignModules();
        }
    }
    // An aux's node and KLANG panels stay on their aux, or take up the followed aux.
    const tStripOptions& options = ChannelFormGlobals().Options;
    const uint16_t followed = AuxFollowState().AuxFollowID;
    // The send is looked up first because the panel's own aux decides what is displayed next. An
    // open panel without a send is left alone, and the followed aux is not tried for it.
    const tModule* nodeSend = screen.AuxNodeForm ? panels.PanelAuxSend(*screen.AuxNodeForm) : nullptr;
    if (screen.AuxNodeForm) {
        if (nodeSend) DisplayNodalProcessing(nodeSend->ID.Band);
    } else if (options.AuxSendExpansion == 1 && followed != 0) {
        // The low byte of the followed channel ID is the aux number, the same number a send
        // carries as its band. A followed ID of 0 means that no aux is followed.
        DisplayNodalProcessing(static_cast<uint8_t>(followed));
    }
    const tConsole* console = Console();
    // Works like the node panel above, except that opening it for a followed aux also needs KLANG
    // to be enabled on the console. An open panel is shown again without that test.
    const tModule* klangSend = screen.KlangForm ? panels.PanelAuxSend(*screen.KlangForm) : nullptr;
    if (screen.KlangForm) {
        if (klangSend) DisplayKlangProcessing(klangSend->ID.Band);
    } else if (options.AuxSendExpansion == 2 && followed != 0 && console && console->IsKlangEnabled()) {
        DisplayKlangProcessing(static_cast<uint8_t>(followed));
    }
    // The outside panel follows while it suits the channel (the stereo L-ISA and AFM panels only
    // a stereo channel); it opens again for another kind, and closes without outside control.
    if (TTouchForm* external = screen.ExternalForm) {
        const auto* shown = dynamic_cast<const TChannelForm*>(external);
        // Bit 0 of ExternalControllers switches outside control on; the party bits tested in
        // InExternalPanelKind only say which kind it is.
        if (!Channel || (Channel->DataRec.ExternalControllers & 1) == 0) {
            external->Close();
        } else if (!shown || !shown->Channel || InExternalPanelKind(*shown->Channel) == InExternalPanelKind(*Channel)) {
            // A panel that shows no channel yet suits any channel, so it is reassigned without
            // being closed first.
            AssignExternalForm(*external);
        } else {
            external->Close();
            DisplayExternalForm();
        }
    }
    // The setup and feeds panels stay for a channel of the same group and open again for
    // another; the presets list stays or closes.
    auto sameGroup = [this](const tChannel* Shown) {
        // False when either channel is missing, so a panel without a channel is opened anew
        // instead of being reassigned.
        return Shown && Channel && Shown->ChannelGroup() == Channel->ChannelGroup();
    };
    if (screen.SetupForm && Channel) {
        if (sameGroup(InPanelChannel(screen.SetupForm))) {
            AssignSetupForm();
        } else {
            // The call works as a toggle: the first closes the panel that is open for the old
            // group, and the second opens it for the new channel. One call alone would leave it
            // shut.
            DisplaySetupForm();
            DisplaySetupForm();
        }
    }
    if (screen.FeedsForm && Channel) {
        if (sameGroup(InPanelChannel(screen.FeedsForm))) {
            AssignFeedsForm();
        } else {
            // Copied first so that both calls get the same view, whatever closing the panel does
            // to the screen's own field.
            const int32_t view = screen.FeedsRouteView;
            DisplayFeedsForm(view);
            DisplayFeedsForm(view);
        }
    }
    if (Channel && panels.PresetsFormOpen(nWS)) {
        if (sameGroup(panels.PresetsFormChannel(nWS))) panels.SetPresetsFormChannel(nWS, *Channel, CopyToFolded);
        else panels.ClosePresetsForm(nWS);
    }
    if (TChannelForm* owner = panels.FXPresetsFormOwner(nWS); owner && CheckedSingleFXOutput(nullptr)) {
        // The presets follow a strip of the same group and close for another group, or when their
        // owner has no channel.
        if (!sameGroup(owner->Channel)) panels.CloseFXPresetsForm(nWS);
        else panels.ReshowFXPresetsForm(nWS, *this);
    }
    tChannelBanks* banks = ChannelBanks();
    // The bank remembers a send column for each strip, indexed from 0 while nStrip counts from 1.
    // While the surface is unfolded the strip keeps the column it has.
    const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(nWS)) : nullptr;
    const TSurfaceForm* surface = SurfaceFormOf(nWS);
    if (bank && nStrip >= 1 && nStrip <= 12 && !(surface && surface->Unfolded()))
        AssignedSendCol = bank->AssignedSendCol[static_cast<size_t>(nStrip - 1)];
    TChannelForm::AssignModules();
}

// The strip is the selected one when the bank names a strip from 1 to 12 and the form on that
// strip is this very object. Without a bank it is not selected.
bool TInputChannelForm::IsAssigned() const {
    const tChannelBankRec* bank = InStripBank(nWS);
    return bank && bank->AssignedStrip >= 1 && bank->AssignedStrip <= 12 && StripFormOn(nWS, bank->AssignedStrip) == this;
}

// ---- Fader and mute ----

void TInputChannelForm::AssignChannelFader(int32_t Surface, int32_t Strip) {
    tSurface* s = GlobalSurface();
    tSurfaceSection* faders = s ? s->GetFaderSection(Surface) : nullptr;
    // The surface fader is let go first, so it is bound to nothing while the on-screen fader is
    // reconnected to another controller below.
    if (faders && Strip >= 1) tSurfaceAssigner::AssignFader(faders->GetFader(Strip - 1), false, nullptr);
    uint32_t header = uint32_t{mtFader} << 8 | InParFader;
    if (Channel) {
        if (Channel->FaderModule) header = uint32_t{Channel->FaderModule->ID.Module} << 8 | InParFader;
        const tController* auxOnFaders = ActiveAuxToFadersControl();
        // While an aux is spread over the faders, and this channel takes part, the fader moves the
        // channel's send to that aux instead of its own level. Otherwise it stays on the channel's
        // fader module.
        const tChannel* aux = auxOnFaders ? auxOnFaders->GetChannel() : nullptr;
        if (aux && IsAuxToFadersEnabled(*Channel)) {
            // Aux number in the band byte, send module next, and the low byte left 0, so adding
            // the parameter number completes the header without touching the other bytes.
            const uint32_t send = uint32_t{static_cast<uint8_t>(aux->DataRec.ID)} << 16 | uint32_t{mtAuxSend} << 8;
            header = send + static_cast<uint32_t>(GetAuxParameterID(*Channel, send, 0));
        }
    }
    ReconnectControl(*FaderMuteFrame->Fader, header);
    TChannelForm::AssignChannelFader(Surface, Strip);
}

void TInputChannelForm::AssignChannelMute(int32_t Surface, int32_t Strip) {
    tSurface* s = GlobalSurface();
    tSurfaceSection* faders = s ? s->GetFaderSection(Surface) : nullptr;
    if (!faders || Strip < 1) return;
    if (tSurfaceSwitch* mute = faders->GetMuteSwitch(Strip - 1)) tSurfaceAssigner::AssignSwitch(*mute, FaderMuteFrame->MuteButton1);
    // The hard mute shows only while shift is held and the console does not disable it.
    // SwitchShiftIndicators applies the same rule when shift changes.
    BussRoutingFrame->HardMuteBevel->SetVisible(
        SecondFunctionActive(nWS) && !(ConsoleMapGlobals().ConsoleRec.DisableOptions & InStripHardMuteDisabled));
}

// ---- Rows ----

void TInputChannelForm::AssignRows() {
    // Decides what each of the first three rows, 0 to 2, controls. The bank's stored row for this
    // strip comes first, then that of another strip of the same class, and failing both the row
    // keeps what it had.
    tChannelBankRec* bank = InStripBank(nWS);
    if (!bank || nStrip < 1 || nStrip > 12) return;
    tConsole* console = Console();
    // The channel the rows are checked against.
    tChannel* reference = Channel;
    // An unfolded member is checked against its main multi, a folded multi against its on-top
    // member, and other channels against themselves. Without this a row stored for the multi could
    // be judged by the wrong set of modules.
    if (Channel && UnfoldedMulti && Channel->DataRec.MultiChannelID != 0 && console)
        if (tChannel* main = console->FindChannelID(Channel->DataRec.MultiChannelID)) reference = main;
    if (InStripIsMulti(Channel) && !UnfoldedMulti) reference = GetOnTopChannel();
    const uint8_t kind = reference ? reference->ChannelGroup() : 0;
    // Each character of the string is a module number, so looking for a module is a plain
    // character search. A multi also accepts the modules of an input.
    std::string modules = ChannelModuleTypes(kind);
    if (kind == ctMultis) modules += ChannelModuleTypes(ctInputs);
    // The inner limit gives -1 when there are no sends, which the outer one lifts to 0. A stored 9
    // with 8 sends becomes 7.
    AssignedSend = static_cast<uint8_t>(std::max(0, std::min<int32_t>(bank->AssignedSend, SendCount - 1)));
    // Takes a distance and not a position: with the bank at 8 and the strip at 3 it scrolls by 5.
    ScrollSends(bank->SendScrollIndex - SendScrollIndex);
    // Only noted here; the meter frame is shown or hidden to match in the last step of
    // AssignRowControllers.
    ChannelMetersVisible = (bank->ViewOptions & 1) != 0;
    const tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS % ChannelFormScreens];
    const auto* cr = dynamic_cast<const tCRModule*>(ModuleRefs().ControlRoomModule);
    // While the control room's all-aux control is on, no row counts as locked, whatever the bank
    // has stored.
    const bool allAux = cr && cr->AllAuxControl && cr->AllAuxControl->OutputValue != 0;
    auto valid = [&](uint32_t ID) {
        return ID != 0 && modules.find(static_cast<char>(ID >> 8 & 0xFF)) != std::string::npos;
    };
    const auto strip = static_cast<size_t>(nStrip - 1);
    for (size_t row = 0; row < 3; ++row) {
        // While the sends or node panel is open, rows 1 and 2 are left alone. Row 0 is always
        // worked out.
        if (row > 0 && (screen.AuxSendsForm || screen.AuxNodeForm)) continue;
        uint32_t id = bank->LockedRowIDs[strip][row];
        uint8_t locks = bank->LockedRows[strip];
        bool found = valid(id);
        if (!found) {
            // The first other strip of the same class (inputs or not) lends its row and its lock.
            for (size_t j = 0; j < 12; ++j) {
                const uint16_t other = bank->ChannelIDs[j];
                // Channel IDs 256 to 1279 have a high byte of 1 to 4 and count as inputs, so ID
                // 261 is one. A strip lends its row only to a strip on the same side of that line.
                if (j == strip || other == 0 || (other >= 256 && other <= 1279) != (kind == ctInputs)) continue;
                id = bank->LockedRowIDs[j][row];
                locks = bank->LockedRows[j];
                found = valid(id);
                // The search ends at the first strip of the same class even when its row is not
                // valid here. In that case this strip keeps its present row ID and lock.
                break;
            }
        }
        if (found) {
            AssignedRowIDs[row] = static_cast<int32_t>(id);
            // Each row has its own bit in the lock byte: a value of 4 locks row 2 alone. Row 0
            // takes no lock here.
            if (row > 0) AssignedRowLocked[row] = (locks >> row & 1) != 0 && !allAux;
        }
        const auto rowID = static_cast<uint32_t>(AssignedRowIDs[row]);
        // A locked send row may point at an aux that is scrolled out of view. Its hidden row in
        // LockedSends is connected to that aux here, and AssignRowControllers falls back on it
        // when no visible row fits.
        if (row > 0 && AssignedRowLocked[row] && static_cast<uint8_t>(rowID >> 8) == mtAuxSend && console)
            if (const tChannel* aux = console->FindChannelID(static_cast<uint16_t>(ctAuxOutputs << 8 | (rowID >> 16 & 0xFF))))
                ReconnectSend(LockedSends[row - 1], aux->DataRec.ID);
        AssignRow(static_cast<int32_t>(row));
    }
}

// Narrows one row ID step by step until it names a key and a knob. An ID of 0 means that nothing
// is to be driven, and the key and knob are then freed. Row 0 has no surface controls, but still
// passes through for the filter glyphs and the meters.
void TInputChannelForm::AssignRowControllers(int32_t Surface, int32_t Row) {
    if (Row < 0 || Row > 3 || nStrip < 1 || nStrip > 12) return;
    tChannelSection* section = InStripSection(Surface);
    tSurfaceRotary* rotary = section && Row >= 1 ? section->GetAuxRotary(Row - 1, nStrip - 1) : nullptr;
    tSurfaceSwitch* key = section && Row >= 1 ? section->GetAuxSwitch(Row - 1, nStrip - 1) : nullptr;
    tConsole* console = Console();
    const bool shift = SecondFunctionActive(nWS);
    const bool folded = InStripIsMulti(Channel) && !UnfoldedMulti;
    const uint32_t onTop = folded ? Channel->DataRec.MultiModulesOnTop : 0xFFFFFFFFu;
    const tChannel* shown = folded ? GetOnTopChannel() : Channel;
    const auto rowIndex = static_cast<size_t>(Row);
    // 1. The row's controller in the shown channel.
    uint32_t id = shown ? InStripNormalisedRow(static_cast<uint32_t>(AssignedRowIDs[rowIndex]) & 0xFFFFFFu) : 0;
    auto moduleOf = [](uint32_t ID) { return static_cast<uint8_t>(ID >> 8); };
    if (id != 0) {
        const uint8_t m = moduleOf(id);
        // The ID survives only if the shown channel has that controller and, on a folded multi,
        // the module is on top. Module numbers from 32 up have no bit in the mask and skip that
        // test, which also avoids shifting by too much.
        if (!shown->FindController(m, static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id)) ||
            (m < 32 && !(onTop >> m & 1)))
            id = 0;
    }
    const bool locked = Row >= 1 && AssignedRowLocked[rowIndex];
    // The smaller of the sends that exist and the rows there is room for: 12 sends with room for 8
    // gives 8. A negative MaxSendVisible counts as 0.
    const auto visibleRows = static_cast<int32_t>(std::min<size_t>(Sends.size(), static_cast<size_t>(std::max(MaxSendVisible, 0))));
    // The row of the send to an aux: a visible row, else the row's hidden one.
    auto rowOf = [&](const tChannel& Aux) -> tSendRec* {
        // Logical channels count from 1 and the send rows from 0. Aux 5 with the list scrolled by
        // 2 gives 5 - 2 - 1 = 2, the third visible row.
        const int32_t i = static_cast<int32_t>(Aux.DataRec.nLogicalChannel) - SendScrollIndex - 1;
        if (i >= 0 && i < visibleRows) return &Sends[static_cast<size_t>(i)];
        return Row >= 1 ? &LockedSends[rowIndex - 1] : nullptr;
    };
    // 2. The send row of an aux row.
    tSendRec* send = nullptr;
    const tController* auxOnFaders = ActiveAuxToFadersControl();
    // Set only for a strip of the input group while an aux is spread over the faders; it sends the
    // panner row to that aux's pan.
    const tChannel* spread = auxOnFaders && Channel && Channel->ChannelGroup() == ctInputs ? auxOnFaders->GetChannel() : nullptr;
    if (id != 0 && moduleOf(id) == mtAuxSend && locked && console) {
        if (const tChannel* aux = console->FindChannelID(static_cast<uint16_t>(ctAuxOutputs << 8 | (id >> 16 & 0xFF))))
            send = rowOf(*aux);
    } else if (id != 0 && moduleOf(id) == mtPanner && spread) {
        // The pan control is pointed at the spread aux by changing only the band in its header. It
        // reports changes only when that aux is stereo; otherwise its handler is taken off.
        if (AuxToFaderAuxSendPan) {
            if (spread->DataRec.StereoMode > 1) AuxToFaderAuxSendPan->OnChange = [this](TObject* S) { ControllerChange(S); };
            else AuxToFaderAuxSendPan->OnChange = nullptr;
            ReconnectControl(*AuxToFaderAuxSendPan, InStripWithBand(AuxToFaderAuxSendPan->MessageHeader,
                                                                    static_cast<uint8_t>(spread->DataRec.ID)));
        } else {
            send = rowOf(*spread);
        }
    }
    // 3. Talk rows need the broadcast extension.
    if (!ConsoleMapGlobals().BroadcastFlag && moduleOf(id) == mtFader &&
        (static_cast<uint8_t>(id) == InParTalk || static_cast<uint8_t>(id) == InParTalk2))
        id = 0;
    // 4. An unlocked aux row shows the level of the send the strip's assigned send leads to.
    if (Row >= 1 && !locked && !Sends.empty() && (onTop & InTopSends)) {
        // Unlocked rows share out consecutive sends, starting at the assigned one. With assigned
        // send 4 and a scroll of 2, row 1 shows index 2; row 3 shows index 4 if rows 1 and 2 are
        // both unlocked, and 3 if one is locked. The count stops at the last visible row.
        int32_t i = AssignedSend - SendScrollIndex;
        for (int32_t before = 1; before < Row; ++before)
            if (!AssignedRowLocked[static_cast<size_t>(before)] && i < visibleRows - 1) ++i;
        // After a column scroll the assigned send may lie above the shown rows.
        if (i >= 0 && i < visibleRows) {
            send = &Sends[static_cast<size_t>(i)];
            // The band comes from the controller really tied to that gain, not from the row's
            // position. The ID is changed only for this call; AssignedRowIDs keeps the stored row.
            const tController* gain = send->SendGain() ? send->SendGain()->TagController : nullptr;
            id = uint32_t{gain ? gain->ID.Band : uint8_t{0}} << 16 | uint32_t{mtAuxSend} << 8 | InParLevel;
        } else {
            id = 0;
        }
    }
    // 5. The row's key and knob.
    const uint8_t module = moduleOf(id);
    uint8_t parameter = static_cast<uint8_t>(id);
    const auto band = static_cast<uint8_t>(id >> 16);
    TInputFrame& in = *InputFrame;
    tIndicator32* knob = nullptr;
    bool assigned = false;
    // Marks the row as in use even when no knob is chosen afterwards. The key then stays bound
    // while the rotary is assigned null, which frees it.
    auto keyTo = [&](tIndicator32* First, tIndicator32* Second = nullptr) {
        ConditionallyAssignRowSwitch(Surface, Row, First, Second);
        assigned = true;
    };
    switch (id == 0 ? 0 : module) {
        case mtInput:
        case mtBussTrim:
        case mtInputSocket:
            if (parameter == InParGain && !in.SmallInputTrim->Visible()) parameter = InParTrim;
            if (parameter == InParTrim) {
                const bool small = in.SmallInputTrim->Visible();
                keyTo(small ? in.GainTrackButton : in.PhaseTallyButton);
                knob = small ? in.SmallInputTrim : in.BigInputTrim;
            } else if (parameter == InParGain) {
                keyTo(in.PhaseTallyButton);
                knob = in.InputGain;
            }
            break;
        case mtAuxSend:
            if (!send || !send->SendGain()) break;
            // The key is the send's on button, or its pre/post button while shift is held.
            keyTo(send->OnButton(), dynamic_cast<tIndicator32*>(send->SendComponents[asPrePost]));
            if (shift) {
                auto* pan = dynamic_cast<tIndicator32*>(send->SendComponents[asPan]);
                // With shift held the knob moves the pan, if this send has a visible one;
                // otherwise it stays on the level.
                knob = pan && pan->Visible() ? pan : send->SendGain();
            } else {
                knob = send->SendGain();
            }
            InStripRaisePrePost(*send, shift);
            break;
        case mtDynamics: {
            TCompressorFrame& comp = *CompressorFrame;
            if (band == 0 && parameter == InParAllGains) {
                keyTo(comp.CompOnButton);
                // A de-esser has no gain to turn, so the row keeps its on key and the knob is
                // freed.
                knob = comp.IsDesser() ? nullptr : comp.CompGain;
            } else if (band == 0 && parameter == InParAllThresholds) {
                keyTo(comp.CompOnButton);
                knob = comp.IsDesser() ? comp.DesserThreshold : comp.CompThreshold;
            } else if (band == InGateBand && parameter == InParGateThreshold) {
                keyTo(GateFrame->GateOnButton);
                const tController* mode = GateFrame->GateModeTallyButton->TagController;
                const bool branded = mode && mode->ID.Module == ModTamblorGateModule;
                // When the gate works as a compressor it has a separate threshold control, but not
                // when its mode belongs to ModTamblorGateModule. AssignDynamicsModuleControllers
                // makes the same choice for the section's own knob.
                knob = GateFrame->IsCompressor() && !branded ? GateFrame->SCCompThreshold : GateFrame->GateThreshold;
            }
            break;
        }
        case mtInputFilters:
            if (parameter != InParFilterFreq || band > 1) break;
            keyTo(band == 0 ? FiltersFrame->HiFilterButton : FiltersFrame->LoFilterButton);
            knob = band == 0 ? FiltersFrame->HiFilterFreq : FiltersFrame->LoFilterFreq;
            break;
        case mtDelay:
            if (parameter != InParCoarseDelay && parameter != InParFineDelay) break;
            keyTo(in.InputDelayOnButton);
            knob = (parameter == InParCoarseDelay) != shift ? in.InputCoarseDelay : in.InputFineDelay;
            break;
        case mtFader:
            if (parameter != InParTalk && parameter != InParTalk2) break;
            keyTo(TalkDirectFrame->TalkToDirectButton);
            knob = TalkDirectFrame->TalkDirectGain;
            break;
        case mtPanner: {
            // While changes are copied to the folded members, the panner row drives nothing and is
            // freed below.
            if (CopyToFolded) break;
            TSurroundPanFrame& sp = *SurroundPanFrame;
            TBussRoutingFrame& r = *BussRoutingFrame;
            if (parameter == InParPanLR && spread && spread->DataRec.StereoMode > 1 &&
                (ConsoleMapGlobals().ConsoleRec.ExtraOptions & InStripAuxToFaderPan)) {
                // A spread stereo aux takes over the pan knob, and its row has no key. Setting the
                // flag by hand keeps the step below from freeing the knob again or giving row 2's
                // key to a console option.
                if (key) tSurfaceAssigner::UnassignSwitch(key);
                assigned = true;
                knob = AuxToFaderAuxSendPan ? static_cast<tIndicator32*>(AuxToFaderAuxSendPan)
                       : send                ? dynamic_cast<tIndicator32*>(send->SendComponents[asPan])
                                             : nullptr;
            } else if (sp.Visible()) {
                // Shift turns the left-right row into the LCR blend, with or without the surround
                // frame; DisplayRowLCD names it the same way.
                if (parameter == InParLCRBlend) keyTo(r.PanPosButton), knob = sp.LCRBlend;
                else if (parameter == InParPanFB) keyTo(r.PanPosButton), knob = sp.PanFBSlider;
                else if (parameter == InParLFE) keyTo(sp.SubRouteButton), knob = sp.SubLevel;
                else if (parameter == InParPanLR)
                    keyTo(r.PanPosButton), knob = shift ? static_cast<tIndicator32*>(sp.LCRBlend) : sp.Joystick;
            } else {
                if (parameter == InParLCRBlend) keyTo(r.PanPosButton), knob = r.LCRBlend;
                else if (parameter == InParPanLR)
                    keyTo(r.PanPosButton), knob = shift ? static_cast<tIndicator32*>(r.LCRBlend) : r.Panner;
            }
            break;
        }
        default: break;
    }
    if (assigned) {
        tSurfaceAssigner::AssignRotary(rotary, knob);
    } else {
        // Row 2's key may belong to a console option even when the row itself is empty, so it goes
        // through the option test instead of simply being freed.
        if (Row == 2) ConditionallyAssignRowSwitch(Surface, Row, nullptr, nullptr);
        else tSurfaceAssigner::UnassignSwitch(key);
        tSurfaceAssigner::AssignRotary(rotary, nullptr);
    }
    // 6. A send row's pre/post key stands raised while a surface key of the strip drives it.
    if (Row >= 1 && section) {
        // Looks at the keys of all three rows, not just this one, because another row may be the
        // one that drives the button.
        auto drivenByRow = [&](const tIndicator32* Button) {
            for (int32_t r = 1; r <= 3; ++r)
                if (const tSurfaceSwitch* k = section->GetChannelSwitch(r, nStrip); k && Button && k->Indicator() == Button)
                    return true;
            return false;
        };
        // Every visible send is gone through, so a button that has just lost its key drops back as
        // well as the new one being raised.
        for (const tSendRec& row : Sends)
            InStripRaisePrePost(row, drivenByRow(dynamic_cast<tIndicator32*>(row.SendComponents[asPrePost])));
    }
    // 7. The filter knobs light while the strip is selected or a row drives them.
    const bool highlighted = IsAssigned();
    // Only knobs showing glyph 0 are touched, so this step can light a knob but not dim one.
    // Dimming is left to SwitchAssignHighlight.
    for (tRotary32* f : {FiltersFrame->HiFilterFreq, FiltersFrame->LoFilterFreq})
        if (f->GlyphIndex() == 0)
            f->SetGlyphIndex(highlighted || GetRotaryAssigned(f->TagController) >= 0 ? 1 : 0);
    // 8. The channel meters as the bank keeps them.
    if (ChannelMetersVisible != ChannelMeterFrame->Visible()) DisplayChannelMeterFrame(ChannelMetersVisible);
}

// Steps through meters, gain and trim. Going up, the trim gives way to the gain, and from there
// the meters appear. Going down, the meters are hidden first, and the next step puts the trim on
// the row. A direction of 0 only assigns the row again.
void TInputChannelForm::ChangeTopRow(int32_t Row, int32_t Direction) {
    if (Row < 0 || Row > 3) return;
    const auto r = static_cast<size_t>(Row);
    const tIndicator32* trim = InputFrame->SmallInputTrim;
    const uint32_t trimID = trim->MessageHeader & 0xFFFFFFu;
    const bool showsTrim = (static_cast<uint32_t>(AssignedRowIDs[r]) & 0xFFFFFFu) == trimID;
    if (Direction < 0) {
        if (showsTrim) AssignedRowIDs[r] = static_cast<int32_t>(InputFrame->InputGain->MessageHeader & 0xFFFFFFu);
        else if (!ChannelMeterFrame->Visible()) DisplayChannelMeterFrame(true), ChannelMetersVisible = true;
    } else if (Direction > 0) {
        if (ChannelMeterFrame->Visible()) DisplayChannelMeterFrame(false), ChannelMetersVisible = false;
        else AssignedRowIDs[r] = static_cast<int32_t>(trimID);
    }
    AssignRow(Row);
    const uint8_t type = Session().ConsoleType;
    // On these console types row 0 keeps a copy of the row just changed, so both hold the same ID.
    if (type == 16 || (type >= 18 && type <= 20) || (type >= 22 && type <= 27)) AssignedRowIDs[0] = AssignedRowIDs[r];
    // A folded multi whose input module is not on top does not write the change back to the bank.
    if (!(InStripIsMulti(Channel) && !UnfoldedMulti && !(Channel->DataRec.MultiModulesOnTop & InTopInput)))
        UpdateBankRec();
}

// Passes the shift key on to whichever panel is open for this strip. While the sends or node panel
// is open the strip's own rows are not assigned again; otherwise all three are, so that their keys
// and knobs take up the shifted meaning.
void TInputChannelForm::SwitchShiftIndicators(bool ShiftPressed) {
    const tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS % ChannelFormScreens];
    if (TTouchForm* sends = screen.AuxSendsForm) {
        // The sends panel may belong to another strip, so it is told only when this form is its
        // main one.
        if (ExpandedFormCalls().AuxSendsMainChannelForm(*sends) == this)
            if (auto* f = dynamic_cast<TChannelForm*>(sends)) f->SwitchShiftIndicators(ShiftPressed);
    } else if (TTouchForm* node = screen.AuxNodeForm) {
        if (auto* f = dynamic_cast<TChannelForm*>(node); f && f->Channel == Channel) f->SwitchShiftIndicators(ShiftPressed);
    } else {
        for (int32_t row = 1; row <= 3; ++row) AssignRow(row);
    }
    if (IsAssigned()) AssignSendCol();
    // Goes by the state passed in, where AssignChannelMute asks for the shift state itself.
    BussRoutingFrame->HardMuteBevel->SetVisible(
        ShiftPressed && !(ConsoleMapGlobals().ConsoleRec.DisableOptions & InStripHardMuteDisabled));
}

void TInputChannelForm::SwitchAssignHighlight(bool Assigned) {
    TChannelForm::SwitchAssignHighlight(Assigned);
    // A filter knob stays lit after the strip loses the selection if a rotary still drives it. On
    // touch-turn surfaces the knobs always go dark.
    for (tRotary32* f : {FiltersFrame->HiFilterFreq, FiltersFrame->LoFilterFreq})
        f->SetGlyphIndex(!UsesTouchTurn && (Assigned || GetRotaryAssigned(f->TagController) >= 0) ? 1 : 0);
}

// ---- The processing section ----

void TInputChannelForm::AssignModuleControllers(int32_t Surface) {
    // Touch-turn surfaces do not use this per-control assignment, so nothing is bound or freed
    // there.
    if (UsesTouchTurn) return;
    tChannelSection* section = InStripSection(Surface);
    if (!section) return;
    const uint32_t top = InStripIsMulti(Channel) && !UnfoldedMulti ? Channel->DataRec.MultiModulesOnTop : 0xFFFFFFFFu;
    const uint16_t disabled = ConsoleMapGlobals().ConsoleRec.DisableOptions;
    // The alternate input is offered only on a mono channel whose input module is on top, and only
    // if the console has not disabled it.
    const bool altInput = (top & InTopInput) && Channel && Channel->DataRec.StereoMode == 1 && !(disabled & InStripAltInputDisabled);
    // Passing null frees the switch, here and in the calls below. Each control is handled on
    // either outcome, so it does not go on driving the strip selected before.
    tSurfaceAssigner::AssignSwitch(section->GetAltInputSwitch(), altInput ? InputFrame->AltInputButton : nullptr);
    AssignInputModuleControllers(Surface);
    const tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS % ChannelFormScreens];
    // While a node panel exists the EQ key is neither bound nor freed here.
    if (!screen.AuxNodeForm)
        tSurfaceAssigner::AssignSwitch(section->GetEQOnSwitch(), top & InTopEQ ? EQFrame->EQOnButton : nullptr);
    AssignDynamicsModuleControllers(Surface);
    tSurfaceAssigner::AssignSwitch(section->GetDirectSwitch(), top & InTopDirect ? BussRoutingFrame->DirectButton : nullptr);
    // One on-top bit covers both insert switches.
    const bool inserts = (top & InTopInserts) != 0;
    tSurfaceAssigner::AssignSwitch(section->GetInsertSwitch(0), inserts ? InsertAFrame->InsertButton : nullptr);
    tSurfaceAssigner::AssignSwitch(section->GetInsertSwitch(1), inserts ? InsertBFrame->InsertButton : nullptr);
    if (top & InTopJoystick) AssignChannelJoystick(Surface);
    else tSurfaceAssigner::AssignJoystick(section->GetJoystick(), nullptr);
    if (VantleViewFrame) tSurfaceAssigner::AssignSwitch(section->GetDynamicsDisplaySwitch(), VantleViewFrame->ToggleProcViewButton);
    AssignSendCol();
    tSurfaceAssigner::AssignSwitch(section->GetHardMuteSwitch(),
                                   disabled & InStripHardMuteDisabled ? nullptr : BussRoutingFrame->KillButton);
    tSurfaceAssigner::AssignSwitch(section->GetFullSafeSwitch(), BussRoutingFrame->SafeButton);
}

void TInputChannelForm::AssignInputModuleControllers(int32_t Surface) {
    tChannelSection* section = InStripSection(Surface);
    if (!section) return;
    // True except for a folded multi without its input module on top; every control below is then
    // freed.
    const bool on = !(InStripIsMulti(Channel) && !UnfoldedMulti) || (Channel->DataRec.MultiModulesOnTop & InTopInput);
    TInputFrame& in = *InputFrame;
    tSurfaceAssigner::AssignRotary(section->GetInputGainRotary(), on && in.InputGain->Visible() ? in.InputGain : nullptr);
    // The big trim is used when it is shown, else the small one, without a test of whether that
    // one is visible.
    tSurfaceAssigner::AssignRotary(section->GetInputTrimRotary(),
                                   !on ? nullptr : in.BigInputTrim->Visible() ? in.BigInputTrim : in.SmallInputTrim);
    tSurfaceAssigner::AssignSwitch(section->GetPolaritySwitch(), on ? in.PhaseTallyButton : nullptr);
    tSurfaceAssigner::AssignSwitch(section->GetGainTrackSwitch(),
                                   on && in.GainTrackButton->Visible() ? in.GainTrackButton : nullptr);
}

void TInputChannelForm::AssignDynamicsModuleControllers(int32_t Surface) {
    tChannelSection* section = InStripSection(Surface);
    if (!section) return;
    // An open node panel keeps the dynamics controls and their LCD as they are. One that is
    // already closing no longer holds them.
    if (const auto* node = dynamic_cast<const TChannelForm*>(ChannelFormGlobals().Screens[nWS % ChannelFormScreens].AuxNodeForm);
        node && !node->Closing)
        return;
    const bool on = !(InStripIsMulti(Channel) && !UnfoldedMulti) || (Channel->DataRec.MultiModulesOnTop & InTopDynamics);
    TCompressorFrame& comp = *CompressorFrame;
    TGateFrame& gate = *GateFrame;
    if (on) {
        tSurfaceAssigner::AssignSwitch(section->GetDynamicsOnSwitch(0), comp.CompOnButton);
        const bool desser = comp.IsDesser();
        tSurfaceAssigner::AssignRotary(section->GetDynamicsThreshRotary(0), desser ? comp.DesserThreshold : comp.CompThreshold);
        // A de-esser has a threshold but no gain, so the gain knob is freed instead of keeping its
        // last control.
        tSurfaceAssigner::AssignRotary(section->GetDynamicsGainRotary(), desser ? nullptr : comp.CompGain);
        tSurfaceAssigner::AssignSwitch(section->GetDynamicsOnSwitch(1), gate.GateOnButton);
        const tController* mode = gate.GateModeTallyButton->TagController;
        const bool branded = mode && mode->ID.Module == ModTamblorGateModule;
        tSurfaceAssigner::AssignRotary(section->GetDynamicsThreshRotary(1),
                                       gate.IsCompressor() && !branded ? gate.SCCompThreshold : gate.GateThreshold);
    } else {
        tSurfaceAssigner::AssignSwitch(section->GetDynamicsOnSwitch(0), nullptr);
        tSurfaceAssigner::AssignRotary(section->GetDynamicsThreshRotary(0), nullptr);
        tSurfaceAssigner::AssignRotary(section->GetDynamicsGainRotary(), nullptr);
        tSurfaceAssigner::AssignSwitch(section->GetDynamicsOnSwitch(1), nullptr);
        tSurfaceAssigner::AssignRotary(section->GetDynamicsThreshRotary(1), nullptr);
    }
    // The LCD is refreshed in both cases, after the keys and knobs have been settled.
    DisplaySelectedLCD(section->GetDynamicsLCD());
}

void TInputChannelForm::AssignChannelJoystick(int32_t Surface) {
    tChannelSection* section = InStripSection(Surface);
    // The joystick drives the first that applies: an outside frame's own joystick, the surround
    // joystick while that frame is visible, and otherwise the strip's panner.
    tSurfacePot* joystick = section ? section->GetJoystick() : nullptr;
    if (!joystick) return;
    if (ConsoleMapGlobals().ConsoleRec.DisableOptions & InStripJoystickDisabled) {
        tSurfaceAssigner::AssignJoystick(joystick, nullptr);
        return;
    }
    // A Meyer frame's joystick stays on the screen.
    if (ExternalFrame && ExternalFrame->Joystick && !dynamic_cast<TMeyerExternalFrame*>(ExternalFrame))
        tSurfaceAssigner::AssignJoystick(joystick, ExternalFrame->Joystick);
    else if (SurroundPanFrame->Visible())
        tSurfaceAssigner::AssignJoystick(joystick, SurroundPanFrame->Joystick);
    else
        tSurfaceAssigner::AssignJoystick(joystick, BussRoutingFrame->Panner);
}

// Renews just what depends on the dynamics, for use when a compressor or gate changes which
// control it shows: the rows that hold a dynamics ID, and the section's own knobs if the strip is
// selected.
void TInputChannelForm::RefreshDynamicsAssignment() {
    tChannelSection* section = InStripSection(nWS);
    for (int32_t row = 1; row <= 3 && section && nStrip >= 1 && nStrip <= 12; ++row) {
        const auto module = static_cast<uint8_t>(static_cast<uint32_t>(AssignedRowIDs[static_cast<size_t>(row)]) >> 8);
        if (module != mtDynamics && module != ModTamblorDynamics && module != ModTamblorGateModule) continue;
        const tSurfaceRotary* rotary = section->GetChannelRotary(row, nStrip);
        const TComponent* bound = rotary ? rotary->Bound<TComponent>() : nullptr;
        bool own = false;
        // Walks up the owners of the control that the knob drives. The row is assigned again only
        // if that control belongs to this strip, so a knob held by another form is left with it.
        for (const TComponent* c = bound ? bound->Owner() : nullptr; c && !own; c = c->Owner()) own = c == this;
        if (own) AssignRow(row);
    }
    if (IsAssigned()) {
        AssignDynamicsModuleControllers(nWS);
        if (AssignedToCentre()) AssignDynamicsModuleControllers(3);
    }
}

// ---- Texts of the touch-turn encoder ----

void TInputChannelForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) {
    // Both results are cleared first, so an ID that matches nothing below returns empty texts and
    // colour 0. The colour here is a full colour value, not the palette index that DisplayRowLCD
    // uses.
    Texts = {};
    Colour = 0;
    const auto parameter = static_cast<uint8_t>(ControlID);
    const auto module = static_cast<uint8_t>(ControlID >> 8);
    const auto band = static_cast<uint8_t>(ControlID >> 16);
    const bool shift = SecondFunctionActive(nWS);
    auto rgb = [](const tIndicator32* C) {
        // A missing control and one without a colour both give 0.
        const TColor c = C ? C->ActiveColour() : clNone;
        return c == clNone ? 0u : static_cast<uint32_t>(c);
    };
    auto palette = [](uint8_t Index) { return LCDPalette[Index]; };
    auto set = [&](const char* A, const char* B, const char* C) { Texts = {A, B, C}; };
    TInputFrame& in = *InputFrame;
    switch (module) {
        case mtInput:
        case mtBussTrim:
        case mtInputSocket:
            if (parameter == InParTrim) {
                set("INPUT", "TRIM", in.SmallInputTrim->Visible() ? "GAINTRACK" : "PHASE");
                Colour = rgb(in.BigInputTrim);
            } else if (parameter == InParGain) {
                set("INPUT", "GAIN", "PHASE"), Colour = rgb(in.InputGain);
            } else if (parameter == InParTube || parameter == InParTubeDrive) {
                set("TUBE", parameter == InParTube ? "BIAS" : "DRIVE", "ON/OFF");
                Colour = rgb(parameter == InParTube ? in.InputTubeBias : in.InputTubeDrive);
            }
            return;
        case mtAuxSend: {
            tConsole* console = Console();
            const tChannel* aux = console ? console->FindChannelID(static_cast<uint16_t>(ctAuxOutputs << 8 | band)) : nullptr;
            // A send whose aux cannot be found, or a strip without sends, keeps the cleared texts.
            if (!aux || Sends.empty()) return;
            Texts[0] = aux->DataRec.Title.str();
            if (shift) Texts[1] = aux->DataRec.StereoMode > 1 ? "PAN" : "LEVEL", Texts[2] = "POSITION";
            else if (parameter == InParPan) Texts[1] = "PAN";
            else Texts[1] = "LEVEL", Texts[2] = "ON/OFF";
            Colour = palette(InStripSendColour);
            return;
        }
        case mtDynamics:
            // Parameter 14 is told apart by its band: band 3 is the second dynamics unit and band
            // 0 the first. In other bands it keeps the blank texts.
            if (band == InGateBand && parameter == InParGateThreshold) set("DYN 2", "THRESH", "ON/OFF"), Colour = palette(InStripDyn2Colour);
            else if ((band == 0 && (parameter == 14 || parameter == InParAllThresholds)) || parameter == 65)
                set("DYN 1", "THRESH", "ON/OFF"), Colour = palette(InStripDyn1Colour);
            else if ((band == 0 && (parameter == 9 || parameter == InParAllGains)) || parameter == 77)
                set("DYN 1", "GAIN", "ON/OFF"), Colour = palette(InStripGainColour);
            return;
        case mtInputFilters:
        case 27:
            if (parameter != InParFilterFreq || band > 1) return;
            set("FILTERS", band == 0 ? "HI FREQ" : "LO FREQ", "ON/OFF");
            Colour = static_cast<uint32_t>((band == 0 ? FiltersFrame->HiFilterFreq : FiltersFrame->LoFilterFreq)->GradColour());
            return;
        case mtDelay:
            if (parameter != InParCoarseDelay && parameter != InParFineDelay) return;
            set("DELAY", parameter == InParCoarseDelay ? "COARSE" : "FINE", "ON/OFF");
            Colour = rgb(parameter == InParCoarseDelay ? in.InputCoarseDelay : in.InputFineDelay);
            return;
        case mtFader:
            if (parameter != InParTalk && parameter != InParTalk2) return;
            set("TALK", "LEVEL", "ON/OFF"), Colour = rgb(TalkDirectFrame->TalkDirectGain);
            return;
        case mtPanner:
            if (SurroundPanFrame->Visible()) {
                if (parameter == InParLCRBlend) set("PANNER", "LCRBLEND", "PAN POS");
                else if (parameter == InParPanFB) set("PANNER", "PAN F-B", "PAN POS");
                else if (parameter == InParLFE) set("PANNER", "LFE LEVEL", "LFE ON/OFF");
                else if (parameter == InParPanLR) set("PANNER", "PAN L-R", "PAN POS");
                else return;
            } else {
                if (parameter == InParLCRBlend) set("PANNER", "LCR BLEND", "PAN POS");
                else if (parameter == InParPanLR) set("PANNER", "PAN", "PAN POS");
                else return;
            }
            Colour = palette(InStripPannerColour);
            return;
        default: return;
    }
}

// ---- Processing view ----

void TInputChannelForm::SwitchProcessingView(bool ViewVantle) {
    SetProcessingView(ViewVantle);
    DisplayVantleProcessing(ViewVantle);
    const tChannelBankRec* bank = InStripBank(nWS);
    // The view is switched on the form in any case; the surface is assigned again only if this
    // form is the one on its strip.
    if (!bank || nStrip < 1 || nStrip > 12 || StripFormOn(nWS, nStrip) != this) return;
    // The selected strip also has to move the open panels to the new view, which AssignModules
    // does; another strip only renews its own controls.
    if (IsAssigned()) AssignModules();
    else ManualAssignment();
}

void ShowInputStripExternalFrames(tChannel& Channel, bool Visible) {
    if (!Channel.ChannelForms) return;
    // A strip's frame change may close forms: take the list first.
    std::vector<std::weak_ptr<bool>> alive;
    std::vector<TInputChannelForm*> strips;
    // The two lists are filled side by side, so each strip has its life token at the same index.
    for (tChannelView* view : *Channel.ChannelForms)
        if (auto* f = dynamic_cast<TInputChannelForm*>(view)) strips.push_back(f), alive.push_back(f->AliveToken());
    // Goes from the last strip to the first. The token is tested just before each call, because an
    // earlier strip's change may already have destroyed this one.
    for (size_t i = strips.size(); i-- > 0;)
        if (!alive[i].expired()) strips[i]->DisplayExternalFrame(Visible, true);
}

void SwitchUnfoldedMemberProcessingView(tChannel& Member, bool View) {
    if (!Member.ChannelForms) return;
    std::vector<TInputChannelForm*> strips;
    // Only strips that show the member of an unfolded multi are taken. They are gathered first, so
    // no iterator into the member's own list is held while the strips switch their view.
    for (tChannelView* view : *Member.ChannelForms)
        if (auto* f = dynamic_cast<TInputChannelForm*>(view); f && f->UnfoldedMulti) strips.push_back(f);
    for (TInputChannelForm* f : strips) f->SwitchProcessingView(View);
}

} // namespace zx
