/*
 * Drives a panel showing one channel's output side in one of three views: its output, insert A or
 * insert B. RouteView holds the view; changing it relabels and shows the frame's controls, rebinds
 * them to the channel's controllers through packed 32-bit headers, then offers the visible knobs
 * to the hardware surface. SetChannel first undoes what the previous channel's kind hid or
 * resized, then reaches the same path through SetStereoMode and SetRouteView. Route changes arrive
 * at the route labels' handler, which works out from the socket which gain and socket buttons
 * apply. FormClose gives up the surface columns and helper forms.
 */
#include "channel_forms/forms/ChannelOutputs.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "channel_forms/forms/ChannelNamesCalls.h"
#include "channel_forms/forms/ChannelRoutingCalls.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/OutputFrame.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/SocketMap.h"
#include "foundation/Utils.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/StripFormCalls.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/ButtonList.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "ui/KeyPad.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr TColor CoPanelColour = 0x282828;
constexpr int32_t CoPanelWidth = 163, CoPanelHeight = 340;
constexpr int32_t CoPanelBottom = 736;
constexpr int32_t CoFrameLeft = 5, CoFrameTop = 61;
constexpr int32_t CoNameLeft = 8, CoNameLegLeft = 44;
constexpr uint8_t CoModOutput = 14, CoModInsert = 8, CoModFader = 12, CoModTamblorPreAmp = 26;
constexpr uint8_t CoParName = 255, CoParRoute = 254, CoParReturnRoute = 0, CoParSendGain = 60, CoParInsertOn = 2,
                  CoParInsertPosition = 225, CoParReturnPhase = 3, CoParAnalogGain = 134, CoParReturnTrim = 1,
                  CoParDirectMeter = 40, CoParSendMeter = 64, CoParReturnMeter = 48;
constexpr uint8_t CoParOutputPad = 144, CoParOutputSR = 147, CoParStereoLink = 138, CoParInputPad = 137, CoParPhantom = 131,
                  CoParLineMic = 129, CoParInputSRC = 132, CoParListenSafe = 128;
// The name controllers of the channels whose name is not the output module's.
constexpr uint8_t CoModOutputName = 11, CoModSoloName = 23, CoModTalkbackTrimName = 33, CoModTalkInputName = 1;
// Routes of sockets of these ports and up have a listen-safe switch.
constexpr uint8_t CoListenSafePorts = 27;
// Output ports of the racks: rack = port - 78.
constexpr uint8_t CoFirstRackPort = 78;
// Rack kinds for which SetSRButton writes 96 into the sample-rate caption; other kinds get 32.
constexpr uint8_t CoRack96kKinds[] = {2, 5, 6, 10};
// The console lock's section of the effect presets.
constexpr uint8_t CoFXPresetsSection = 7;
// The surface's scroll keys.
constexpr int32_t CoScrollLeftKey = 66, CoScrollRightKey = 67;
// The outside-control options: any of these shows the external-control key.
constexpr uint16_t CoExternalAny = (1u << 1) | (1u << 2) | (1u << 4) | (1u << 5) | (1u << 6);
struct CotExternalCaption {
    uint16_t Bit;
    const char* Caption;
};
// Order matters: FormCreate takes the first row whose bit is set, so with bits 4 and 5 both on the
// second row's caption wins. Bit 1 has no row, so on its own it shows the key with the caption the
// frame gave it.
constexpr CotExternalCaption CoExternalCaptions[] = {
    {1u << 2, "L-ISA Control"}, {1u << 4, "d&b Control"}, {1u << 5, "AFM Control"}, {1u << 6, "Spacemap Control"}};

// The insert positions of the list: value and caption.
struct CotPosition {
    // Compared with the insert position controller's value and written to it unchanged; the list
    // button carries it in its MessageHeader.
    uint32_t Value;
    const char* Caption;
};
// The row order is the order on screen, and the values are not row numbers: the third row stands
// for 3, the fifth for 0, and no row has 1.
constexpr CotPosition CoPositions[] = {
    {5, "pre-processing"}, {4, "pre-EQ/dynamics"}, {3, "mid-EQ/dynamics"}, {2, "pre-fader"}, {0, "post-fader"}};
constexpr int32_t CoPositionCount = 5;
constexpr int32_t CoPositionPitch = 24, CoFifthPositionTop = 102;

// Packs a header relative to the shown channel: parameter in bits 0 to 7, module in 8 to 15, band
// in 16 to 23. The send gain of insert B is CoHeader(60, 8, 1) = 0x01083C. The top byte stays
// zero, which is how GetMessageHeaderController tells this form from an absolute one.
constexpr uint32_t CoHeader(uint8_t Parameter, uint8_t Module, uint8_t Band = 0) {
    return uint32_t{Band} << 16 | uint32_t{Module} << 8 | Parameter;
}
// A header naming another channel: its ID in the upper 16 bits.
constexpr uint32_t CoAbsoluteHeader(uint16_t ChannelID, uint8_t Parameter, uint8_t Module) {
    // Channel 0x0503 with module 8 and parameter 64 gives 0x05030840. The channel takes the bits
    // where a relative header keeps its band, so the band must come from the view, and a channel
    // ID below 256 would be read as a relative header.
    return uint32_t{ChannelID} << 16 | uint32_t{Module} << 8 | Parameter;
}

uint8_t CoKindOf(const tChannel& C) { return C.ChannelGroup(); }
// The range is 0x0500 to 0x06FF, so this accepts IDs whose upper byte, the channel type, is 5 or
// 6.
bool CoAuxOrGroupID(uint16_t ID) { return ID >= 1280 && ID <= 1791; }

// A route is a bit pattern held in the controller's float, so it is read through SingleBits and
// not by numeric conversion as the insert position is. A missing controller gives route 0.
uint32_t CoRouteOf(const tController* K) { return K ? static_cast<uint32_t>(SingleBits(K->OutputValue)) : 0; }
// The socket includes the port as its upper byte: route 0x4E030000 has socket 0x4E03 and port
// 0x4E, which is 78, the first rack.
uint16_t CoSocketOf(uint32_t Route) { return static_cast<uint16_t>(Route >> 16); }
uint8_t CoPortOf(uint32_t Route) { return static_cast<uint8_t>(Route >> 24); }

// The panel's name label: the editor's keys go to the panel first.
class CotOutputsNameLabel : public tPXLabel32 {
public:
    using tPXLabel32::tPXLabel32;
    // Returns true when it has used the key, and the label's own key handling is then skipped.
    std::function<bool(char&)> OnEditorKey;
    void KeyPress(TObject* Sender, char& Key) override {
        if (OnEditorKey && OnEditorKey(Key)) return;
        tPXLabel32::KeyPress(Sender, Key);
    }
};

} // namespace

