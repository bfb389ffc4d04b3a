/*
 * Shows one aux send of a channel with its controls, and opens the EQ and dynamics forms of the
 * channel that processes its node. SetAuxNode is the way in: it releases the previous node, takes
 * a screen, writes the aux number into the controls' message headers, sets the channel and then
 * shows the processor's forms. Those forms have other owners, so they are held as a pointer plus
 * an alive token and looked up through EQNodalForm and DynamicsNodalForm. Their close buttons lead
 * back here, and FormClose takes the whole group down and returns the surface controls to the
 * strips.
 */
#include "expanded_forms/forms/AuxNodeExpanded.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/AuxNodesFormCalls.h"
#include "expanded_forms/forms/DynamicsMultibandNodal.h"
#include "expanded_forms/forms/DynamicsNodal.h"
#include "expanded_forms/forms/EQNodalExpanded.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Controller.h"
#include "foundation/Globals.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/LCDPalette.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "modules/ResponseSeeds.h"
#include "modules/SendModules.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// These colours keep red in the lowest byte, so 0x000000D8 is a dark red.
constexpr TColor ANFormColour = 0x00333333, ANBackground = 0x00262626;
constexpr TColor ANGainOuterColour = 0x00FF0F4B, ANPanTrackColour = 0x00505050;
constexpr TColor ANSafeRed = 0x000000D8, ANLinkedPanMarks = 0x000000FF;
constexpr TColor ANReadoutFace = 0x00202020;
constexpr uint8_t ANParLevel = 1, ANParOn = 2, ANParPan = 3, ANParPrePost = 4, ANParLinkPan = 5,
                  ANParNodal = 8, ANParNodeSolo = 10, ANParSafe = 242, ANParName = 255;
constexpr uint8_t ANModFader = 12, ANModName = 11, ANModInput = 1;
constexpr uint8_t ANParMultiband = 58;
// The insert controller is switched between 1 and 2. The 3 is set on the indicator alone, for
// active processing on channels numbered above 255.
constexpr int32_t ANBypassed = 1, ANActive = 2, ANShownAbove255 = 3;
constexpr uint8_t ANAuxSendLCDColour = 19;
constexpr uint8_t ANSnapshotSafeBit = 2;
// The designed screen.
constexpr int32_t ANScreenWidth = 1536, ANScreenHeight = 768;
// ANRemoteNodeShown carries the aux's logical number when a node is shown and -1 when the form
// closes.
constexpr int32_t ANRemoteCommand = 2800, ANRemoteFollowed = 3, ANRemoteNodeShown = 5;
// The first and second aux rows of a channel section.
constexpr int32_t ANFirstRow = 1, ANSecondRow = 2;

// Packs parameter, module, band and top byte from the lowest byte up: ANHeader(242, 12, 0, 3)
// gives 0x03000CF2. Code below takes the fields out again with shifts, so the positions are fixed.
constexpr uint32_t ANHeader(uint8_t Parameter, uint8_t Module, uint8_t Band = 0, uint8_t Top = 0) {
    return uint32_t{Parameter} | uint32_t{Module} << 8 | uint32_t{Band} << 16 | uint32_t{Top} << 24;
}
// Replaces the third byte only: 0x03000CF2 with band 7 becomes 0x03070CF2.
constexpr uint32_t ANWithBand(uint32_t Header, uint8_t Band) { return (Header & 0xFF00FFFFu) | uint32_t{Band} << 16; }

// Controller values are floats; they are rounded before being compared with whole states such as
// ANBypassed.
int32_t ANRounded(float V) { return static_cast<int32_t>(std::lround(V)); }

// Makes a plain caption, or a readout when a header is given. The empty touch rectangle contains
// no point, so the text does not compete with the keys near it.
tPXLabel32* ANText(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                     int32_t Width, int32_t Height, uint32_t Header = 0) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, Top, Width, Height);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(7);
    l->MessageHeader = Header;
    l->TouchRect = {};
    return l;
}

// Sets up a two-state key with values 0 and 1. A key with more states, like the pre/post one,
// raises the curve maximum afterwards.
tPXButton32* ANKey(TForm* Form, const std::string& Name, int32_t Left, int32_t Top, uint32_t Header, TColor Active) {
    tPXButton32* b = MakeButton(Form, Name, "", Left, Top, 22, 22, true);
    b->MessageHeader = Header;
    b->SetCurveMax(1);
    b->SetNumGlyphs(2);
    b->SetColor(0x00404040);
    b->SetBorderSize(1);
    b->SetActiveColour(Active);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(7);
    b->SetAlignment(taCenter);
    return b;
}

// A tally stays hidden. It exists to be bound to a controller and to have its value change
// recolour another control.
tPXButton32* ANTally(TForm* Form, const std::string& Name, uint32_t Header) {
    tPXButton32* b = MakeButton(Form, Name, "", 0, 0, 13, 13, false);
    b->MessageHeader = Header;
    b->ValueAltersText = false;
    b->SetVisible(false);
    b->TouchRect = {};
    return b;
}

// A touch area grown by Side to the left and right, Up and Down.
void ANGrowTouch(tIndicator32& C, int32_t Side, int32_t Up, int32_t Down) {
    const TRect r = C.BoundsRect();
    C.TouchRect = {r.Left - Side, r.Top - Up, r.Right + Side, r.Bottom + Down};
}

tChannelSection* ANSection(int32_t SurfaceNumber) {
    tSurface* surface = GlobalSurface();
    return surface ? surface->GetChannelSection(SurfaceNumber) : nullptr;
}

