// The strip's colour LCD on its surface and the LCD button under it: what they show and do for
// each of the surface's LCD functions, their colours, the processing section's LCD and the LCD
// meters.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/ChannelCopy.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/Module.h"
#include "modules/ControlGroup.h"
#include "modules/FaderModule.h"
#include "modules/SendModules.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/ScreenLCD.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FaderFrame.h"
#include "ui/Meters32.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// The LCD palette's colours the strips use.
constexpr uint8_t lcdSoloOff = 3, lcdNodalSolo = 5, lcdSoloChoice = 6, lcdAuxOn = 18, lcdCaption = 22,
                  lcdUnselected = 23, lcdSelected = 24, lcdGang = 25, lcdCopy = 16, lcdMultiSetup = 17,
                  lcdCreateMulti = 18, lcdOptionOn = 10, lcdOptionOff = 8, lcdCGOn = 15, lcdCGOff = 12,
                  lcdJoinOn = 25, lcdJoinOff = 14;
// The row handed to the drawing calls when a bottom line is present. The large layout without a
// bottom line passes 0 instead.
constexpr int32_t SeparatorRow = 16;
// What a solo shows, by the console's misc options.
constexpr uint16_t SoloShowsOutputs = 0x04, SoloShowsInserts = 0x08, SoloShowsAllAuxSends = 0x100;
// A multi made on an empty strip: "Create MultiChannel" with its mode.
constexpr uint16_t CreateMultiCommand = 407, CreateMultiSubID = 10;
constexpr int32_t NewMultiMode = 10;

// The LCD colour of each channel kind 1..24.
constexpr uint8_t KindLCDColours[24] = {20, 20, 20, 20, 19, 2, 18, 23, 14, 12, 4, 14,
                                        24, 10, 22, 7, 11, 26, 0, 19, 19, 19, 19, 0};

// Kinds count from 1 and the table from 0, so kind 5 reads entry 4 and gives 19. A kind outside
// 1..24, such as the 0 of an empty strip, gives colour 0.
uint8_t KindColour(uint8_t Kind) { return Kind >= 1 && Kind <= 24 ? KindLCDColours[Kind - 1] : 0; }

// The captions of functions 6 and 7 (strips 4..9) and 8 (strips 7..11).
std::string CaptionOf(uint8_t Function, int32_t Strip) {
    // One word stands on each strip so that the row reads as a sentence. Copying to a bank shares
    // the words of copying from one and swaps the last, on strip 9, for "TO". Clearing puts "YES"
    // on strip 10 and "NO" on 11, the two strips LCDButtonPressed accepts. Other strips get an
    // empty text, which blanks their LCD.
    static const char* const Copy[] = {"PRESS", "A  BANK", "BUTTON", "FOR", "COPYING", "FROM"};
    static const char* const Clear[] = {"CONFIRM", "CLEAR", "BANK:", "YES", "NO"};
    if (Function == ffCopyBankFrom || Function == ffCopyBankTo) {
        if (Strip == 9 && Function == ffCopyBankTo) return "TO";
        return Strip >= 4 && Strip <= 9 ? Copy[Strip - 4] : "";
    }
    return Strip >= 7 && Strip <= 11 ? Clear[Strip - 7] : "";
}

// Null when there is no surface object; the callers test the section before they ask it for an
// LCD.
tSurfaceSection* FaderSection(int32_t Surface) {
    tSurface* s = GlobalSurface();
    return s ? s->GetFaderSection(Surface) : nullptr;
}

uint8_t& SurfaceFunction(int32_t Surface) {
    return FaderFunctionState().FaderFunction[static_cast<size_t>(Surface) % FaderFunctionSurfaces];
}
// The function a surface goes back to. Copy and multi setup use it for strips they cannot take,
// and the clearing of a bank when it ends.
uint8_t ReturnFunction(int32_t Surface) {
    return FaderFunctionState().SavedFunction[static_cast<size_t>(Surface) % FaderFunctionSurfaces];
}

bool SurfaceUnfolded(int32_t Surface) {
    // Surface numbers run from 1 to the surface count. A number outside that range counts as
    // folded and is not looked up.
    const TSurfaceForm* f = Surface >= 1 && Surface <= Globals().SurfaceCount ? SurfaceFormOf(Surface) : nullptr;
    return f && f->Unfolded();
}

bool IsOn(const tController* C) { return C && C->OutputValue != 0; }

bool StripSelected(int32_t Strip) {
    // One bit per strip, set and cleared by LCDButtonPressed while faders are being assigned:
    // strip 3 is bit 3, mask 8. The range check keeps the shift inside the 16 bits.
    return Strip >= 0 && Strip <= 15 && (FaderFunctionState().PendingStrips >> Strip & 1) != 0;
}

// The module that carries a kind's strip controls (fader, solo, gang ...): 12, 16 or 20.
uint32_t FaderModuleHeader(uint8_t Kind, uint8_t Parameter) {
    // The module goes into the second byte and the parameter into the lowest: module 12 with
    // parameter 3 gives 0x0C03. The upper half stays 0; where another channel than the strip's own
    // is meant, the caller puts that channel's ID there.
    return uint32_t{MasterChannelTypeOf(Kind)} << 8 | Parameter;
}

bool StripKind(uint8_t Kind) { return (Kind >= 1 && Kind <= 6) || Kind == 16; }

// The open multi setup form takes the channel as a member (never its own channel).
bool MultiSetupTakes(tChannel* Channel) {
    // An empty strip or a closed setup form gives false, which makes the strip fall back to the
    // surface's saved function.
    if (!Channel) return false;
    TTouchForm* setup = ExpandedFormCalls().MultiSetupForm();
    return setup && ExpandedFormCalls().MultiSetupCanSelectChannel(*setup, *Channel);
}

bool CopyKinds(uint8_t A, uint8_t B, std::initializer_list<uint8_t> Together) {
    // Two kinds match when they are equal or when both are in the list: with auxes and groups
    // listed, an aux can be copied to a group, but an input just to another input.
    const auto in = [&Together](uint8_t k) { return std::find(Together.begin(), Together.end(), k) != Together.end(); };
    return A == B || (in(A) && in(B));
}

// The open copy panel may pick the strip's channel: another channel of its kind.
bool CopyPicks(const tChannel* StripChannel, const tChannel* Shown, std::initializer_list<uint8_t> Together) {
    const TChannelCopyForm* f = ChannelCopyForm();
    // Without an open copy panel that holds a channel there is nothing to copy, and the solo strip
    // never takes part.
    if (!f || !f->Channel || !StripChannel || StripChannel->ChannelGroup() == ctSolo) return false;
    const tChannel* copy = f->Channel;
    if (copy == Shown) return false;
    // A multi copied in folded form counts as its on-top member too, so a strip showing that
    // member is refused as the source itself.
    if (f->CopyToFolded && copy->ChannelGroup() == ctMultis)
        if (const tChannel* top = GetMultiMember(*copy, copy->DataRec.OnTopIndex); top && top == Shown) return false;
    return CopyKinds(StripChannel->ChannelGroup(), copy->ChannelGroup(), Together);
}

} // namespace