// Builds the controls and wires their events; no channel is bound yet. Work that depends on the
// finished layout, such as touch areas, meter scales and darkened colours, waits for FormCreate.
TChannelOutputsForm::TChannelOutputsForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("ChannelOutputsForm");
    SetBounds(0, 0, CoPanelWidth, CoPanelHeight);
    SetColor(CoPanelColour);
    if (TitleLabel1) TitleLabel1->SetCaption("Ch00 Outputs");
    if (TitleLabel2) TitleLabel2->SetCaption("Ch00 Outputs");
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };

    tCTBevel321 = MakeControl<tPXBevel32>(this, "tCTBevel321", "", CoFrameLeft, 31, 153, 27);
    tCTBevel321->SetColor(0x494949);
    auto* name = Make<CotOutputsNameLabel>(this);
    name->SetName("FeedsChannelLabel");
    name->SetParent(this);
    name->SetBounds(CoNameLeft, 35, 96, 19);
    name->TouchRect = name->BoundsRect();
    name->SetColor(clBlack);
    name->Font().SetColor(clWhite);
    name->SetAlignment(taCenter);
    name->SetEditable(true);
    // This is the default name header. SetChannel replaces it for solo and talkback channels and
    // sets it back for the others.
    name->MessageHeader = CoHeader(CoParName, CoModOutputName);
    name->OnEditorKey = [this](char& Key) { return FeedsChannelLabelEditorKeyPress(Key); };
    name->OnRelease = [this](TObject* S) { FeedsChannelLabelRelease(S); };
    name->OnChange = [this](TObject* S) { ChannelLabelChange(S); };
    name->OnValueChange = [this](TObject* S) { ChannelLabelValueChange(S); };
    FeedsChannelLabel = name;
    LabelListButton = MakeButton(this, "LabelListButton", "list", 107, 35, 24, 19, true);
    LabelListButton->OnChange = [this](TObject* S) { LabelListButtonChange(S); };
    KeyboardButton = MakeButton(this, "KeyboardButton", "abc", 133, 35, 24, 19, true);
    KeyboardButton->OnChange = [this](TObject* S) { KeyboardButtonChange(S); };
    for (tPXButton32* b : {LabelListButton, KeyboardButton}) {
        b->Font().SetSize(7);
        b->SetAlignment(taCenter);
    }

    OutputFrame = Make<TOutputFrame>(this);
    OutputFrame->SetParent(this);
    OutputFrame->SetBounds(CoFrameLeft, CoFrameTop, 153, 274);
    TOutputFrame& f = *OutputFrame;
    // The two routing buttons latch because their Value is later read as the state "routing is
    // open on this side" when the view changes.
    for (tPXButton32* b : {f.SendRoutingButton, f.ReturnRoutingButton}) {
        b->SetLatching(true);
        b->OnChange = [this](TObject* S) { RoutingButtonChange(S); };
    }
    f.ListenSafeButton->SetVisible(false);
    f.ListenSafeButton->SetEnabled(false);
    for (tPXButton32* b : {f.PadButton, f.SRButton, f.StereoLinkButton, f.PhantomButton, f.SRCButton, f.InputPadButton,
                           f.ListenSafeButton, f.PostFadeInsertButton, f.DirectRoundButton, f.ReturnPhaseButton,
                           f.InsertRoundButton, f.PrePostButton})
        b->OnChange = [this](TObject* S) { ControllerChange(S); };
    for (tRotary32* r : {f.ReturnGain, f.ReturnTrim, f.SendGainTrim, f.ZX9ReturnGain, f.SendGainBroadcast}) {
        r->OnChange = [this](TObject* S) { ControllerChange(S); };
        r->OnValueChange = [this](TObject* S) { ControllerChange(S); };
    }
    // A route can change from outside the panel, so the captions, socket buttons and gains are
    // refreshed from the labels' value change and not from a press.
    for (tPXLabel32* l : {f.SendRouteLabel, f.ReturnRouteLabel})
        l->OnValueChange = [this](TObject* S) { OutputFrameRouteLabelValueChange(S); };
    f.LineMicButton->OnChange = [this](TObject* S) { OutputFrameLineMicButtonChange(S); };
    f.LineMicButton->OnValueChange = [this](TObject* S) { OutputFrameLineMicButtonValueChange(S); };
    // The view code compares this caption with "direct" and "output" to choose what the send side
    // shows, so the text is a state as well as a label.
    f.SelectDirectButton->SetCaption("output");
    for (tPXButton32* b : {f.SelectDirectButton, f.SelectInsertAButton, f.SelectInsertBButton})
        b->OnChange = [this](TObject* S) { OutputFrameSelectButtonChange(S); };
    f.FXPresetsButton->SetCaption("    presets");
    f.FXPresetsButton->OnChange = [this](TObject* S) { OutputFrameFXPresetsButtonChange(S); };
    f.ChannelLeftButton33->OnChange = [this](TObject* S) { OutputFrameChannelLeftButtonChange(S); };
    f.ChannelRightButton33->OnChange = [this](TObject* S) { OutputFrameChannelRightButtonChange(S); };
    f.InsertPositionButton->OnTouch = [this](TObject* S) { OutputFrameInsertPositionButtonTouch(S); };
    f.InsertPositionButton->OnValueChange = [this](TObject* S) { OutputFrameInsertPositionButtonValueChange(S); };
    f.SendReadout->OnTouch = [this](TObject* S) { OutputFrameSendReadoutTouch(S); };
    f.SendReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    f.ReturnReadout->OnTouch = [this](TObject* S) { OutputFrameReturnReadoutTouch(S); };
    f.ReturnReadout->OnChange = [this](TObject* S) { ReadoutValueChange(S); };
    f.ReturnReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    f.ExternalControlButton->SetBounds(3, f.ExternalControlButton->Top(), 101, f.ExternalControlButton->Height());
    f.ExternalViewButton->SetBounds(105, f.ExternalViewButton->Top(), 45, f.ExternalViewButton->Height());
    // Touch areas do not follow SetBounds by themselves here, so they are copied again after the
    // two keys are resized.
    for (tPXButton32* b : {f.ExternalControlButton, f.ExternalViewButton}) b->TouchRect = b->BoundsRect();

    PrePostListFrame = Make<TButtonListFrame>(this);
    PrePostListFrame->SetName("PrePostListFrame");
    PrePostListFrame->SetParent(this);
    PrePostListFrame->SetBounds(34, 203, 97, 126);
    PrePostListFrame->Bevel->SetBounds(0, 0, 97, 126);
    PrePostListFrame->SelectScroller->SetVisible(false);
    // The list frame has at least six buttons but there are five positions, so the sixth is
    // hidden.
    for (int32_t i = 0; i < 6; ++i) {
        tPXButton32* b = PrePostListFrame->SelectButtons[static_cast<size_t>(i)];
        if (!b) continue;
        if (i >= CoPositionCount) {
            b->SetVisible(false);
            continue;
        }
        b->SetName("SelectButton" + std::to_string(i + 1));
        // Here MessageHeader is plain storage for the position value, not the address of a
        // controller; the handlers compare it with the controller's value.
        b->MessageHeader = CoPositions[i].Value;
        b->SetCaption(CoPositions[i].Caption);
        // The tops come out as 4, 28, 52, 76 and 102. The last is not on the 24-pixel pitch, which
        // would put it at 100.
        b->SetBounds(4, i == CoPositionCount - 1 ? CoFifthPositionTop : 4 + i * CoPositionPitch, 89, 21);
        b->TouchRect = b->BoundsRect();
        b->SetLatching(true);
        b->OnChange = [this](TObject* S) { PrePostListFrameSelectButtonChange(S); };
    }
    PrePostListFrame->SetVisible(false);
}

TChannelOutputsForm::~TChannelOutputsForm() = default;

// One-time setup after construction. The colour steps below scale the present colours, so running
// them a second time would darken the panel again.
void TChannelOutputsForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    // Lines the panel up by its bottom edge: at the full height of 340 the top is 736 - 340 = 396.
    SetTop(CoPanelBottom - Height());
    AllowButtonTouch = true;
    // Gives the inherited code this panel's label as the channel's name label.
    ChannelLabel = FeedsChannelLabel;
    // Comes before the select buttons get their extra margins, which are added to whatever touch
    // areas this leaves.
    ExpandButtonTouchAreas(this, 2);

    TOutputFrame& f = *OutputFrame;
    tPXBevel32& image = *f.AssignableImage;
    // The halves of the gains area act on the two readouts; the knobs take no touch themselves.
    for (tRotary32* r : {f.SendGainTrim, f.SendGainBroadcast, f.ReturnGain, f.ZX9ReturnGain, f.ReturnTrim})
        r->TouchRect = TRect{};
    // The left 75 pixels of the gains area belong to the send readout and the rest to the return
    // readout, over the full height. SetTouchTurnAreas later cuts both to the upper half when the
    // touch-turn control is used.
    f.SendReadout->TouchRect = {image.Left(), image.Top(), image.Left() + 75, image.Top() + image.Height()};
    f.ReturnReadout->TouchRect = {image.Left() + 75, image.Top(), image.Left() + image.Width(),
                                  image.Top() + image.Height()};
    for (tPXButton32* b : {f.SelectDirectButton, f.SelectInsertAButton, f.SelectInsertBButton}) {
        b->TouchRect.Left -= 1;
        b->TouchRect.Right += 1;
        b->TouchRect.Top -= 6;
        b->TouchRect.Bottom += 6;
    }

    // Created once and kept. Until then the pointers may be null, which is why the view code tests
    // them before use.
    if (!f.SendMeterScale) f.SendMeterScale = CreateMeterScale(f.MonoSendMeter, false);
    if (!f.ReturnMeterScale) f.ReturnMeterScale = CreateMeterScale(f.MonoReturnMeter, false);

    tCTBevel321->SetColor(ScaleColour(tCTBevel321->Color(), 0.73f));
    f.SetColor(ScaleColour(f.Color(), 0.73f));
    // Must precede the loop below, which copies this darkened colour to the round buttons so that
    // they blend into the gains area.
    image.SetColor(ScaleColour(image.Color(), 0.5f));
    for (tPXButton32* b : {f.PrePostButton, f.InsertRoundButton, f.DirectRoundButton, f.ReturnPhaseButton})
        b->SetColor(image.Color());
    f.GainsLineBevel->SetBorderColour2(CoPanelColour);
    f.GainsTopBevel->SetColor(CoPanelColour);
    f.DelayBottomBevel->SetColor(CoPanelColour);
    // PrePostReadout is kept disabled in the direct view, so without a white disabled colour its
    // text would show in the disabled shade.
    for (tPXLabel32* l : {f.PrePostReadout, f.InsertOnLabel}) l->SetDisabledColour(clWhite);
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{f.InsertOnLabel, f.SendMeterScale, f.ReturnMeterScale,
                                                                f.ReturnPhaseLabel})
        if (c) c->Font().SetColor(clWhite);

    // Read once when the form is created; the visibility of the keys, in contrast, is worked out
    // from the options at each view change.
    const uint16_t options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    for (const CotExternalCaption& e : CoExternalCaptions)
        if (options & e.Bit) {
            f.ExternalControlButton->SetCaption(e.Caption);
            break;
        }
}