// The strip form on the selected strip of the screen's current bank; none.
TChannelForm* ANSelectedStripForm(int32_t Screen) {
    // No bank, or a strip outside 1 to 12, counts as nothing selected.
    tChannelBanks* banks = ChannelBanks();
    const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(Screen)) : nullptr;
    if (!bank || bank->AssignedStrip < 1 || bank->AssignedStrip > 12) return nullptr;
    return StripFormOn(Screen, bank->AssignedStrip);
}

// The logical number of the aux the surfaces follow; 0 none.
int32_t ANFollowedAuxNumber() {
    // An ID of 0 means no aux is followed. An ID that the console does not know gives 0 as well.
    const uint16_t id = SurfaceSelectionState().CurrentAuxNode;
    const tConsole* console = Console();
    const tChannel* aux = id != 0 && console ? console->FindChannelID(id) : nullptr;
    return aux ? aux->DataRec.nLogicalChannel : 0;
}

} // namespace

// Builds every control in code. The headers get band 0 here and their real band in
// SetAuxMessageHeaders, so nothing below depends on a particular aux.
TAuxNodeExpandedForm::TAuxNodeExpandedForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("AuxNodeExpandedForm");
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    // These belong to the strip base and may be absent, hence the null test.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetColor(ANFormColour);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);

    BackgroundImage = MakeControl<tPXBevel32>(this, "BackgroundImage", "", 0, 0, 167, 159);
    BackgroundImage->SetColor(ANBackground);
    BackgroundImage->SetBorderSize(0);
    BackgroundImage->TouchRect = {};

    Label1 = ANText(this, "Label1", "aux send", 9, 9, 66, 16);
    Label1->Font().SetSize(8);
    AuxSendChannelLabel = ANText(this, "AuxSendChannelLabel", "", 78, 8, 76, 20, ANHeader(ANParName, ANModInput));
    AuxSendChannelLabel->SetColor(ANReadoutFace);
    AuxSendChannelLabel->SetAlignment(taCenter);

    AuxSendGain = MakeControl<tRotary32>(this, "AuxSendGain", "", 13, 38, 27, 27);
    AuxSendGain->MessageHeader = ANHeader(ANParLevel, mtAuxSend);
    // The bottom of this range, -150, is the value that ControllerChange treats as a send turned
    // fully down.
    AuxSendGain->SetCurveMin(-150);
    AuxSendGain->SetCurveMax(10);
    AuxSendGain->SetCurveType(cv_Log10);
    AuxSendGain->SetNumGlyphs(3);
    AuxSendGain->SetKnobWidth(19);
    AuxSendGain->SetKnobHeight(19);
    AuxSendGain->SetGradColour(ANGainOuterColour);
    AuxSendGain->SetCurvedTrack(true);
    AuxSendGain->SetColor(clNone);
    AuxSendGain->OnChange = [this](TObject* S) { ControllerChange(S); };
    AuxSendReadout = ANText(this, "AuxSendReadout", "0.0", 43, 38, 28, 13, ANHeader(ANParLevel, mtAuxSend));
    AuxSendReadout->SetColor(ANReadoutFace);
    AuxSendReadout->SetAlignment(taRightJustify);
    AuxSendReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    AuxReadoutdBLabel = ANText(this, "AuxReadoutdBLabel", "dB", 73, 38, 12, 13);
    AuxReadoutGainLabel = ANText(this, "AuxReadoutGainLabel", "gain", 43, 52, 28, 12);
    AuxReadoutGainLabel->Font().SetColor(clSilver);

    AuxOnExpButton = ANKey(this, "AuxOnExpButton", 15, 69, ANHeader(ANParOn, mtAuxSend), 0x00D0FF);
    AuxOnExpButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    AuxOnLabel = ANText(this, "AuxOnLabel", "on", 40, 74, 20, 12);
    AuxOnLabel->Font().SetColor(clSilver);
    // Bound to the on parameter, which has two states, yet drawn with four glyphs: the value
    // handler adds the solo state on top.
    AuxOnIndicator = MakeControl<tIndicator32>(this, "AuxOnIndicator", "", 20, 102, 13, 13);
    AuxOnIndicator->MessageHeader = ANHeader(ANParOn, mtAuxSend);
    AuxOnIndicator->SetNumGlyphs(4);
    AuxOnIndicator->SetCurveMax(3);
    AuxOnIndicator->TouchRect = {};
    AuxOnIndicator->SetColor(0x00404040);
    AuxOnIndicator->OnValueChange = [this](TObject* S) { AuxOnIndicatorValueChange(S); };

    // The top byte addresses the aux outputs, so this label names the aux, while
    // AuxSendChannelLabel names the sending channel. AuxSafeTallyButtonValueChange also reads the
    // aux's ID from this header.
    AuxSendLabel = ANText(this, "AuxSendLabel", "Aux", 88, 37, 66, 14, ANHeader(ANParName, ANModName, 0, ctAuxOutputs));
    AuxSendLabel->Font().SetStyle(fsBold);
    AuxSendPan = MakeControl<tHSlider32>(this, "AuxSendPan", "", 94, 55, 47, 10);
    AuxSendPan->MessageHeader = ANHeader(ANParPan, mtAuxSend);
    AuxSendPan->OnChange = [this](TObject* S) { ControllerChange(S); };
    AuxPanLabel = ANText(this, "AuxPanLabel", "pan", 94, 64, 20, 10);
    AuxPanLabel->Font().SetColor(clSilver);
    AuxPanLabel->Font().SetSize(6);
    AuxPanReadout = ANText(this, "AuxPanReadout", "-100", 141, 52, 24, 13, ANHeader(ANParPan, mtAuxSend));
    AuxPanReadout->SetAlignment(taRightJustify);
    AuxPanReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };

    AuxPrePostExpButton = ANKey(this, "AuxPrePostExpButton", 89, 69, ANHeader(ANParPrePost, mtAuxSend), 0x00D0FF);
    AuxPrePostExpButton->SetLatching(false);
    // Six tap points, 0 to 5. The readout below has one caption for each in the same order, so
    // both maxima, the glyph count and the caption list change together.
    AuxPrePostExpButton->SetCurveMax(5);
    AuxPrePostExpButton->ValueAltersText = false;
    AuxPrePostExpButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    AuxPrePostReadout = MakeButton(this, "AuxPrePostReadout", "post-fade|pre-fade|pre-mute|mid-eq/dyn|pre-eq/dyn|pre-proc",
                                   111, 72, 53, 15, false);
    AuxPrePostReadout->MessageHeader = ANHeader(ANParPrePost, mtAuxSend);
    AuxPrePostReadout->SetCurveMax(5);
    AuxPrePostReadout->SetNumGlyphs(6);
    AuxPrePostReadout->SetColor(ANReadoutFace);
    AuxPrePostReadout->SetActiveColour(ANReadoutFace);
    AuxPrePostReadout->SetBorderSize(0);
    AuxPrePostReadout->Font().SetColor(clWhite);
    AuxPrePostReadout->Font().SetSize(6);
    AuxPrePostReadout->SetAlignment(taCenter);
    AuxPrePostReadout->SetEnabled(false);
    AuxPrePostReadout->TouchRect = {};

    AuxNodeSoloButton = ANKey(this, "AuxNodeSoloButton", 15, 129, ANHeader(ANParNodeSolo, mtAuxSend), 0x0000FFFF);
    AuxNodeSoloButton->OnChange = [this](TObject* S) { AuxNodeSoloButtonChange(S); };
    // Solo changes that come from elsewhere reach the on indicator this way, since the indicator
    // itself is bound to the on parameter alone.
    AuxNodeSoloButton->OnValueChange = [this](TObject* S) { AuxOnIndicatorValueChange(S); };
    AuxSoloLabel = ANText(this, "AuxSoloLabel", "solo", 40, 130, 24, 10);
    AuxNodeLabel = ANText(this, "AuxNodeLabel", "node", 40, 140, 24, 10);
    for (tPXLabel32* l : {AuxSoloLabel, AuxNodeLabel}) l->Font().SetColor(clSilver);

    // Besides showing the state, its value handler notices when the node's processing is taken
    // away, and closes the form.
    AuxNodalProcessingIndicator = MakeControl<tIndicator32>(this, "AuxNodalProcessingIndicator", "", 94, 101, 13, 13);
    AuxNodalProcessingIndicator->MessageHeader = ANHeader(ANParNodal, mtAuxSend);
    AuxNodalProcessingIndicator->SetNumGlyphs(4);
    AuxNodalProcessingIndicator->SetCurveMax(3);
    AuxNodalProcessingIndicator->TouchRect = {};
    AuxNodalProcessingIndicator->SetColor(0x00404040);
    AuxNodalProcessingIndicator->OnValueChange = [this](TObject* S) { AuxNodalProcessingIndicatorValueChange(S); };
    AuxNodalLabel = ANText(this, "AuxNodalLabel", "nodal", 112, 97, 48, 10);
    AuxProcessingLabel = ANText(this, "AuxProcessingLabel", "processing", 112, 107, 48, 10);
    AuxNodalProcBypassButton = ANKey(this, "AuxNodalProcBypassButton", 89, 129, ANHeader(ANParNodal, mtAuxSend), 0x0000C0FF);
    // Its value is drawn from the node's processing state, not bound to it.
    AuxNodalProcBypassButton->SetLatching(false);
    AuxNodalProcBypassButton->OnChange = [this](TObject* S) { AuxNodalProcBypassButtonChange(S); };
    AuxNodalProcBypassButton->OnValueChange = [this](TObject* S) { AuxNodalProcBypassButtonValueChange(S); };
    AuxBypassLabel = ANText(this, "AuxBypassLabel", "bypass", 114, 131, 40, 12);
    for (tPXLabel32* l : {AuxNodalLabel, AuxProcessingLabel, AuxBypassLabel}) l->Font().SetColor(clSilver);

    // This tally gets its aux and band in SetAuxMessageHeaders, while the next one keeps its
    // header. Both share one handler, which works out the label colour afresh.
    AuxMixSafeTallyButton = ANTally(this, "AuxMixSafeTallyButton", ANHeader(ANParSafe, ANModFader, 0, 3));
    AuxMixSafeTallyButton->OnValueChange = [this](TObject* S) { AuxSafeTallyButtonValueChange(S); };
    AuxSafeTallyButton = ANTally(this, "AuxSafeTallyButton", ANHeader(ANParSafe, ANModFader));
    AuxSafeTallyButton->OnValueChange = [this](TObject* S) { AuxSafeTallyButtonValueChange(S); };
    AuxLinkPanTallyButton = ANTally(this, "AuxLinkPanTallyButton", ANHeader(ANParLinkPan, mtAuxSend));
    AuxLinkPanTallyButton->OnValueChange = [this](TObject* S) { AuxLinkPanTallyButtonValueChange(S); };

    CloseButton->SetCaption("CLOSE");
    CloseButton->Font().SetColor(clWhite);
    CloseButton->Font().SetSize(7);
    CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    // The base class made this button before the background existed, so it has to be raised above
    // it.
    CloseButton->BringToFront();

    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