// Says whether the surface's LCD function applies to this strip. Where it does not, the assigning,
// drawing and pressing methods mostly treat the strip as being in solo, so a changed rule here
// changes all three together.
bool TChannelForm::ChannelLCDFunctionValid(int32_t Surface, int32_t Strip) const {
    const uint8_t kind = Channel ? Channel->ChannelGroup() : 0;
    // A stereo leg is a buss, or an unfolded channel of kind 5 or 6 with more than one leg. The
    // functions that assign or swap faders and the joining of control groups refuse these.
    const bool stereoLeg = Channel && ((Channel->DataRec.StereoMode > 1 && (kind == 5 || kind == 6) && !CopyToFolded) ||
                                       kind == ctBusses);
    const bool multiMember = Channel && Channel->DataRec.MultiChannelID != 0;
    // An empty strip on an unfolded surface starts as invalid. The cases below can turn a true
    // into false, but just one, creating a multi, sets the result anew.
    bool result = !(!Channel && SurfaceUnfolded(Surface));
    switch (SurfaceFunction(Surface)) {
        case ffSoloChoice:
            if (!StripKind(kind) || (ConsoleMapGlobals().ConsoleRec.ExtraOptions & 8)) result = false;
            break;
        case ffGang:
            if (!StripKind(kind) || multiMember || Strip > 12) result = false;
            break;
        case ffAssignFaders: case ffUnassignFaders:
            if (stereoLeg || Strip > 12) result = false;
            break;
        case ffJoinCG:
            if (kind == ctSolo || kind == 12 || stereoLeg) result = false;
            // 255 means that no control group has been selected yet. Until then the group strips
            // alone stay valid, since one of them has to be pressed first.
            if (kind != ctControlGroups && ControllerTextSettings().SelectedControlGroup == 255) result = false;
            // A multi without members has no fader whose membership could be changed.
            if (kind == ctMultis && Channel && GetMultiCount(*Channel) == 0) result = false;
            break;
        case ffChannelCopy:
            if (!CopyPicks(Channel, Channel, {ctAuxOutputs, ctGroupOutputs, ctMatrixOutputs})) result = false;
            break;
        case ffMultiSetup:
            if (!MultiSetupTakes(Channel)) result = false;
            break;
        case ffAssignTarget: case ffSwapFaders:
            if (stereoLeg || Strip > 12 || SurfaceUnfolded(Surface)) result = false;
            break;
        case ffMoveFaders:
            if (Strip > 12) result = false;
            break;
        // Overwrites the result instead of narrowing it, so an empty strip qualifies on an
        // unfolded surface as well.
        case ffCreateMulti: result = Channel == nullptr; break;
        case ffAutomation:
            if (!StripKind(kind)) result = false;
            break;
        case 18:
            if (kind == ctMultis || !Channel || multiMember || Strip > 12) result = false;
            break;
        case ffJoinGroups:
            // Inputs may join, and so may a group as long as it is not among the selected groups,
            // which keeps a group from being joined to itself.
            if (!(kind == ctInputs ||
                  (kind == ctGroupOutputs && !ControllerTextSettings().GroupSendSelection.test(Channel->ChannelNumber()))))
                result = false;
            break;
        default: break;
    }
    return result;
}

