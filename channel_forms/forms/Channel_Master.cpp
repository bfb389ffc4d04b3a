// The lower master strip: a master channel on the master section's faders, mute, solo and
// channel-macro keys and LCDs, or one channel's send to an aux on a fader strip; and the four
// strips a running session keeps.
#include <algorithm>
#include <array>
#include <string>

#include "channel_forms/forms/Channel.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Names.h"
#include "foundation/MacroCalls.h"
#include "foundation/Module.h"
#include "foundation/ResponseCurves.h"
#include "foundation/SessionState.h"
#include "macros/ChMacroData.h"
#include "modules/ControlGroup.h"
#include "modules/FaderModule.h"
#include "modules/ResponseSeeds.h"
#include "modules/SendModules.h"
#include "modules/SoloModule.h"
#include "platform/UnitState.h"
#include "surfaces/AuxToFaders.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/FaderFrame.h"
#include "ui/Meters32.h"

namespace zx {

namespace {

// The bevel starts one pixel above the client and is 338 high, so it ends exactly at the client's
// lower edge (338 - 1 = 337). The frame starts at 0 with the same height and runs one pixel past
// it.
constexpr int32_t MsStripWidth = 85, MsStripHeight = 337, MsFrameHeight = 338;
// Parameter numbers count within one module, so the same number can appear twice here: 1 is both
// the send level and the automation record lamp, 2 both hard mute and play. The module byte of the
// header tells them apart.
constexpr uint8_t MsParLevel = 1, MsParSolo = 3, MsParHardMute = 2, MsParTotal = 8, MsParRec = 1, MsParPlay = 2;
constexpr uint8_t MsParGroupTouch = 18, MsParGangTouch = 19, MsParOverallMute = 29, MsParAuxSend = 30, MsParFader = 33;
constexpr uint8_t MsParMute = 34, MsParPostMeter = 48, MsParOutputMeter = 64, MsParStatus = 253, MsParChannelName = 255;
constexpr uint8_t MsParMacro1 = 215, MsParMacro2 = 216, MsParRowPan = 32;
constexpr uint8_t MsModOutput = 14;
constexpr uint8_t MsLCDAuxColour = 18;
constexpr int32_t MsLCDSeparator = 16;
constexpr uint8_t MsRowLCDContext = 34;
// The master group's mute stays off the master mute keys (console record's disable options).
constexpr uint16_t MsMasterGroupMuteDisabled = 1u << 9;
// Rows show the solo bus the alternate solo goes to (console record's extra options).
constexpr uint8_t MsRowsShowAlternateSolo = 1u << 3;
// 1536 is 6 x 256, so adding a group number below 256 gives a full channel ID with type 6 in its
// upper byte, ready to compare with DataRec.ID.
constexpr uint16_t MsFirstGroupOutput = 1536;
constexpr size_t MsTextLimit = 31;

// Packs the parameter into bits 0-7, the module into bits 8-15 and the band into bits 16-23. The
// output meter, parameter 64 in module 14, becomes 64 + 14 x 256 = 3648. The upper half stays free
// of a channel ID, so such a header is relative to the strip's own channel.
constexpr uint32_t MasterHeader(uint8_t Parameter, uint8_t Module, uint8_t Band = 0) {
    return uint32_t{Parameter} | uint32_t{Module} << 8 | uint32_t{Band} << 16;
}
// A header on a channel of its own: its ID in the upper half.
constexpr uint32_t MasterAbsoluteHeader(uint16_t ChannelID, uint32_t Low) { return uint32_t{ChannelID} << 16 | (Low & 0xFFFFu); }

// The slots are plain pointers and don't own the forms. A slot is emptied when its form is
// destroyed, when the session's strips are freed and on a unit reset, so a reader has to expect
// null.
std::array<TLowerMasterChannelForm*, 4> FLowerMasters{};
// The flag exists to run the registration while the program starts up. The reset just forgets the
// four pointers and frees no form.
[[maybe_unused]] const bool LowerMastersResetRegistered =
    RegisterUnitReset("LowerMasterForms", [] { FLowerMasters.fill(nullptr); });

// The type is the upper byte of the 16-bit ID: 1539 = 6 x 256 + 3 gives type 6, channel number 3.
// The code below uses it beside ChannelGroup(), and the two are not interchangeable in its tests.
uint8_t MasterTypeOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }

tMasterSection* MasterSectionOfSurface() {
    tSurface* s = GlobalSurface();
    return s ? s->MasterSection() : nullptr;
}

// A negative surface yields null before the surface is asked, so callers may pass on the negative
// number that marks a left master strip.
tSurfaceSection* MsFaderSectionFor(int32_t Surface) {
    tSurface* s = GlobalSurface();
    return s && Surface >= 0 ? s->GetFaderSection(Surface) : nullptr;
}

// Null for no channel, for a channel of another kind and for a control group without its module,
// so callers need one test for the three cases.
const tControlGroup* MsControlGroupOf(const tChannel* C) {
    return C && C->ChannelGroup() == ctControlGroups ? dynamic_cast<const tControlGroup*>(C->FindFirstModule(mtControlGroup))
                                                      : nullptr;
}

bool MsGroupSendsToAux(const tChannel* C) {
    const tControlGroup* g = MsControlGroupOf(C);
    return g && g->AuxSendEnableControl && g->AuxSendEnableControl->OutputValue != 0;
}

// The law of a control group's aux send: the fader trims the members' sends.
const tResponseSeed& MsCGAuxTrimSeed() { return *ResponseSeedOf(rsGain18); }

std::string MsCut(const std::string& S) { return S.substr(0, MsTextLimit); }

std::string MsCaptionOf(const tPXLabel32* L) { return L ? L->Caption() : std::string(); }

// K is not range-checked and indexes the module list directly; the calls below pass 0 and 1. An
// entry of another class comes back as null.
const tSoloModule* MsSoloModuleAt(size_t K) { return dynamic_cast<const tSoloModule*>(ModuleRefs().SoloModules[K]); }

bool MsOn(const tController* K) { return K && K->OutputValue != 0; }

} // namespace

