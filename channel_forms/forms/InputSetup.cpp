/*
 * Builds and runs the setup panel of an input channel: main and alternative routing, socket
 * switches, mono/stereo choice, balance and width, and the multi, aliases and player row. The
 * constructor lays out the controls and gives them message headers, FormCreate finishes curves and
 * touch areas, and SetChannel then shows the rows that fit the channel's width. Handlers send a
 * value through a controller and then redraw from what the controller holds, so a refused change
 * shows up as unchanged. A width change takes another path: it goes through
 * MonoStereoSwitchCommand, which takes the setup forms off their surface rows, switches the
 * channel, and calls SetChannel on them again.
 */
#include "channel_forms/forms/InputSetup.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "channel_forms/forms/ChannelFormCalls.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/ExternalControlCalls.h"
#include "channel_forms/forms/ChannelRoutingCalls.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ChannelServices.h"
#include "foundation/ChannelWidth.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/ResponseCurves.h"
#include "foundation/SessionState.h"
#include "foundation/Utils.h"
#include "modules/ResponseSeeds.h"
#include "modules/VantleModules.h"
#include "session/forms/StructureForm.h"
#include "snapshots/forms/AliasesForm.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/forms/BridgeChannel.h"
#include "surfaces/forms/BridgeUnit.h"
#include "surfaces/forms/StripFormCalls.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// These numbers fill the low byte of a message header. The same number serves both the main and
// the alternative input, and the band tells them apart.
constexpr uint8_t ParRoute = 0, ParBalance = 10, ParBalPos = 13, ParWidth = 15, ParWidthPos = 16, ParMainAlt = 14,
                  ParLRSwap = 11, ParMSDecode = 12, ParLeftToBoth = 27, ParRightToBoth = 28, ParLineMic = 129,
                  ParPad = 137, ParPhantom = 131, ParSRC = 132, ParListenSafe = 128, ParSurfaceOffline = 70;
constexpr uint8_t AuxRowBalance = 10;
// Socket ports 28 and up (local and rack ports) have a listen-safe switch.
constexpr uint8_t ListenSafePort = 28;
// The console's "Disable the Mono/Stereo switches on input channels" option.
constexpr uint16_t MonoStereoSwitchesDisabled = 1u << 5;
// External control through the command bridge.
constexpr uint16_t ExternalBridgeOption = 1u << 5;
constexpr uint8_t ParExternalChannel = 5;   // "external channel"
constexpr int32_t AliasesRowHeight = 24;
constexpr int32_t InputPanelTop = 75, InputScreenHeight = 768;

// Packs the band from bit 16, the module type from bit 8 and the parameter in the low byte.
// Header(ParPad, 1) is therefore 0x10089 with mtInput << 8 added, as 137 is 0x89. The surface
// offline listener does not use this helper, since its header carries a channel ID from bit 16
// instead of a band.
constexpr uint32_t Header(uint8_t Parameter, uint8_t Band = 0) {
    return uint32_t{Band} << 16 | uint32_t{mtInput} << 8 | Parameter;
}

// The high byte of an ID is its group, so this range means groups 1 to 4: 256 >> 8 is 1 and 1279
// >> 8 is 4, while 1280 would already be group 5.
bool InputID(uint16_t ID) { return ID >= 256 && ID <= 1279; }

// A header of 0 is passed for keys that are not bound to a parameter here, such as mono, multi and
// aliases; their handlers do the work. The two routing keys also pass 0 and carry their route's
// header in HelpContext.
tPXButton32* Key(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top, int32_t Width,
                 int32_t Height, uint32_t MessageHeader, bool Latching = true) {
    auto* b = MakeButton(Form, Name, Caption, Left, Top, Width, Height, Latching);
    b->MessageHeader = MessageHeader;
    return b;
}

// Captions are plain text, so their touch rectangle is emptied. The caller may drop the returned
// pointer, because the form can still find the caption by its name, as SetChannel does.
tPXLabel32* SetupCaption(TForm* Form, const std::string& Name, const std::string& Text, int32_t Left, int32_t Top, int32_t Width) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Text, Left, Top, Width, 11);
    l->SetColor(clNone);
    l->Font().SetSize(7);
    l->Font().SetColor(clSilver);
    l->TouchRect = TRect{};
    return l;
}

} // namespace