// After an ordinary close both lookups give null, because FormClose has dropped the pointers, and
// nothing happens here.
TAuxNodeExpandedForm::~TAuxNodeExpandedForm() {
    // Freed without closing (its owner went): the processor's forms must not call back here.
    if (TEQNodalExpandedForm* eq = EQNodalForm()) {
        eq->MainChannelForm = nullptr;
        eq->CloseButton->OnChange = nullptr;
        eq->Close();
    }
    if (TDynamicsForm* dynamics = DynamicsNodalForm()) {
        dynamics->MainChannelForm = nullptr;
        dynamics->CloseButton->OnChange = nullptr;
        dynamics->Close();
    }
}

void TAuxNodeExpandedForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);
    // 255 stands for no screen. The first SetAuxNode then sees a change even for screen 0, and the
    // tests against ChannelFormScreens skip it.
    nWS = 255;
    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetBounds(DesignedClientWidth - 50, 145, 46, 12);
    const int32_t ownerWidth = Owner() && dynamic_cast<TControl*>(Owner()) ? dynamic_cast<TControl*>(Owner())->Width()
                                                                            : ANScreenWidth;
    // Sits at the lower right with a gap of 3, measured from the owner when that is a control and
    // from the designed screen otherwise.
    SetBounds(ownerWidth - Width() - 3, ANScreenHeight - Height(), Width(), Height());
    AllowButtonTouch = true;
    ChannelLabel = AuxSendChannelLabel;
    tHSlider32& pan = *AuxSendPan;
    pan.AutoSize = false;
    pan.SetCurveType(cv_Custom);
    pan.SetResponseCurve(*ResponseSeedOf(rsPan));
    pan.TrackColour = ANPanTrackColour;
    pan.SetTrackWidth(4);
    pan.TrackEndMark = 0;
    pan.Mark1Pos = 3;
    pan.Mark2Pos = 7;
    pan.FlashPos = 0;
    pan.SetColor(clNone);
    // The area is taken from the key's present bounds, so it has to be set again if the key moves.
    // This key covers 15 to 37 across and 69 to 91 down; its touch area covers 5 to 47 and 64 to
    // 106.
    ANGrowTouch(*AuxOnExpButton, 10, 5, 15);
    ANGrowTouch(*AuxPrePostExpButton, 10, 5, 10);
    ANGrowTouch(*AuxNodeSoloButton, 10, 15, 8);
    ANGrowTouch(*AuxNodalProcBypassButton, 10, 10, 8);
}