// ---- Creation ----

TLowerMasterChannelForm::TLowerMasterChannelForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("LowerMasterChannelForm");
    // A narrow strip without a title bar.
    Constraints.MinWidth = 0;
    SetClientWidth(MsStripWidth);
    SetClientHeight(MsStripHeight);
    // The base form brings these title controls with it. They are hidden here and once more in
    // FormCreate, after the base class has run its own creation.
    for (TControl* c : {static_cast<TControl*>(TitleLabel1), static_cast<TControl*>(TitleLabel2),
                        static_cast<TControl*>(CloseButton), static_cast<TControl*>(CloseButtonSmall)})
        if (c) c->SetVisible(false);

    BackgroundBevel = Make<tPXBevel32>(this);
    BackgroundBevel->SetName("BackgroundBevel");
    BackgroundBevel->SetParent(this);
    BackgroundBevel->SetBounds(0, -1, MsStripWidth, MsFrameHeight);
    BackgroundBevel->SetBorderSize(0);
    BackgroundBevel->SetColor(clBlack);

    MasterFaderMuteFrame = Make<TFaderMuteFrame>(this);
    MasterFaderMuteFrame->SetName("MasterFaderMuteFrame");
    MasterFaderMuteFrame->SetParent(this);
    MasterFaderMuteFrame->SetBounds(0, 0, MsStripWidth, MsFrameHeight);
    MasterFaderMuteFrame->BackgroundBevel->SetBorderColour2(clBlack);
    MasterFaderMuteFrame->BackgroundBevel->SetBorderSize(1);
    TFaderMuteFrame& f = *MasterFaderMuteFrame;
    f.MuteButton1->OnChange = [this](TObject* S) { MasterFaderMuteFrameMuteButton1Change(S); };
    // Operating the LCD key goes through ControllerChange, while a change of its value goes to a
    // separate handler that refreshes the display.
    f.LCDButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    f.LCDButton->OnValueChange = [this](TObject* S) { LCDButtonValueChange(S); };
    // Touch and release share one handler, which has to tell them apart from the fader's state and
    // not from the event.
    f.Fader->OnTouch = [this](TObject* S) { FaderMuteFrameFaderTouch(S); };
    f.Fader->OnRelease = [this](TObject* S) { FaderMuteFrameFaderTouch(S); };
    f.Fader->OnChange = [this](TObject* S) { ControllerChange(S); };
    // A starting header for the strip without a channel. SetChannel replaces it according to the
    // channel's kind.
    f.InputMeter->MessageHeader = MasterHeader(MsParOutputMeter, MsModOutput);
    f.InputMeter->OnValueChange = [this](TObject* S) { MasterFaderMuteFrameInputMeterValueChange(S); };

    // The hidden tallies sit over the frame's keys.
    FaderTotReadout = Make<tPXLabel32>(this);
    FaderTotReadout->SetName("FaderTotReadout");
    FaderTotReadout->SetParent(this);
    FaderTotReadout->SetBounds(61, 4, 21, 12);
    FaderTotReadout->SetColor(clWhite);
    FaderTotReadout->SetCaption("0.0");
    FaderTotReadout->Font().SetName("Arial");
    FaderTotReadout->Font().SetHeight(-8);
    FaderTotReadout->SetAlignment(taCenter);
    FaderTotReadout->SetCurveType(cv_Int);
    FaderTotReadout->SetNumeric(true);
    FaderTotReadout->MessageHeader = MasterHeader(MsParTotal, mtFader);
    FaderTotReadout->OnValueChange = [this](TObject* S) { FaderTotReadoutValueChange(S); };
    // Builds a button that serves as a listener: its header binds it to a mute controller, and its
    // value change is what the strip reacts to. There is no OnChange, as nobody presses it.
    auto tally = [this](const char* Name, int32_t L, int32_t T, uint32_t H) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(Name);
        b->SetParent(this);
        b->SetBounds(L, T, 24, 13);
        b->MessageHeader = H;
        b->OnValueChange = [this](TObject* S) { MuteTallyButtonValueChange(S); };
        return b;
    };
    MuteTallyButton = tally("MuteTallyButton", 56, 11, MasterHeader(MsParOverallMute, mtFader));
    HardMuteTallyButton = tally("HardMuteTallyButton", 60, 15, MasterHeader(MsParHardMute, mtFader));
    // Hidden and disabled, the three still take values from their controllers; their value
    // handlers use this to refresh the LCD colour in theatre mode.
    for (tIndicator32* c : {static_cast<tIndicator32*>(FaderTotReadout), static_cast<tIndicator32*>(MuteTallyButton),
                            static_cast<tIndicator32*>(HardMuteTallyButton)}) {
        c->SetVisible(false);
        c->SetEnabled(false);
    }
    MainFaderFrame = MasterFaderMuteFrame;
    AllowButtonTouch = true;
    AllowFaderTouch = true;
}

// Empties the slot that holds this form, so LowerMasterForms() doesn't hand out a dangling pointer
// when the form is destroyed by its owner and not through FreeLowerMasterForms.
TLowerMasterChannelForm::~TLowerMasterChannelForm() {
    for (TLowerMasterChannelForm*& f : FLowerMasters)
        if (f == this) f = nullptr;
}

void TLowerMasterChannelForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    MasterFaderMuteFrame->Fader->Mark2Pos = 17;
    MainFaderFrame = MasterFaderMuteFrame;
    for (TControl* c : {static_cast<TControl*>(TitleLabel1), static_cast<TControl*>(TitleLabel2),
                        static_cast<TControl*>(CloseButton), static_cast<TControl*>(CloseButtonSmall)})
        if (c) c->SetVisible(false);
    // Without a channel the law comes out false: the fader takes the backstop law exactly when
    // a backstop is in force.
    UseCGAuxTrim = FaderCurveBackstop() != 0;
    // SetFaderResponse returns at once when the wanted state equals UseCGAuxTrim. With a backstop
    // the flag was preset to true, differs from the false worked out there, and the curve gets
    // loaded; without one both are false and the fader keeps its curve.
    SetFaderResponse();
    // The macro keys get no parent and no bounds. They serve as the indicators to which the master
    // section's channel-macro switches are assigned.
    auto macroKey = [this](const char* Name, uint8_t Parameter) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(Name);
        b->MessageHeader = MasterHeader(Parameter, mtFader);
        b->OnChange = [this](TObject* S) { ChMacroButtonChange(S); };
        return b;
    };
    // A key that already exists is kept, so a second run of FormCreate doesn't replace one that a
    // surface switch may be bound to.
    if (!ChMacroButton1) ChMacroButton1 = macroKey("ChMacroButton1", MsParMacro1);
    if (!ChMacroButton2) ChMacroButton2 = macroKey("ChMacroButton2", MsParMacro2);
}

// Gives the module number that the strip's fader and solo headers are built on, or 0 without a
// channel. SetChannel works out the same value for itself, because Channel still holds the
// previous channel at that point.
uint8_t TLowerMasterChannelForm::MasterModule() const {
    if (!Channel) return 0;
    const uint8_t kind = Channel->ChannelGroup();
    // A talkback channel's mute tally follows its fader module.
    return kind == ctTalkbackInput ? mtFader : MasterChannelTypeOf(kind);
}

// Turns a one-based strip into a zero-based position. Strips 1 to 12 give 0 to 11 on a fader
// section. Strips 13 and 14 are masters: with a negative aWS they give 0 and 1, the left pair,
// otherwise 2 and 3, the right pair. Strip 14 on surface 0 is 13 % 12 + 2 = 3.
int32_t TLowerMasterChannelForm::MasterPosition(int32_t aWS, int32_t aStrip) {
    const int32_t p = (aStrip - 1) % 12;
    return aStrip > 12 && aWS >= 0 ? p + 2 : p;
}

// ---- The channel ----

void TLowerMasterChannelForm::SetChannel(tChannel* aChannel) {
    // The headers are written first and the base class's SetChannel is called afterwards, so that
    // it works with the headers of the new channel and not those of the last one.
    TFaderMuteFrame& f = *MasterFaderMuteFrame;
    if (aChannel) {
        const uint8_t kind = aChannel->ChannelGroup();
        const uint8_t t = MasterTypeOf(*aChannel);
        const uint8_t m = kind == ctTalkbackInput ? mtFader : MasterChannelTypeOf(kind);
        // Set for multis, and for aux and group outputs with a stereo mode above 1, so a mono or
        // stereo buss leaves it false.
        CopyToFolded = t == ctMultis || ((t == ctAuxOutputs || t == ctGroupOutputs) && aChannel->DataRec.StereoMode > 1);
        f.Fader->MessageHeader = MasterHeader(MsParFader, m);
        // For these three types the readout follows the fader parameter itself, and the mute key
        // and its tally share one mute parameter. Other types use the total level and the overall
        // mute instead.
        if (t == ctControlGroups || t == ctSoftChannels || t == ctMultis) {
            FaderTotReadout->MessageHeader = MasterHeader(MsParFader, m);
            f.MuteButton1->MessageHeader = MasterHeader(MsParMute, m);
            MuteTallyButton->MessageHeader = MasterHeader(MsParMute, m);
        } else {
            FaderTotReadout->MessageHeader = MasterHeader(MsParTotal, m);
            MuteTallyButton->MessageHeader = MasterHeader(MsParOverallMute, m);
            // A talkback channel gets no mute parameter on the key, yet its hidden tally keeps
            // following the overall mute through the header set just above.
            f.MuteButton1->MessageHeader = t == ctTalkbackInput ? 0 : MasterHeader(MsParOverallMute, m);
        }
        // An input channel is metered at its input module's post meter, other kinds at the output
        // module's meter.
        f.InputMeter->MessageHeader = kind == ctInputs ? MasterHeader(MsParPostMeter, mtInput) : MasterHeader(MsParOutputMeter, MsModOutput);
        f.LCDButton->MessageHeader = MasterHeader(MsParSolo, m);
        f.StatusLabel->MessageHeader = MasterHeader(MsParStatus, m);
        // With the automation indicators off, the two lamps show group and gang touches. Otherwise
        // they show record and play, but just for channels on the fader module; a header of 0
        // leaves the lamps unbound for the rest.
        if (ChannelFormGlobals().Options.AutomationIndicatorsOff) {
            f.RedInd->MessageHeader = MasterHeader(MsParGroupTouch, m);
            f.GreenInd->MessageHeader = MasterHeader(MsParGangTouch, m);
        } else if (m == mtFader) {
            f.RedInd->MessageHeader = MasterHeader(MsParRec, mtAutomation);
            f.GreenInd->MessageHeader = MasterHeader(MsParPlay, mtAutomation);
        } else {
            f.RedInd->MessageHeader = 0;
            f.GreenInd->MessageHeader = 0;
        }
        f.SetStereoMode(aChannel->DataRec.StereoMode);
    } else {
        // Without a channel the headers stay as they were and the values are zeroed by hand, so
        // fader, keys and lamps don't keep showing the last channel's state.
        for (tIndicator32* c : {static_cast<tIndicator32*>(f.Fader), static_cast<tIndicator32*>(f.MuteButton1),
                                static_cast<tIndicator32*>(f.LCDButton), f.RedInd, f.GreenInd})
            c->SetValue(0);
    }
    TChannelForm::SetChannel(aChannel);
    // A strip without a label stops here, and then the stereo mode and the label binding below are
    // skipped too. CreateLowerMasterForms therefore makes the label before it sets the channel.
    if (!ChannelLabel) return;
    if (aChannel) {
        // Has to follow the base call, because SetStereoMode reads Channel and rebinds the meters
        // to it.
        SetStereoMode();
        const tController* label = aChannel->LabelControl;
        // The label is bound by the parameter and module of the channel's own label controller,
        // which can differ from one kind of channel to another. A channel without one leaves the
        // label unbound.
        if (label) ReconnectControl(*ChannelLabel, MasterHeader(label->ID.Parameter, label->ID.Module));
        else DisconnectControl(*ChannelLabel);
    } else {
        DisconnectControl(*ChannelLabel);
    }
}