// Connects the strip's LCD texts and LCD button to what the surface's function needs, then draws
// the LCD. Strips count from 1 and the surface's LCDs from 0, so strip 0 has none and is turned
// away.
void TChannelForm::AssignChannelLCD(int32_t Surface, int32_t Strip) {
    tSurfaceSection* f = FaderSection(Surface);
    if (!f || Strip < 1) return;
    tSurfaceLCD* lcd = f->GetChannelLCD(Strip - 1);
    tSurfaceSwitch* button = f->GetSoloSwitch(Strip - 1);
    tPXButton32* key = MainFaderFrame ? MainFaderFrame->LCDButton : nullptr;
    if (lcd) SetScreenComponent(lcd, key);
    const uint8_t function = SurfaceFunction(Surface);
    // Sends on faders: the aux-to-masters form owns the LCD.
    if (ChannelFormGlobals().Screens[static_cast<size_t>(Surface) % ChannelFormScreens].AuxToMastersForm &&
        function == ffSolo) {
        AssignChannelAuxSends(Strip);
        return;
    }
    // The function the strip will really use. An empty strip keeps the surface's function here,
    // and the cases below release its LCD or bind it without names.
    uint8_t fn = function;
    const uint8_t kind = Channel ? Channel->ChannelGroup() : 0;
    if (Channel) {
        if (fn == ffChannelCopy) {
            // The solo strip falls back to solo while copying; another strip that cannot be picked
            // returns to the surface's saved function.
            if (kind == ctSolo) fn = ffSolo;
            else if (!CopyPicks(Channel, GetOnTopChannel(), {ctAuxOutputs, ctGroupOutputs, ctBusses, ctMatrixOutputs}))
                fn = ReturnFunction(Surface);
        } else if (fn == ffMultiSetup) {
            if (!MultiSetupTakes(Channel)) fn = ReturnFunction(Surface);
        } else if (!ChannelLCDFunctionValid(Surface, Strip)) fn = ffSolo;
    }
    // Lets go of the three texts and the switch before blanking, so a later change of a label or
    // button no longer reaches this LCD.
    auto release = [&] {
        for (int32_t t = 1; t <= 3; ++t) tSurfaceAssigner::AssignLCD(lcd, t, nullptr);
        if (button) tSurfaceAssigner::AssignSwitch(*button, nullptr);
        ClearLCD(lcd);
    };
    // Text 1 is the status, 2 the name and 3 the button's own text. The surface switch is tied to
    // the same screen button, so both act alike.
    auto bindTexts = [&] {
        if (MainFaderFrame) {
            tSurfaceAssigner::AssignLCD(lcd, 1, MainFaderFrame->StatusLabel);
            tSurfaceAssigner::AssignLCD(lcd, 2, ChannelLabel);
            tSurfaceAssigner::AssignLCD(lcd, 3, key);
        }
        if (button) tSurfaceAssigner::AssignSwitch(*button, key);
    };
    // For functions whose button text is a fixed word: the status and name are bound, or unbound
    // for an empty strip, and the third text is not touched.
    auto bindNames = [&](bool WithChannel) {
        tSurfaceAssigner::AssignLCD(lcd, 1, WithChannel && MainFaderFrame ? MainFaderFrame->StatusLabel : nullptr);
        tSurfaceAssigner::AssignLCD(lcd, 2, WithChannel ? ChannelLabel : nullptr);
        if (button) tSurfaceAssigner::AssignSwitch(*button, key);
    };
    // Without a fader frame there is no button to bind, so the LCD is released and then drawn from
    // the channel alone. Function 13 keeps what is bound, here as in its case below.
    if (!key) {
        if (fn != 13) release();
        DisplayChannelLCD(Surface, Strip);
        return;
    }
    auto reconnect = [&](uint32_t Header) { ReconnectControl(*key, Header); };
    switch (fn) {
        case ffLCDMenu:
            release();
            DisconnectControl(*key);
            break;
        case ffSolo:
            if (!Channel) {
                release();
                break;
            }
            // The range of the button is set before it is connected, so the value its controller
            // brings meets the right range. The other cases keep this order.
            key->SetCurveMax(0);
            // The solo strip uses parameter 3 of module 23, and kind 12 has nothing to solo, so
            // its button is disconnected and set to 0. Other kinds use parameter 3 of their own
            // fader module.
            if (kind == ctSolo) reconnect(uint32_t{23} << 8 | 3);
            else if (kind == 12) {
                DisconnectControl(*key);
                key->SetValue(0);
            } else reconnect(FaderModuleHeader(kind, 3));
            bindTexts();
            break;
        case ffSoloChoice:
            if (!Channel) {
                release();
                break;
            }
            // This choice needs a range of 2, where the plain on and off functions set 0. It works
            // on parameter 11 of the fader module.
            key->SetCurveMax(2);
            if (kind == 12) DisconnectControl(*key);
            else reconnect(FaderModuleHeader(kind, 11));
            bindTexts();
            break;
        case ffGang: {
            if (!Channel) {
                release();
                break;
            }
            key->SetCurveMax(0);
            uint32_t header = FaderModuleHeader(kind, 5);
            if (kind == ctMultis)
                if (const tChannel* top = GetMultiMember(*Channel, Channel->DataRec.OnTopIndex))
                    header = uint32_t{top->DataRec.ID} << 16 | uint32_t{mtFader} << 8 | 5;
            reconnect(header);
            bindTexts();
            break;
        }
        // These functions act on strips, not on a parameter, so the button is cut off from its
        // controller and its header cleared; a press then changes no channel value. The button
        // shows whether the strip is among the pending ones.
        case ffAssignFaders: case ffSwapFaders: case ffMoveFaders:
            DisconnectControl(*key);
            key->MessageHeader = 0;
            key->SetValue(Strip <= 15 && StripSelected(Strip) ? 1 : 0);
            key->SetCurveMax(0);
            bindNames(Channel != nullptr);
            break;
        case ffUnassignFaders:
            if (!Channel) {
                release();
                break;
            }
            DisconnectControl(*key);
            key->MessageHeader = 0;
            key->SetValue(0);
            key->SetCurveMax(1);
            bindNames(true);
            // The third text is unbound after the names are bound, because the drawing puts a
            // fixed "UNASSIGN" in its place and a bound button text could overwrite it.
            tSurfaceAssigner::AssignLCD(lcd, 3, nullptr);
            break;
        case ffCopyBankFrom: case ffCopyBankTo: case ffClearBank:
            // The captions use strips 1 to 12; strips beyond that keep their bindings.
            if (Strip > 12) break;
            DisconnectControl(*key);
            key->MessageHeader = 0;
            key->SetValue(0);
            key->SetCurveMax(1);
            for (int32_t t = 1; t <= 3; ++t) tSurfaceAssigner::AssignLCD(lcd, t, nullptr);
            // In the question about clearing a bank, strips 10 and 11 alone keep their switch, for
            // yes and no. On the other strips the switch is unbound, so pressing a caption does
            // nothing.
            if (button) tSurfaceAssigner::AssignSwitch(*button, fn == ffClearBank && (Strip == 10 || Strip == 11) ? key : nullptr);
            break;
        case ffJoinCG: {
            if (!Channel || !Channel->FaderModule) {
                release();
                break;
            }
            uint32_t header = FaderModuleHeader(kind, 23);
            if (kind != ctControlGroups) {
                // The join parameter does not follow the selected control group by itself. Its
                // value is set from the channel's membership first, so that the button connected
                // below starts out right.
                const uint8_t joining = ControllerTextSettings().SelectedControlGroup;
                auto prime = [joining](tChannel& C) {
                    tController* join = C.FaderModule ? C.FaderModule->FindController(0, 23) : nullptr;
                    // The check against 48 comes first because 255, no group selected, lies
                    // outside the membership set; it counts as not a member.
                    const bool member = joining < 48 && C.DataRec.ControlGroups.test(joining);
                    if (join) join->SetOutputValue(false, true, member ? 1.0f : 0.0f);
                };
                if (kind == ctMultis) {
                    for (int32_t m = 1; m < GetMultiCount(*Channel); ++m)
                        if (tChannel* member = GetMultiMember(*Channel, m)) prime(*member);
                    if (const tChannel* top = GetMultiMember(*Channel, Channel->DataRec.OnTopIndex))
                        header = uint32_t{top->DataRec.ID} << 16 | uint32_t{mtFader} << 8 | 23;
                } else {
                    prime(*Channel);
                    // A wide channel's further legs have join parameters of their own and are set
                    // as well: with BussID 1792 and two legs, the channel itself is done above and
                    // 1793 here. A leg that is not found is skipped.
                    if ((kind == 5 || kind == 6) && Channel->DataRec.StereoMode > 1)
                        for (int32_t leg = 1; leg < Channel->DataRec.StereoMode; ++leg)
                            if (tConsole* console = Console())
                                if (tChannel* l = console->FindChannelID(static_cast<uint16_t>(Channel->DataRec.BussID + leg)))
                                    prime(*l);
                }
            }
            key->SetCurveMax(0);
            reconnect(header);
            bindTexts();
            break;
        }
        case ffChannelCopy: case ffMultiSetup:
            if (!Channel || !Channel->FaderModule) {
                release();
                break;
            }
            key->SetCurveMax(0);
            // Copying and multi setup share parameter 238 of the fader module as their button.
            reconnect(FaderModuleHeader(kind, 238));
            bindTexts();
            break;
        // The strip can be a target, so the button is plain and starts at 0; an empty strip is
        // allowed and just has no names.
        case ffAssignTarget:
            DisconnectControl(*key);
            key->MessageHeader = 0;
            key->SetValue(0);
            key->SetCurveMax(0);
            bindNames(Channel != nullptr);
            break;
        case 13: break;
        case ffCreateMulti:
            release();
            // The release above also unbinds the switch, so it has to be bound again afterwards;
            // without this the empty strip could not be pressed.
            if (button) tSurfaceAssigner::AssignSwitch(*button, key);
            break;
        case ffAutomation:
            if (!Channel || !Channel->FaderModule || !(StripKind(kind) || kind == ctControlGroups)) {
                release();
                break;
            }
            // The range of 6 covers the automation modes that LCDButtonPressed steps through.
            key->SetCurveMax(6);
            reconnect(uint32_t{10} << 8 | 3);
            bindTexts();
            break;
        case 18: case ffJoinGroups: {
            if (!Channel) {
                release();
                break;
            }
            key->SetCurveMax(0);
            // Function 18 uses parameter 223 of the strip's own fader module, joining groups
            // parameter 222 of module 3.
            uint32_t header = fn == 18 ? FaderModuleHeader(kind, 223) : uint32_t{3} << 8 | 222;
            if (kind == ctMultis)
                if (const tChannel* top = GetMultiMember(*Channel, Channel->DataRec.OnTopIndex))
                    header = uint32_t{top->DataRec.ID} << 16 | (fn == 18 ? uint32_t{mtFader} << 8 | 223 : header);
            reconnect(header);
            bindTexts();
            break;
        }
        default: break;
    }
    // Drawing comes last because it reads the bound status text and the button's controller, both
    // of which may have just changed.
    DisplayChannelLCD(Surface, Strip);
}