TEQNodalExpandedForm* TAuxNodeExpandedForm::EQNodalForm() const {
    // The token is asked first, because the pointer may outlive the form and must not be read
    // then. A form that is already closing counts as gone, which keeps callers from using it
    // again.
    if (FEQAlive.expired() || !FEQNodalForm || FEQNodalForm->Closing) return nullptr;
    return FEQNodalForm;
}

TDynamicsForm* TAuxNodeExpandedForm::DynamicsNodalForm() const {
    if (FDynamicsAlive.expired() || !FDynamicsNodalForm || FDynamicsNodalForm->Closing) return nullptr;
    return FDynamicsNodalForm;
}

tChannel* TAuxNodeExpandedForm::NodalChannel() const {
    const tConsole* console = Console();
    // A processor ID of 0 means the node has no processing. The callers take null as the order to
    // close the processor's forms.
    if (!AuxSendModule || AuxSendModule->NodalProcessorID == 0 || !console) return nullptr;
    return console->FindChannelID(AuxSendModule->NodalProcessorID);
}

int32_t TAuxNodeExpandedForm::NodalInsert() const {
    const tController* c = AuxSendModule ? AuxSendModule->NodalInsertControl : nullptr;
    // Gives 0 without a module or controller, the same as a node without processing.
    return c ? ANRounded(c->OutputValue) : 0;
}

int32_t TAuxNodeExpandedForm::ScreenWidth() const {
    return Parent() ? Parent()->ClientWidth() : ANScreenWidth;
}

// ---- Showing a node ----