TInputSetupForm::TInputSetupForm(TComponent* AOwner) : TChannelSetupForm(AOwner) {
    SetName("InputSetupForm");
    // The input's own rows come first; the channel panel's sections follow below them.
    tSetupSections at;
    // The name section starts right under the aliases row, which begins at 252 and is 24 high.
    // When FormCreate takes that row out, everything from 276 down moves up by 24, so
    // AliasesRowHeight and these positions have to be changed together.
    at.Name = 276;
    at.Safes = 308;
    at.Settings = 341;
    at.Solo = 407;
    at.Macros = 461;
    at.Delay = 489;
    at.Tube = 565;
    PlaceSections(at);
    SetHeight(641);

    MonoButton = Key(this, "MonoButton", "mono", 5, 29, 48, 20, 0);
    StereoButton = Key(this, "StereoButton", "stereo", 56, 29, 48, 20, 0);
    // The starting value is set before the handlers are attached, so it cannot run
    // MonoStereoButtonChange on a form that is still being built.
    MonoButton->SetValue(1);
    for (tPXButton32* b : {MonoButton, StereoButton}) b->OnChange = [this](TObject* S) { MonoStereoButtonChange(S); };
    // Starts without latching because MultiButtonChange uses the latching state to remember
    // whether the multi window is open. It stays disabled until SwitchMulti finds a channel that
    // may use it.
    MultiButton = Key(this, "MultiButton", "multi", 107, 29, 51, 20, 0, false);
    MultiButton->SetEnabled(false);
    MultiButton->OnChange = [this](TObject* S) { MultiButtonChange(S); };
    // An invisible key that exists only to receive a value. SetChannel gives it the control room's
    // header, and each change it hears re-evaluates whether the mono and stereo keys may be used.
    SurfaceOfflineListener = Key(this, "SurfaceOfflineListener", "dummy", 0, 0, 4, 4, 0);
    SurfaceOfflineListener->SetVisible(false);
    SurfaceOfflineListener->OnValueChange = [this](TObject*) { SetMonoStereoAvailability(); };

    // Main route.
    MainInputButton = Key(this, "MainInputButton", "main", 5, 53, 30, 18, 0);
    MainInputButton->SetValue(1);
    MainInputButton->SetEnabled(false);
    // This key has no header of its own. Main and alternative are one parameter, held by
    // AltInputButton1, and this handler writes the opposite value to it.
    MainInputButton->OnChange = [this](TObject* S) { MainInputButtonChange(S); };
    MainRoutingButton = Key(this, "MainRoutingButton", "main input", 37, 53, 56, 18, 0);
    // The key opens the routing window and sends no value itself, so its header sits in
    // HelpContext. The label beside it has the same header as its MessageHeader and is what
    // follows the route.
    MainRoutingButton->HelpContext = static_cast<int32_t>(Header(ParRoute));
    InputRouteLabel = MakeControl<tPXLabel32>(this, "InputRouteLabel", "none", 95, 53, 63, 18);
    InputRouteLabel->MessageHeader = Header(ParRoute);
    LineMicButton1 = Key(this, "LineMicButton1", "Line|Mic", 5, 73, 36, 15, Header(ParLineMic));
    InputPadButton1 = Key(this, "InputPadButton1", "-20dB", 43, 73, 36, 15, Header(ParPad));
    PhantomButton1 = Key(this, "PhantomButton1", "+48V", 81, 73, 36, 15, Header(ParPhantom));
    SRCButton1 = Key(this, "SRCButton1", "SRC off|SRC on", 119, 73, 39, 15, Header(ParSRC));
    ListenSafeButton = Key(this, "ListenSafeButton", "listen safe", 5, 90, 75, 15, Header(ParListenSafe));

    // Alternative route.
    AltInputButton1 = Key(this, "AltInputButton1", "alt", 5, 108, 30, 18, Header(ParMainAlt));
    AltInputButton1->SetEnabled(false);
    AltInputButton1->OnChange = [this](TObject* S) { AltInputButtonChange(S); };
    AltInputButton1->OnValueChange = [this](TObject* S) { AltInputButtonValueChange(S); };
    AltRoutingButton = Key(this, "AltRoutingButton", "alt input", 37, 108, 56, 18, 0);
    AltRoutingButton->HelpContext = static_cast<int32_t>(Header(ParRoute, 1));
    AltInputRouteLabel = MakeControl<tPXLabel32>(this, "AltInputRouteLabel", "none", 95, 108, 63, 18);
    AltInputRouteLabel->MessageHeader = Header(ParRoute, 1);
    LineMicButton2 = Key(this, "LineMicButton2", "Line|Mic", 5, 128, 36, 15, Header(ParLineMic, 1));
    InputPadButton2 = Key(this, "InputPadButton2", "-20dB", 43, 128, 36, 15, Header(ParPad, 1));
    PhantomButton2 = Key(this, "PhantomButton2", "+48V", 81, 128, 36, 15, Header(ParPhantom, 1));
    SRCButton2 = Key(this, "SRCButton2", "SRC off|SRC on", 119, 128, 39, 15, Header(ParSRC, 1));
    ListenSafeButton2 = Key(this, "ListenSafeButton2", "listen safe", 5, 145, 75, 15, Header(ParListenSafe, 1));
    for (tPXLabel32* l : {InputRouteLabel, AltInputRouteLabel}) {
        l->SetColor(clBlack);
        l->Font().SetColor(clWhite);
        l->Font().SetSize(7);
        l->OnValueChange = [this](TObject* S) { InputRouteLabelValueChange(S); };
    }
    for (tPXButton32* b : {MainRoutingButton, AltRoutingButton}) b->OnChange = [this](TObject* S) { RoutingButtonChange(S); };
    // These keys start hidden because which of them make sense depends on the socket that is
    // routed. InputRouteLabelValueChange decides that once a route is known.
    for (tPXButton32* b : {InputPadButton1, InputPadButton2, PhantomButton1, PhantomButton2, SRCButton1, SRCButton2,
                           ListenSafeButton, ListenSafeButton2}) {
        b->SetVisible(false);
        b->OnChange = [this](TObject* S) { ControllerChange(S); };
    }
    for (tPXButton32* b : {LineMicButton1, LineMicButton2}) {
        b->SetVisible(false);
        b->OnChange = [this](TObject* S) { LineMicButtonChange(S); };
        b->OnValueChange = [this](TObject* S) { LineMicButtonValueChange(S); };
    }

    // Stereo tools.
    const int32_t s = 164;
    BalanceImage = MakeControl<tPXBevel32>(this, "BalanceImage", "", 5, s, 153, 84);
    BalanceImage->SetColor(0x505A3C);
    BalanceBevel = MakeControl<tPXBevel32>(this, "BalanceBevel", "", 7, s + 2, 72, 58);
    WidthBevel = MakeControl<tPXBevel32>(this, "WidthBevel", "", 84, s + 2, 72, 58);
    Balance = MakeControl<tRotary32>(this, "Balance", "", 10, s + 5, 30, 30);
    Balance->MessageHeader = Header(ParBalance);
    BalanceReadout = MakeControl<tPXLabel32>(this, "BalanceReadout", "0", 42, s + 12, 30, 13);
    BalanceReadout->MessageHeader = Header(ParBalance);
    SetupCaption(this, "BalancePercent", "%", 73, s + 13, 8);
    BalanceButton = Key(this, "BalanceButton", "", 10, s + 40, 20, 14, Header(ParBalPos));
    SetupCaption(this, "BalanceCentreLabel", "centre", 33, s + 42, 40);
    WidthRotary = MakeControl<tRotary32>(this, "WidthRotary", "", 87, s + 5, 30, 30);
    WidthRotary->MessageHeader = Header(ParWidth);
    WidthReadout = MakeControl<tPXLabel32>(this, "WidthReadout", "0", 119, s + 12, 30, 13);
    WidthReadout->MessageHeader = Header(ParWidth);
    SetupCaption(this, "WidthPercent", "%", 150, s + 13, 8);
    WidthButton = Key(this, "WidthButton", "", 87, s + 40, 20, 14, Header(ParWidthPos));
    SetupCaption(this, "WidthStereoLabel", "stereo", 110, s + 42, 40);
    MCaption = SetupCaption(this, "MCaption", "m", 76, s + 24, 8);
    SCaption = SetupCaption(this, "SCaption", "s", 76, s + 34, 8);
    WCaption = SetupCaption(this, "WCaption", "w", 153, s + 24, 8);
    MSdecodeButton = Key(this, "MSdecodeButton", "m-s", 8, s + 64, 36, 16, Header(ParMSDecode));
    LRswopButton = Key(this, "LRswopButton", "L <> R", 46, s + 64, 36, 16, Header(ParLRSwap));
    LeftToBothButton = Key(this, "LeftToBothButton", "L > L+R", 84, s + 64, 35, 16, Header(ParLeftToBoth));
    RightToBothButton = Key(this, "RightToBothButton", "R > L+R", 121, s + 64, 35, 16, Header(ParRightToBoth));
    for (tPXButton32* b : {LRswopButton, LeftToBothButton, RightToBothButton, BalanceButton, WidthButton})
        b->OnChange = [this](TObject* S) { ControllerChange(S); };
    MSdecodeButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    MSdecodeButton->OnValueChange = [this](TObject* S) { MSdecodeButtonValueChange(S); };
    for (tPXLabel32* r : {BalanceReadout, WidthReadout}) {
        r->SetColor(clBlack);
        r->Font().SetColor(clWhite);
        r->Font().SetSize(7);
        r->SetAlignment(taCenter);
        r->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    }
    for (tRotary32* r : {Balance, WidthRotary}) {
        r->SetNumGlyphs(2);
        r->OnChange = [this](TObject* S) { ControllerChange(S); };
        r->OnValueChange = [this](TObject* S) { RotaryValueChange(S); };
    }
    // Touches on a knob and on its readout lead to the same handler with the same knob. The
    // readouts matter most, as FormCreate empties the knobs' own touch rectangles and gives the
    // area to the readouts.
    Balance->OnTouch = [this](TObject*) { StereoBalanceTouch(Balance); };
    WidthRotary->OnTouch = [this](TObject*) { StereoBalanceTouch(WidthRotary); };
    BalanceReadout->OnTouch = [this](TObject*) { StereoBalanceTouch(Balance); };
    // The lambda reads WidthHidePanel at the time of the touch, not now, so it can be attached
    // before the panel is created below. While the panel covers the width controls, a touch there
    // is ignored.
    WidthReadout->OnTouch = [this](TObject*) {
        if (!WidthHidePanel->Visible()) StereoBalanceTouch(WidthRotary);
    };
    // Has exactly the bounds of WidthBevel, so it covers the whole width section when M-S decoding
    // makes width unavailable. Moving one means moving the other.
    WidthHidePanel = MakeControl<tPXBevel32>(this, "WidthHidePanel", "", 84, s + 2, 72, 58);
    WidthHidePanel->SetColor(0x282828);
    WidthHidePanel->SetVisible(false);

    // Theatre: the cue aliases and the current player.
    AliasesButton = Key(this, "AliasesButton", "aliases", 5, 252, 50, 20, 0);
    AliasesButton->OnChange = [this](TObject* S) { AliasesButtonChange(S); };
    CurrentPlayerLabel = SetupCaption(this, "CurrentPlayerLabel", "current player", 58, 252, 52);
    CurrentPlayerReadout = SetupCaption(this, "CurrentPlayerReadout", "", 58, 263, 100);
}

