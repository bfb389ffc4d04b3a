/*
 * Runs the setup panel of a matrix input: its route and socket keys, safe key, presets, aliases
 * and a list for copying send settings from another matrix input. The constructor makes the
 * controls, FormCreate stacks them and adds the rest of the copy buttons, and SetChannel ties the
 * panel to a channel and refills the list. Route changes from several sources all end in
 * FollowRoute, which updates the socket keys. The routing and aliases pop-ups are held by pointer
 * and closed along with the panel.
 */
#include "expanded_forms/forms/MatrixInSetup.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "channel_forms/forms/ChannelRoutingCalls.h"
#include "expanded_forms/forms/MatrixAliases.h"
#include "expanded_forms/forms/MatrixInputChannel.h"
#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "io/MatrixInputs.h"
#include "modules/CRModule.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "ui/Scrollers32.h"
#include "ui/TouchForms.h"

namespace zx {

namespace {

constexpr uint8_t MisParRoute = 0, MisParLineMic = 129, MisParPad = 137, MisParPhantom = 131, MisParSRC = 132, MisParFullSafe = 240;
constexpr uint8_t MisModMatrixSend = 6;
// Level, on, delay switch and delay, in the order they are set.
constexpr uint8_t MisSendParameters[] = {36, 37, 7, 8};
constexpr uint8_t MisParSendLevel = 36;
constexpr float MisSendOffLevel = -150.0f;
// TColor keeps red in its lowest byte, so this is full red.
constexpr TColor MisAllSafeCaption = 0x0000FF;
constexpr int32_t MisRouteTop = 61, MisRouteHeight = 78, MisTheatreRouteHeight = 101, MisSettingsHeight = 38;
constexpr int32_t MisInputPanelHeight = 768;

// The parameter fills the low byte, the module number starts at bit 8 and the band at bit 16:
// parameter 137 of band 2 gives 0x020089 plus the module's byte. The keys here use band 0.
constexpr uint32_t MisHeader(uint8_t Parameter, uint8_t Band = 0) {
    return uint32_t{Band} << 16 | uint32_t{mtInput} << 8 | Parameter;
}

tPXButton32* MisKey(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top, int32_t Width,
                 int32_t Height, uint32_t MessageHeader, bool Latching = true) {
    auto* b = MakeButton(Form, Name, Caption, Left, Top, Width, Height, Latching);
    b->MessageHeader = MessageHeader;
    return b;
}

// Null without a console; callers also test for a missing group and treat it as an empty list.
tGroup* MisMatrixInputs() {
    tConsole* console = Console();
    return console ? console->FindGroup(ctMatrixInputs) : nullptr;
}

} // namespace

// Tops given as 0 are provisional: FormCreate sets them once the height of the route block is
// known.
TMatrixInSetupForm::TMatrixInSetupForm(TComponent* AOwner) : TChannelSetupForm(AOwner) {
    SetName("MatrixInSetupForm");
    InputRouteBevel = MakeControl<tPXBevel32>(this, "InputRouteBevel", "", 5, MisRouteTop, 153, MisRouteHeight);
    InputRouteBevel->SetColor(0x494949);
    MainRoutingButton = MisKey(this, "MainRoutingButton", "matrix input", 8, MisRouteTop + 4, 70, 20, 0);
    // This key's message header is 0 and its parameter address is kept in HelpContext; the label
    // beside it carries the address as its message header.
    MainRoutingButton->HelpContext = static_cast<int32_t>(MisHeader(MisParRoute));
    MainRoutingButton->OnChange = [this](TObject* S) { RoutingButtonChange(S); };
    InputRouteLabel = MakeControl<tPXLabel32>(this, "InputRouteLabel", "none", 80, MisRouteTop + 4, 75, 20);
    InputRouteLabel->MessageHeader = MisHeader(MisParRoute);
    InputRouteLabel->SetColor(clBlack);
    InputRouteLabel->Font().SetColor(clWhite);
    InputRouteLabel->Font().SetSize(7);
    InputRouteLabel->OnValueChange = [this](TObject* S) { InputRouteLabelValueChange(S); };
    LineMicButton1 = MisKey(this, "LineMicButton1", "Line|Mic", 8, MisRouteTop + 28, 35, 15, MisHeader(MisParLineMic));
    InputPadButton1 = MisKey(this, "InputPadButton1", "-20dB", 45, MisRouteTop + 28, 35, 15, MisHeader(MisParPad));
    PhantomButton1 = MisKey(this, "PhantomButton1", "+48V", 82, MisRouteTop + 28, 35, 15, MisHeader(MisParPhantom));
    SRCButton1 = MisKey(this, "SRCButton1", "SRC off|SRC on", 119, MisRouteTop + 46, 36, 15, MisHeader(MisParSRC));
    // The socket keys start hidden. FollowRoute hands them to SetSocketButtons with every route.
    for (tPXButton32* b : {InputPadButton1, PhantomButton1, SRCButton1}) {
        b->SetVisible(false);
        b->OnChange = [this](TObject* S) { ControllerChange(S); };
    }
    LineMicButton1->SetVisible(false);
    LineMicButton1->OnChange = [this](TObject* S) { LineMicButton1Change(S); };
    LineMicButton1->OnValueChange = [this](TObject* S) { LineMicButton1ValueChange(S); };
    SafeExpButton = MisKey(this, "SafeExpButton", "   safe", 8, MisRouteTop + 54, 70, 20, MisHeader(MisParFullSafe));
    SafeExpButton->SetAlignment(taLeftJustify);
    SafeExpButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    SafeExpButton->OnValueChange = [this](TObject* S) { SafeExpButtonValueChange(S); };
    AliasesButton = MisKey(this, "AliasesButton", "aliases", 8, MisRouteTop + 78, 70, 20, 0);
    AliasesButton->SetVisible(false);
    AliasesButton->OnChange = [this](TObject* S) { AliasesButtonChange(S); };

    CopyBevel = MakeControl<tPXBevel32>(this, "CopyBevel", "", 5, 0, 153, 40);
    CopyBevel->SetColor(0x494949);
    CopyLabel = MakeControl<tPXLabel32>(this, "CopyLabel", "copy settings from", 8, 0, 147, 11);
    CopyLabel->SetColor(clNone);
    CopyLabel->Font().SetSize(7);
    CopyLabel->Font().SetColor(clSilver);
    CopyLabel->SetAlignment(taCenter);
    CopyLabel->TouchRect = TRect{};
    // On the copy buttons MessageHeader is no controller address: it holds the source, either
    // MatrixCopyOff or the low byte of a channel ID.
    CopySettingsButton = MisKey(this, "CopySettingsButton", "off", 8, 0, 125, 22, MatrixCopyOff, false);
    CopySettingsButton->OnChange = [this](TObject* S) { CopySettingsButtonChange(S); };
    Scroller = MakeControl<tVScroller32>(this, "Scroller", "", 137, 0, 16, CopyButtonPitch * MaxCopyButtons - 2);
    Scroller->OnChange = [this](TObject* S) { ScrollerChange(S); };
    HideChannelSetupParts();
}

TMatrixInSetupForm::~TMatrixInSetupForm() = default;

// Called again after the base class's FormCreate and SetChannel, so that parts they may have shown
// are hidden once more.
void TMatrixInSetupForm::HideChannelSetupParts() {
    // Of the channel setup panel the name, the settings bevel and the presets stay.
    for (size_t s : {size_t{1}, size_t{3}, size_t{4}, size_t{5}, size_t{6}})
        for (TControl* c : FSectionControls[s]) c->SetVisible(false);
    for (TControl* c : std::initializer_list<TControl*>{CopyFromButton, CopyToButton, ChannelLeftButton, ChannelRightButton})
        c->SetVisible(false);
}

void TMatrixInSetupForm::CreateCopySettingsButtons() {
    tGroup* inputs = MisMatrixInputs();
    const int32_t count = inputs ? inputs->Count() : 0;
    // The panel's own channel is left out of the list and "off" takes its place, so a group of n
    // inputs needs n entries. At least one button remains even with no inputs.
    nCopyButtons = std::clamp(count, 1, MaxCopyButtons);
    // The button from the constructor is the first entry; the others copy its place and size, so
    // its top must be set before this runs.
    CopyButtons[0] = CopySettingsButton;
    for (int32_t i = 1; i < nCopyButtons; ++i) {
        auto* b = MisKey(this, "CopySettingsButton" + std::to_string(i + 1), "", CopySettingsButton->Left(),
                      CopySettingsButton->Top() + CopyButtonPitch * i, CopySettingsButton->Width(),
                      CopySettingsButton->Height(), 0, false);
        b->SetAlignment(CopySettingsButton->Alignment());
        b->OnChange = [this](TObject* S) { CopySettingsButtonChange(S); };
        CopyButtons[static_cast<size_t>(i)] = b;
    }
    // The scroller pages by the buttons; its last page ends at the last entry.
    Scroller->SetPageSize(MaxCopyButtons);
    // The range ends at the last entry's index: 12 inputs give 0 to 11.
    Scroller->SetCurveMax(static_cast<float>(std::max(0, count - 1)));
    Scroller->SetHeight(CopyButtonPitch * nCopyButtons - 2);
    Scroller->SetVisible(count > MaxCopyButtons);
}

void TMatrixInSetupForm::FormCreate(TObject* Sender) {
    const bool theatre = ConsoleMapGlobals().TheatreFlag;
    if (theatre) {
        // On a theatre console SRC moves up from 107 to the phantom key's row at 89. The taller
        // bevel, ending at 162, makes room for the aliases key at 139 to 159.
        SRCButton1->SetTop(PhantomButton1->Top());
        InputRouteBevel->SetHeight(MisTheatreRouteHeight);
        AliasesButton->SetVisible(true);
    }
    // Below the route: the settings, then the copy list.
    tSetupSections at = Sections();
    // The blocks follow each other with gaps of 4. The route bevel at 61 with height 78 puts the
    // settings at 143, the copy block at 185 and its first button at 199; the theatre height of
    // 101 moves all three down by 23.
    at.Settings = InputRouteBevel->Top() + InputRouteBevel->Height() + 4;
    PlaceSections(at);
    SettingsBevel->SetHeight(MisSettingsHeight);
    PresetsButton1->SetTop(at.Settings + 14);
    const int32_t copyTop = at.Settings + MisSettingsHeight + 4;
    CopyBevel->SetTop(copyTop);
    CopyLabel->SetTop(copyTop + 1);
    CopySettingsButton->SetTop(copyTop + 14);
    Scroller->SetTop(copyTop + 14);
    CreateCopySettingsButtons();
    // Needs nCopyButtons, so the buttons are created first; the panel's height then follows from
    // this bevel.
    CopyBevel->SetHeight(14 + CopyButtonPitch * nCopyButtons + 2);
    SetHeight(CopyBevel->Top() + CopyBevel->Height() + 5);
    TChannelSetupForm::FormCreate(Sender);
    for (tPXBevel32* b : {CopyBevel, InputRouteBevel}) b->SetColor(ScaleColour(b->Color(), 0.73f));
    Scroller->TouchRect = Scroller->BoundsRect();
    HideChannelSetupParts();
}

void TMatrixInSetupForm::SetChannel(tChannel* aChannel) {
    // Reset before the base class assigns the channel, so the previous channel's route text does
    // not linger when the new one brings none.
    InputRouteLabel->SetCaption("none");
    TChannelSetupForm::SetChannel(aChannel);
    HideChannelSetupParts();
    AssignCopySettingsButtons();
    ParentChannelForm = Channel ? MatrixInputsScreenCalls().ChannelStrip(*Channel) : nullptr;
    if (!Channel) return;
    const tController* route = InputRouteLabel->TagController;
    // The route word is taken from the controller's float through SingleBits, as elsewhere in this
    // form. Without a controller, route 0 is used.
    FollowRoute(route ? static_cast<uint32_t>(SingleBits(route->OutputValue)) : 0);
    SafeExpButtonValueChange(SafeExpButton);
    // An open aliases list moves along to the new channel.
    if (auto* aliases = dynamic_cast<TMatrixAliasesForm*>(AliasesForm)) aliases->SetChannel(Channel);
}

void TMatrixInSetupForm::UnassignRow() {}

void TMatrixInSetupForm::AssignCopySettingsButtons() {
    // All buttons are blanked first, so those past the end of the list, or all of them without a
    // channel, stay empty and disabled.
    for (int32_t i = 0; i < nCopyButtons; ++i) {
        tPXButton32* b = CopyButtons[static_cast<size_t>(i)];
        b->MessageHeader = 0;
        b->SetCaption("");
        b->SetEnabled(false);
    }
    if (!Channel) return;
    std::vector<const tChannel*> others;
    if (tGroup* inputs = MisMatrixInputs())
        for (const tChannel* ch : *inputs)
            if (ch != Channel) others.push_back(ch);
    // The scroller counts entries, not pages: at 3 the first button shows entry 3, which is
    // others[2], as entry 0 is "off".
    const int32_t first = Scroller->Visible() ? Scroller->Value() : 0;
    for (int32_t i = 0; i < nCopyButtons; ++i) {
        const int32_t entry = first + i;
        tPXButton32* b = CopyButtons[static_cast<size_t>(i)];
        if (entry == 0) {
            b->MessageHeader = MatrixCopyOff;
            b->SetCaption("off");
        } else if (entry - 1 < static_cast<int32_t>(others.size())) {
            const tChannel* source = others[static_cast<size_t>(entry - 1)];
            // Only the low byte is kept; SetSendSettingss adds the group number back to find the
            // channel.
            b->MessageHeader = static_cast<uint8_t>(source->DataRec.ID);
            b->SetCaption(source->DataRec.Title.str());
        } else {
            continue;
        }
        b->SetEnabled(true);
    }
}

// Copies the four send parameters for every matrix output from the source input, or with
// MatrixCopyOff sets level to -150 and the other three to 0. An unknown source changes nothing.
void TMatrixInSetupForm::SetSendSettingss(int32_t Source) {
    tConsole* console = Console();
    if (!console || !Channel) return;
    tChannel* source = nullptr;
    if (Source != MatrixCopyOff) {
        if (Source < 0 || Source > 255) return;
        source = console->FindChannelID(static_cast<uint16_t>(ctMatrixInputs * 256 + Source));
        if (!source) return;
    }
    tGroup* outputs = console->FindGroup(ctMatrixOutputs);
    const int32_t count = outputs ? outputs->Count() : 0;
    for (int32_t b = 0; b < count; ++b) {
        const auto band = static_cast<uint8_t>(b);
        for (uint8_t p : MisSendParameters) {
            tController* c = Channel->FindController(MisModMatrixSend, band, p);
            // Sends that are missing or refused by the security check are passed over, and the
            // rest are still set.
            if (!c || !c->SecurityCheck(nWS)) continue;
            float value = p == MisParSendLevel ? MisSendOffLevel : 0.0f;
            if (source) {
                const tController* from = source->FindController(MisModMatrixSend, band, p);
                // A send the source lacks leaves this channel's value as it was, rather than
                // turning it off.
                if (!from) continue;
                value = from->OutputValue;
            }
            c->SurfaceInput(TransportState().Timecode.load(), value);
        }
    }
    // Offline, the change is heard once the control room returns to audio.
    if (auto* cr = dynamic_cast<tCRModule*>(ModuleRefs().ControlRoomModule)) {
        const bool offline = cr->EngineOfflineControl && cr->EngineOfflineControl->OutputValue != 0;
        // Set only while it is still 0, so a return already asked for is not sent again.
        if (offline && cr->ReturnToAudioControl && cr->ReturnToAudioControl->OutputValue == 0)
            cr->ReturnToAudioControl->DirectInput(TransportState().Timecode.load(), 1.0f);
    }
}

// ---- Route and socket ----

void TMatrixInSetupForm::FollowRoute(uint32_t Route) {
    // SetChannel, the route pop-up, the route label and the Line/Mic key all come through here, so
    // the four socket keys are updated together.
    SetSocketButtons(Route, PhantomButton1, InputPadButton1, SRCButton1, LineMicButton1);
}

void TMatrixInSetupForm::RoutingButtonChange(TObject* Sender) {
    // The base handler runs first; the callback is then put on the pop-up that RoutingForm holds,
    // and only while the key is down.
    TChannelForm::RoutingButtonChange(Sender);
    // The socket keys follow each route made on the pop-up, before the route controller reports it.
    if (RoutingForm && MainRoutingButton->Value() != 0)
        ChannelRoutingCalls().SetRoutingFormOnRouteChange(*RoutingForm, [this] { RouteChange(nullptr); });
}

void TMatrixInSetupForm::RouteChange(TObject*) {
    // NextValue is read because the controller has not yet reported the new route in OutputValue.
    if (RoutingController) FollowRoute(static_cast<uint32_t>(SingleBits(RoutingController->NextValue)));
}

void TMatrixInSetupForm::InputRouteLabelValueChange(TObject*) {
    tController* k = InputRouteLabel->TagController;
    if (!k) return;
    std::string text = GetStringValue(*k, false, k->OutputValue).str();
    // The caption is cut to 31 characters, and an empty text shows as "none".
    if (text.size() > 31) text.resize(31);
    InputRouteLabel->SetCaption(text.empty() ? "none" : text);
    const auto route = static_cast<uint32_t>(SingleBits(k->OutputValue));
    FollowRoute(route);
    // The pop-up is told only if it is working on this same controller, so a pop-up for another
    // route is not overwritten.
    if (RoutingForm && RoutingController == k)
        ChannelRoutingCalls().SetRoutingFormRoute(*RoutingForm, static_cast<int32_t>(route));
}

void TMatrixInSetupForm::LineMicButton1Change(TObject* Sender) {
    // The change is sent first, and the socket keys are refreshed afterwards from the channel's
    // stored route.
    ControllerChange(Sender);
    LineMicButton1ValueChange(Sender);
}

void TMatrixInSetupForm::LineMicButton1ValueChange(TObject*) {
    if (Channel) FollowRoute(static_cast<uint32_t>(Channel->DataRec.InputRoute));
}

// ---- Presets, copy list, safe, aliases ----

void TMatrixInSetupForm::PresetsButton1Change(TObject*) {
    // The presets are placed by the top of the input scroller, with the screen's own top added.
    // Without a scroller the fixed panel height serves instead.
    int32_t bottom = MisInputPanelHeight;
    if (TControl* scroller = MatrixInputsScreenCalls().InputScroller()) {
        const auto* screen = dynamic_cast<const TControl*>(MatrixInputsScreenCalls().Screen());
        bottom = scroller->Top() + (screen ? screen->Top() : 0);
    }
    DisplayPresetsForm(bottom, 0, PresetsButton1);
}

void TMatrixInSetupForm::CopySettingsButtonChange(TObject* Sender) {
    const auto* b = dynamic_cast<const tPXButton32*>(Sender);
    // Blank list places are disabled and have no caption, so a touch on one copies nothing.
    if (!b || !b->Enabled() || b->Caption().empty()) return;
    SetSendSettingss(static_cast<int32_t>(b->MessageHeader));
}

void TMatrixInSetupForm::SafeExpButtonValueChange(TObject*) {
    // The colour tells about all matrix inputs, not just this channel: red only when every one is
    // safe.
    SafeExpButton->Font().SetColor(AllMatrixInputsSafe() ? MisAllSafeCaption : clWhite);
    SafeExpButton->Invalidate();
}

// Scrolling moves no buttons; the same ones are given new sources and captions.
void TMatrixInSetupForm::ScrollerChange(TObject*) { AssignCopySettingsButtons(); }

void TMatrixInSetupForm::AliasesButtonChange(TObject*) {
    if (AliasesButton->Value() == 0) {
        if (AliasesForm) {
            TTouchForm* aliases = AliasesForm;
            // The member is cleared before Close, so code run by the closing finds no aliases form
            // here.
            AliasesForm = nullptr;
            aliases->Close();
        }
        return;
    }
    // A second press while the list is open makes no second form.
    if (AliasesForm) return;
    auto* aliases = CreateForm<TMatrixAliasesForm>(Owner());
    aliases->SetParent(Parent());
    aliases->CallingButton = AliasesButton;
    AliasesForm = aliases;
    aliases->SetVarPointer(&AliasesForm);
    aliases->SetChannel(Channel);
    // Without a parent the room is just what is needed, so the list goes to the right.
    const int32_t room = Parent() ? Parent()->ClientWidth() : Left() + Width() + aliases->Width();
    // The list opens on the right if it fits, else on the left with a gap of one pixel. With room
    // 1024, panel at 800, width 163 and list width 200, it would end at 1163, so it goes to 599.
    const int32_t left = Left() + Width() + aliases->Width() <= room ? Left() + Width() : Left() - aliases->Width() - 1;
    // Left is held at 0 or more, and the list's bottom edge lines up with the panel's.
    aliases->SetBounds(std::max(0, left), Top() + Height() - aliases->Height(), aliases->Width(), aliases->Height());
    aliases->Show();
}

void TMatrixInSetupForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The pop-up may outlive this panel until it is freed: it calls back no more.
    if (RoutingForm) ChannelRoutingCalls().SetRoutingFormOnRouteChange(*RoutingForm, nullptr);
    CloseHeldForm(RoutingForm);
    // The list was given the address of this panel's AliasesForm member, so it is closed before
    // the base class closes the panel.
    if (AliasesForm) {
        TTouchForm* aliases = AliasesForm;
        AliasesForm = nullptr;
        aliases->Close();
    }
    TChannelSetupForm::FormClose(Sender, Action);
}

} // namespace zx