// Meant for a strip whose solo is on: one aux send with its node solo on is enough for the nodal
// colour, otherwise the plain solo colour is given.
uint8_t TChannelForm::GetSoloLCDColour() const {
    if (Channel)
        for (const tModule* m : *Channel)
            if (const auto* send = dynamic_cast<const tAuxSendModule*>(m); send && IsOn(send->NodeSoloControl))
                return lcdNodalSolo;
    return lcdSoloOff;
}

// The strip's colour while it is not in solo. The first rule that applies wins: empty strip, sends
// on faders, theatre option off, no audio or input route, then fader and mutes.
uint8_t TChannelForm::GetChannelLCDColour() const {
    if (!Channel) return 0;
    uint8_t kind = Channel->ChannelGroup();
    // A buss has no colour of its own kind here; it takes that of the channel it belongs to.
    if (kind == ctBusses) kind = Channel->MainChannelGroup();
    const tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS % ChannelFormScreens];
    if (IsAuxToFadersEnabled(*Channel) || screen.AuxToMastersForm) return lcdAuxOn;
    // Outside theatre use the colour depends on the kind alone. Kinds 12 and 13 and the multis
    // keep theirs in either case and do not show a lowered fader or a mute.
    if (!ConsoleMapGlobals().TheatreFlag || kind == 12 || kind == 13 || kind == ctMultis) return KindColour(kind);
    if (Channel->nAudioChannel == -1 || (kind == ctInputs && static_cast<int32_t>(Channel->DataRec.InputRoute) <= 0))
        return 0;
    const uint8_t off = Globals().FaderOffLCDColour;
    // A setting of 255 switches the fader-off colour off, and the kind's colour stays whatever the
    // fader does.
    if (off == 255) return KindColour(kind);
    constexpr float FaderOff = -90.0f;
    if (kind == ctControlGroups) {
        const auto* group = dynamic_cast<const tControlGroup*>(Channel->FaderModule);
        const bool faded = group && group->FaderControl && group->FaderControl->OutputValue < FaderOff;
        // For a control group, either its fader below -90 or its mute is enough. Exactly -90 does
        // not count as off.
        return faded || (group && IsOn(group->MuteControl)) ? off : KindColour(kind);
    }
    // The on-top member answers for a strip, so the fader and mutes read here are those the user
    // sees on it.
    const tChannel* top = GetOnTopChannel();
    if (!top) return 0;
    const auto* fader = dynamic_cast<const tFaderModule*>(top->FaderModule);
    if (!fader) return KindColour(kind);
    // The level of the VCA counts as much as the channel's own fader: one of them below -90 turns
    // the strip to the off colour, and so does any one of the three mutes.
    const bool faded = (fader->VCAControl && fader->VCAControl->OutputValue < FaderOff) ||
                       (fader->FaderControl && fader->FaderControl->OutputValue < FaderOff);
    const bool muted = (fader->ChannelMuteControl && fader->ChannelMuteControl->Value != 0) ||
                       (fader->HardMuteControl && fader->HardMuteControl->Value != 0) ||
                       (fader->VCAMuteControl && fader->VCAMuteControl->Value != 0);
    return faded || muted ? off : KindColour(kind);
}