// ---- Binding ----

tController* TChannelOutputsForm::GetMessageHeaderController(uint32_t aMessageHeader) const {
    // A zero top byte means a header relative to the shown channel, which the base class resolves.
    // Anything else names a channel of its own and is looked up across the console.
    if ((aMessageHeader >> 24) == 0) return TChannelForm::GetMessageHeaderController(aMessageHeader);
    tConsole* console = Console();
    if (!console) return nullptr;
    // Unpacks an absolute header: 0x05030840 becomes channel type 5, channel 3, module 8,
    // parameter 64.
    tControlID id;
    id.Parameter = static_cast<uint8_t>(aMessageHeader);
    id.Module = static_cast<uint8_t>(aMessageHeader >> 8);
    id.Channel = static_cast<uint8_t>(aMessageHeader >> 16);
    id.ChannelType = static_cast<uint8_t>(aMessageHeader >> 24);
    // Leg meters follow the insert shown.
    id.Band = RouteView == 0 ? 0 : static_cast<uint8_t>(RouteView - 1);
    return console->FindControllerID(id);
}

// Takes a new channel, or null to let go. With null the kind-specific layout is left as it is and
// gets reset when the next channel arrives. The layout is settled before the base class takes the
// channel; title, stereo mode and meter standard follow, since they read Channel.
void TChannelOutputsForm::SetChannel(tChannel* aChannel) {
    LabelListButton->SetValue(0);
    // The names keyboard was opened for the previous channel, so it must not outlive the change.
    CloseNames();
    TOutputFrame& f = *OutputFrame;
    if (aChannel) {
        if (ExpandedFormCalls().FXPresetsFormOwner(nWS)) ExpandedFormCalls().CloseFXPresetsForm(nWS);
        const uint8_t kind = CoKindOf(*aChannel);
        const uint8_t mode = aChannel->DataRec.StereoMode;
        // The presets key is disabled for channels of more than two legs shown folded.
        f.FXPresetsButton->SetEnabled(!(mode > 2 && CopyToFolded));
        // What an earlier channel changed is put back first: one panel serves every kind.
        FeedsChannelLabel->SetLeft(CoNameLeft);
        FeedsChannelLabel->TouchRect = FeedsChannelLabel->BoundsRect();
        FeedsChannelLabel->SetEditable(true);
        FeedsChannelLabel->MessageHeader = CoHeader(CoParName, CoModOutputName);
        // Restores just the controls that the hide helper below turned off, so those hidden for
        // another reason stay hidden. The view code run at the end still has the last word on the
        // controls it manages.
        for (tIndicator32* c : FKindHidden) c->SetVisible(true);
        FKindHidden.clear();
        auto hide = [this](tIndicator32* c) {
            // A control already hidden is not recorded; otherwise the next channel's reset would
            // show something this kind never hid.
            if (!c->Visible()) return;
            c->SetVisible(false);
            FKindHidden.push_back(c);
        };
        // Undoes the talkback cut on both heights. If the frame had been cut to 120 the panel
        // would be 340 - 154 = 186, and 186 + 274 - 120 brings back 340.
        if (f.Height() != 274) {
            SetHeight(Height() + 274 - f.Height());
            f.SetHeight(274);
        }
        // True for a buss, and for an unfolded aux or group of more than one leg. The name is then
        // read-only and moves right into the space of its usual left end, with the list and
        // keyboard buttons gone. A mono aux keeps its editable name.
        const bool legView = kind == ctBusses || ((kind == ctAuxOutputs || kind == ctGroupOutputs) && mode > 1 && !CopyToFolded);
        if (legView) {
            FeedsChannelLabel->SetLeft(CoNameLegLeft);
            FeedsChannelLabel->TouchRect = FeedsChannelLabel->BoundsRect();
            FeedsChannelLabel->SetEditable(false);
            hide(LabelListButton);
            hide(KeyboardButton);
        }
        // These kinds have no strip scrolling, no second insert and no presets. A solo also takes
        // its name from another module.
        if (kind == ctTalkbackOutputs || kind == ctSolo) {
            for (tIndicator32* c : std::initializer_list<tIndicator32*>{f.ChannelLeftButton33, f.ChannelRightButton33,
                                                                        f.SelectInsertBButton, f.FXPresetsButton})
                hide(c);
            if (kind == ctSolo) FeedsChannelLabel->MessageHeader = CoHeader(CoParName, CoModSoloName);
        }
        if (kind == ctTalkbackOutputs && f.Visible()) {
            for (tIndicator32* c : std::initializer_list<tIndicator32*>{f.SelectInsertAButton, f.SelectDirectButton,
                                                                        f.AssignableImage})
                hide(c);
            // Only the routes show: the frame ends at the gains area, the panel with it.
            const int32_t cut = f.Height() - f.AssignableImage->Top();
            // The amount cut was measured before this line, because afterwards the frame height
            // would already equal the image's top and the panel would not shrink.
            f.SetHeight(f.AssignableImage->Top());
            SetHeight(Height() - cut);
            FeedsChannelLabel->MessageHeader = CoHeader(CoParName, CoModTalkbackTrimName);
        }
        if (kind == ctTalkbackInput) {
            hide(f.SelectDirectButton);
            FeedsChannelLabel->MessageHeader = CoHeader(CoParName, CoModTalkInputName);
        }
    }
    // The name label's header is chosen above so that it is in place before the base class
    // switches channels.
    TChannelForm::SetChannel(aChannel);
    if (!Channel) return;
    SetTitle();
    SetStereoMode();
    f.SetMeterStandard(ConsoleMapGlobals().ConsoleRec.MeterStandard);
}

// Builds titles such as "Ch03 Outputs" from the type's prefix, the two-digit logical number and,
// for a buss, the leg name. Also used as the heading on the touch-turn display.
std::string TChannelOutputsForm::Title() const {
    if (!Channel) return "Ch00 Outputs";
    const tChannel* titled = Channel;
    std::string leg;
    if (CoKindOf(*Channel) == ctBusses) {
        tConsole* console = Console();
        // A buss is titled by its parent, found through the buss's own BussID. If the parent is
        // not found, the buss's own prefix and number are used without a leg.
        if (tChannel* parent = console ? console->FindChannelID(Channel->DataRec.BussID) : nullptr) {
            titled = parent;
            // The parent's BussID is its first buss, and the parent itself counts as leg 0. With a
            // first buss of 0x0510, buss 0x0512 gives 0x12 - 0x10 + 1 = 3. Results outside 0 to 7
            // add no leg name.
            const int32_t index = static_cast<uint8_t>(Channel->DataRec.ID) - static_cast<uint8_t>(parent->DataRec.BussID) + 1;
            if (index >= 0 && index < 8)
                leg = ShortLegName(parent->DataRec.StereoMode, static_cast<uint8_t>(index));
        }
    }
    const std::string shortName = ChannelTypeConsts(static_cast<uint8_t>(titled->DataRec.ID >> 8)).DefaultPrefix;
    std::string text = shortName;
    if (CoKindOf(*Channel) != ctSolo) {
        // A prefix made of several words gets a space before the number; a single word is joined
        // to it directly. A solo gets no number at all.
        if (shortName.find(' ') != std::string::npos) text += ' ';
        text += ZeroPaddedNumber(titled->DataRec.nLogicalChannel, 2);
    }
    return text + leg + " Outputs";
}