void TLowerMasterChannelForm::SetStereoMode() {
    TChannelForm::SetStereoMode();
    if (!Channel) return;
    TFaderMuteFrame& f = *MasterFaderMuteFrame;
    f.SetStereoMode(Channel->DataRec.StereoMode);
    const uint8_t kind = Channel->ChannelGroup();
    // Meter 0 is the pattern for the rest: new meters are cloned from it and the buss legs take
    // their parameter from its header. Without it there is nothing to bind.
    tVMeter32* first = f.Meters[0];
    if (!first) return;
    if (kind == ctMultis) {
        // The count is capped by the frame's meter array, so a multi with more members than meters
        // shows just the first ones.
        const int32_t members = std::min<int32_t>(GetMultiCount(*Channel), static_cast<int32_t>(f.Meters.size()));
        for (int32_t i = 1; i < members; ++i) {
            tVMeter32*& meter = f.Meters[static_cast<size_t>(i)];
            // Meters made for an earlier multi are reused. They are owned by the form and stay in
            // the frame's array when a smaller multi follows.
            if (meter) continue;
            meter = Make<tVMeter32>(this);
            CloneIndicator32(*first, *meter);
        }
    }
    for (size_t i = 0; i < f.Meters.size(); ++i) {
        tVMeter32* meter = f.Meters[i];
        if (!meter) continue;
        if (i >= 1 && (kind == ctAuxOutputs || kind == ctGroupOutputs)) {
            // A buss leg's meter sits on the leg channel its slot shows.
            const auto slot = static_cast<uint8_t>((meter->MessageHeader & 0xFF) - (first->MessageHeader & 0xFF));
            // The slot is the distance between this meter's parameter and the first one's:
            // parameters 66 and 64 give slot 2. MeterLegAt turns it into a leg for the stereo
            // mode. Leg 2 lies on BussID itself, leg 3 on the next ID.
            const int32_t leg = MeterLegAt(Channel->DataRec.StereoMode, slot);
            const auto id = static_cast<uint16_t>(Channel->DataRec.BussID + leg - 2);
            // The leg's channel ID goes into the upper half and the first meter's parameter and
            // module into the lower, so the leg meters read the same parameter on different
            // channels. Parameter and slot no longer differ after this.
            ReconnectControl(*meter, MasterAbsoluteHeader(id, first->MessageHeader));
        } else if (kind == ctMultis) {
            // Slot i shows member i. A missing member leaves the meter as it is, and an unchanged
            // header skips the rebinding.
            if (const tChannel* member = GetMultiMember(*Channel, static_cast<int32_t>(i))) {
                const uint32_t h = MasterAbsoluteHeader(member->DataRec.ID, MasterHeader(MsParPostMeter, mtInput));
                if (meter->MessageHeader != h) ReconnectControl(*meter, h);
            }
        } else {
            ReconnectControl(*meter, meter->MessageHeader);
        }
    }
    // Raised whether or not a value differs, because the meters may now belong to other channels
    // and the LCD must be drawn again.
    MeterValueChanged = true;
    MeterPeakValueChanged = true;
}

void TLowerMasterChannelForm::SetFaderResponse() {
    // The trim law applies when three things hold together: a channel is set, an aux is on the
    // faders, and the channel is a control group whose aux send is enabled.
    const bool trim = Channel && ActiveAuxToFadersControl() && MsGroupSendsToAux(Channel);
    // The curve is loaded only when the strip changes between trim and normal law, which spares a
    // fader already on the right curve a reload and a rebinding.
    if (trim == UseCGAuxTrim) return;
    UseCGAuxTrim = trim;
    tVSlider32& fader = *MasterFaderMuteFrame->Fader;
    // The trim law comes first, then the backstop law if a backstop is in force, then the fader's
    // standard seed.
    fader.SetResponseCurve(trim ? MsCGAuxTrimSeed() : FaderCurveBackstop() != 0 ? BackstopFaderSeed() : FaderResponseSeed);
    // A bound fader moves to its controller's value on the new law.
    if (fader.TagController) ReconnectControl(fader, fader.MessageHeader);
}