void TAuxNodeExpandedForm::SetAuxNode(tAuxSendModule* anAuxSendModule, int32_t aWS) {
    // A closing form takes no new node, since FormClose is already giving its controls back.
    if (Closing || !anAuxSendModule) return;
    if (AuxSendModule) {
        // nWS is still the old screen here, so the old section is released before anything
        // changes. The strips are not restored, as the form stays open. Section 3 is released too
        // when the form is assigned to the centre.
        if (nWS >= 1 && nWS < ChannelFormScreens) {
            UnassignModuleControllers(nWS, false);
            if (AssignedToCentre()) UnassignModuleControllers(3, false);
        }
        // Another channel's node: the old channel's node solos and bypasses end.
        if (tChannel* old = AuxSendModule->Channel(); old && old != anAuxSendModule->Channel()) {
            CancelNodalSolos(*old, nullptr);
            zx::CancelNodalBypass(*old);
        }
    }
    AuxSendModule = anAuxSendModule;
    if (aWS != nWS) {
        if (nWS < ChannelFormScreens) {
            // The old slot is emptied only if it holds this form, so another form registered there
            // stays.
            TTouchForm*& old = ChannelFormGlobals().Screens[nWS].AuxNodeForm;
            if (old == this) old = nullptr;
        }
        if (auto* owner = dynamic_cast<TControl*>(Owner())) SetParent(owner->Parent());
        // Has to come after the old slot is emptied, because it overwrites nWS.
        AssignChannelStrip(aWS, NodeStrip);
        if (aWS >= 0 && aWS < ChannelFormScreens) {
            TTouchForm*& slot = ChannelFormGlobals().Screens[static_cast<size_t>(aWS)].AuxNodeForm;
            // A slot held by another form is left to it.
            if (!slot || slot == this) RegisterScreenForm(slot, this);
        }
    }
    if (AuxSendModule->Channel() && AuxSendModule->Channel()->ChannelNumber() > 255 && NodalInsert() == ANActive)
        AuxNodalProcessingIndicator->SetValue(ANShownAbove255);
    // The band is written before the channel is set, so that the controls are looked up for this
    // aux and not for the one shown before.
    SetAuxMessageHeaders();
    // A channel ID holds the type in the high byte and the number in the low one: band 7 gives
    // 0x0507.
    if (const tChannel* aux = Console() ? Console()->FindChannelID(static_cast<uint16_t>(0x0500 + AuxSendModule->ID.Band))
                                        : nullptr)
        LinkCalls().SendRemoteCommand(ANRemoteCommand, ANRemoteNodeShown, aux->DataRec.nLogicalChannel, nWS);
    SetChannel(AuxSendModule->Channel());
    AssignModules();
    // Placed at the right edge only while hidden; a form already on screen stays where it is when
    // the node changes.
    if (!Visible()) SetBounds(ScreenWidth() - Width() - 4, Top(), Width(), Height());
    Show();
    // The processor can differ from node to node. Null closes both forms; otherwise open ones are
    // reused for the new channel.
    tChannel* processor = NodalChannel();
    DisplayNodalEQ(processor);
    DisplayNodalDynamics(processor);
    if (AuxNodesFormCalls().AuxNodesFormOpen()) AuxNodesFormCalls().NodalProcessingFormsChanged();
}

void TAuxNodeExpandedForm::SetAuxMessageHeaders() {
    if (!AuxSendModule) return;
    const uint8_t b = AuxSendModule->ID.Band;
    // Changing the band byte alone keeps each control's parameter and module as the constructor
    // set them.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{
             AuxSendGain, AuxSendReadout, AuxSendPan, AuxPanReadout, AuxOnExpButton, AuxOnIndicator, AuxNodeSoloButton,
             AuxPrePostExpButton, AuxPrePostReadout, AuxLinkPanTallyButton, AuxNodalProcBypassButton,
             AuxNodalProcessingIndicator})
        c->MessageHeader = ANWithBand(c->MessageHeader, b);
    AuxSendLabel->MessageHeader = ANWithBand(AuxSendLabel->MessageHeader, b);
    // Written whole, so that it points at the aux output itself and not at the sending channel.
    AuxMixSafeTallyButton->MessageHeader = ANHeader(ANParSafe, ANModFader, b, ctAuxOutputs);
    const tConsole* console = Console();
    const tChannel* aux = console ? console->FindChannelID(static_cast<uint16_t>(ctAuxOutputs * 256 + b)) : nullptr;
    // A mono aux has no pan, so its controls are hidden. AssignModuleControllers reads this
    // visibility and leaves the pan knob free.
    const bool mono = aux && aux->DataRec.StereoMode == 1;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{AuxSendPan, AuxPanReadout, AuxPanLabel}) c->SetVisible(!mono);
    if (!mono) AuxSendPan->OnChange = [this](TObject* S) { ControllerChange(S); };
}

void TAuxNodeExpandedForm::AssignChannelStrip(int32_t aWS, int32_t aStrip) {
    // The cast turns an aWS of -1 into 255, the value that stands for no screen.
    nWS = static_cast<uint8_t>(aWS);
    nStrip = static_cast<uint8_t>(aStrip);
    // Screen 0 works by touch and turn; AssignModuleControllers gives it no surface controls.
    UsesTouchTurn = aWS == 0;
}

// ---- The surface ----

void TAuxNodeExpandedForm::AssignModuleControllers(int32_t SurfaceNumber) {
    // Lays the form over two neighbouring strips of the section: level, on and solo on the first,
    // pan, pre/post and bypass on the second.
    if (UsesTouchTurn || nWS == 0) return;
    tChannelSection* section = ANSection(SurfaceNumber);
    if (!section) return;
    tSurfaceRotary* level = section->GetChannelRotary(ANFirstRow, NodeStrip);
    tSurfaceAssigner::AssignRotary(level, AuxSendGain);
    AuxSendGain->SetGlyphIndex(2);
    if (level && level->RGBLed()) level->RGBLed()->SetColour(AuxSendGain->GradColour());
    // Null empties the knob for a mono aux, so that turning it cannot move the hidden pan.
    tSurfaceAssigner::AssignRotary(section->GetChannelRotary(ANFirstRow, NodeStrip + 1),
                                   AuxSendPan->Visible() ? AuxSendPan : nullptr);
    tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(ANFirstRow, NodeStrip), AuxOnExpButton);
    tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(ANFirstRow, NodeStrip + 1), AuxPrePostExpButton);
    // The second row has no knob function here. Clearing both knobs stops them from still moving
    // what they held before.
    tSurfaceAssigner::AssignRotary(section->GetChannelRotary(ANSecondRow, NodeStrip), nullptr);
    tSurfaceAssigner::AssignRotary(section->GetChannelRotary(ANSecondRow, NodeStrip + 1), nullptr);
    tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(ANSecondRow, NodeStrip), AuxNodeSoloButton);
    tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(ANSecondRow, NodeStrip + 1), AuxNodalProcBypassButton);
    // The key's light is not driven by the value binding, so it is set once after the key is
    // assigned.
    AuxNodalProcBypassButtonValueChange(AuxNodalProcBypassButton);
}