TInputSetupForm::~TInputSetupForm() = default;

// Moves the form's direct children whose top is at or below the given line, hidden ones included,
// and changes the form's height by the same amount. A negative shift closes a gap: with Top 276
// and Shift -24, a control at 276 goes to 252 while one at 252 stays.
void TInputSetupForm::ShiftBelow(int32_t Top, int32_t Shift) {
    for (int32_t i = 0; i < ComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(Components(i));
        // Controls inside another parent are skipped, since their positions are relative to that
        // parent and they move along with it. The titles and the close key keep their place
        // wherever the line is drawn.
        if (!c || c->Parent() != this || c->Top() < Top || c == TitleLabel1 || c == TitleLabel2 || c == CloseButton) continue;
        // A drawn control's touch rectangle follows it.
        c->SetTop(c->Top() + Shift);
    }
    SetHeight(Height() + Shift);
}

// Meant to run once per form: the colour scaling and the caption offset start from the current
// values, so a second run would scale the colours and move the captions again.
void TInputSetupForm::FormCreate(TObject* Sender) {
    for (tRotary32* r : {Balance, WidthRotary}) {
        r->SetCurveType(cv_Custom);
        r->SetResponseCurve(*ResponseSeedOf(rsPan));
        r->SetValue(128);
        r->SetCurvedTrack(true);
    }
    TChannelSetupForm::FormCreate(Sender);
    BalanceImage->SetColor(ScaleColour(BalanceImage->Color(), 0.5f));
    for (tPXButton32* b : {BalanceButton, WidthButton}) b->SetColor(ScaleColour(b->Color(), 0.5f));
    for (tPXBevel32* b : {BalanceBevel, WidthBevel}) b->SetColor(ScaleColour(b->Color(), 0.73f));
    for (tPXLabel32* l : {MCaption, WCaption}) l->SetTop(l->Top() + 4);
    // Outside theatre consoles the aliases row is hidden and its space closed. Hiding comes with
    // the shift because ShiftBelow only moves what lies under the row, which would otherwise be
    // overlapped.
    if (!ConsoleMapGlobals().TheatreFlag) {
        for (TControl* c : std::initializer_list<TControl*>{AliasesButton, CurrentPlayerLabel, CurrentPlayerReadout})
            c->SetVisible(false);
        ShiftBelow(AliasesButton->Top() + AliasesRowHeight, -AliasesRowHeight);
    }
    // Taken here, after the theatre row is settled and before SetChannel can shrink the panel for
    // a mono channel, so it is the height with the stereo tools included.
    StereoHeight = Height();
    // The keys are 18 high and their touch area reaches 12 further both up and down. The main key
    // at 53 thus answers from 41 to 83 and the alternative at 108 from 96 to 138, which leaves the
    // two areas apart.
    for (tPXButton32* b : {MainRoutingButton, AltRoutingButton}) b->TouchRect = {b->Left(), b->Top() - 12, b->Left() + b->Width(), b->Top() + 30};
    const TRect image = BalanceImage->BoundsRect();
    // Knobs and centre keys give up their own touch areas, and the readouts then share the upper
    // part of the image, one half each. With the image at 5, 164 and 153 wide, balance gets 5 to
    // 81 and width 81 to 158, both down to 226. The key row starts at 228 and stays outside.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{Balance, WidthRotary, BalanceButton, WidthButton}) c->TouchRect = {};
    BalanceReadout->TouchRect = {image.Left, image.Top, image.Left + image.Width() / 2, image.Top + 62};
    WidthReadout->TouchRect = {image.Left + image.Width() / 2, image.Top, image.Right, image.Top + 62};
    SetMonoStereoAvailability();
}