void TChannelOutputsForm::SetTitle() {
    const std::string text = Title();
    for (tPXLabel32* l : {TitleLabel1, TitleLabel2})
        if (l) l->SetCaption(text);
}

void TChannelOutputsForm::SetStereoMode() {
    TChannelForm::SetStereoMode();
    if (!Channel) return;
    uint8_t mode = Channel->DataRec.StereoMode;
    // An unfolded aux or group shows one leg at a time, so the frame is laid out as mono whatever
    // the channel's real mode.
    if (CoAuxOrGroupID(Channel->DataRec.ID) && !CopyToFolded) mode = 1;
    OutputFrame->SetStereoMode(mode);
    // The frame's new layout changes which meters exist for which leg, so the current view is
    // applied again in full.
    SetRouteView();
}

void TChannelOutputsForm::SetMeterStandard(int32_t aStandard) {
    TChannelForm::SetMeterStandard(aStandard);
    OutputFrame->SetMeterStandard(aStandard);
}

// Reapplies the current view by running the select handler as if its button had been pressed. A
// RouteView other than 1 or 2 falls back to the output view.
void TChannelOutputsForm::SetRouteView() {
    TOutputFrame& f = *OutputFrame;
    OutputFrameSelectButtonChange(RouteView == 1   ? f.SelectInsertAButton
                                  : RouteView == 2 ? f.SelectInsertBButton
                                                   : f.SelectDirectButton);
}

// Decodes the CoHeader layout that the routing buttons keep in HelpContext: 0x0108FE is module 8,
// band 1, parameter 254, the send route of insert B. Null without a channel, which CoRouteOf turns
// into route 0.
tController* TChannelOutputsForm::RouteController(uint32_t HelpContext) const {
    if (!Channel) return nullptr;
    return Channel->FindController(static_cast<uint8_t>(HelpContext >> 8), static_cast<uint8_t>(HelpContext >> 16),
                                   static_cast<uint8_t>(HelpContext));
}

// ---- Views ----

void TChannelOutputsForm::ShowSendSide(bool Show) {
    TOutputFrame& f = *OutputFrame;
    // The scale and the meters may be null, hence the tests.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{f.PrePostButton, f.PrePostReadout, f.SendGain,
                                                                f.SendReadout, f.SenddBLabel, f.DirectRoundButton,
                                                                f.InsertOnLabel, f.SendMeterScale})
        if (c) c->SetVisible(Show);
    for (tVMeter32* m : f.SendMeters)
        if (m) m->SetVisible(Show);
}

// Switches the view and rebuilds everything that depends on it. A sender that is none of the three
// buttons leaves RouteView alone and just refreshes. Order matters: the routing buttons'
// HelpContext is set first because the routes are looked up through it, then visibility, then the
// bindings, then the surface, which takes the knobs that ended up visible.
void TChannelOutputsForm::OutputFrameSelectButtonChange(TObject* Sender) {
    TOutputFrame& f = *OutputFrame;
    if (Sender == f.SelectDirectButton) RouteView = 0;
    else if (Sender == f.SelectInsertAButton) RouteView = 1;
    else if (Sender == f.SelectInsertBButton) RouteView = 2;
    const bool solo = Channel && CoKindOf(*Channel) == ctSolo;
    const bool insert = RouteView != 0;

    if (!insert) {
        f.SelectDirectButton->SetValue(1);
        // The return button keeps its old insert address in this view. That does no harm, since
        // SetReturnVisuals binds and shows nothing while RouteView is 0.
        f.SendRoutingButton->HelpContext = static_cast<int32_t>(CoHeader(CoParRoute, CoModOutput));
        // A channel whose key reads "direct" has a send side with a pre/post switch. For the
        // others, and for a solo, this view is just the main output routing, so the whole send
        // side goes.
        if (f.SelectDirectButton->Caption() != "direct" || solo) {
            f.SendRoutingButton->SetCaption("outputs");
            ShowSendSide(false);
        } else {
            f.SendRoutingButton->SetCaption("direct outs");
            f.PrePostButton->SetVisible(true);
            f.PrePostReadout->SetVisible(true);
            f.PrePostReadout->SetEnabled(false);
        }
    } else {
        f.SelectDirectButton->SetValue(0);
        f.PrePostButton->SetVisible(false);
        f.PrePostReadout->SetVisible(false);
    }
    struct tInsertView {
        tPXButton32* Button;
        uint8_t View;
        const char* Send;
        const char* Return;
    };
    // Insert A is view 1 but band 0, and insert B is view 2 but band 1. The button of the view not
    // shown is released here.
    for (const tInsertView& v : {tInsertView{f.SelectInsertAButton, 1, "ins A send", "ins A return"},
                                 tInsertView{f.SelectInsertBButton, 2, "ins B send", "ins B return"}}) {
        if (RouteView != v.View) {
            v.Button->SetValue(0);
            continue;
        }
        const auto band = static_cast<uint8_t>(v.View - 1);
        v.Button->SetValue(1);
        f.SendRoutingButton->SetCaption(v.Send);
        f.SendRoutingButton->HelpContext = static_cast<int32_t>(CoHeader(CoParRoute, CoModInsert, band));
        f.ReturnRoutingButton->SetCaption(v.Return);
        f.ReturnRoutingButton->HelpContext = static_cast<int32_t>(CoHeader(CoParReturnRoute, CoModInsert, band));
    }

    // Six legs at most: the frame holds six send and six return meters.
    const int32_t legs = std::clamp<int32_t>(f.StereoMode, 1, OutputFrameMeters);
    // The meter scales are shown beside at most three legs.
    const bool narrow = f.StereoMode <= 3;
    // The output view of such a channel hid the send meters through ShowSendSide, so the insert
    // views have to bring them back. Legs beyond the layout stay hidden: in mode 2 the first two
    // meters show and the other four do not.
    if (f.SelectDirectButton->Caption() == "output" && insert) {
        for (int32_t i = 0; i < OutputFrameMeters; ++i)
            if (tVMeter32* m = f.SendMeters[static_cast<size_t>(i)]) m->SetVisible(!solo && i < legs);
        if (f.SendMeterScale) f.SendMeterScale->SetVisible(!solo && narrow);
    }
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{f.InsertRoundButton, f.ReturnRoutingButton,
                                                                f.ReturnRouteLabel})
        c->SetVisible(insert);
    // In the insert views these are left to SetReturnSocketButtons, which shows them according to
    // the return socket.
    if (!insert)
        for (tPXButton32* b : {f.ListenSafeButton, f.PhantomButton, f.LineMicButton, f.SRCButton, f.InputPadButton})
            b->SetVisible(false);
    for (int32_t i = 0; i < OutputFrameMeters; ++i)
        if (tVMeter32* m = f.ReturnMeters[static_cast<size_t>(i)]) m->SetVisible(insert && !solo && i < legs);
    if (f.ReturnMeterScale) f.ReturnMeterScale->SetVisible(insert && !solo && narrow);

    // Needs the HelpContext values set above. With no controller the route is 0.
    SetSendVisuals(CoRouteOf(RouteController(static_cast<uint32_t>(f.SendRoutingButton->HelpContext))));
    SetReturnVisuals(CoRouteOf(RouteController(static_cast<uint32_t>(f.ReturnRoutingButton->HelpContext))));

    const uint8_t kind = Channel ? CoKindOf(*Channel) : 0;
    const bool positioned = (kind >= 1 && kind <= 7) || kind == ctTalkbackInput || kind == ctMatrixOutputs;
    f.InsertPositionButton->SetVisible(insert && positioned);
    // For talkback input the fourth row keeps its value 2 and changes its wording only.
    if (tPXButton32* fourth = PrePostListFrame->SelectButtons[3])
        fourth->SetCaption(kind == ctTalkbackInput ? "post-EQ/dynamics" : CoPositions[3].Caption);
    // For talkback input the list ends at the fifth button's top, 102, which cuts that row off
    // without touching its visibility.
    if (tPXButton32* fifth = PrePostListFrame->SelectButtons[4])
        PrePostListFrame->SetHeight(kind == ctTalkbackInput ? fifth->Top() : 126);

    const uint16_t options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    const uint8_t mode = Channel ? Channel->DataRec.StereoMode : 0;
    // A group qualifies for external control when it is mono, or stereo and shown folded. The
    // second key, for the view, is for inputs alone.
    const bool externalGroup = kind == ctGroupOutputs && (mode == 1 || (mode == 2 && CopyToFolded));
    const bool external = (options & CoExternalAny) != 0 && !insert && (kind == ctInputs || externalGroup);
    f.ExternalControlButton->SetVisible(external);
    f.ExternalViewButton->SetVisible(external && kind == ctInputs);

    // Bindings first, then the surface, because AssignRow works from the controls as they now
    // stand.
    ChangeView();
    AssignRow(1);

    // If routing was open on the return side, it is opened again for the new insert. In the output
    // view there is no return, so the open state passes to the send button and the next block
    // handles it. The value is set to 1 after the call so that the button stays lit whatever the
    // handler did to it.
    if (f.ReturnRoutingButton->Value() != 0) {
        if (f.ReturnRoutingButton->Visible()) {
            RoutingButtonChange(f.ReturnRoutingButton);
            f.ReturnRoutingButton->SetValue(1);
        } else {
            f.ReturnRoutingButton->SetValue(0);
            f.SendRoutingButton->SetValue(1);
        }
    }
    if (f.SendRoutingButton->Value() != 0) {
        RoutingButtonChange(f.SendRoutingButton);
        f.SendRoutingButton->SetValue(1);
    }
    // Called last, so the listener finds the new view complete.
    if (fOnOutputFrameSelectionChange) fOnOutputFrameSelectionChange(this);
}