void TAuxNodeExpandedForm::UnassignModuleControllers(int32_t SurfaceNumber, bool Restore) {
    if (SurfaceNumber == 0) return;
    tChannelSection* section = ANSection(SurfaceNumber);
    for (int32_t s : {NodeStrip, NodeStrip + 1}) {
        // With Restore the strip forms take their three rows back. Without it, or where no strip
        // form is found, the controls are cleared, which needs the section.
        if (TChannelForm* strip = Restore ? StripFormOn(SurfaceNumber, s) : nullptr) {
            for (int32_t row = 1; row <= 3; ++row) strip->AssignRow(row);
            continue;
        }
        if (!section) continue;
        for (int32_t row = 1; row <= 3; ++row) {
            tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(row, s));
            tSurfaceAssigner::AssignRotary(section->GetChannelRotary(row, s), nullptr);
        }
    }
}

// ---- The processor's forms ----

void TAuxNodeExpandedForm::DisplayNodalEQ(tChannel* NodalChannel) {
    if (!NodalChannel) {
        // A node without processing shows no EQ.
        if (TEQNodalExpandedForm* eq = EQNodalForm()) eq->Close();
        return;
    }
    // The remainder keeps the index inside the array even when nWS is 255.
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS % ChannelFormScreens];
    std::array<bool, 4> dynamicBands{};
    TEQNodalExpandedForm* eq = EQNodalForm();
    if (eq) {
        // Remembers which of the four dynamic EQ forms are open, since the change of channel below
        // may close them. The loop at the end opens those again that are missing.
        for (size_t b = 0; b < dynamicBands.size(); ++b) dynamicBands[b] = eq->DynamicEQForms[b] != nullptr;
        eq->AssignFilters = false;
        eq->AssignEQ = false;
        eq->AssignModules();
    } else {
        eq = CreateForm<TEQNodalExpandedForm>(Parent() ? static_cast<TComponent*>(Parent()) : Owner());
        FEQNodalForm = eq;
        FEQAlive = eq->AliveToken();
        // The screen's ordinary EQ form gives up its channel when the nodal one is first made.
        if (auto* ordinary = dynamic_cast<TChannelForm*>(screen.EQForm)) ordinary->SetChannel(nullptr);
    }
    // Parent, place and strip are set when the screen differs, so a form reused on the same screen
    // keeps its position.
    if (eq->nWS != nWS) {
        eq->SetParent(Parent());
        eq->SetBounds(ScreenWidth() - eq->Width() - 4, 0, eq->Width(), eq->Height());
        eq->AssignChannelStrip(nWS, EQStrip);
    }
    if (LeftButtonTouch) eq->SetLeftButtonTouch(false, true);
    eq->CopyToFolded = CopyToFolded;
    eq->SetChannel(NodalChannel);
    eq->AssignModules();
    eq->MainChannelForm = this;
    // Closing the EQ closes this form and with it the dynamics. The handler captures this form,
    // which is why the destructor removes it.
    eq->CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    eq->Show();
    for (int32_t b = 0; b < static_cast<int32_t>(dynamicBands.size()); ++b)
        if (dynamicBands[static_cast<size_t>(b)] && !eq->DynamicEQForms[static_cast<size_t>(b)]) eq->CreateDynamicEQForm(b, false);
}

void TAuxNodeExpandedForm::CloseDynamicsNodalForm() {
    TDynamicsForm* dynamics = DynamicsNodalForm();
    // The members are cleared before Close, so anything called back during closing finds no
    // dynamics form and does not close it twice.
    FDynamicsNodalForm = nullptr;
    FDynamicsAlive.reset();
    if (dynamics) dynamics->Close();
}

void TAuxNodeExpandedForm::DisplayNodalDynamics(tChannel* NodalChannel) {
    if (!NodalChannel) {
        CloseDynamicsNodalForm();
        return;
    }
    const tController* kind = NodalChannel->FindController(mtDynamics, 0, ANParMultiband);
    // NextValue is used, so a switch of kind that is still on its way already selects the new
    // form.
    const bool multiband = kind && kind->NextValue == 1;
    TDynamicsForm* dynamics = DynamicsNodalForm();
    // The two kinds are separate classes, so a form of the wrong one is closed and made anew. A
    // plain form when multiband is wanted compares false with true and is replaced.
    if (dynamics && (dynamic_cast<TDynamicsMultibandNodalForm*>(dynamics) != nullptr) != multiband) {
        CloseDynamicsNodalForm();
        dynamics = nullptr;
    }
    if (!dynamics) {
        TComponent* owner = Parent() ? static_cast<TComponent*>(Parent()) : Owner();
        if (multiband) dynamics = CreateForm<TDynamicsMultibandNodalForm>(owner);
        else dynamics = CreateForm<TDynamicsNodalForm>(owner);
        FDynamicsNodalForm = dynamics;
        FDynamicsAlive = dynamics->AliveToken();
    }
    if (dynamics->nWS != nWS) {
        dynamics->SetParent(Parent());
        dynamics->AssignChannelStrip(nWS, DynamicsStrip);
    }
    // Stands to the left of this form with the lower edges level: on a 1536 screen, a 400 wide
    // dynamics form beside a 167 wide one starts at 965. It is repeated on each call because the
    // kinds may differ in size.
    dynamics->SetBounds(ScreenWidth() - dynamics->Width() - Width() - 4, Top() + Height() - dynamics->Height(),
                        dynamics->Width(), dynamics->Height());
    dynamics->MainChannelForm = this;
    dynamics->CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    dynamics->CopyToFolded = CopyToFolded;
    dynamics->SetChannel(NodalChannel);
    if (LeftButtonTouch) dynamics->SetLeftButtonTouch(false, true);
    dynamics->Show();
}