// Having no channel counts as mono, so callers need no null check of their own.
bool TInputSetupForm::Stereo() const { return Channel && Channel->DataRec.StereoMode == 2; }

// The order matters: the multi window is closed first, the base then takes the new channel,
// visibility follows from its width, and only after that are routes and socket keys refreshed, as
// their enabling reads what is visible. With a null channel it stops after the base call.
void TInputSetupForm::SetChannel(tChannel* aChannel) {
    // Cleared up front because the value handler returns early when a label has no controller, and
    // the previous channel's route would stay on show.
    InputRouteLabel->SetCaption("none");
    AltInputRouteLabel->SetCaption("none");
    if (MultiSetupForm) {
        TTouchForm* multi = MultiSetupForm;
        // The pointer is cleared before Close, so code that runs during the close no longer finds
        // the window through this form.
        MultiSetupForm = nullptr;
        multi->Close();
    }
    // Remembered so the end of this method can tell how far the name row has moved and move an
    // open editor by the same distance.
    const int32_t labelTop = SetupChannelLabel->Top();
    // The panel takes its full height before the base places its rows.
    if (FShrunk) {
        ShiftBelow(BalanceImage->Top() + BalanceImage->Height(), BalanceImage->Height() + 5);
        FShrunk = false;
    }
    // The surface offline listener is the control room's.
    if (tModule* cr = ModuleRefs().ControlRoomModule; cr && cr->Channel())
        SurfaceOfflineListener->MessageHeader =
            uint32_t{cr->Channel()->DataRec.ID} << 16 | uint32_t{mtCR} << 8 | ParSurfaceOffline;
    TChannelSetupForm::SetChannel(aChannel);
    if (!Channel) return;
    const bool stereo = Stereo();
    // A mono channel has no balance or width, so a touch-turn control still driving one of these
    // knobs is released before they are hidden.
    if (!stereo) {
        const TControl* driven = TouchTurnerCalls().TouchTurnerControl();
        if (driven == Balance || driven == WidthRotary) TouchTurnerCalls().TouchTurnerRelease(this);
    }
    for (TControl* c : std::initializer_list<TControl*>{BalanceImage, BalanceBevel, WidthBevel, Balance, BalanceReadout,
                                                        BalanceButton, WidthRotary, WidthReadout, WidthButton, MCaption,
                                                        SCaption, WCaption, MSdecodeButton, LRswopButton, LeftToBothButton,
                                                        RightToBothButton})
        c->SetVisible(stereo);
    // Four captions have no member pointer and are found by name. Renaming one in the constructor
    // without changing it here would leave it visible on mono channels.
    for (int32_t i = 0; i < ComponentCount(); ++i)
        if (auto* l = dynamic_cast<tPXLabel32*>(Components(i)); l && (l->Name() == "BalancePercent" || l->Name() == "WidthPercent" ||
                                                                      l->Name() == "BalanceCentreLabel" || l->Name() == "WidthStereoLabel"))
            l->SetVisible(stereo);
    MonoButton->SetValue(stereo ? 0 : 1);
    StereoButton->SetValue(stereo ? 1 : 0);
    // A stereo channel has no alternative input in this panel, so the main/alternative pair and
    // the second route disappear. The value handlers below check visibility before they enable
    // either key.
    for (TControl* c : std::initializer_list<TControl*>{MainInputButton, AltRoutingButton, AltInputButton1, AltInputRouteLabel})
        c->SetVisible(!stereo);
    if (stereo) {
        for (tPXButton32* b : {LineMicButton2, InputPadButton2, PhantomButton2, SRCButton2, ListenSafeButton2}) b->SetVisible(false);
        // Width is offered only while M-S decoding is off; with decoding on, the cover panel is
        // shown in its place.
        ShowStereoWidth(MSdecodeButton->Value() == 0);
    } else {
        // Closes the 89 pixels of the stereo tools, 84 for the image and 5 for spacing. The
        // aliases row at 252 then sits at 163, just under the second listen safe key, which ends
        // at 160. FShrunk records that this has been done.
        ShiftBelow(BalanceImage->Top() + BalanceImage->Height(), -(BalanceImage->Height() + 5));
        FShrunk = true;
    }
    // Keeps a tall stereo panel on the 768 high screen. Up to a height of 693 it opens at 75; at
    // 700 the top becomes 68.
    if (InputID(Channel->DataRec.ID) && stereo && nWS != 0) SetTop(std::min(InputPanelTop, InputScreenHeight - Height()));
    InputRouteLabelValueChange(InputRouteLabel);
    if (!stereo) InputRouteLabelValueChange(AltInputRouteLabel);
    // The label's handler does nothing without a controller, so the listen safe key has to be
    // hidden here or it would keep the previous channel's state.
    if (!InputRouteLabel->TagController) ListenSafeButton->SetVisible(false);
    AltInputButtonValueChange(AltInputButton1);
    // An open routing window follows the new channel. The alternative route is chosen only if its
    // key is down and the channel is mono, since stereo hides that route.
    if (RoutingForm) RefreshRouting(AltRoutingButton->Value() != 0 && !stereo ? AltRoutingButton : MainRoutingButton);
    SwitchMulti();
    Invalidate();
    if (AliasesForm)
        if (auto* aliases = dynamic_cast<TAliasesForm*>(AliasesForm)) aliases->SetChannel(Channel);
    UpdateCurrentPlayer();
    // An open name editor stays where it was on the screen.
    if (const int32_t shift = SetupChannelLabel->Top() - labelTop; shift != 0 && SetupChannelLabel->Editor)
        SetupChannelLabel->Editor->SetTop(SetupChannelLabel->Editor->Top() + shift);
}