// Index counts from 0 within the console's aux outputs. If the channel, the aux or the index is
// invalid, the strip is left exactly as it was.
void TLowerMasterChannelForm::SetAuxSend(tChannel* aChannel, int32_t Index) {
    tConsole* console = Console();
    const tGroup* auxes = console ? console->FindGroup(ctAuxOutputs) : nullptr;
    if (!aChannel || !auxes || Index < 0 || Index >= auxes->Count()) return;
    const tChannel* aux = auxes->Items(Index);
    if (!aux) return;
    if (ChannelLabel) ReconnectControl(*ChannelLabel, MasterHeader(MsParChannelName, mtInput));
    TFaderMuteFrame& f = *MasterFaderMuteFrame;
    // The parameter byte is left at 0 so that the number from GetAuxParameterID can simply be
    // added to it. The band byte picks the aux by the low byte of its ID.
    const uint32_t h = MasterHeader(0, mtAuxSend, static_cast<uint8_t>(aux->DataRec.ID));
    f.Fader->MessageHeader = h + static_cast<uint32_t>(GetAuxParameterID(*aChannel, h, 0));
    f.MuteButton1->MessageHeader = h + static_cast<uint32_t>(GetAuxParameterID(*aChannel, h, 1));
    // The LCD key carries the fader's header, so it is bound to the send and not to a solo.
    // AssignChannelLCD releases the strip's solo switch for that reason.
    f.LCDButton->MessageHeader = f.Fader->MessageHeader;
    // The name shown here belongs to the aux and not to the strip's channel, so the header needs
    // the aux's own ID in its upper half.
    f.StatusLabel->MessageHeader = MasterAbsoluteHeader(aux->DataRec.ID, MasterHeader(MsParChannelName, mtBussTrim));
    for (tIndicator32* c : {f.RedInd, f.GreenInd}) {
        c->MessageHeader = 0;
        c->SetValue(0);
    }
    AuxToMaster = true;
    AuxSendIndex = Index;
    // Calls the base class directly. This class's own SetChannel would overwrite the send headers
    // just written with those of a master channel.
    TChannelForm::SetChannel(aChannel);
}

// ---- The surface ----

void TLowerMasterChannelForm::AssignChannelStrip(int32_t aWS, int32_t aStrip) {
    // A negative aWS wraps in this byte, -1 becoming 255. Master strips get nWS set to 0 below,
    // and the side is kept in LeftMasterFader.
    nWS = static_cast<uint8_t>(aWS);
    nStrip = static_cast<uint8_t>(aStrip);
    const int32_t p = MasterPosition(aWS, aStrip);
    tSurfaceSwitch* mute = nullptr;
    if (aStrip > 12) {
        LeftMasterFader = aWS < 0;
        nWS = 0;
        if (tMasterSection* master = MasterSectionOfSurface()) mute = master->GetMasterMuteSwitch(p);
    } else if (tSurfaceSection* section = MsFaderSectionFor(aWS)) {
        mute = section->GetMuteSwitch(p);
    }
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    // With a MasterGroupID of 2 this matches channel 1538. The group is kept off the mute key only
    // when the console record's disable option is set as well.
    const bool masterGroupKept = Channel && Channel->DataRec.ID == MsFirstGroupOutput + rec.MasterGroupID &&
                                 (rec.DisableOptions & MsMasterGroupMuteDisabled) != 0;
    // A key without a channel, on a solo channel or on the kept master group is released, so it no
    // longer acts on what it was assigned to before. The assigning branch needs its own null test
    // because it dereferences the switch.
    if (!Channel || MasterTypeOf(*Channel) == ctSolo || masterGroupKept) tSurfaceAssigner::UnassignSwitch(mute);
    else if (mute) tSurfaceAssigner::AssignSwitch(*mute, MasterFaderMuteFrame->MuteButton1);
    // Passes the original aWS and not nWS, since its sign still has to tell a left master from a
    // right one.
    AssignChannelLCD(aWS, nStrip);
}

void TLowerMasterChannelForm::AssignChannelFader(int32_t aWS, int32_t aStrip) {
    const int32_t p = MasterPosition(aWS, aStrip);
    // For master strips the base call at the end gets surface 0 in place of a negative number; on
    // other strips the surface passes through unchanged.
    int32_t surface = aWS;
    tSurfaceFader* fader = nullptr;
    if (aStrip > 12) {
        LeftMasterFader = aWS < 0;
        surface = 0;
        if (tMasterSection* master = MasterSectionOfSurface()) fader = master->GetMasterFader(p);
    } else if (tSurfaceSection* section = MsFaderSectionFor(aWS)) {
        fader = section->GetFader(p);
    }
    // The surface fader is first assigned to nothing, so its previous binding ends before the
    // strip's fader gets its new header.
    tSurfaceAssigner::AssignFader(fader, false, nullptr);
    uint32_t header = 0;
    if (Channel) {
        const uint8_t t = MasterTypeOf(*Channel);
        header = MasterHeader(MsParFader, MasterModule());
        // While an aux is on the faders, channels of the types from ctInputs to 4 put their send
        // to that aux on the fader, and a control group its aux send if enabled. Other types, and
        // groups without it, keep the normal fader header.
        if (const tController* auxOnFaders = ActiveAuxToFadersControl()) {
            if (t >= ctInputs && t <= 4) {
                const tChannel* aux = auxOnFaders->GetChannel();
                const uint32_t h = MasterHeader(0, mtAuxSend, aux ? static_cast<uint8_t>(aux->DataRec.ID) : 0);
                header = h + static_cast<uint32_t>(GetAuxParameterID(*Channel, h, 0));
            } else if (t == ctControlGroups) {
                header = MasterHeader(MsGroupSendsToAux(Channel) ? MsParAuxSend : MsParFader, mtControlGroup);
            }
        }
    }
    // The law is settled before the binding, so the fader takes up the new controller's value on
    // the right curve. The other order would place it on the old law first.
    SetFaderResponse();
    ReconnectControl(*MasterFaderMuteFrame->Fader, header);
    TChannelForm::AssignChannelFader(surface, aStrip);
}

// Draws three texts: the given top line, the aux's name from the status label and the send's
// value. Position counts from 0, and a fader without a controller leaves the value empty.
void TLowerMasterChannelForm::DrawAuxSendLCD(int32_t Position, const std::string& Top) {
    tSurfaceSection* section = MsFaderSectionFor(nWS);
    tSurfaceLCD* lcd = section ? section->GetChannelLCD(Position) : nullptr;
    if (!lcd) return;
    const tController* k = MasterFaderMuteFrame->Fader->TagController;
    const std::string bottom = k ? GetStringValue(*k, false, k->Value).str() : std::string();
    DrawChannelLCD(*lcd, Top, MsCaptionOf(MasterFaderMuteFrame->StatusLabel), bottom, MsLCDSeparator, MsLCDAuxColour, false,
                   false, false, false);
}