// ---- Strip base overrides ----

tIndicator32* TAuxNodeExpandedForm::GetAssociatedButton(uint32_t) { return AuxOnExpButton; }

void TAuxNodeExpandedForm::SwitchShiftIndicators(bool ShiftPressed) {
    TChannelForm::SwitchShiftIndicators(ShiftPressed);
    if (TEQNodalExpandedForm* eq = EQNodalForm()) eq->SwitchShiftIndicators(ShiftPressed);
}

// The requested form number is ignored. The kind is read from the processor again, so this also
// swaps the form after a multiband change.
void TAuxNodeExpandedForm::DisplayDynamicsForm(int32_t) { DisplayNodalDynamics(NodalChannel()); }

void TAuxNodeExpandedForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) {
    const tConsole* console = Console();
    // The cast drops the top byte and leaves the band, as ANHeader packs it. An unknown aux falls
    // back to the base class's texts.
    const auto band = static_cast<uint8_t>(ControlID >> 16);
    const tChannel* aux = console ? console->FindChannelID(static_cast<uint16_t>(ctAuxOutputs * 256 + band)) : nullptr;
    if (!aux) {
        TChannelForm::GetControllerLCDText(ControlID, Texts, Colour);
        return;
    }
    Texts[0] = aux->DataRec.Title.str().substr(0, 31);
    // The lowest byte is the parameter. Whatever is not the pan, the on switch included, reads
    // LEVEL.
    Texts[1] = static_cast<uint8_t>(ControlID) == ANParPan ? "PAN" : "LEVEL";
    Texts[2] = "ON/OFF";
    Colour = LCDPalette[ANAuxSendLCDColour];
}

// ---- Touch and closing ----

void TAuxNodeExpandedForm::umTouchScreen(TMessage& Message) {
    // The base handler may end up freeing this form, so the token is taken first and checked
    // before a member is used.
    std::weak_ptr<bool> alive = AliveToken();
    TChannelForm::umTouchScreen(Message);
    if (alive.expired() || static_cast<uint8_t>(Message.WParam) != tsTouch) return;
    TDynamicsForm* dynamics = DynamicsNodalForm();
    if (!dynamics) return;
    // The vertical position is the upper half of LParam, read as signed: 0x00640032 gives 100,
    // which still asks for page 0, while 101 asks for page 3.
    const int32_t y = static_cast<int16_t>((Message.LParam >> 16) & 0xFFFF);
    dynamics->DisplayDynamicsForm(y <= 100 ? 0 : 3);
}

void TAuxNodeExpandedForm::CloseButtonChange(TObject*) {
    tSurfaceSelectionState& follow = SurfaceSelectionState();
    // Sent before the followed aux is set to 0 below, because its number is worked out from that
    // field.
    LinkCalls().SendRemoteCommand(ANRemoteCommand, ANRemoteFollowed, ANFollowedAuxNumber(), 0);
    // The strip would open the form again for the followed aux while it closes.
    const uint16_t followed = follow.CurrentAuxNode;
    follow.CurrentAuxNode = 0;
    Close();
    // Uses the reference and the local value and no member, so it holds even if Close has freed
    // the form.
    follow.CurrentAuxNode = followed;
}

void TAuxNodeExpandedForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // Closing the processor's forms can lead back here. The flag lets the first pass finish and
    // turns later ones away.
    if (Closing) return;
    Closing = true;
    if (Channel) {
        CancelNodalSolos(*Channel, nullptr);
        zx::CancelNodalBypass(*Channel);
    }
    if (TEQNodalExpandedForm* eq = EQNodalForm()) {
        if (nWS < ChannelFormScreens) tSurfaceAssigner::UnassignChannelProcessing(nWS);
        // Forgotten before it is closed, in the same way as in CloseDynamicsNodalForm, so
        // callbacks find no EQ form.
        FEQNodalForm = nullptr;
        FEQAlive.reset();
        eq->Close();
    }
    CloseDynamicsNodalForm();
    if (nWS >= 1 && nWS < ChannelFormScreens) {
        // This time the strips get their rows back, since nothing takes the place of the form.
        UnassignModuleControllers(nWS, true);
        if (AssignedToCentre()) UnassignModuleControllers(3, true);
    }
    if (AuxNodesFormCalls().AuxNodesFormOpen()) AuxNodesFormCalls().NodalProcessingFormsChanged();
    if (nWS < ChannelFormScreens) {
        TTouchForm*& slot = ChannelFormGlobals().Screens[nWS].AuxNodeForm;
        if (slot == this) slot = nullptr;
        // Comes after the slot is emptied, so the strip no longer finds this form on its screen.
        // It is done only when the selected strip shows the same channel.
        if (TChannelForm* strip = ANSelectedStripForm(nWS); strip && Channel && strip->Channel == Channel) strip->AssignModules();
    }
    LinkCalls().SendRemoteCommand(ANRemoteCommand, ANRemoteNodeShown, -1, nWS);
    // The base class goes last, as the steps above still need Channel and nWS.
    TChannelForm::FormClose(Sender, Action);
}

// ---- Controls ----