// Serves both route labels and brings everything that depends on a route up to date: caption, open
// routing window, main or alternative key, and socket keys. A sender without a controller is
// ignored.
void TInputSetupForm::InputRouteLabelValueChange(TObject* Sender) {
    auto* label = dynamic_cast<tPXLabel32*>(Sender);
    tController* k = label ? label->TagController : nullptr;
    if (!label || !k) return;
    std::string text = GetStringValue(*k, false, k->OutputValue).str();
    if (text.size() > 31) text.resize(31);
    label->SetCaption(text.empty() ? "none" : text);
    // The controller's float carries the route as a bit pattern, so its bits are taken instead of
    // rounding the number. The top byte is the port: 0x1C000005 gives 28 and shows the listen safe
    // key, 0x1B000005 gives 27 and does not. A route of 0 means nothing is connected.
    const auto route = static_cast<uint32_t>(SingleBits(k->OutputValue));
    // Only a routing window opened for this same controller is updated; one showing the other
    // route is left alone.
    if (RoutingForm && RoutingController == k)
        ChannelRoutingCalls().SetRoutingFormRoute(*RoutingForm, static_cast<int32_t>(route));
    // The group is read from the high byte of the channel ID. Talkback inputs never show a listen
    // safe key, whatever port they use.
    const bool talkback = Channel && (Channel->DataRec.ID >> 8) == ctTalkbackInput;
    const bool listen = static_cast<uint8_t>(route >> 24) >= ListenSafePort && !talkback;
    if (label == InputRouteLabel) {
        MainInputButton->SetEnabled(MainInputButton->Visible() && route > 0);
        SetSocketButtons(route, PhantomButton1, InputPadButton1, SRCButton1, LineMicButton1);
        ListenSafeButton->SetVisible(listen);
    } else if (!Stereo()) {
        AltInputButton1->SetEnabled(AltInputButton1->Visible() && route > 0);
        SetSocketButtons(route, PhantomButton2, InputPadButton2, SRCButton2, LineMicButton2);
        ListenSafeButton2->SetVisible(listen);
    }
}

// Reads the route from the channel's record instead of the label's controller, so it also works
// when a line/mic change arrives and the route itself has not changed. Band 0 is the main input,
// any other value the alternative.
void TInputSetupForm::RefreshSockets(int32_t Band) {
    if (!Channel) return;
    if (Band == 0)
        SetSocketButtons(static_cast<uint32_t>(Channel->DataRec.InputRoute), PhantomButton1, InputPadButton1, SRCButton1,
                         LineMicButton1);
    else
        SetSocketButtons(static_cast<uint32_t>(Channel->DataRec.AltInputRoute), PhantomButton2, InputPadButton2, SRCButton2,
                         LineMicButton2);
}

// The value is sent first and the socket keys are refreshed afterwards, so they are worked out
// with the new line or mic setting.
void TInputSetupForm::LineMicButtonChange(TObject* Sender) {
    ControllerChange(Sender);
    RefreshSockets(Sender == LineMicButton2 ? 1 : 0);
}

void TInputSetupForm::LineMicButtonValueChange(TObject* Sender) { RefreshSockets(Sender == LineMicButton2 ? 1 : 0); }

// Writes the inverse of this key to the shared main/alternative controller: main down sends 0,
// main up sends 1. The last call redraws both keys from the controller, so a press refused by the
// security check springs back.
void TInputSetupForm::MainInputButtonChange(TObject*) {
    tController* k = AltInputButton1->TagController;
    if (k && k->SecurityCheck(nWS)) UpdateController(*k, MainInputButton->Value() != 0 ? 0.0f : 1.0f);
    AltInputButtonValueChange(AltInputButton1);
}

void TInputSetupForm::AltInputButtonChange(TObject* Sender) {
    ControllerChange(Sender);
    AltInputButtonValueChange(Sender);
}

// The controller's value wins over the key's own; the key counts only when no controller is bound.
// Setting both keys from one flag keeps exactly one of them down.
void TInputSetupForm::AltInputButtonValueChange(TObject*) {
    const tController* k = AltInputButton1->TagController;
    const bool alt = k ? k->OutputValue != 0 : AltInputButton1->Value() != 0;
    AltInputButton1->SetValue(alt ? 1 : 0);
    MainInputButton->SetValue(alt ? 0 : 1);
}

void TInputSetupForm::MSdecodeButtonValueChange(TObject*) { ShowStereoWidth(MSdecodeButton->Value() == 0); }