void TLowerMasterChannelForm::AssignChannelLCD(int32_t aWS, int32_t aStrip) {
    if (aStrip > 12) {
        AssignMasterFaderChannelLCD(aWS, aStrip);
        return;
    }
    const int32_t p = (aStrip - 1) % 12;
    tSurfaceSection* section = MsFaderSectionFor(aWS);
    tSurfaceLCD* lcd = section ? section->GetChannelLCD(p) : nullptr;
    TFaderMuteFrame& f = *MasterFaderMuteFrame;
    if (lcd) SetScreenComponent(lcd, f.LCDButton);
    // A send strip binds its three lines to channel name, aux name and level, then returns, so the
    // base class's layout is not applied over them.
    if (AuxToMaster && Channel) {
        tSurfaceAssigner::AssignLCD(lcd, 1, ChannelLabel);
        tSurfaceAssigner::AssignLCD(lcd, 2, f.StatusLabel);
        tSurfaceAssigner::AssignLCD(lcd, 3, f.Fader);
        DrawAuxSendLCD(p, MsCaptionOf(ChannelLabel));
        tSurfaceAssigner::UnassignSwitch(section ? section->GetSoloSwitch(p) : nullptr);
        return;
    }
    TChannelForm::AssignChannelLCD(aWS, aStrip);
    // The LCD has just been assigned afresh, so both meter flags are raised to have the meters
    // drawn again.
    MeterValueChanged = true;
    MeterPeakValueChanged = true;
    const tController* auxOnFaders = ActiveAuxToFadersControl();
    // The sign is tested before the cast: a negative surface would turn into a huge index, and the
    // remainder would pick some other surface's function.
    const bool soloFunction =
        aWS >= 0 && FaderFunctionState().FaderFunction[static_cast<size_t>(aWS) % FaderFunctionSurfaces] == ffSolo;
    // The special picture below is for input channels on a surface whose faders have the solo
    // function while an aux is on the faders. Otherwise the base class's picture stands.
    if (!lcd || !auxOnFaders || !soloFunction || !Channel || Channel->ChannelGroup() != ctInputs) return;
    const tChannel* aux = auxOnFaders->GetChannel();
    const tController* key = f.LCDButton->TagController;
    // A lit solo key takes the solo colour, an unlit one the aux colour, so the solo state stays
    // visible although the top line names the aux.
    const uint8_t colour = f.LCDButton->Value() != 0 ? GetSoloLCDColour() : MsLCDAuxColour;
    DrawChannelLCD(*lcd, aux ? aux->DataRec.Title.str() : std::string(), MsCaptionOf(ChannelLabel),
                   key ? SwitchValueString(*key).str() : std::string(), MsLCDSeparator, colour, false, true, false, false);
}

void TLowerMasterChannelForm::AssignMasterFaderChannelLCD(int32_t aWS, int32_t Index) {
    // Strip 13 goes to position 2 when aWS is 0 and to position 0 when it is negative, in step
    // with MasterPosition.
    const int32_t p = (Index - 1) % 12 + (aWS == 0 ? 2 : 0);
    // Remembered because SetSurfaceLED gets no surface number and works out the same position
    // again from this and nStrip.
    formindex = aWS;
    tMasterSection* master = MasterSectionOfSurface();
    TFaderMuteFrame& f = *MasterFaderMuteFrame;
    tSurfaceLCD* lcd = master ? master->GetMasterChannelLCD(p) : nullptr;
    if (lcd) SetScreenComponent(lcd, f.LCDButton);
    tSurfaceSwitch* solo = master ? master->GetMasterSoloSwitch(p) : nullptr;
    tSurfaceSwitch* macro1 = master ? master->GetMasterChannelMacroSwitch(0, p) : nullptr;
    tSurfaceSwitch* macro2 = master ? master->GetMasterChannelMacroSwitch(1, p) : nullptr;
    if (Channel) {
        f.LCDButton->SetCurveMax(0);
        const uint8_t kind = Channel->ChannelGroup();
        if (kind == ctSolo) {
            // A solo channel finds its key in the solo module, while the other kinds use the
            // module their fader runs on.
            ReconnectControl(*f.LCDButton, MasterHeader(MsParSolo, mtSolo));
        } else if (kind == ctTalkbackInput) {
            // A talkback channel has no solo to follow. The key is unbound and its value cleared,
            // or it would keep the last channel's solo state.
            DisconnectControl(*f.LCDButton);
            f.LCDButton->SetValue(0);
        } else {
            ReconnectControl(*f.LCDButton, MasterHeader(MsParSolo, MasterModule()));
        }
        tSurfaceAssigner::AssignLCD(lcd, 1, f.StatusLabel);
        tSurfaceAssigner::AssignLCD(lcd, 2, ChannelLabel);
        tSurfaceAssigner::AssignLCD(lcd, 3, f.LCDButton);
        if (solo) tSurfaceAssigner::AssignSwitch(*solo, f.LCDButton);
        if (macro1) tSurfaceAssigner::AssignSwitch(*macro1, ChMacroButton1);
        if (macro2) tSurfaceAssigner::AssignSwitch(*macro2, ChMacroButton2);
    } else {
        // Without a channel the lines and the three switches are released and the picture is
        // cleared, so the keys don't act on a channel that has left the strip.
        for (int32_t line = 1; line <= 3; ++line) tSurfaceAssigner::AssignLCD(lcd, line, nullptr);
        for (tSurfaceSwitch* s : {solo, macro1, macro2}) tSurfaceAssigner::UnassignSwitch(s);
        ClearLCD(lcd);
    }
    DisplayMasterFaderChannelLCD(p);
}