void TAuxNodeExpandedForm::ControllerChange(TObject* Sender) {
    TChannelForm::ControllerChange(Sender);
    const tController* level = BoundController(dynamic_cast<const TControl*>(Sender));
    if (!level || level->ID.Parameter != ANParLevel || level->ID.Module != mtAuxSend) return;
    // Raising a switched-off send from -150 switches it on.
    if (level->OutputValue != -150.0f || level->NextValue <= -150.0f) return;
    const auto* send = dynamic_cast<const tAuxSendModule*>(level->Parent);
    // Only a send that is off gets the update, so one already on causes no further change.
    if (send && send->OnControl && send->OnControl->OutputValue == 0) UpdateController(*send->OnControl, 1);
}

void TAuxNodeExpandedForm::AuxSafeTallyButtonValueChange(TObject*) {
    // Reads the channel's own tally whichever of the two has changed. Red means that the fader is
    // safe on this channel or that the aux itself is marked safe, so either one clearing does not
    // hide the other.
    const tController* safe = BoundController(AuxSafeTallyButton);
    bool red = safe && safe->OutputValue != 0;
    if (!red) {
        const tConsole* console = Console();
        // The upper half of the label's header is the aux's channel ID, type and band together.
        const auto auxID = static_cast<uint16_t>(AuxSendLabel->MessageHeader >> 16);
        const tChannel* aux = console ? console->FindChannelID(auxID) : nullptr;
        red = aux && aux->DataRec.SnapshotSafe[ANSnapshotSafeBit];
    }
    AuxSendLabel->Font().SetColor(red ? ANSafeRed : clWhite);
    AuxSendLabel->Invalidate();
}

void TAuxNodeExpandedForm::AuxLinkPanTallyButtonValueChange(TObject*) {
    AuxSendPan->MarkColour = AuxLinkPanTallyButton->Value() != 0 ? ANLinkedPanMarks : clWhite;
    AuxSendPan->Invalidate();
}

void TAuxNodeExpandedForm::AuxNodalProcBypassButtonChange(TObject*) {
    tController* insert = AuxSendModule ? AuxSendModule->NodalInsertControl : nullptr;
    // Swaps 1 and 2. A value of 0 means there is no processing to bypass, and the key then does
    // nothing.
    if (insert && ANRounded(insert->OutputValue) != 0)
        UpdateController(*insert, ANRounded(insert->OutputValue) == ANBypassed ? ANActive : ANBypassed);
    if (nWS >= 1 && nWS <= Globals().SurfaceCount) ResetSurfaceFormCountdown(nWS);
    AuxNodalProcBypassButtonValueChange(AuxNodalProcBypassButton);
}

void TAuxNodeExpandedForm::AuxNodalProcBypassButtonValueChange(TObject*) {
    const tController* insert = AuxSendModule ? AuxSendModule->NodalInsertControl : nullptr;
    // NextValue makes the key follow a change at once, before it has reached OutputValue. With 0
    // the key keeps its last look.
    if (insert && ANRounded(insert->NextValue) != 0) {
        const float shown = ANRounded(insert->NextValue) == ANBypassed ? 1.0f : 0.0f;
        // SetValue can fire this handler again; the comparison ends that after one round.
        if (AuxNodalProcBypassButton->Value() != shown) AuxNodalProcBypassButton->SetValue(shown);
    }
    tChannelSection* section = nWS >= 1 && nWS < ChannelFormScreens ? ANSection(nWS) : nullptr;
    tSurfaceSwitch* key = section ? section->GetChannelSwitch(ANSecondRow, NodeStrip + 1) : nullptr;
    // The light is touched only while the key still belongs to this button, since a strip or
    // another form may have taken it over.
    if (key && key->Indicator() == AuxNodalProcBypassButton && key->Led())
        key->Led()->SetOn(AuxNodalProcBypassButton->Value() != 0);
}

void TAuxNodeExpandedForm::AuxNodalProcessingIndicatorValueChange(TObject*) {
    if (Closing) return;
    const auto value = ANRounded(AuxNodalProcessingIndicator->Value());
    const int32_t last = FLastNodalValue;
    // An unbound indicator is remembered as -1, so the drop to 0 during a change of channel is not
    // taken for removed processing. Bound values going from 2 to 0 do close the form.
    FLastNodalValue = BoundController(AuxNodalProcessingIndicator) ? value : -1;
    if (value == 0 && last > 0 && FLastNodalValue == 0) {
        // The node's processing was removed.
        Close();
        return;
    }
    if (value == ANActive && Channel && Channel->ChannelNumber() > 255)
        AuxNodalProcessingIndicator->SetValue(ANShownAbove255);
    AuxNodalProcBypassButtonValueChange(AuxNodalProcBypassButton);
}

void TAuxNodeExpandedForm::AuxNodeSoloButtonChange(TObject* Sender) {
    ControllerChange(Sender);
    // Brings the indicator up to date at once from the new value, without waiting for the solo to
    // come back as a value change.
    AuxOnIndicatorValueChange(Sender);
}

void TAuxNodeExpandedForm::AuxOnIndicatorValueChange(TObject*) {
    const tController* on = BoundController(AuxOnExpButton);
    const tController* solo = BoundController(AuxNodeSoloButton);
    // While either control is unbound the indicator keeps its picture, as half a state would
    // choose the wrong glyph.
    if (!on || !solo) return;
    // Picks one of four glyphs: 0 for neither, 1 for on, 2 for solo and 3 for both.
    AuxOnIndicator->SetValue(static_cast<float>(ANRounded(on->NextValue) + 2 * ANRounded(solo->NextValue)));
}

} // namespace zx