// Switches the width section on screen and, if balance is currently on the surface, also on the
// strip beside it. The surface part is skipped when the form has no surface, no strip is found, or
// the balance knob's glyph index is 0, which marks it as not assigned.
void TInputSetupForm::ShowStereoWidth(bool Shown) {
    WidthHidePanel->SetVisible(!Shown && Stereo());
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{WidthRotary, WidthReadout, WidthButton}) c->SetEnabled(Shown);
    if (!Shown && TouchTurnerCalls().TouchTurnerControl() == WidthRotary) TouchTurnerCalls().TouchTurnerRelease(this);
    const int32_t strip = RotaryStrip();
    if (nWS == 0 || strip <= 0 || Balance->GlyphIndex() == 0) return;
    tChannelSection* section = PanelSection();
    // Width sits on the strip to the right of balance, so balance on strip 5 puts width on strip
    // 6.
    const int32_t next = strip == 12 ? 12 : strip + 1;
    if (Shown && section) {
        tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(1, next), WidthButton);
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(1, next), WidthRotary);
    } else if (!Shown) {
        // When width goes away, its strip gets its ordinary row back instead of keeping a knob
        // that no longer acts.
        StripFormCalls().AssignStripRow(nWS, next, 1);
    }
}

// ---- Surface rows ----

void TInputSetupForm::AssignRowControllers(int32_t Surface, int32_t Row) {
    // Balance can be on row 1 through the auxiliary assignment or on row 0 through the top one.
    // For another assignment, row 1 is left to the base class and row 0 only has its display
    // renewed.
    const bool balanceRow = (Row == 1 && AuxRotaryAssignedTo == AuxRowBalance) || (Row == 0 && TopRotaryAssignedTo == AuxRowBalance);
    if (!balanceRow) {
        if (Row == 1) TChannelSetupForm::AssignRowControllers(Surface, Row);
        DisplayRotaryAssignment();
        return;
    }
    const int32_t strip = RotaryStrip();
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
    if (section && strip > 0) {
        tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(Row, strip), BalanceButton);
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(Row, strip), Balance);
        // Width takes the next strip only while it is enabled, that is, with M-S decoding off.
        // Otherwise that strip's row 1 is given back to the strip; row 0 gets no such step.
        if (WidthRotary->Enabled()) {
            tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(Row, strip + 1), WidthButton);
            tSurfaceAssigner::AssignRotary(section->GetChannelRotary(Row, strip + 1), WidthRotary);
        } else if (Row == 1) {
            StripFormCalls().AssignStripRow(Surface, strip + 1, 1);
        }
    }
    DisplayRotaryAssignment();
    // The balance knob shows its surface rotary too.
    Balance->SetGlyphIndex(1);
    // The glyph index doubles as the record of what is on the surface: ShowStereoWidth and
    // StereoBalanceTouch read the balance knob's index to decide what to do, so it is more than
    // decoration.
    WidthRotary->SetGlyphIndex(WidthRotary->Enabled() ? 1 : 0);
}

// Acts as a toggle in two ways. With touch-turn, a touch hands the knob to the touch-turn control
// and a second touch on the same knob releases it. Without it, a touch puts balance and width on
// the surface row or takes both off again, whichever knob was touched.
void TInputSetupForm::StereoBalanceTouch(tRotary32* Rotary) {
    if (!BalanceImage->Visible()) return;
    if (UsesTouchTurn) {
        tTouchTurnerCalls& turner = TouchTurnerCalls();
        if (turner.TouchTurnerControl() == Rotary) {
            turner.TouchTurnerRelease(this);
            return;
        }
        const bool balance = Rotary == Balance;
        const auto colour = static_cast<uint32_t>(Rotary->GradColour());
        turner.TouchTurnerAssignRotary(Rotary, balance ? BalanceButton : WidthButton, colour);
        turner.TouchTurnerSetLCDColour(SetupTitle(), "INPUT", balance ? "CENTRE" : "STEREO", balance ? "BALANCE" : "WIDTH",
                                       colour);
        return;
    }
    const int32_t strip = RotaryStrip();
    if (Balance->GlyphIndex() != 0) {
        // Cleared before the strips are reassigned, so that nothing run from there still takes row
        // 1 for the balance row. Both strips used by the pair are then given back, unless
        // SurfaceOptionOrMaster holds for this surface.
        AuxRotaryAssignedTo = 0;
        if (strip > 0 && !SurfaceOptionOrMaster(nWS))
            for (int32_t s : {strip, strip + 1}) StripFormCalls().AssignStripRow(nWS, s, 1);
        Balance->SetGlyphIndex(0);
        WidthRotary->SetGlyphIndex(0);
    } else {
        // Has to be set before the row is assigned, because AssignRowControllers looks at it to
        // recognise the balance row.
        AuxRotaryAssignedTo = AuxRowBalance;
        AssignRow(1);
    }
}

// ---- Width ----

void TInputSetupForm::SetMonoStereoAvailability() {
    const tController* offline = SurfaceOfflineListener->TagController;
    const bool surfaceOffline = offline && offline->OutputValue != 0;
    const bool disabled = (ConsoleMapGlobals().ConsoleRec.DisableOptions & MonoStereoSwitchesDisabled) != 0;
    for (tPXButton32* b : {MonoButton, StereoButton}) b->SetEnabled(!surfaceOffline && !disabled);
    // Any next change of the listener is heard.
    SurfaceOfflineListener->SetValue(2);
}

void TInputSetupForm::MonoStereoButtonChange(TObject* Sender) {
    auto* pressed = dynamic_cast<tPXButton32*>(Sender);
    if (!pressed || !Channel) return;
    const uint8_t target = pressed == StereoButton ? 2 : 1;
    // Pressing the key of the current width would release it, as the keys latch. It is pushed down
    // again and nothing is switched.
    if (Channel->DataRec.StereoMode == target) {
        pressed->SetValue(1);
        return;
    }
    MonoStereoSwitch(pressed);
}