void TLowerMasterChannelForm::DisplayChannelLCD(int32_t aWS, int32_t aStrip) {
    if (aStrip > 12) {
        // The side comes from LeftMasterFader and not from aWS: strip 14 is position 1 on the left
        // and 3 on the right.
        DisplayMasterFaderChannelLCD((aStrip - 1) % 12 + (LeftMasterFader ? 0 : 2));
        return;
    }
    if (AuxToMaster && Channel) {
        const tController* k = MasterFaderMuteFrame->Fader->TagController;
        // The top line takes the title of the channel that owns the bound controller, not the
        // label's caption. Without a controller it is empty.
        const tChannel* owner = k ? k->GetChannel() : nullptr;
        DrawAuxSendLCD((aStrip - 1) % 12, owner ? owner->DataRec.Title.str() : std::string());
        return;
    }
    TChannelForm::DisplayChannelLCD(aWS, aStrip);
}

void TLowerMasterChannelForm::DisplayRowLCD(uint32_t ControlID, int32_t aWS, int32_t nRow) {
    tSurface* surface = GlobalSurface();
    // Channel is part of this test, so a non-null lcd also proves there is a channel. The block
    // below relies on that when it dereferences Channel.
    tChannelSection* section = surface && Channel ? surface->GetChannelSection(aWS) : nullptr;
    tSurfaceLCD* lcd = section ? section->GetAuxRowLCD(nRow - 1) : nullptr;
    if (lcd) {
        // nRow counts from 1, while the LCD is fetched with nRow - 1. The range test guards the
        // lock array against a row outside it. A locked row reads "*FADER".
        const bool locked = nRow >= 0 && nRow < static_cast<int32_t>(AssignedRowLocked.size()) &&
                            AssignedRowLocked[static_cast<size_t>(nRow)];
        const std::string title = MsCut(std::string(locked ? "*" : "") + "FADER");
        const std::string line2 = MsCut(Channel->DataRec.Title.str());
        std::string switchText;
        const auto parameter = static_cast<uint8_t>(ControlID);
        const auto* fm = dynamic_cast<const tFaderModule*>(Channel->FindFirstModule(mtFader));
        // The solo text appears on row 2 alone, and only with its first function active, for a
        // parameter other than aux send and pan, with the console option set and an alternate solo
        // control present.
        if (nRow == 2 && !SecondFunctionActive(nWS) && parameter != MsParAuxSend && parameter != MsParRowPan &&
            (ConsoleMapGlobals().ConsoleRec.ExtraOptions & MsRowsShowAlternateSolo) != 0 && fm &&
            fm->AlternateSoloControl) {
            const tSoloModule* solo1 = MsSoloModuleAt(0);
            const tSoloModule* solo2 = MsSoloModuleAt(1);
            // Bus 2 is named when the first solo module's dual-solo LCD control is on, otherwise
            // bus 1. AFL or PFL then comes from the named bus's own module. A missing module
            // counts as off, so without either the text is "PFL 1".
            if (solo1 && MsOn(solo1->DualSoloLCDControl))
                switchText = solo2 && MsOn(solo2->SoloAFLControl) ? "AFL 2" : "PFL 2";
            else
                switchText = solo1 && MsOn(solo1->SoloAFLControl) ? "AFL 1" : "PFL 1";
        }
        if (lcd->Context != MsRowLCDContext) lcd->SetContext(MsRowLCDContext);
        lcd->SendText(6, 1, title);
        lcd->SendText(7, 6, line2);
        lcd->SendText(9, 1, switchText);
        tControlID id;
        id.SetID32(ControlID);
        SetLCDControllerType(*lcd, id);
        // The border takes its colour from the first master strip, whichever strip draws the row.
        // If that slot is empty, the border keeps its colour.
        if (const TLowerMasterChannelForm* first = FLowerMasters[0])
            SetLCDBorderColourIndex(lcd, first->GetChannelLCDColour(), true);
        if (lcd->BackgroundColour() != 0) SetLCDBackgroundColourIndex(lcd, 0, true);
        // The row's controller on this channel: its own number, not the one-based logical
        // number, which would name the neighbouring channel.
        id.Channel = static_cast<uint8_t>(Channel->DataRec.ID);
        // Together with the number above this splits the channel's ID in two: 1539 gives type 6
        // and number 3. The module and parameter still come from ControlID.
        id.ChannelType = MasterTypeOf(*Channel);
        if (tConsole* console = Console())
            if (const tController* k = console->FindController(id))
                UpdateLCDLine(*lcd, 3, GetStringValue(*k, true, k->NextValue).str(), false);
    }
    // Stands outside the LCD test, so the meters are updated even when the row has no LCD.
    UpdateLcdMeters();
}

// ---- Channel macros ----

void TLowerMasterChannelForm::ChMacroButtonChange(TObject* Sender) {
    const auto* b = dynamic_cast<const tIndicator32*>(Sender);
    if (!Channel || !b) return;
    const auto parameter = static_cast<uint8_t>(b->MessageHeader);
    if (parameter != MsParMacro1 && parameter != MsParMacro2) return;
    const size_t slot = parameter == MsParMacro1 ? 0 : 1;
    // The slot's item is checked for being a channel macro; an empty slot or an item of another
    // class ends the press without effect.
    const auto* rec = dynamic_cast<const tChMacroRec*>(Channel->DataRec.ButtonMacros[slot].Item);
    if (!rec) return;
    // The channel holds the record as const here, so it is looked up again by its index in the
    // macro list, which gives the macro that the recall needs.
    if (tChMacroRec* macro = ChMacrosList().ChMacro(ChMacrosList().IndexOf(rec)))
        MacroCalls().RecallChMacro(*Channel, *macro, 1);
}