// Multi is set for the channel's own outputs, which may have several sockets, and clear for an
// insert send.
void TChannelOutputsForm::SetSendSocketButtons(uint32_t Route, bool Multi) {
    TOutputFrame& f = *OutputFrame;
    if (Multi) SetSocketButtonsMulti(Route, f.PadButton, nullptr, f.StereoLinkButton, f.SRButton);
    else SetSocketButtons(Route, f.PadButton, nullptr, f.StereoLinkButton, f.SRButton);
    // The caption depends on the rack behind the route, so it is refreshed after the socket code
    // has decided whether the button shows.
    if (f.SRButton->Visible()) SetSRButton(Route);
}

void TChannelOutputsForm::SetReturnSocketButtons(uint32_t Route) {
    TOutputFrame& f = *OutputFrame;
    SetSocketButtons(Route, f.PhantomButton, f.InputPadButton, f.SRCButton, f.LineMicButton);
    // Phantom power only for a microphone.
    if (f.LineMicButton->Visible() && f.LineMicButton->Value() == 0) f.PhantomButton->SetVisible(false);
    f.ListenSafeButton->SetVisible(CoPortOf(Route) > CoListenSafePorts);
}

// Points the frame's controls at the controllers of the current view. A header of 0 disconnects a
// control, so what the output view does not use is released and not left driving an insert.
void TChannelOutputsForm::ChangeView() {
    if (!Channel) return;
    // Lowered while controls are rebound and raised at the end. The test for a channel comes
    // earlier, so an early return cannot leave it down.
    ReadoutsActive = false;
    TOutputFrame& f = *OutputFrame;
    PrePostListFrame->SetVisible(false);
    const bool insert = RouteView != 0;
    const uint8_t b = Band();
    const uint8_t module = insert ? CoModInsert : CoModOutput;
    // Addresses the send side in either view: the output module with band 0, or the insert module
    // with the current band.
    auto at = [&](uint8_t Parameter) { return CoHeader(Parameter, module, insert ? b : 0); };
    // Gives 0, meaning disconnect, for controls that exist for inserts only.
    auto insertOnly = [&](uint8_t Parameter) { return insert ? CoHeader(Parameter, CoModInsert, b) : 0u; };

    ReconnectControl(*f.SendGain, at(CoParSendGain));
    ReconnectControl(*f.SendReadout, at(CoParSendGain));
    ReconnectControl(*f.InsertRoundButton, insertOnly(CoParInsertOn));
    // Set before reconnecting, because the value handler returns early when the label finds no
    // controller, and the previous route's text would otherwise remain.
    for (tPXLabel32* l : {f.SendRouteLabel, f.ReturnRouteLabel}) l->SetCaption("none");
    ReconnectControl(*f.SendRouteLabel, at(CoParRoute));
    ReconnectControl(*f.PadButton, at(CoParOutputPad));
    ReconnectControl(*f.SRButton, at(CoParOutputSR));
    ReconnectControl(*f.StereoLinkButton, at(CoParStereoLink));
    ReconnectControl(*f.InsertPositionButton, insertOnly(CoParInsertPosition));
    // Uses the fader module's insert position with band 0, so it is the same controller for insert
    // A and insert B.
    ReconnectControl(*f.PostFadeInsertButton, insert ? CoHeader(CoParInsertPosition, CoModFader) : 0u);
    ReconnectControl(*f.InputPadButton, insertOnly(CoParInputPad));
    ReconnectControl(*f.PhantomButton, insertOnly(CoParPhantom));
    ReconnectControl(*f.LineMicButton, insertOnly(CoParLineMic));
    ReconnectControl(*f.SRCButton, insertOnly(CoParInputSRC));
    ReconnectControl(*f.ListenSafeButton, insertOnly(CoParListenSafe));
    ReconnectControl(*f.ReturnPhaseButton, insertOnly(CoParReturnPhase));
    ReconnectControl(*f.ReturnRouteLabel, insertOnly(CoParReturnRoute));
    // The insert views do not bind these here: SetReturnVisuals does, since the choice between
    // gain and trim depends on the return socket.
    if (!insert)
        for (tIndicator32* c : std::initializer_list<tIndicator32*>{f.ReturnGain, f.ReturnTrim, f.ReturnReadout})
            ReconnectControl(*c, 0);
    const uint8_t sendMeter = insert ? CoParSendMeter : CoParDirectMeter;
    // The first meter of the layout shown carries the channel's own leg; the other one of its
    // pair lets go.
    for (tVMeter32* m : {f.MonoSendMeter, f.SurroundSendMeter})
        ReconnectControl(*m, m == f.SendMeters[0] ? at(sendMeter) : 0u);
    for (tVMeter32* m : {f.MonoReturnMeter, f.SurroundReturnMeter})
        ReconnectControl(*m, m == f.ReturnMeters[0] ? insertOnly(CoParReturnMeter) : 0u);

    // Read after the reconnection above, so this is the new view's route.
    const uint32_t sendRoute = CoRouteOf(f.SendRouteLabel->TagController);
    SetSendSocketButtons(sendRoute, !insert);
    if (insert) SetReturnSocketButtons(CoRouteOf(f.ReturnRouteLabel->TagController));

    // The legs beyond the first: the frame holds six at most.
    const int32_t W = std::clamp<int32_t>(f.StereoMode, 1, OutputFrameMeters);
    // For an aux or group the further legs are channels of their own, starting at BussID. With
    // BussID 1290, the second meter (k = 1) addresses channel 1290 and the third 1291.
    const bool auxOrGroup = CoAuxOrGroupID(Channel->DataRec.ID);
    auto leg = [&](int32_t k, uint8_t Parameter, uint8_t Module) {
        return CoAbsoluteHeader(static_cast<uint16_t>(Channel->DataRec.BussID + k - 1), Parameter, Module);
    };
    // Starts at 1, as the first meter was bound above. Headers begin at 0, so meters beyond the
    // layout are disconnected and cannot keep showing an earlier channel.
    for (int32_t k = 1; k < OutputFrameMeters; ++k) {
        tVMeter32* send = f.SendMeters[static_cast<size_t>(k)];
        tVMeter32* ret = f.ReturnMeters[static_cast<size_t>(k)];
        uint32_t sendHeader = 0, returnHeader = 0;
        if (k < W) {
            if (!insert) {
                // A stereo channel meters its second leg itself, at parameter 40 + 4 = 44; with
                // more legs each further one comes from its own buss.
                sendHeader = W == 2 ? CoHeader(CoParDirectMeter + 4, CoModOutput) : leg(k, CoParDirectMeter, CoModOutput);
            } else if (!auxOrGroup) {
                // Channels other than aux and group carry insert meters for two legs at most, the
                // second at 68 for the send and 52 for the return. Further legs stay disconnected.
                if (k == 1) {
                    sendHeader = CoHeader(CoParSendMeter + 4, CoModInsert, b);
                    returnHeader = CoHeader(CoParReturnMeter + 4, CoModInsert, b);
                }
            } else {
                // These headers hold no band; GetMessageHeaderController adds that of the insert
                // shown.
                sendHeader = leg(k, CoParSendMeter, CoModInsert);
                returnHeader = leg(k, CoParReturnMeter, CoModInsert);
            }
        }
        if (send) ReconnectControl(*send, sendHeader);
        if (ret) ReconnectControl(*ret, returnHeader);
    }
    ReadoutsActive = true;
}