// Returns an empty string when stereo is possible, otherwise the word that goes into the warning.
// The checks run in sequence and a later one overwrites an earlier one, so if both audio and bus
// resources are short the message says bus. Without a console or channel nothing is refused.
std::string TInputSetupForm::StereoRefusal() const {
    std::string refusal;
    tConsole* console = Console();
    if (!console || !Channel) return refusal;
    const uint8_t type = Session().ConsoleType;
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    int32_t inputs = 0;
    // Counts channels in the input groups, each once whatever its width. The second leg of a
    // stereo channel is added separately through the stereo count.
    for (tGroup* g : *console)
        if (g->ID >= ctInputs && g->ID <= 4) inputs += g->Count();
    const int32_t stereos = ChannelAllocation().StereoInputCount;
    const int32_t limit = ConsoleProcessingLimit(type);
    if (type == 24) {
        int32_t busses = 0;
        // A bus costs as many units as it is wide. Ten auxes of width 2 and four groups of width 1
        // take 20 + 4 = 24, which leaves 288 - 24 = 264 for inputs, or the processing limit if
        // that is lower. At least one unit must be free for the extra leg.
        for (size_t w = 1; w <= 8; ++w) busses += static_cast<int32_t>(w) * (rec.nAuxes[w - 1] + rec.nGroups[w - 1]);
        if (std::min(limit, 288 - busses) - stereos - inputs < 1) refusal = "audio";
    } else if (type != 14 && type != 19) {
        if (inputs + stereos >= limit) refusal = "audio";
    }
    // Stereo needs two neighbouring inputs, so the last usable start is the count minus 2: with 64
    // inputs a pair may begin at 62 but not at 63. A negative start means no pair was found.
    const int32_t start = ResourcePools().FindFreeResourceRange(0, 2, 0);
    if (start < 0 || start > BusModeInputCount(type, rec.BussingMode) - 2) refusal = "bus";
    if (VantleProcessingEnabled() && VantleProcessingUsed && VantleChannelAllocator().ObtainChannels(2) < 0) refusal = "Tamblor";
    return refusal;
}

void TInputSetupForm::MonoStereoSwitch(tPXButton32* Pressed) {
    if (!Channel || !Pressed) return;
    const uint8_t target = Pressed == StereoButton ? 2 : 1;
    if (Channel->DataRec.StereoMode == target) return;
    // Only a change to stereo needs extra resources, so going to mono skips this check. On refusal
    // the pressed key is released and the channel is left as it was.
    if (target == 2) {
        if (const std::string kind = StereoRefusal(); !kind.empty()) {
            ShowWarning("Stereo not available\r\nInsufficient " + kind + " processing available for a stereo channel", nWS);
            Pressed->SetValue(0);
            return;
        }
    }
    // A local copy is kept because the command calls SetChannel on the open setup forms, possibly
    // this one, and the steps after it must still refer to the channel that was switched.
    tChannel* channel = Channel;
    if (CheckLiveSecurity(Pressed, 0, nWS)) {
        MonoStereoSwitchCommand(channel->DataRec.ID, target, true);
    } else {
        // Refused: the keys show the width the channel keeps.
        MonoButton->SetValue(channel->DataRec.StereoMode == 2 ? 0 : 1);
        StereoButton->SetValue(channel->DataRec.StereoMode == 2 ? 1 : 0);
    }
    if ((ConsoleMapGlobals().ConsoleRec.ExternalOptions & ExternalBridgeOption) != 0)
        if (tController* k = channel->FindController(mtExternal, 0, ParExternalChannel)) {
            const int32_t n = RoundValue(k->OutputValue);
            ExternalControlCalls().RemoveExternalChannels(static_cast<uint16_t>(n), *channel);
            k->SetOutputValue(true, false, 0.0f);
        }
}

// ---- Multi, aliases, player ----

void TInputSetupForm::SwitchMulti() {
    MultiButton->SetValue(0);
    MultiButton->SetLatching(false);
    MultiButton->SetEnabled(Channel && InputID(Channel->DataRec.ID) && Channel->DataRec.MultiChannelID == 0);
}

void TInputSetupForm::MultiButtonChange(TObject*) {
    // The latching state tells whether the window was open, and it is read before the close below,
    // which could change it. A press on an open window therefore just closes it, and a press on a
    // closed one goes on to open it.
    const bool wasOpen = MultiButton->Latching();
    if (TTouchForm* open = ExpandedFormCalls().MultiSetupForm()) open->Close();
    MultiSetupForm = nullptr;
    if (wasOpen) {
        MultiButton->SetValue(0);
        MultiButton->SetLatching(false);
        return;
    }
    if (!Channel) return;
    MultiButton->SetLatching(true);
    // The key shows 2 when the channel is itself a multi and 1 for a single channel. If no window
    // can be opened, the key goes back to its released, non-latching state.
    MultiButton->SetValue(Channel->ChannelGroup() == ctMultis ? 2 : 1);
    MultiSetupForm = ExpandedFormCalls().OpenMultiSetupForm(*this);
    if (!MultiSetupForm) {
        MultiButton->SetValue(0);
        MultiButton->SetLatching(false);
    }
}

// Keeps the Vantle flag because StereoRefusal asks for a pair of Vantle channels only when that
// processing is in use.
void TInputSetupForm::UpdateProcessingActiveSwitches(bool ZXActive, bool VantleActive) {
    TChannelSetupForm::UpdateProcessingActiveSwitches(ZXActive, VantleActive);
    VantleProcessingUsed = VantleActive;
}

void TInputSetupForm::UpdateCurrentPlayer() {
    // The players list names the current player; without one nothing shows.
    std::string name;
    if (RefListExists(tRefList::Players) && Channel) name = ExpandedFormCalls().CurrentPlayerName(*Channel);
    // Set even when the name is empty, so the previous channel's player does not stay on show.
    CurrentPlayerReadout->SetCaption(name);
}

void TInputSetupForm::AliasesButtonChange(TObject*) {
    if (AliasesButton->Value() == 0) {
        if (AliasesForm) {
            TTouchForm* aliases = AliasesForm;
            // Cleared before Close for the same reason as the multi window: code run by the close
            // sees no aliases form here any more.
            AliasesForm = nullptr;
            aliases->Close();
        }
        return;
    }
    if (AliasesForm) return;
    auto* aliases = CreateForm<TAliasesForm>(Owner());
    aliases->SetParent(Parent());
    AliasesForm = aliases;
    aliases->SetVarPointer(&AliasesForm);
    AssignAliasesForm();
}