// Builds three lines, status, name and button text, and draws them as the strip's function asks.
// It binds nothing and can be called again whenever a value changes; the bindings AssignChannelLCD
// made are what it reads.
void TChannelForm::DisplayChannelLCD(int32_t Surface, int32_t Strip) {
    tSurfaceSection* f = FaderSection(Surface);
    tSurfaceLCD* lcd = f && Strip >= 1 ? f->GetChannelLCD(Strip - 1) : nullptr;
    if (!lcd) return;
    const uint8_t kind = Channel ? Channel->ChannelGroup() : 0;
    tPXButton32* key = MainFaderFrame ? MainFaderFrame->LCDButton : nullptr;
    const tController* keyController = key ? key->TagController : nullptr;
    // The top line: the status label's controller text, else its caption.
    std::string top;
    // A status label tied to a controller gives that controller's current text, which can be newer
    // than the caption; the caption serves when there is no controller.
    if (const auto* status = lcd->BoundText<tPXLabel32>(0)) {
        top = status->TagController ? GetStringValue(*status->TagController, false, status->TagController->OutputValue).str()
                                    : status->Caption();
    }
    // IDs 1280 to 1791 are 0x0500 to 0x06FF, the channel types 5 and 6. Unfolded, the strip shows
    // the left leg of the wide channel, and both the status and the name say so.
    if (Channel && Channel->DataRec.ID >= 1280 && Channel->DataRec.ID <= 1791 && Channel->DataRec.StereoMode > 1 &&
        !CopyToFolded) {
        // Bytes above 128 at the end of the status stay at the end, so the mark goes in before
        // them: "ON" followed by two such bytes becomes "ON -- L" and then the two bytes. Without
        // any, the mark is simply appended.
        size_t at = top.size();
        while (at > 0 && static_cast<uint8_t>(top[at - 1]) > 128) --at;
        top.insert(at, " -- L");
    }
    std::string name = Channel ? Channel->DataRec.Title.str() : std::string();
    if (Channel && (kind == 5 || kind == 6) && Channel->DataRec.StereoMode > 1 && !CopyToFolded) name += " L";

    // The fallback is worked out again instead of being handed over, so a redraw alone follows a
    // changed function. Here it covers empty strips too: where the function does not apply they
    // end in the solo case, which blanks the LCD.
    uint8_t fn = SurfaceFunction(Surface);
    if (fn == ffChannelCopy) {
        if (!CopyPicks(Channel, Channel, {ctAuxOutputs, ctGroupOutputs, ctMatrixOutputs})) fn = ReturnFunction(Surface);
    } else if (fn == ffMultiSetup) {
        if (!MultiSetupTakes(Channel)) fn = ReturnFunction(Surface);
    } else if (!ChannelLCDFunctionValid(Surface, Strip)) fn = ffSolo;

    const tChannelFormScreen& screen = ChannelFormGlobals().Screens[static_cast<size_t>(Surface) % ChannelFormScreens];
    const bool auxToFaders = Channel && IsAuxToFadersEnabled(*Channel);
    // With sends on faders the status gives way to the name of the aux being sent to, so the user
    // sees what the fader controls. This goes before the aux-to-masters form, which fills the line
    // in the same way.
    if (auxToFaders) {
        const tController* active = ModuleRefs().AuxSendsToFadersController;
        const tChannel* aux = active ? active->GetChannel() : nullptr;
        if (aux) top = aux->DataRec.Title.str();
    } else if (screen.AuxToMastersForm && screen.AuxToMastersForm->Channel) {
        top = screen.AuxToMastersForm->Channel->DataRec.Title.str();
    }
    const std::string bottom = keyController ? SwitchValueString(*keyController).str() : std::string();
    const bool keyOn = IsOn(keyController);
    auto draw = [&](uint8_t Colour) {
        DrawChannelLCD(*lcd, top, name, bottom, SeparatorRow, Colour, false, true, false, false);
    };
    auto drawText = [&](const std::string& Bottom, uint8_t Colour) {
        DrawChannelLCD(*lcd, top, name, Bottom, SeparatorRow, Colour, false, true, false, false);
    };
    switch (fn) {
        case ffSolo: {
            if (!Channel) {
                ClearLCD(lcd);
                break;
            }
            // Either bit of 0x11 asks for the large name, and 0x10 also drops the button text:
            // 0x01 is large with three lines, 0x10 and 0x11 large without the last. Strips with
            // sends on faders keep the normal size, as they need all the lines.
            const uint8_t options = ConsoleMapGlobals().ConsoleRec.LCDoptions;
            const bool onMasters = auxToFaders || screen.AuxToMastersForm;
            const bool large = (options & 0x11) != 0 && !onMasters;
            // Kept so that CheckLCDColour can tell later whether the colour has changed since this
            // drawing.
            LastLCDOffColour = GetChannelLCDColour();
            const uint8_t solo = keyOn ? GetSoloLCDColour() : 0;
            const uint8_t colour = keyOn ? solo : LastLCDOffColour;
            if (large && (options & 0x10))
                DrawChannelLCD(*lcd, top, name, "", 0, colour, true, true, false, false);
            else
                DrawChannelLCD(*lcd, top, name, bottom, SeparatorRow, colour, large, true, false, onMasters);
            // The border keeps the channel's colour during a solo while the background takes the
            // solo colour, so the kind of strip stays recognisable. Without a solo the background
            // is 0.
            SetLCDBorderColourIndex(lcd, GetChannelLCDColour(), true);
            SetLCDBackgroundColourIndex(lcd, solo, true);
            break;
        }
        case ffSoloChoice: if (Channel) draw(lcdSoloChoice); else ClearLCD(lcd); break;
        case ffGang: if (Channel) draw(lcdGang); else ClearLCD(lcd); break;
        case ffChannelCopy: if (Channel && Channel->FaderModule) draw(lcdCopy); else ClearLCD(lcd); break;
        case ffMultiSetup: if (Channel && Channel->FaderModule) draw(lcdMultiSetup); else ClearLCD(lcd); break;
        case ffAssignFaders:
            // The colour alone tells which strips are pending; an empty strip can be chosen as
            // well and gets the colour without any text.
            if (Channel) drawText("ASSIGN", StripSelected(Strip) ? lcdSelected : lcdUnselected);
            else DrawChannelLCD(*lcd, "", "", "", SeparatorRow, StripSelected(Strip) ? lcdSelected : lcdUnselected,
                                false, true, false, false);
            break;
        case ffUnassignFaders: drawText("UNASSIGN", lcdUnselected); break;
        case ffAssignTarget:
            if (Channel) drawText("TO BANK", lcdSelected);
            else DrawChannelLCD(*lcd, "", "", "", SeparatorRow, 0, false, true, false, false);
            break;
        // The strip that waits for its swap partner is the one in SwapForm, and it is the only one
        // drawn as selected.
        case ffSwapFaders: drawText("SWAP", FaderFunctionState().SwapForm == this ? lcdSelected : lcdUnselected); break;
        case ffMoveFaders:
            if (Channel) drawText("MOVE >>", lcdUnselected);
            else DrawChannelLCD(*lcd, "", "", "", SeparatorRow, lcdUnselected, false, true, false, false);
            break;
        case ffCopyBankFrom: case ffCopyBankTo: case ffClearBank: {
            if (Strip > 12) break;
            // The two answers are drawn as buttons with a colour of their own, to set them apart
            // from the words of the question.
            const bool confirm = fn == ffClearBank && (Strip == 10 || Strip == 11);
            const std::string caption = CaptionOf(fn, Strip);
            if (caption.empty()) {
                ClearLCD(lcd);
                break;
            }
            DisplayLCDCaption(*lcd, caption, !confirm);
            if (confirm) SetLCDColourIndex(lcd, lcdCaption, true, true);
            break;
        }
        case ffJoinCG:
            if (!Channel || !Channel->FaderModule) break;
            // A control group's strip shows whether its own button is on. The other strips keep
            // one text colour and tell by their background whether they belong to the selected
            // group.
            if (kind == ctControlGroups) draw(keyOn ? lcdCGOn : lcdCGOff);
            else {
                draw(lcdCGOn);
                SetLCDBackgroundColourIndex(lcd, keyOn ? lcdJoinOn : lcdJoinOff, true);
            }
            break;
        case ffCreateMulti:
            DisplayLCDCaption(*lcd, "CREATE_MULTI", false);
            SetLCDColourIndex(lcd, lcdCreateMulti, true, true);
            break;
        case ffAutomation: {
            // Modes up to 1 keep the strip's normal colour, 2 gets the colour of nodal solo and
            // higher modes colour 1. The rounding guards against a stored value slightly off a
            // whole number. Without a controller the mode counts as 0.
            const int32_t mode = keyController ? static_cast<int32_t>(std::nearbyint(keyController->OutputValue)) : 0;
            draw(mode <= 1 ? GetChannelLCDColour() : mode == 2 ? lcdNodalSolo : 1);
            break;
        }
        case 18: case ffJoinGroups: draw(keyOn ? lcdOptionOn : lcdOptionOff); break;
        default: break;
    }
    // The double mark has to be looked for first, since a search for one mark finds it in "!!"
    // too.
    DisplayLCDSubText(*lcd, top.find("!!") != std::string::npos ? "!!" : top.find('!') != std::string::npos ? "!" : "");
    // Drawing may have covered the meters, so both kinds of level are marked for sending again at
    // the next service.
    UpdateLcdMeters();
}