// No gain without a real socket, whose type is nonzero. In the output view inputs alone have a
// send gain, while an insert has one for any kind of channel.
bool TChannelOutputsForm::SendGainShown(uint32_t Route) const {
    if (SocketType(CoSocketOf(Route)) == 0) return false;
    return RouteView != 0 || (Channel && CoKindOf(*Channel) == ctInputs);
}

// Shows the send gain group to suit the route. The earlier visibility is read first, so the
// surface is reassigned only when the knob really appears or goes.
void TChannelOutputsForm::SetSendVisuals(uint32_t Route) {
    TOutputFrame& f = *OutputFrame;
    const bool shown = SendGainShown(Route);
    const bool changed = f.SendGain->Visible() != shown;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{f.SendGain, f.SendReadout, f.SenddBLabel})
        c->SetVisible(shown);
    f.DirectRoundButton->SetVisible(shown && RouteView == 0);
    // Unlike the gain, the on/off label stays in an insert view even with no socket routed.
    f.InsertOnLabel->SetVisible(shown || RouteView != 0);
    if (changed) AssignRow(1);
}

// Chooses between the preamp's analogue gain and the digital trim for the return, binds that knob
// and the readout to the same controller, and shows it. Called for a change of view and for a
// change of route.
void TChannelOutputsForm::SetReturnVisuals(uint32_t Route) {
    TOutputFrame& f = *OutputFrame;
    const uint16_t socket = CoSocketOf(Route);
    // Both conditions count: a preamp whose gain cannot be controlled from here gets the digital
    // trim.
    const bool analog = SocketHasMicPreAmp(SocketType(socket)) && SocketHasControl(socket, CoParAnalogGain);
    tRotary32* gain = analog ? f.ReturnGain : f.ReturnTrim;
    const uint8_t b = f.SelectInsertBButton->Value() != 0 ? 1 : 0;
    if (Channel && RouteView != 0) {
        const uint32_t header = analog ? CoHeader(CoParAnalogGain, CoModInsert, b) : CoHeader(CoParReturnTrim, CoModInsert, b);
        ReconnectControl(*gain, header);
        ReconnectControl(*f.ReturnReadout, header);
        // The knob not in use is released, so that it no longer follows or drives the former
        // controller.
        ReconnectControl(analog ? *f.ReturnTrim : *f.ReturnGain, 0);
    }
    const bool shown = RouteView != 0 && SocketType(socket) != 0;
    f.ReturnGain->SetVisible(shown && analog);
    f.ReturnTrim->SetVisible(shown && !analog);
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{f.ReturnReadout, f.ReturndBLabel, f.ReturnPhaseButton,
                                                                f.ReturnPhaseLabel})
        c->SetVisible(shown);
    // Comes after the visibility changes, because AssignRowControllers picks the return knob by
    // which one is visible.
    AssignRow(1);
}

// Writes 96 or 32 over the eleventh and twelfth characters of the caption, so captions shorter
// than 12 characters are left alone. Port 80 is rack 80 - 78 = 2, whose kind decides. A port below
// 78 or beyond the last rack gives 32.
void TChannelOutputsForm::SetSRButton(uint32_t Route) {
    tPXButton32& sr = *OutputFrame->SRButton;
    std::string caption = sr.Caption();
    if (caption.size() < 12) return;
    bool fast = false;
    const uint8_t port = CoPortOf(Route);
    if (port >= CoFirstRackPort && port - CoFirstRackPort < RackCount) {
        const uint8_t kind = Rack(port - CoFirstRackPort).Kind;
        fast = std::find(std::begin(CoRack96kKinds), std::end(CoRack96kKinds), kind) != std::end(CoRack96kKinds);
    }
    // Two characters written in place: GCC 12 sees no bound on replace() once inlined and warns.
    caption[10] = fast ? '9' : '3';
    caption[11] = fast ? '6' : '2';
    sr.SetCaption(caption);
}

// Shared by both route labels. Updates the text, then the buttons and gains that suit the socket,
// then an open routing form. Without a controller nothing changes.
void TChannelOutputsForm::OutputFrameRouteLabelValueChange(TObject* Sender) {
    auto* label = dynamic_cast<tPXLabel32*>(Sender);
    if (!label) return;
    tController* k = label->TagController;
    if (!k) return;
    std::string text = GetStringValue(*k, false, k->OutputValue).str();
    // The caption is limited to 31 characters.
    if (text.size() > 31) text.resize(31);
    label->SetCaption(text.empty() ? "none" : text);
    uint32_t route = CoRouteOf(k);
    TOutputFrame& f = *OutputFrame;
    if (label == f.SendRouteLabel) {
        const bool output = k->ID.Module == CoModOutput;
        // The output route controller may hold no single route. The channel's first output socket
        // then stands in, so that the gain and buttons still match something connected. The signed
        // test also catches routes with the top bit set.
        if (output && k->ID.Parameter == CoParRoute && static_cast<int32_t>(route) <= 0 && Channel &&
            Channel->OutputSockets && Channel->OutputSockets->Count() > 0)
            route = static_cast<uint32_t>(Channel->OutputSockets->Items(0));
        SetSendSocketButtons(route, output);
        SetSendVisuals(route);
    } else {
        SetReturnSocketButtons(route);
        SetReturnVisuals(route);
    }
    // The routing form follows only if it was opened for this controller, not for the other
    // side's.
    if (RoutingForm && RoutingController == k)
        ChannelRoutingCalls().SetRoutingFormRoute(*RoutingForm, static_cast<int32_t>(route));
}

void TChannelOutputsForm::OutputFrameLineMicButtonChange(TObject* Sender) {
    // The value is sent to the controller first, then the phantom button is brought into line.
    ControllerChange(Sender);
    OutputFrameLineMicButtonValueChange(Sender);
}

void TChannelOutputsForm::OutputFrameLineMicButtonValueChange(TObject*) {
    TOutputFrame& f = *OutputFrame;
    if (!f.LineMicButton->Visible()) return;
    // Phantom appears for a nonzero value, microphone, and only where the socket offers a phantom
    // controller. When the line/mic button itself is hidden, phantom is left as it was.
    f.PhantomButton->SetVisible(f.LineMicButton->Value() != 0 && f.PhantomButton->TagController);
}

// ---- Insert position ----

void TChannelOutputsForm::OutputFrameInsertPositionButtonTouch(TObject*) {
    tPXButton32& position = *OutputFrame->InsertPositionButton;
    tController* k = position.TagController;
    // The touch must not alter the position, so the button's value is set back to the
    // controller's; the choice is made in the list.
    if (k) position.SetValue(static_cast<int32_t>(k->OutputValue));
    // A second touch closes the list again.
    const bool open = !PrePostListFrame->Visible();
    PrePostListFrame->SetVisible(open);
    if (!open) return;
    std::vector<uint32_t> taken;
    if (k && Channel) {
        // One position cannot hold both inserts.
        if (tController* other = Channel->FindController(k->ID.Module, k->ID.Band == 0 ? 1 : 0, k->ID.Parameter))
            taken.push_back(static_cast<uint32_t>(other->OutputValue));
        // This module's position also occupies a place in the channel, so its row is blocked for
        // either insert.
        if (tController* tamblor = Channel->FindController(CoModTamblorPreAmp, 0, CoParInsertPosition))
            taken.push_back(static_cast<uint32_t>(tamblor->OutputValue));
    }
    for (int32_t i = 0; i < CoPositionCount; ++i)
        if (tPXButton32* b = PrePostListFrame->SelectButtons[static_cast<size_t>(i)])
            b->SetEnabled(std::find(taken.begin(), taken.end(), b->MessageHeader) == taken.end());
    PrePostListFrame->BringToFront();
    OutputFrameInsertPositionButtonValueChange(&position);
}