// Makes an open routing window follow the current channel by running the key's own handler again.
// Without a caller it takes the main key if that is down, otherwise the alternative; if the chosen
// key is up, nothing happens. The key is pressed again at the end in case the handler released it.
void TInputSetupForm::RefreshRouting(tPXButton32* Caller) {
    if (!Caller) Caller = MainRoutingButton->Value() != 0 ? MainRoutingButton : AltRoutingButton;
    if (Caller->Value() == 0) return;
    RoutingButtonChange(Caller);
    Caller->SetValue(1);
}

void TInputSetupForm::AssignAliasesForm() {
    auto* aliases = dynamic_cast<TAliasesForm*>(AliasesForm);
    if (!aliases) return;
    aliases->SetChannel(Channel);
    // The window goes to the right of the panel if it fits, otherwise to the left with a gap of 1.
    // With the panel at 700, 160 wide, aliases 300 wide and 1024 of room, 1160 is too far, so it
    // opens at 700 - 300 - 1 = 399. Without a parent the right side is always taken.
    const int32_t room = Parent() ? Parent()->ClientWidth() : Left() + Width() + aliases->Width();
    const int32_t left = Left() + Width() + aliases->Width() <= room ? Left() + Width() : Left() - aliases->Width() - 1;
    // The bottom edges of the two windows are lined up, whatever their heights.
    aliases->SetBounds(left, Top() + Height() - aliases->Height(), aliases->Width(), aliases->Height());
    aliases->Show();
}

// The routing and aliases windows are closed before the base class closes the panel, as they work
// on the channel this panel shows.
void TInputSetupForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (RoutingForm) RoutingForm->Close();
    if (AliasesForm) {
        TTouchForm* aliases = AliasesForm;
        AliasesForm = nullptr;
        aliases->Close();
    }
    if (MultiSetupForm && ExpandedFormCalls().MultiSetupForm() == MultiSetupForm) MultiSetupForm = nullptr;
    TChannelSetupForm::FormClose(Sender, Action);
}

// ---- Command 405 ----

namespace {

// Brings what is drawn for a channel into line with its new width: first its own channel forms,
// then the meter bridge. Channel forms on a surface also have their processing undo reset before
// they are laid out again.
void RefreshForms(tChannel& Channel) {
    if (Channel.ChannelForms)
        for (int32_t i = Channel.ChannelForms->Count() - 1; i >= 0; --i) {
            auto* form = dynamic_cast<TChannelForm*>(Channel.ChannelForms->Items(i));
            if (!form) continue;
            if (form->nWS >= 1) ResetProcessingUndo(form->nWS, &Channel, form->CopyToFolded);
            form->SetStereoMode();
        }
    // The meter bridge's forms of the channel take its new legs; one on a strip also renews
    // that strip's label of overs on hidden rows.
    for (int32_t s = 0; s <= HighestLayoutSurface; ++s) {
        TBridgeForm* screen = BridgeScreen(s);
        if (!screen) continue;
        // The matching forms are gathered first and given the channel afterwards, so the bridge's
        // lists are not being walked while SetChannel runs.
        std::vector<TBridgeChannelForm*> showing;
        for (auto& layer : screen->BridgeForms)
            for (auto& bank : layer)
                for (TBridgeChannelForm* f : bank)
                    if (f && f->Channel == &Channel) showing.push_back(f);
        for (TBridgeChannelForm* f : screen->UnfoldForms)
            if (f && f->Channel == &Channel) showing.push_back(f);
        for (TBridgeChannelForm* f : showing) {
            f->SetChannel(&Channel);
            if (f->nStrip >= 1) screen->UpdateBridgeOverLabel(f->nStrip);
        }
    }
}

} // namespace

// Both the local keys and the command list end up here. The ID is checked against 0xFFFF before
// the cast, as 65537 would otherwise wrap to channel 1. An unknown channel, or one that already
// has the requested width, ends the call with nothing refreshed or broadcast.
void MonoStereoSwitchCommand(int32_t ChannelID, int32_t Mode, bool Send) {
    tConsole* console = Console();
    if (!console || ChannelID < 0 || ChannelID > 0xFFFF || Mode < 1 || Mode > 2) return;
    tChannel* channel = console->FindChannelID(static_cast<uint16_t>(ChannelID));
    if (!channel || channel->DataRec.StereoMode == Mode) return;
    // Surface rows are released while the channel still has its old width. Done after the switch,
    // strips could stay tied to balance and width knobs that the panel is about to hide.
    for (TChannelSetupForm* setup : SetupFormsShowing(*channel)) setup->UnassignRow();
    SwitchStereoMode(*channel, static_cast<uint8_t>(Mode));
    RefreshForms(*channel);
    // A multi shows the member that is on top, so its forms need refreshing only when the switched
    // channel is that member.
    if (channel->DataRec.MultiChannelID != 0)
        if (tChannel* multi = console->FindChannelID(channel->DataRec.MultiChannelID);
            multi && multi->DataRec.OnTopIndex == channel->DataRec.MultiChannelIndex)
            RefreshForms(*multi);
    // Calling SetChannel again with the same channel is what makes open setup panels rebuild their
    // rows for the new width.
    for (TChannelSetupForm* setup : SetupFormsShowing(*channel)) setup->SetChannel(channel);
    if (TStructureForm* structure = StructureForm()) structure->ChangedInputResources();
    ChannelFormCalls().SendRemoteConsoleOvers();
    // With Send false the change stays local. The registered command passes its own network flag
    // here, which decides whether the change is broadcast again.
    if (Send) LinkCalls().NetBroadcastCommand(MonoStereoCommand, 0, ChannelID, Mode);
}

void RegisterInputSetupCommands() {
    tCommandList& L = CommandList();
    // Makes registration repeatable: a second call finds the command and adds nothing.
    if (L.Find(MonoStereoCommand, 0)) return;
    // For this command the index is the channel ID and the value is the mode, 1 or 2, matching the
    // order used in the broadcast.
    L.CreateItem(MonoStereoCommand, 0, "Mono/Stereo switch", 0,
                 [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                     MonoStereoSwitchCommand(Index, Value, ToNetwork);
                 },
                 0, 1);
}

} // namespace zx