// Draws a strip that stands on a master fader. The look is that of the solo function, whatever
// function the surfaces have; the texts are not bound here, just read.
void TChannelForm::DisplayMasterFaderChannelLCD(int32_t MasterIndex) {
    tSurface* surface = GlobalSurface();
    tMasterSection* master = surface ? surface->MasterSection() : nullptr;
    tSurfaceLCD* lcd = master ? master->GetMasterChannelLCD(MasterIndex) : nullptr;
    if (!lcd) return;
    tPXButton32* key = MainFaderFrame ? MainFaderFrame->LCDButton : nullptr;
    SetScreenComponent(lcd, key);
    if (!Channel) {
        ClearLCD(lcd);
        return;
    }
    const uint8_t kind = Channel->ChannelGroup();
    std::string top;
    // Kind 12 has its status worked out directly; other kinds take it from the label bound to the
    // LCD, and the line stays empty if none is bound.
    if (kind == 12) top = GetStatus(*Channel);
    else if (const auto* status = lcd->BoundText<tPXLabel32>(0))
        top = status->TagController ? GetStringValue(*status->TagController, false, status->TagController->OutputValue).str()
                                    : status->Caption();
    if (Channel->DataRec.ID >= 1280 && Channel->DataRec.ID <= 1791 && Channel->DataRec.StereoMode > 1 && !CopyToFolded)
        top += " -- L";
    const tController* keyController = key ? key->TagController : nullptr;
    const std::string bottom = keyController ? SwitchValueString(*keyController).str() : std::string();
    const uint8_t options = ConsoleMapGlobals().ConsoleRec.LCDoptions;
    const bool large = (options & 0x11) != 0;
    // Recorded as in DisplayChannelLCD, and used again for the border below.
    LastLCDOffColour = GetChannelLCDColour();
    const bool soloOn = keyController && keyController->Value != 0;
    const uint8_t solo = soloOn ? GetSoloLCDColour() : 0;
    const uint8_t colour = soloOn ? solo : LastLCDOffColour;
    const std::string name = Channel->DataRec.Title.str();
    if (large && (options & 0x10)) DrawChannelLCD(*lcd, top, name, "", 0, colour, true, true, false, false);
    else DrawChannelLCD(*lcd, top, name, bottom, SeparatorRow, colour, large, true, false, false);
    SetLCDBorderColourIndex(lcd, LastLCDOffColour, true);
    SetLCDBackgroundColourIndex(lcd, solo, true);
}

// Notices that a fader or mute has changed the strip's colour and has the LCD brought up to date.
// The comparison comes first, so the frequent case of no change costs little.
void TChannelForm::CheckLCDColour() {
    const uint8_t colour = GetChannelLCDColour();
    if (colour == LastLCDOffColour || !MainFaderFrame) return;
    const uint8_t function = SurfaceFunction(nWS);
    const bool joining = ControllerTextSettings().SelectedControlGroup != 255;
    // The colour is visible when the strip shows its solo. That includes the joining of control
    // groups before one is selected, since strips other than the groups then fall back to solo.
    const bool asSolo = function == ffSolo ||
                        (Channel && Channel->ChannelGroup() != ctControlGroups && function == ffJoinCG && !joining);
    // The old colour is kept on this way out, so the difference is found again once the strip is
    // back in solo.
    if (!asSolo) return;
    // The LCD is not drawn here; the request goes through the controller bound to the LCD button.
    // The new colour is then noted so that the same change is not reported twice.
    if (tController* c = MainFaderFrame->LCDButton->TagController) c->StoreTallyOutput(true);
    LastLCDOffColour = colour;
}

namespace {

// The LCD button in solo: the strip's inserts, output effects and aux sends open while it is
// held, as the console's options say.
void SoloDisplay(TChannelForm& F, bool Open) {
    // The list of transform.engine routes belongs to one press or release, so it starts empty;
    // routes left from before would be opened again.
    F.GotFourierRouting = false;
    F.NumFourierRoutes = 0;
    // Opening or closing a panel can take this form with it. The token is asked after the display
    // calls, before the form is touched again.
    std::weak_ptr<bool> alive = F.AliveToken();
    const auto misc = ConsoleMapGlobals().ConsoleRec.MiscOptions;
    if (misc & SoloShowsInserts) {
        F.DisplayInserted(Open);
        if (alive.expired()) return;
        F.LCDButtonDisplayedInsert = Open;
    }
    if (misc & SoloShowsOutputs) {
        F.DisplayOutputEffect(Open);
        if (alive.expired()) return;
        F.LCDButtonDisplayedOutput = Open;
    }
    if (F.GotFourierRouting && F.NumFourierRoutes > 0) {
        // One transform.engine route is opened although two may be noted. The outputs run after
        // the inserts, so an output's route is preferred to an insert's.
        const auto& [module, route] = F.FourierRouting[static_cast<size_t>(F.NumFourierRoutes - 1)];
        F.Display_GEQ_FX_Waves(module, route, Open ? 1 : 0);
        if (alive.expired()) return;
    }
    if (!(misc & SoloShowsAllAuxSends) || !F.Channel) return;
    const uint8_t kind = F.Channel->ChannelGroup();
    // Inputs, auxes and groups have sends to show. A multi has them when bit 4 of
    // MultiModulesOnTop hands its sends to the on-top member.
    const bool withSends = kind == ctInputs || kind == ctAuxOutputs || kind == ctGroupOutputs ||
                           (kind == ctMultis && (F.Channel->DataRec.MultiModulesOnTop & 4));
    if (!withSends) return;
    if (Open) {
        // A form the user opened stays when the solo ends.
        F.LCDButtonDisplayedAuxSends = !ExpandedFormCalls().AuxNodesOpenedByHand();
        F.DisplayAllAuxSends(true);
    } else if (F.LCDButtonDisplayedAuxSends) {
        F.LCDButtonDisplayedAuxSends = false;
        F.DisplayAllAuxSends(false);
    }
}

// An empty strip takes a new multi-channel, and the multi setup form opens for it.
void CreateMultiOnStrip(TChannelForm& F) {
    // The surface leaves the create function first, so it is back in solo even when the strip
    // turns out to be taken or no multi is free.
    SetFormFaderFunction(F.nWS, ffSolo);
    tConsole* console = Console();
    if (F.Channel || !console) return;
    const uint16_t id = console->GetNewMultiID();
    // An ID of 0 means that no multi is left; the user is told and the layout stays as it was.
    if (id == 0) {
        ShowInformation("Cannot create Multi\r\nThe maximum number of Multis are in use", F.nWS);
        return;
    }
    const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(F.nWS);
    if (!layout || layout->CurrentLayer >= BankLayoutRows) return;
    // Surface, layer and bank go into one number: surface 2, layer 1, bank 3 gives 2 * 65536 + 256
    // + 3 = 131331. The layer was checked above because it also indexes the banks.
    const int32_t address = F.nWS * 65536 + layout->CurrentLayer * 256 + layout->CurrentBank[layout->CurrentLayer];
    // Taken as copies before the commands run, because the members cannot be read once this form
    // is gone.
    const int32_t screen = F.nWS, strip = F.nStrip;
    // The multi has to exist before the next command can put it on the strip.
    CommandList().Execute(CreateMultiCommand, CreateMultiSubID, id, NewMultiMode, true);
    // This form may go when the strip takes the multi: nothing of it is used from here on.
    CommandList().Execute(1700, 10, address, (1 << strip) | id << 16, true);
    // A setup form still open belongs to another multi, so it goes before one is opened for the
    // new channel.
    if (TTouchForm* open = ExpandedFormCalls().MultiSetupForm()) open->Close();
    // The strip's form is looked up again by screen and number, since it may be a new object by
    // now. If it is not there, the multi stays on the strip and no setup opens.
    TChannelForm* form = SurfaceFormOf(screen) ? StripFormOn(screen, strip) : nullptr;
    if (!form) return;
    // A setup form that starts left of 96 is moved to 97, clear of the first pixels of the screen.
    if (TTouchForm* setup = ExpandedFormCalls().OpenMultiSetupForm(*form); setup && setup->Left() < 96)
        setup->SetBounds(97, setup->Top(), setup->Width(), setup->Height());
}

} // namespace