void TChannelOutputsForm::OutputFrameInsertPositionButtonValueChange(TObject*) {
    tPXButton32& position = *OutputFrame->InsertPositionButton;
    const tController* k = position.TagController;
    // The controller's value counts; the button's own value serves when nothing is bound.
    const auto value = static_cast<uint32_t>(k ? k->OutputValue : static_cast<float>(position.Value()));
    for (int32_t i = 0; i < CoPositionCount; ++i) {
        tPXButton32* b = PrePostListFrame->SelectButtons[static_cast<size_t>(i)];
        if (!b) continue;
        const bool on = b->MessageHeader == value;
        b->SetValue(on ? 1 : 0);
        // A value with no row, such as 1, turns every row off and leaves the caption as it was.
        if (on) position.SetCaption(b->Caption());
    }
}

void TChannelOutputsForm::PrePostListFrameSelectButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    tController* k = OutputFrame->InsertPositionButton->TagController;
    // Choosing the present position again sends nothing and merely closes the list.
    if (b && k && Channel && static_cast<float>(b->MessageHeader) != k->OutputValue) {
        // Read once, so the controller and the copies made from it use the same option state.
        const bool option = OptionActive(nWS);
        const auto value = static_cast<float>(b->MessageHeader);
        k->SetFromSurface(option, value);
        // Passes the change on to the channels that copy from this one, after the channel itself
        // has it.
        CopyControllerUpdate(*Channel, k->ID, false, CopyToFolded, false, option, false, false, value);
    }
    PrePostListFrame->SetVisible(false);
    OutputFrameInsertPositionButtonValueChange(OutputFrame->InsertPositionButton);
}

// ---- The name ----

void TChannelOutputsForm::EndNameEdit() {
    // Leaves the editor by its normal exit. Does nothing when no edit is open, so callers need not
    // check.
    if (FeedsChannelLabel->Editor) FeedsChannelLabel->EditorExit(FeedsChannelLabel->Editor);
}

void TChannelOutputsForm::CloseNames() {
    CloseHeldForm(ChannelNamesForm);
}

void TChannelOutputsForm::FeedsChannelLabelRelease(TObject*) {
    tPXLabel32& label = *FeedsChannelLabel;
    // Editing starts when the last finger lifts, and not if an editor is already open.
    if (label.Enabled() && label.TouchCount == 0 && label.Editable() && !label.Editor) label.Edit();
}

bool TChannelOutputsForm::FeedsChannelLabelEditorKeyPress(char& Key) {
    if (Key != char(VK_TAB)) return false;
    // What was typed is kept before the next strip's channel comes; the editor stays open on it.
    const bool shifted = FeedsChannelLabel->Editor && KeyPadIsShifted(FeedsChannelLabel->Editor);
    EndNameEdit();
    // Shift with Tab goes left, Tab alone goes right. Screen 0 scrolls section 3, the one
    // RevertAssignment adds for the centre.
    ScrollSurfaceStrips(nWS == 0 ? 3 : nWS, shifted ? CoScrollLeftKey : CoScrollRightKey);
    Key = 0;
    // The scroll may have brought a channel whose name is read-only, or started closing the panel,
    // so both are checked before editing resumes.
    if (!Closing && FeedsChannelLabel->Editable()) FeedsChannelLabel->Edit();
    return true;
}

// Works as a toggle: an open keyboard is closed, otherwise one is opened beside the button. A
// failed check, or no keyboard opening, releases the button so that it never stays lit alone.
void TChannelOutputsForm::LabelListButtonChange(TObject*) {
    if (ChannelNamesForm) {
        CloseNames();
        LabelListButton->SetValue(0);
        return;
    }
    if (LabelListButton->Value() == 0) return;
    EndNameEdit();
    tController* name = FeedsChannelLabel->TagController;
    if (!Channel || !name || !name->SecurityCheck(nWS)) {
        LabelListButton->SetValue(0);
        return;
    }
    const TRect near = LabelListButton->BoundsRect();
    // The keyboard can close after this panel is gone; the token lets the callback notice that
    // before it touches any member.
    std::weak_ptr<bool> alive = AliveToken();
    ChannelNamesForm = ChannelNamesCalls().OpenChannelNames(*this, near, *Channel, nWS, [this, alive] {
        if (alive.expired() || !ChannelNamesForm) return;
        // Cleared first, so the CloseNames reached through the next call does not try to close a
        // form that is already closing.
        ChannelNamesForm = nullptr;
        ChannelNamesCloseButtonChange(nullptr);
    });
    if (!ChannelNamesForm) LabelListButton->SetValue(0);
}

void TChannelOutputsForm::ChannelNamesCloseButtonChange(TObject*) {
    LabelListButton->SetValue(0);
    CloseNames();
}

void TChannelOutputsForm::KeyboardButtonChange(TObject*) {
    // Comes before the value test, so releasing the button also ends the edit. An edit already
    // open is finished before a new one starts.
    EndNameEdit();
    tController* name = FeedsChannelLabel->TagController;
    if (KeyboardButton->Value() == 0 || !Channel || !name || !name->SecurityCheck(nWS)) {
        KeyboardButton->SetValue(0);
        return;
    }
    // The two ways of entering a name exclude each other.
    CloseNames();
    FeedsChannelLabel->Edit();
    tPXEdit32* editor = FeedsChannelLabel->Editor;
    if (!editor) {
        KeyboardButton->SetValue(0);
        return;
    }
    // The keyboard comes for this edit whatever the keypad setting.
    if (!KeyPadForEdit(editor)) ShowKeyPadForm(this, editor);
    // Connects the keypad's enter key with this button.
    KeyPadSetEnterButton(KeyboardButton);
}

// ---- Presets and scrolling ----

void TChannelOutputsForm::OutputFrameFXPresetsButtonChange(TObject*) {
    // The checks run in turn, security first, and nothing opens or closes unless all of them pass.
    tPXButton32* presets = OutputFrame->FXPresetsButton;
    if (!CheckLiveSecurity(presets, CoFXPresetsSection, nWS)) return;
    if (!CheckedSingleFXOutput(presets)) return;
    if (!Channel || !OwnerChannelForm) return;
    tControlID id;
    id.Module = RouteView == 0 ? CoModOutput : CoModInsert;
    // The ID names the module shown, so the presets apply to the output or to the insert of the
    // current band. The channel ID splits into number and type: 0x0103 is channel 3 of type 1.
    id.Band = Band();
    id.Channel = static_cast<uint8_t>(Channel->DataRec.ID);
    id.ChannelType = static_cast<uint8_t>(Channel->DataRec.ID >> 8);
    ExpandedFormCalls().ToggleFXPresetsForm(OwnerChannelForm, id.ID32(), presets);
    // The presets form belongs to the owner strip and not to this panel, so the panel can close
    // after asking for it.
    Close();
}

void TChannelOutputsForm::OutputFrameChannelLeftButtonChange(TObject*) {
    ScrollSurfaceStrips(nWS == 0 ? 3 : nWS, CoScrollLeftKey);
}

void TChannelOutputsForm::OutputFrameChannelRightButtonChange(TObject*) {
    ScrollSurfaceStrips(nWS == 0 ? 3 : nWS, CoScrollRightKey);
}

// ---- Surface and touch-turn ----

int32_t TChannelOutputsForm::PanelStrip() const { return nStrip == 12 ? 11 : nStrip <= 11 ? nStrip : 0; }