void TLowerMasterChannelForm::SetSurfaceLED(tPXButton32* pressedButton) {
    if (!pressedButton) return;
    const auto parameter = static_cast<uint8_t>(pressedButton->MessageHeader);
    if (parameter != MsParMacro1 && parameter != MsParMacro2) return;
    // Must give the same position as AssignMasterFaderChannelLCD, or the light would appear on a
    // neighbouring strip's key. Strip 13 with formindex 0 is position 2.
    const int32_t p = (nStrip - 1) % 12 + (formindex == 0 ? 2 : 0);
    tMasterSection* master = MasterSectionOfSurface();
    tSurfaceSwitch* key = master ? master->GetMasterChannelMacroSwitch(parameter == MsParMacro1 ? 0 : 1, p) : nullptr;
    if (key && key->Led()) key->Led()->SetOn(pressedButton->Value() != 0);
}

void TLowerMasterChannelForm::MacroButtonTouchRelease(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // The value follows the number of touches: with two fingers on the key, lifting one leaves a
    // count of 1 and the key lit. It goes out at 0.
    b->SetValue(b->TouchCount > 0 ? 1 : 0);
    SetSurfaceLED(b);
}

// ---- Handlers ----

void TLowerMasterChannelForm::ControllerChange(TObject* Sender) {
    // The base class handles the change first; the send's on switch is looked at afterwards.
    TChannelForm::ControllerChange(Sender);
    // Raising a send from off switches the send on, whatever the channel's kind.
    const auto* c = dynamic_cast<const tIndicator32*>(Sender);
    tController* k = c ? c->TagController : nullptr;
    if (!k || k->ID.Module != mtAuxSend || k->ID.Parameter != MsParLevel) return;
    constexpr float SendOff = -150.0f;
    // OutputValue is still the old level and NextValue the new one. From -150 to -20 passes; from
    // -40 to -20 doesn't, so a send switched off by hand at an audible level stays off when its
    // fader moves.
    if (k->OutputValue != SendOff || k->NextValue <= SendOff) return;
    if (auto* send = dynamic_cast<tAuxSendModule*>(k->Parent); send && send->OnControl && send->OnControl->OutputValue == 0)
        UpdateController(*send->OnControl, 1);
}

void TLowerMasterChannelForm::MasterFaderMuteFrameMuteButton1Change(TObject* Sender) {
    DisplayMuteChange(Sender);
    // In theatre mode the LCD's colour is checked again on a mute change. The total readout and
    // the two mute tallies lead to the same check, so changes that come from elsewhere than this
    // key count too.
    if (ConsoleMapGlobals().TheatreFlag) CheckLCDColour();
}

void TLowerMasterChannelForm::FaderTotReadoutValueChange(TObject*) {
    if (ConsoleMapGlobals().TheatreFlag) CheckLCDColour();
}

void TLowerMasterChannelForm::MuteTallyButtonValueChange(TObject*) {
    if (ConsoleMapGlobals().TheatreFlag) CheckLCDColour();
}

void TLowerMasterChannelForm::MasterFaderMuteFrameInputMeterValueChange(TObject* Sender) {
    const auto* meter = dynamic_cast<const tVMeter32*>(Sender);
    if (!meter) return;
    // The flags are raised here and not lowered, so several meters can report into the same pair
    // without one cancelling another's change.
    if (meter->Value() != meter->PreviousValue) MeterValueChanged = true;
    if (meter->PeakValue() != meter->PreviousPeakValue) MeterPeakValueChanged = true;
}

void TLowerMasterChannelForm::LCDButtonValueChange(TObject* Sender) { FaderMuteFrameLCDButtonValueChange(Sender); }

// ---- The session's four ----

std::array<TLowerMasterChannelForm*, 4>& LowerMasterForms() { return FLowerMasters; }

void CreateLowerMasterForms() {
    // Existing strips go first, so the function can be called again for a new session. Without a
    // console it then leaves the four slots empty.
    FreeLowerMasterForms();
    tConsole* console = Console();
    if (!console) return;
    TCustomForm* main = Application().MainForm();
    const tConsoleLayoutRec& layout = Session().ConsoleLayout;
    for (size_t i = 0; i < FLowerMasters.size(); ++i) {
        // The main form owns and shows the strips. Without one the application owns them and they
        // have no parent.
        auto* f = Make<TLowerMasterChannelForm>(main ? static_cast<TComponent*>(main) : &Application());
        f->SetName("LowerMasterChannelForm" + std::to_string(i + 1));
        if (main) f->SetParent(main);
        f->FinishCreate();
        // The form's creation sized it as a panel: the strip keeps its designed client.
        f->SetClientWidth(MsStripWidth);
        f->SetClientHeight(MsStripHeight);
        // Slots 0 and 1 are the left pair, 2 and 3 the right.
        f->LeftMasterFader = i < 2;
        // Made before SetChannel is called, which leaves early when there is no label.
        f->ChannelLabel = Make<tPXLabel32>(f);
        f->ChannelLabel->SetName("ChannelLabel");
        f->nWS = 0;
        // The slots get strips 13, 14, 13 and 14. Both pairs use the same numbers, and
        // LeftMasterFader tells them apart.
        f->nStrip = static_cast<uint8_t>(13 + i % 2);
        FLowerMasters[i] = f;
        const uint16_t id = layout.MasterFaderChannelIDs[i];
        // An ID of 0 in the layout means an empty strip. SetChannel is called with null even then,
        // to bring the strip into its blank state.
        f->SetChannel(id ? console->FindChannelID(id) : nullptr);
    }
}

void FreeLowerMasterForms() {
    for (TLowerMasterChannelForm*& f : FLowerMasters) {
        TLowerMasterChannelForm* form = f;
        // The slot is emptied before the form is taken down, so code that runs during the teardown
        // and looks into the array doesn't find a half-freed strip.
        f = nullptr;
        if (!form) continue;
        // The channel is taken off while the form is still whole, so its controls are no longer
        // tied to the channel when it is freed.
        form->SetChannel(nullptr);
        form->Free();
    }
}

} // namespace zx