// Does what the surface's function gives the LCD button to do; for most functions a non-zero Value
// is the button going on and 0 going off. A function that does not apply to the strip acts as
// solo, to match what its LCD shows.
void TChannelForm::LCDButtonPressed(int32_t Value) {
    uint8_t fn = SurfaceFunction(nWS);
    if (!ChannelLCDFunctionValid(nWS, nStrip) || (fn == ffCreateMulti && Channel)) fn = ffSolo;
    tSurfaceSection* section = FaderSection(nWS);
    tSurfaceLCD* lcd = section && nStrip >= 1 ? section->GetChannelLCD(nStrip - 1) : nullptr;
    // Colours the strip's LCD and, when the strip is also assigned to the centre, its twin on
    // surface 3. A strip on surface 3 itself is left out of the second step, as it would be
    // coloured twice.
    auto colourStrip = [&](uint8_t Colour) {
        SetLCDBorderColourIndex(lcd, Colour, true);
        if (AssignedToCentre() && nWS != 3)
            if (tSurfaceSection* centre = FaderSection(3); centre && nStrip >= 1)
                SetLCDBorderColourIndex(centre->GetChannelLCD(nStrip - 1), Colour, false);
        RefreshSurfaceFaderFunction(nWS);
    };
    tFaderFunctionState& state = FaderFunctionState();
    switch (fn) {
        case ffSolo:
            // The solo itself is switched through the controller bound to the button; this adds
            // the panels that go with it. The solo strip has none.
            if (Channel && Channel->ChannelGroup() != ctSolo) SoloDisplay(*this, Value != 0);
            break;
        case ffAssignFaders:
            // The pending strips fit in 16 bits, so higher strip numbers are refused before the
            // shift. Strip 4 sets or clears mask 16.
            if (nStrip > 15) break;
            if (Value != 0) state.PendingStrips = static_cast<uint16_t>(state.PendingStrips | 1u << nStrip);
            else state.PendingStrips = static_cast<uint16_t>(state.PendingStrips & ~(1u << nStrip));
            colourStrip(Value != 0 ? lcdSelected : lcdUnselected);
            break;
        case ffUnassignFaders:
            // The place is packed as surface, layer and bank, as for a new multi, with the strip
            // sent beside it. An empty strip has nothing to take off.
            if (Channel)
                if (const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(nWS); layout && layout->CurrentLayer < BankLayoutRows)
                    CommandList().Execute(1700, 11,
                                          nWS * 65536 + layout->CurrentLayer * 256 +
                                              layout->CurrentBank[layout->CurrentLayer],
                                          nStrip, true);
            break;
        case ffClearBank:
            // Strips 10 and 11 are yes and no. Both end the question by going back to the saved
            // function, and strip 10 also clears the bank.
            if (nStrip != 10 && nStrip != 11) break;
            SetFormFaderFunction(nWS, ReturnFunction(nWS));
            // The clearing is posted as a message, not carried out here, so it runs after this
            // method has returned. Clearing the bank can change the very strip whose button is
            // being handled.
            if (nStrip == 10)
                if (const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(nWS); layout && layout->CurrentLayer < BankLayoutRows)
                    PostMessage(Handle(), zx::umClearBank,
                                static_cast<uintptr_t>(nWS * 65536 + layout->CurrentLayer * 256 +
                                                       layout->CurrentBank[layout->CurrentLayer]),
                                0);
            break;
        case ffJoinCG:
            // Pressing a control group makes joining the function to go back to, so the surface
            // can return to it after another function ends. Other strips change their membership
            // through the bound controller and need nothing here.
            if (Channel && Channel->ChannelGroup() == ctControlGroups)
                state.SavedFunction[nWS % FaderFunctionSurfaces] = ffJoinCG;
            break;
        case ffAssignTarget:
            // The target must be on a folded surface; the validity check above already turns such
            // a strip to solo, and this repeats it next to the action.
            if (Channel && !SurfaceUnfolded(nWS)) AssignChannelToSelectedStrip(*Channel);
            break;
        case ffMultiSetup:
            if (TTouchForm* setup = ExpandedFormCalls().MultiSetupForm();
                setup && Channel && ExpandedFormCalls().MultiSetupCanSelectChannel(*setup, *Channel))
                ExpandedFormCalls().MultiSetupSelectChannelForm(*setup, *this);
            break;
        case ffCreateMulti:
            CreateMultiOnStrip(*this);
            break;
        case ffSwapFaders:
            if (SurfaceUnfolded(nWS)) break;
            // One strip at a time holds the swap. Releasing, or pressing the holder again, gives
            // it up; a first press takes it. A press on another strip meanwhile leaves the holder
            // in place and sets that strip's border to colour 0.
            if (Value == 0 || state.SwapForm == this) {
                state.SwapForm = nullptr;
                colourStrip(lcdUnselected);
            } else if (state.SwapForm) {
                colourStrip(0);
            } else {
                state.SwapForm = this;
                colourStrip(lcdSelected);
            }
            break;
        case ffMoveFaders:
            // The command gets the surface, layer and bank in one number and the strip in another;
            // strips above 12 cannot start a move.
            if (nStrip <= 12)
                if (const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(nWS); layout && layout->CurrentLayer < BankLayoutRows)
                    CommandList().Execute(1700, 14,
                                          nWS * 65536 + layout->CurrentLayer * 256 +
                                              layout->CurrentBank[layout->CurrentLayer],
                                          nStrip, true);
            break;
        case ffAutomation: {
            if (!MainFaderFrame) break;
            tController* c = MainFaderFrame->LCDButton->TagController;
            if (!c) break;
            // The second function key is kept as one bit per surface. While it is held, the steps
            // below mostly go backwards or to mode 4.
            const bool held = (SurfaceCommandState().SecondFunctionSet >> nWS & 1) != 0;
            const uint16_t options = ConsoleMapGlobals().ConsoleRec.AutomationOptions;
            const auto mode = static_cast<int32_t>(std::nearbyint(c->OutputValue));
            int32_t next = mode;
            // Without the second function, mode 1 goes to 2 and then 2 and 5 alternate. Option
            // 0x80 puts 3 between 2 and 5, and option 0x200 puts 6 after 5, before the return to
            // 2. A mode not listed, such as 0, stays as it is.
            switch (mode) {
                case 1: next = held ? 4 : 2; break;
                case 2: next = held ? 1 : (options & 0x80) ? 3 : 5; break;
                case 3: next = held ? 2 : 5; break;
                case 4: next = held ? 1 : 2; break;
                case 5: next = (options & 0x200) && !held ? 6 : 2; break;
                case 6: next = 2; break;
                default: break;
            }
            // The button is set first so that it shows the new mode, then the same value goes to
            // the controller it is bound to.
            MainFaderFrame->LCDButton->SetValue(next);
            UpdateController(*c, static_cast<float>(next));
            break;
        }
        default: break;
    }
}