// Confines the readouts to the upper half of the gains area, left for send and right for return,
// and takes touch from the knobs.
void TChannelOutputsForm::SetTouchTurnAreas() {
    TOutputFrame& f = *OutputFrame;
    const tPXBevel32& image = *f.AssignableImage;
    const int32_t l = image.Left(), t = image.Top(), w = image.Width(), h = image.Height();
    f.SendReadout->TouchRect = {l, t, l + w / 2, t + h / 2};
    f.ReturnReadout->TouchRect = {l + w / 2, t, l + w, t + h / 2};
    for (tRotary32* r : {f.SendGain, f.ReturnGain, f.ZX9ReturnGain, f.ReturnTrim}) r->TouchRect = TRect{};
}

void TChannelOutputsForm::AssignChannelStrip(int32_t Surface, int32_t Strip) {
    nWS = static_cast<uint8_t>(Surface);
    nStrip = static_cast<uint8_t>(Strip);
    // Once on, this stays on: moving to another surface does not turn it off. Surface 0 always
    // turns it on.
    UsesTouchTurn = UsesTouchTurn || Surface == 0;
    if (UsesTouchTurn) SetTouchTurnAreas();
}

// Puts the view's controls on two neighbouring columns of the surface, the first for the send and
// the second for the return or pre/post. Passing null clears a knob or switch, so leftovers of the
// previous view are removed.
void TChannelOutputsForm::AssignRowControllers(int32_t Surface, int32_t Row) {
    // The panel needs columns S and S + 1, so strip 12 is moved back to 11 to leave room for the
    // second. Strips above 12 give 0, meaning no columns.
    const int32_t S = PanelStrip();
    if (S == 0 || UsesTouchTurn) {
        SetTouchTurnAreas();
        return;
    }
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
    if (!section || Row < 1) return;
    // Rows and strips count from 1, the section's getters from 0: with S = 11 the columns are 10
    // and 11.
    const int32_t auxRow = Row - 1;
    tSurfaceRotary* rotaryA = section->GetAuxRotary(auxRow, S - 1);
    tSurfaceSwitch* switchA = section->GetAuxSwitch(auxRow, S - 1);
    tSurfaceRotary* rotaryB = section->GetAuxRotary(auxRow, S);
    tSurfaceSwitch* switchB = section->GetAuxSwitch(auxRow, S);
    TOutputFrame& f = *OutputFrame;
    const bool input = Channel && CoKindOf(*Channel) == ctInputs;
    if (RouteView == 0) {
        const bool send = input && f.SendGain->Visible();
        tSurfaceAssigner::AssignRotary(rotaryA, send ? f.SendGain : nullptr);
        tSurfaceAssigner::AssignSwitch(switchA, send ? f.DirectRoundButton : nullptr);
        tSurfaceAssigner::AssignRotary(rotaryB, nullptr);
        // An input has a pre/post switch here, so its visibility is settled together with the
        // surface switch. The readout is disabled because it only displays.
        f.PrePostButton->SetVisible(input);
        f.PrePostReadout->SetVisible(input);
        if (input) f.PrePostReadout->SetEnabled(false);
        tSurfaceAssigner::AssignSwitch(switchB, input ? f.PrePostButton : nullptr);
        return;
    }
    tSurfaceAssigner::AssignRotary(rotaryA, f.SendGain->Visible() ? f.SendGain : nullptr);
    tSurfaceAssigner::AssignSwitch(switchA, f.InsertRoundButton);
    // Takes the visible return knob, which SetReturnVisuals has chosen. With none visible, the
    // phase switch is cleared along with the rotary.
    tRotary32* ret = f.ReturnGain->Visible()      ? f.ReturnGain
                     : f.ZX9ReturnGain->Visible() ? f.ZX9ReturnGain
                     : f.ReturnTrim->Visible()    ? f.ReturnTrim
                                                  : nullptr;
    tSurfaceAssigner::AssignRotary(rotaryB, ret);
    tSurfaceAssigner::AssignSwitch(switchB, ret ? f.ReturnPhaseButton : nullptr);
}

void TChannelOutputsForm::OutputFrameSendReadoutTouch(TObject*) {
    TOutputFrame& f = *OutputFrame;
    // With touch-turn, a touch hands the knob and its switch to the turner and labels its display.
    // Otherwise a touch switches the surface assignment on or off.
    if (UsesTouchTurn) {
        const bool input = Channel && CoKindOf(*Channel) == ctInputs;
        // In the output view an input alone has a switch to go with the gain.
        tPXButton32* button = RouteView != 0 ? f.InsertRoundButton : input ? f.DirectRoundButton : nullptr;
        const auto colour = static_cast<uint32_t>(f.SendGain->GradColour());
        tTouchTurnerCalls& turner = TouchTurnerCalls();
        turner.TouchTurnerAssignRotary(f.SendGain, button, colour);
        turner.TouchTurnerSetLCDColour(Title(), RouteView == 0 ? "DIRECT" : RouteView == 1 ? "INSERT A" : "INSERT B",
                                       "ON/OFF", RouteView == 0 ? "TRIM" : "SEND TRIM", colour);
        return;
    }
    // A nonzero glyph index is taken as the sign that the knob is assigned at present, so the
    // touch releases it.
    if (f.SendGain->GlyphIndex() != 0) UnassignRow();
    else AssignRow(1);
}

void TChannelOutputsForm::OutputFrameReturnReadoutTouch(TObject*) {
    TOutputFrame& f = *OutputFrame;
    if (UsesTouchTurn) {
        const bool analog = f.ReturnGain->Visible();
        tRotary32* gain = analog ? f.ReturnGain : f.ReturnTrim;
        const auto colour = static_cast<uint32_t>(gain->GradColour());
        tTouchTurnerCalls& turner = TouchTurnerCalls();
        turner.TouchTurnerAssignRotary(gain, f.ReturnPhaseButton, colour);
        turner.TouchTurnerSetLCDColour(Title(), RouteView == 2 ? "INSERT B" : "INSERT A", "PHASE",
                                       analog ? "RETURN GAIN" : "RETURN TRIM", colour);
        return;
    }
    if (f.SendGain->GlyphIndex() != 0) UnassignRow();
    else AssignRow(1);
}

// Gives back what AssignRowControllers or the touch-turn control took: two neighbouring columns,
// or the turner.
void TChannelOutputsForm::UnassignRow() {
    if (UsesTouchTurn) {
        TouchTurnerCalls().TouchTurnerRelease(this);
        return;
    }
    const int32_t S = PanelStrip();
    if (S == 0) return;
    RevertAssignment(S);
    RevertAssignment(S + 1);
}

// Column counts from 1. The strip's own form is asked first to take the column back; the switch
// and rotary are cleared only if it declines.
void TChannelOutputsForm::RevertAssignment(int32_t Column) {
    if (SurfaceOptionOrMaster(nWS)) return;
    if (StripFormCalls().AssignStripRow(nWS, Column, 1)) return;
    tSurface* surface = GlobalSurface();
    if (!surface) return;
    std::vector<int32_t> sections{nWS};
    // When the strips are also on the centre section, the same column there is cleared too.
    if (AssignedToCentre()) sections.push_back(3);
    for (int32_t s : sections)
        if (tChannelSection* section = surface->GetChannelSection(s)) {
            tSurfaceAssigner::AssignSwitch(section->GetAuxSwitch(0, Column - 1), nullptr);
            tSurfaceAssigner::AssignRotary(section->GetAuxRotary(0, Column - 1), nullptr);
        }
}

// ---- Closing ----

void TChannelOutputsForm::CloseButtonChange(TObject*) { Close(); }

// The edit ends first, while the name label is still bound to its channel. Then the surface and
// helper forms are released, and the base class closes last.
void TChannelOutputsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    EndNameEdit();
    UnassignRow();
    CloseNames();
    if (RoutingForm) RoutingForm->Close();
    if (CallingButton) CallingButton->SetValue(0);
    // Forgotten after being released, so a later close cannot switch off a button that now serves
    // another form.
    CallingButton = nullptr;
    // The remainder keeps the index within the screens array. The slot is cleared only if it still
    // holds this panel, as another may have taken it over.
    TTouchForm*& slot = ChannelFormGlobals().Screens[static_cast<size_t>(nWS) % ChannelFormScreens].FeedsForm;
    if (slot == this) slot = nullptr;
    TChannelForm::FormClose(Sender, Action);
}

} // namespace zx