// Fills the LCD of the processing section for the selected channel: its name, and the state of its
// two dynamics stages in the standard or the branded layout.
void TChannelForm::DisplaySelectedLCD(tSurfaceLCD* LCD) {
    if (!LCD) return;
    if (!Channel) {
        ClearLCD(LCD);
        return;
    }
    uint8_t kind = Channel->ChannelGroup();
    if (kind == ctBusses) kind = Channel->MainChannelGroup();
    const std::string title = Channel->DataRec.Title.str();
    if (kind == ctControlGroups) {
        // A control group has no dynamics, so the LCD leaves that context and both meter counts go
        // to 0; sending the levels afterwards removes what the previous channel left there.
        LCD->SetContext(0);
        LCD->SetMeterCount(0);
        LCD->SetGRMeterCount(0);
        LCD->SendMeterLevels();
        DrawChannelLCD(*LCD, "", title, "", SeparatorRow, lcdGang, false, true, false, false);
        SetLCDBorderColourIndex(LCD, KindColour(kind), true);
        SetLCDBackgroundColourIndex(LCD, 0, true);
        return;
    }
    LCD->SetContext(lcdContextDynamics);
    SetLCDBorderColourIndex(LCD, KindColour(kind), true);
    SetLCDBackgroundColourIndex(LCD, 0, true);
    const tChannel* shown = Channel;
    // A multi has its dynamics read from the on-top member, and then just when bit 0x20 of
    // MultiModulesOnTop allows it. Otherwise the LCD keeps the colours set above and gets no
    // texts.
    if (kind == ctMultis) shown = (Channel->DataRec.MultiModulesOnTop & 0x20) ? GetOnTopChannel() : nullptr;
    if (!shown) return;
    // The branded view reads parameter 11 of modules 29 and 30. The standard view has both stages
    // in module 5, the first at band 0 and the second at band 3.
    const tController* first = ViewingVantle ? shown->FindController(29, 0, 11) : shown->FindController(5, 0, 58);
    const tController* second = ViewingVantle ? shown->FindController(30, 0, 11) : shown->FindController(5, 3, 11);
    // Values of 0 and 1 do not count here. Above 1 the second meter is an expander in the branded
    // view and gain reduction in the standard one; otherwise it is a gate.
    const bool secondOn = second && second->OutputValue > 1;
    const uint8_t type2 = !ViewingVantle && secondOn ? LCDDynamicsType_GainReduction
                          : ViewingVantle && secondOn ? LCDDynamicsType_Expander
                                                      : LCDDynamicsType_Gate;
    LCD->SendDynamicsMeterTypes(ViewingVantle ? 1 : 0, LCDDynamicsType_GainReduction, type2);
    tSurfaceAssigner::AssignLCD(LCD, 2, ChannelLabel);
    LCD->SendText(2, 6, title);
    uint32_t firstColour = 0;
    if (ViewingVantle && first) {
        static constexpr uint32_t ModeColours[6] = {0xA76767, 0, 0, 0x3C00AA, 0x8C8A00, 0x7F4880};
        // The mode picks the text colour from the table; a value outside 0..5 gets 0 and does not
        // read past its end.
        const auto mode = static_cast<int32_t>(std::nearbyint(first->OutputValue));
        firstColour = mode >= 0 && mode < 6 ? ModeColours[mode] : 0;
    }
    LCD->SendText(7, ViewingVantle ? 1 : 0, first ? GetStringValue(*first, false, first->OutputValue).str() : "");
    LCD->SetTextColour(7, firstColour);
    const bool expander = ViewingVantle && secondOn;
    // Style 1 and the special colour belong together and are used for the branded expander alone.
    // A missing controller sends an empty text, which removes that of the channel shown before.
    LCD->SendText(9, expander ? 1 : 0, second ? GetStringValue(*second, false, second->OutputValue).str() : "");
    if (expander) LCD->SetTextColour(9, 0xF1DCC5);
}

void TChannelForm::UpdateLcdMeters() {
    // Sends nothing itself: the flags make the next ServiceLcdMeters pass on the levels and peaks,
    // so several changes in between cost one transfer.
    MeterValueChanged = true;
    MeterPeakValueChanged = true;
}

void TChannelForm::ServiceLcdMeters() {
    // With no frame or no strip number the flags stay raised, and the levels go out once the form
    // has both.
    if (!MainFaderFrame || nStrip == 0 || !(MeterValueChanged || MeterPeakValueChanged)) return;
    // The surface's LCDs count from 0, and from strip 13 on two places are skipped unless the
    // strip stands on the left master fader: strip 5 uses LCD 4, strip 13 LCD 14.
    const int32_t index = nStrip - 1 + (nStrip >= 13 && !LeftMasterFader ? 2 : 0);
    tSurfaceSection* section = FaderSection(nWS);
    tSurfaceLCD* lcd = section ? section->GetChannelLCD(index) : nullptr;
    if (lcd) {
        int32_t legs = 0;
        // A multi shows one meter per member and other channels one per leg. An empty strip and a
        // control group have none, which sets the LCD's count to 0.
        if (Channel && Channel->ChannelGroup() != ctControlGroups)
            legs = Channel->ChannelGroup() == ctMultis ? GetMultiCount(*Channel) : Channel->DataRec.StereoMode;
        // The count is cut to the meters the fader frame has, then lowered past missing ones at
        // the end, so the loop below does not reach beyond them.
        legs = std::min<int32_t>(legs, static_cast<int32_t>(MainFaderFrame->Meters.size()));
        while (legs > 0 && !MainFaderFrame->Meters[static_cast<size_t>(legs - 1)]) --legs;
        if (lcd->MeterCount() != legs) lcd->SetMeterCount(static_cast<uint8_t>(legs));
        // Meter values 135..255 spread over the LCD's 0..255, halves to even.
        auto level = [](int32_t v) {
            // Values outside the range are clamped first. 135 gives 0, 139 gives 8.5 and so 8, 195
            // gives 127.5 and so 128, and 255 gives 120 * 2.125 = 255, the most a byte can hold.
            return static_cast<uint8_t>(std::nearbyint((std::clamp(v, 135, 255) - 135) * 2.125));
        };
        // The levels are gathered for all legs first and sent together below; levels and peaks go
        // separately, so an unchanged kind is not sent again.
        for (int32_t leg = 0; leg < legs; ++leg) {
            const tVMeter32& meter = *MainFaderFrame->Meters[static_cast<size_t>(leg)];
            if (MeterValueChanged) lcd->SetMeterLevel(leg, level(meter.Value()));
            if (MeterPeakValueChanged) lcd->SetMeterPeak(leg, level(meter.PeakValue()));
        }
        if (MeterValueChanged) lcd->SendMeterLevels();
        if (MeterPeakValueChanged) lcd->SendMeterPeaks();
        // After a change of the active bank an LCD drawn on screen is redrawn as a whole; other
        // LCDs do not need this and fail the cast.
        if (BankActivatedChanged)
            if (auto* screenLCD = dynamic_cast<tScreenLCD*>(lcd)) screenLCD->Redraw();
    }
    // Cleared even when the strip has no LCD, so the work is not tried again until something
    // changes.
    MeterValueChanged = MeterPeakValueChanged = BankActivatedChanged = false;
}

} // namespace zx
