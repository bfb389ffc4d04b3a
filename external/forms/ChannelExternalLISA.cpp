/*
 * Runs three panels for L-ISA sources on a console screen: the plain source panel, a group panel
 * and a stereo panel, the last two derived from the first. Source knobs and joystick write to the
 * channel's controllers; group knobs send an offset for the whole group and return to the centre.
 * FormCreate makes the joystick through the virtual CreateJoystick, so it must run before a
 * channel is shown. The source panel opens and closes the groups list and the group panel, and the
 * panels share one open flag per screen for the expanded view.
 */
#include "external/forms/ChannelExternalLISA.h"

#include <initializer_list>
#include <memory>

#include "channel_forms/forms/ExternalPanels.h"
#include "channel_forms/forms/StripForms.h"
#include "external/LISAGroups.h"
#include "external/forms/ExternalObjectControls.h"
#include "external/forms/LISAExpanded.h"
#include "external/forms/LISAGroupExpanded.h"
#include "external/forms/LISAGroupsForm.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Models.h"
#include "platform/UnitState.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr TColor LPFormColour = 0x00333333, LPBackground = 0x00262626, LPPadColour = 0x00402010;
constexpr TColor LPKeyColour = 0x00404040, LPReadoutFace = 0x00202020, LPKnobColour = 0x00C17100;
constexpr uint32_t LPParPan = 10, LPParDistance = 12, LPParWidth = 14, LPParElevation = 16, LPParSubLevel = 18;
constexpr uint32_t LPParName = 255, LPParExternalSafe = 250, LPModFader = 12, LPModExternal = 19;
// Pad positions and distance run opposite ways, so each is 255 less the other: distance 200 is pad
// position 55. LPRow is the surface row for the source and left knobs.
constexpr int32_t LPTopRaw = 255, LPRow = 1;
constexpr int32_t LPScreenWidth = 1536, LPScreenBottom = 2048, LPGroupsRight = 1440;

// The parameter fills the low byte and the module the next one, so pan is 10 + 19 * 256 = 4874. A
// parameter above 255 would spill into the module.
constexpr uint32_t LPHeader(uint32_t Parameter) { return Parameter | LPModExternal << 8; }

tPXButton32* LPKey(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                   int32_t Width) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, Top, Width, 22, true);
    b->SetColor(LPKeyColour);
    b->SetActiveColour(LPKnobColour);
    b->SetBorderSize(1);
    b->SetCurveMax(1);
    b->ValueAltersText = false;
    b->SetAlignment(taCenter);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(8);
    b->TouchRect = b->BoundsRect();
    return b;
}

[[maybe_unused]] const bool LPResetRegistered =
    RegisterUnitReset("ChannelExternalLISA", [] { LISAExpandedOpenFlags() = {}; });

} // namespace

// The array is built on first use, so it is ready even during static initialization. Callers get a
// reference and write the flags through it.
std::array<bool, ChannelFormScreens>& LISAExpandedOpenFlags() {
    static std::array<bool, ChannelFormScreens> flags{};
    return flags;
}

// Builds the fixed part of the panel. The joystick made here is a template for look and size;
// CreateJoystick copies it and puts the working one in its place.
TChannelExternalLISAForm::TChannelExternalLISAForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("ChannelExternalLISAForm");
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetTitle("Source Control");
    SetColor(LPFormColour);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);

    BackgroundImage = MakeControl<tPXBevel32>(this, "BackgroundImage", "", 0, 0, DesignedClientWidth, DesignedClientHeight);
    BackgroundImage->SetColor(LPBackground);
    BackgroundImage->SetBorderSize(0);
    BackgroundImage->TouchRect = {};

    LISAChannelLabel = PanelText(this, "LISAChannelLabel", "", 10, 6, 120, 18);
    LISAChannelLabel->SetColor(LPReadoutFace);
    LISAChannelLabel->Font().SetColor(clWhite);
    // Starts with module 1; SetChannel puts in the module of the channel's first item.
    LISAChannelLabel->MessageHeader = LPParName | 1u << 8;

    LISASmlJoystick = MakeControl<tJoystick32>(this, "LISASmlJoystick", "", 10, 30, 84, 84);
    LISASmlJoystick->MessageHeader = LPHeader(LPParPan);
    LISASmlJoystick->SetKnobWidth(15);
    LISASmlJoystick->SetKnobHeight(15);
    LISASmlJoystick->SetColor(LPPadColour);
    LISASmlJoystick->TrackColour = clSilver;
    LISASmlJoystick->SetCurveMin(0);
    LISASmlJoystick->SetCurveMax(1);
    LISASmlJoystick->SetCurveType(cv_Lin);

    // Pointers to members let one loop fill the named fields. The order sets the place on screen
    // and the index in Readouts, so pan is readout 0 and sub level readout 4.
    const struct {
        tRotary32* TChannelExternalLISAForm::*Knob;
        const char* Name;
        const char* Caption;
        const char* Unit;
        uint32_t Parameter;
    } knobs[] = {{&TChannelExternalLISAForm::PanKnob, "PanKnob", "pan", "%", LPParPan},
                 {&TChannelExternalLISAForm::WidthKnob, "WidthKnob", "width", "%", LPParWidth},
                 {&TChannelExternalLISAForm::DistanceKnob, "DistanceKnob", "distance", "%", LPParDistance},
                 {&TChannelExternalLISAForm::ElevationKnob, "ElevationKnob", "elevation", "%", LPParElevation},
                 {&TChannelExternalLISAForm::SubLevelKnob, "SubLevelKnob", "aux send", "dB", LPParSubLevel}};
    int32_t left = 110;
    for (size_t i = 0; i < 5; ++i) {
        const auto& k = knobs[i];
        const std::string name = k.Name;
        PanelText(this, name + "Label", k.Caption, left - 10, 16, 60);
        auto* knob = MakeControl<tRotary32>(this, name, "", left, 32, 40, 40);
        knob->MessageHeader = LPHeader(k.Parameter);
        knob->SetCurveMin(0);
        knob->SetCurveMax(1);
        knob->SetCurveType(cv_Lin);
        knob->SetNumGlyphs(3);
        knob->SetKnobWidth(26);
        knob->SetKnobHeight(26);
        knob->SetGradColour(LPKnobColour);
        knob->SetCurvedTrack(true);
        knob->SetColor(clNone);
        knob->TouchRect = knob->BoundsRect();
        knob->OnChange = [this](TObject* S) { ControllerChange(S); };
        this->*k.Knob = knob;
        tPXLabel32* readout = PanelText(this, name + "Readout", "0", left - 6, 78, 52, 16);
        readout->SetColor(LPReadoutFace);
        readout->Font().SetColor(clWhite);
        readout->MessageHeader = LPHeader(k.Parameter);
        readout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
        Readouts[i] = readout;
        PanelText(this, name + "UnitLabel", k.Unit, left - 10, 96, 60);
        left += 65;
    }
    // These two knobs also move parts of the joystick. Pan gets no such handler, because the
    // joystick carries the pan header itself.
    DistanceKnob->OnValueChange = [this](TObject* S) { DistanceKnobValueChange(S); };
    SubLevelKnob->OnValueChange = [this](TObject* S) { SubLevelKnobValueChange(S); };

    SafeExpButton = LPKey(this, "SafeExpButton", "   safe", 440, 30, 100);
    SafeExpButton->SetAlignment(taLeftJustify);
    // This parameter belongs to LPModFader, not to the external module, so LPHeader can't build
    // the header.
    SafeExpButton->MessageHeader = LPParExternalSafe | LPModFader << 8;
    SafeExpButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    LISAGroupsButton = LPKey(this, "LISAGroupsButton", "L-ISA groups", 440, 58, 100);
    LISAGroupsButton->OnChange = [this](TObject* S) { LISAGroupsButtonChange(S); };

    CloseButton->SetCaption("CLOSE");
    CloseButton->Font().SetColor(clWhite);
    CloseButton->Font().SetSize(7);
    CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    CloseButton->BringToFront();

    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

// Sizes are set again after the base call, then the panel goes to the lower right corner: 600 wide
// and 130 high, it would stand at 936, 1918. CreateJoystick is virtual, so the group panel gets
// its own kind here.
void TChannelExternalLISAForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);
    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetBounds(440, 88, 100, 22);
    SetBounds(LPScreenWidth - Width(), LPScreenBottom - Height(), Width(), Height());
    AllowButtonTouch = true;
    if (LISAChannelLabel->MessageHeader != 0) ChannelLabel = LISAChannelLabel;
    FormResize(this);
    GrowTouchRect(*SafeExpButton, 20, 4);
    GrowTouchRect(*LISAGroupsButton, 20, 4);
    SubLevelKnob->MarkColour = clBlack;
    CreateJoystick();
}

void TChannelExternalLISAForm::FormResize(TObject* Sender) {
    TChannelForm::FormResize(Sender);
    GrowTouchRect(*CloseButton, 20, 4);
}

// Copies the look, range and position of the designed joystick before freeing it, since designed
// refers to the object itself. OnChange is set after SetPosition, so the copied position can't be
// sent to the controllers. Both pointers then name the new joystick.
void TChannelExternalLISAForm::CreateJoystick() {
    tJoystick32& designed = *LISASmlJoystick;
    auto* j = Make<tLISAJoystick>(this);
    j->SetName("LISAExternalJoystick");
    j->SetParent(this);
    j->SetKnobWidth(designed.KnobWidth());
    j->SetKnobHeight(designed.KnobHeight());
    j->SetBounds(designed.Left(), designed.Top(), designed.Width(), designed.Height());
    j->TouchRect = j->BoundsRect();
    j->MessageHeader = designed.MessageHeader;
    j->SetColor(designed.Color());
    j->TrackColour = designed.TrackColour;
    j->MarkColour = LPKnobColour;
    j->SetCurveMin(designed.CurveMin());
    j->SetCurveMax(designed.CurveMax());
    j->SetCurveType(designed.CurveType());
    j->SetPosition(designed.Value(), designed.ValueFB());
    j->Mark1Pos = 0;
    j->Mark2Pos = 0;
    j->OnChange = [this](TObject* S) { LISAJoystickChange(S); };
    designed.Free();
    LISASmlJoystick = j;
    LISAJoystick = j;
}

// ---- The channel ----

void TChannelExternalLISAForm::SetChannel(tChannel* aChannel) {
    // The label's header gets the channel's own module before the base class takes the channel;
    // module 3 gives 255 + 3 * 256 = 1023. An empty channel has no first item and leaves the
    // header alone.
    if (aChannel && aChannel->Count() > 0)
        LISAChannelLabel->MessageHeader = LPParName | uint32_t{aChannel->Items(0)->ID.Module} << 8;
    TChannelForm::SetChannel(aChannel);
    if (!aChannel) return;
    for (tPXLabel32* r : Readouts) ReadoutValueChange(r);
    // Ends here before FormCreate, and in the group panel, whose CreateJoystick sets
    // LISAGroupJoystick instead.
    if (!LISAJoystick) return;
    JoystickFBSliderChanging = true;
    LISAJoystick->SetPosition(LISAJoystick->Value(), LPTopRaw - DistanceKnob->Value());
    JoystickFBSliderChanging = false;
    LISAJoystick->SetLeftSubLevel(SubLevelKnob->Value());
    // Opens the expanded view again when this screen had it open. An existing view is handed the
    // channel, because DisplayExpandedForm toggles and would close it. The remainder keeps nWS
    // inside the array.
    if (Closing || !LISAExpandedOpenFlags()[nWS % ChannelFormScreens]) return;
    if (LISAExpandedForm) LISAExpandedForm->SetChannel(aChannel);
    else DisplayExpandedForm();
}

void TChannelExternalLISAForm::DisplayExpandedForm() {
    ToggleExpandedView(*this, LISAExpandedForm, LISAExpandedOpenFlags());
}

// Closing is set first: it keeps HideLISAGroups from assigning the surface again and SetChannel
// from opening the expanded view. The strips are released before the base class closes the form.
void TChannelExternalLISAForm::FormClose(TObject* Sender, TCloseAction& Action) {
    Closing = true;
    if (LISAExpandedForm) LISAExpandedForm->Close();
    HideLISAGroups();
    if (LISAGroupForm) LISAGroupForm->Close();
    LISAGroupForm = nullptr;
    if (nWS < ChannelFormScreens) UnassignModuleControllers(nWS);
    TChannelForm::FormClose(Sender, Action);
    // The screen's slot is emptied only if it still names this panel, so one that has taken the
    // place stays registered.
    TTouchForm*& slot = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].ExternalForm;
    if (slot == this) slot = nullptr;
}

void TChannelExternalLISAForm::CloseButtonChange(TObject*) { Close(); }

// ---- Touch ----

void TChannelExternalLISAForm::umTouchScreen(TMessage& Message) {
    // The base handler may destroy the panel, so the message is unpacked beforehand and the token
    // is tested before Closing, a member, is read.
    std::weak_ptr<bool> alive = AliveToken();
    const auto state = static_cast<uint8_t>(Message.WParam);
    // Each half is a signed 16-bit coordinate: 0x0010FFFE gives X = -2 and Y = 16. Without the
    // narrowing, points left of or above the origin would read as large numbers.
    const TPoint p{int16_t(uint16_t(Message.LParam & 0xFFFF)), int16_t(uint16_t((Message.LParam >> 16) & 0xFFFF))};
    TChannelForm::umTouchScreen(Message);
    if (alive.expired() || state != tsTouch || Closing) return;
    TControl* touched = FindTouchedControl(this, p);
    if (!touched) return;
    if (touched == LISAJoystick) {
        DisplayExpandedForm();
        return;
    }
    if (touched == CloseButton || touched == SafeExpButton || touched == LISAGroupsButton) return;
    // Without a stereo joystick, a touch on another control puts this panel on the surface. With
    // one, the height of the touch picks the row.
    if (!(LISAJoystick && LISAJoystick->IsStereo())) return AssignModules();
    // The channel name is the stereo panel's header.
    if (p.Y >= LISAChannelLabel->Top() + LISAChannelLabel->Height()) TouchedBelowHeader(p.Y);
}

// ---- The joystick and knobs ----

void TChannelExternalLISAForm::LISAJoystickChange(TObject*) {
    // The joystick's one TagController carries pan, so distance goes through the knob's
    // controller. With ValueFB at 55 the knob is set to 200, and the flag stops that change from
    // being written back to the joystick.
    tLISAJoystick& j = *LISAJoystick;
    JoystickFBSliderChanging = true;
    DistanceKnob->SetValue(LPTopRaw - j.ValueFB());
    JoystickFBSliderChanging = false;
    if (tController* x = j.TagController) UpdateController(*x, j.CurveValue());
    if (tController* y = DistanceKnob->TagController)
        UpdateController(*y, DistanceKnob->FindCurveValue(LPTopRaw - j.ValueFB()));
    if (nWS >= 1 && nWS <= Globals().SurfaceCount) ResetSurfaceFormCountdown(nWS);
}

void TChannelExternalLISAForm::DistanceKnobValueChange(TObject*) {
    if (LISAJoystick && !JoystickFBSliderChanging) LISAJoystick->SetValueFB(LPTopRaw - DistanceKnob->Value());
}

void TChannelExternalLISAForm::SubLevelKnobValueChange(TObject*) {
    if (LISAJoystick) LISAJoystick->SetLeftSubLevel(SubLevelKnob->Value());
}

// ---- The groups ----

void TChannelExternalLISAForm::LISAGroupsButtonChange(TObject*) {
    if (LISAGroupsForm) HideLISAGroups();
    else DisplayLISAGroups();
}

// The list is a sibling of the panel, with its right edge at 1440 and its bottom on the panel's
// top: 300 wide, it starts at 1140. An open list is left as it is.
void TChannelExternalLISAForm::DisplayLISAGroups() {
    if (LISAGroupsForm) return;
    auto* list = CreateForm<TLISAGroupsForm>(Owner());
    LISAGroupsForm = list;
    list->SetVarPointer(&LISAGroupsForm);
    list->SetParent(Parent());
    list->SetBounds(LPGroupsRight - list->Width(), Top() - list->Height(), list->Width(), list->Height());
    list->OnGroupSelected = [this](int32_t G) { DisplayLISAGroupControl(G); };
    // The list's own close key closes it as the groups key does.
    list->OnClose = [this, prior = list->OnClose, panel = AliveToken()](TObject* S, TCloseAction& A) {
        if (prior) prior(S, A);
        // The list can outlive the panel; the token says whether this may still be used.
        if (!panel.expired()) LISAGroupsButton->SetValue(0);
    };
    const int32_t selected = LISAGroups().SelectedGroup;
    if (selected >= 0) list->SetGroup(selected);
    list->Show();
    LISAGroupsButton->SetValue(1);
}

// Closes the list and the group panel together, then gives the surface back to this panel. While
// the panel itself is closing, that last step is left out. The group panel's keys come here too,
// through SourceForm.
void TChannelExternalLISAForm::HideLISAGroups() {
    if (LISAGroupsForm) LISAGroupsForm->Close();
    LISAGroupsForm = nullptr;
    if (LISAGroupForm) LISAGroupForm->Close();
    LISAGroupForm = nullptr;
    LISAGroupsButton->SetValue(0);
    if (!Closing && nWS >= 1 && nWS < ChannelFormScreens) AssignModules();
}

// A negative group closes the group panel and returns the surface to this one. Otherwise one group
// panel is made and then reused for later selections.
void TChannelExternalLISAForm::DisplayLISAGroupControl(int32_t Group) {
    if (Group < 0) {
        if (LISAGroupForm) LISAGroupForm->Close();
        LISAGroupForm = nullptr;
        if (nWS >= 1 && nWS < ChannelFormScreens) AssignModules();
        return;
    }
    if (!LISAGroupForm) {
        auto* panel = CreateForm<TChannelExternalLISAGroupForm>(Owner());
        LISAGroupForm = panel;
        panel->SetVarPointer(&LISAGroupForm);
        panel->SourceForm = this;
        panel->SetParent(Parent());
        // These fields are copied before SetChannel because the panel's surface and flag code
        // reads them.
        panel->nWS = nWS;
        panel->nStrip = nStrip;
        panel->UsesTouchTurn = UsesTouchTurn;
        panel->SetChannel(Channel);
        panel->Show();
    }
    // Over this panel, its joystick at the same height.
    LISAGroupForm->SetBounds(Left(), Top(), LISAGroupForm->Width(), Height());
    // The bounds are set before this call, as it may open the expanded view, which is placed from
    // the panel's Left and Top.
    LISAGroupForm->SetLISAGroup(Group);
    if (nWS >= 1 && nWS < ChannelFormScreens) LISAGroupForm->AssignModuleControllers(nWS);
    // A group that is already the selected one is not sent again, so a selection taken from the
    // store isn't echoed.
    if (LISAGroups().SelectedGroup != Group) SendLISAGroupSelection(Group);
}

// ---- The surface ----

void TChannelExternalLISAForm::AssignModuleControllers(int32_t Surface) {
    // Row 1 gets the knobs in screen order, pan on FirstKnobStrip and sub level four strips on.
    // Their switches are released, so a press keeps no earlier meaning. Panels with touch-and-turn
    // leave the strips alone.
    if (UsesTouchTurn) return;
    tChannelSection* section = SurfaceChannelSection(Surface);
    if (!section) return;
    tSurfaceAssigner::AssignRotary(section->GetChannelRotary(LPRow, ClearedStrip), nullptr);
    tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(LPRow, ClearedStrip));
    tRotary32* knobs[] = {PanKnob, WidthKnob, DistanceKnob, ElevationKnob, SubLevelKnob};
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t strip = FirstKnobStrip + i;
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(LPRow, strip), knobs[i]);
        tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(LPRow, strip));
    }
}

// A strip with its own channel form gets the row back through AssignRow; a strip without one is
// emptied. The form is asked first, so this part also works when the surface has no channel
// section.
void TChannelExternalLISAForm::UnassignKnobRow(int32_t Surface, int32_t Row) {
    tChannelSection* section = SurfaceChannelSection(Surface);
    for (int32_t strip = ClearedStrip; strip <= LastKnobStrip; ++strip) {
        if (TChannelForm* form = StripFormOn(Surface, strip)) {
            form->AssignRow(Row);
            continue;
        }
        if (!section) continue;
        tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(Row, strip));
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(Row, strip), nullptr);
    }
}

void TChannelExternalLISAForm::UnassignModuleControllers(int32_t Surface) {
    if (UsesTouchTurn) return;
    UnassignKnobRow(Surface, LPRow);
}

// ---- Surface LCD ----

void TChannelExternalLISAForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts,
                                                    uint32_t& Colour) {
    Texts[0] = "L-ISA";
    Colour = 0;
    // The cast keeps the parameter byte of a header: 4874 becomes 10, pan. Right parameters lie 10
    // above the left ones and share their text. For an unknown parameter the second and third
    // texts stay as the caller passed them.
    switch (static_cast<uint8_t>(ControlID)) {
        case 10: case 20: Texts[1] = "PAN"; break;
        case 12: case 22: Texts[1] = "DISTANCE"; break;
        case 14: case 24: Texts[1] = "WIDTH"; break;
        case 16: case 26: Texts[1] = "ELEVATION"; break;
        case 18: case 28: Texts[1] = "AUX SEND"; break;
        case 30:
            Texts[1] = "PAN SPREAD";
            Texts[2] = "STEREO LINK";
            break;
        default: break;
    }
}

} // namespace zx

namespace zx {

namespace {

// The console's bipolar linear seed: -1 at 0, 0 at 127, 1 at 255, no unit.
const tResponsePoint LPBipolarPoints[] = {{0, -1.0f}, {127, 0.0f}, {255, 1.0f}};
const tResponseSeed LPBipolarSeed{cv_Lin, "", 3, LPBipolarPoints};

} // namespace

// Starts from the source panel's controls and cuts them off from the channel: headers become 0,
// and each knob keeps its group command in HelpContext for GroupKnobChange to send.
TChannelExternalLISAGroupForm::TChannelExternalLISAGroupForm(TComponent* AOwner) : TChannelExternalLISAForm(AOwner) {
    SetName("ChannelExternalLISAGroupForm");
    SetTitle("Group Control");
    // The knobs move the group, not the channel: each is relative and sends its offset.
    PanSpreadKnob = MakeControl<tRotary32>(this, "PanSpreadKnob", "", 110 + 5 * 65, 32, 40, 40);
    PanelText(this, "PanSpreadKnobLabel", "pan spread", 110 + 5 * 65 - 10, 16, 60);
    // Both arrays must keep the same order, since the loop pairs knob and command by index.
    std::array<tRotary32*, 6> knobs{PanKnob, WidthKnob, DistanceKnob, ElevationKnob, SubLevelKnob, PanSpreadKnob};
    const uint16_t subs[] = {lisaGroupPan, lisaGroupWidth, lisaGroupDistance, lisaGroupElevation, lisaGroupSubLevel,
                             lisaGroupSpread};
    for (size_t i = 0; i < knobs.size(); ++i) {
        tRotary32* k = knobs[i];
        k->MessageHeader = 0;
        k->HelpContext = subs[i];
        k->SetNumGlyphs(3);
        k->SetKnobWidth(26);
        k->SetKnobHeight(26);
        k->SetGradColour(LPKnobColour);
        k->SetCurvedTrack(true);
        k->SetColor(clNone);
        k->SetRelative(true);
        k->SetResponseCurve(LPBipolarSeed);
        k->ResetToCentre();
        k->TouchRect = k->BoundsRect();
        // Drops the handlers that the source panel gave the distance and sub level knobs to move
        // LISAJoystick; this panel shows ranges instead.
        k->OnValueChange = nullptr;
        k->OnChange = [this](TObject* S) { GroupKnobChange(S); };
    }
    for (tPXLabel32* r : Readouts) r->MessageHeader = 0;
    SafeExpButton->SetVisible(false);
    // Its groups and close keys act on the source panel.
    LISAGroupsButton->OnChange = [this](TObject*) {
        if (SourceForm) SourceForm->HideLISAGroups();
    };
    CloseButton->OnChange = [this](TObject*) {
        if (SourceForm) SourceForm->HideLISAGroups();
        else Close();
    };
    fRanges = LISANotices().RangeReceived.Subscribe(
        [this](uint16_t Sub, int32_t MinMax, float V) { ReceiveCommand(Sub, MinMax, V); });
    fGroups = LISANotices().GroupsChanged.Subscribe([this] {
        if (LISAGroups().GroupExists(Group)) LISAChannelLabel->SetCaption(LISAGroups().Names[size_t(Group)]);
    });
}

// Shows the group's ranges and takes no input: it is disabled and has no touch area, header or
// handler. LISAJoystick is not set here, so source panel code that tests it does nothing.
void TChannelExternalLISAGroupForm::CreateJoystick() {
    tJoystick32& designed = *LISASmlJoystick;
    auto* j = Make<tLISAGroupJoystick>(this);
    j->SetName("LISAGroupExternalJoystick");
    j->SetParent(this);
    j->SetKnobWidth(designed.KnobWidth());
    j->SetKnobHeight(designed.KnobHeight());
    j->SetBounds(designed.Left(), designed.Top(), designed.Width(), designed.Height());
    j->SetColor(designed.Color());
    j->TrackColour = designed.TrackColour;
    j->MarkColour = LPKnobColour;
    // The processor's ranges run from 0 to 1.
    j->SetCurveMin(0);
    j->SetCurveMax(1);
    j->SetCurveType(cv_Lin);
    j->SetEnabled(false);
    j->TouchRect = {};
    designed.Free();
    LISASmlJoystick = j;
    LISAGroupJoystick = j;
}

void TChannelExternalLISAGroupForm::SetChannel(tChannel* aChannel) {
    TChannelExternalLISAForm::SetChannel(aChannel);
    // The label shows the group, not the channel.
    ChannelLabel = nullptr;
    if (Group >= 0) SetLISAGroup(Group);
}

// Loads both limits of each range from the store, since ReceiveCommand brings only the ones that
// arrive later. A group outside the list gets an empty caption.
void TChannelExternalLISAGroupForm::SetLISAGroup(int32_t G) {
    Group = G;
    const tLISAGroupStore& s = LISAGroups();
    LISAChannelLabel->SetCaption(G >= 0 && G < LISAGroupCount ? s.Names[size_t(G)] : "");
    for (int32_t m = 0; m < 2; ++m) {
        LISAGroupJoystick->SetPanLimit(m, s.Range(lisaPanRange, m));
        LISAGroupJoystick->SetDistanceLimit(m, s.Range(lisaDistanceRange, m));
        LISAGroupJoystick->SetSubLevelLimit(m, s.Range(lisaSubLevelRange, m));
    }
    // The screen's expanded view follows the group, or opens again when it was open.
    if (GroupExpandedForm) GroupExpandedForm->SetLISAGroup(G);
    else if (G >= 0 && LISAExpandedOpenFlags()[nWS % ChannelFormScreens]) DisplayExpandedForm();
}

// Toggles the view above the panel. The flag is written from the pointer at the end, so it tells
// the outcome either way, and SetLISAGroup reads it to open the view for the next panel.
void TChannelExternalLISAGroupForm::DisplayExpandedForm() {
    bool& open = LISAExpandedOpenFlags()[nWS % ChannelFormScreens];
    if (GroupExpandedForm) {
        GroupExpandedForm->Close();
        GroupExpandedForm = nullptr;
    } else {
        auto* view = CreateForm<TLISAGroupExpandedForm>(Owner());
        GroupExpandedForm = view;
        view->SetVarPointer(&GroupExpandedForm);
        view->SetParent(Parent());
        view->SetBounds(Left(), Top() - view->Height(), view->Width(), view->Height());
        view->SetLISAGroup(Group);
        view->Show();
    }
    open = GroupExpandedForm != nullptr;
}

void TChannelExternalLISAGroupForm::ExecuteCommand(uint16_t SubID, float Value) { ExecuteLISACommand(SubID, Group, Value); }

// Sends the turn as an offset and recentres the knob, so the next turn counts from 0 again. On the
// bipolar curve position 191 lies half way from 127 to 255 and sends 0.5. Without a group nothing
// is sent.
void TChannelExternalLISAGroupForm::GroupKnobChange(TObject* Sender) {
    auto* k = dynamic_cast<tRotary32*>(Sender);
    if (!k || Group < 0) return;
    ExecuteCommand(uint16_t(k->HelpContext), k->CurveValue());
    k->ResetToCentre();
    k->Invalidate();
    if (nWS >= 1 && nWS <= Globals().SurfaceCount) ResetSurfaceFormCountdown(nWS);
}

void TChannelExternalLISAGroupForm::ReceiveCommand(uint16_t SubID, int32_t MinMax, float Value) {
    switch (SubID) {
        case lisaPanRange: LISAGroupJoystick->SetPanLimit(MinMax, Value); break;
        case lisaDistanceRange: LISAGroupJoystick->SetDistanceLimit(MinMax, Value); break;
        case lisaSubLevelRange: LISAGroupJoystick->SetSubLevelLimit(MinMax, Value); break;
        default: break;
    }
}

void TChannelExternalLISAGroupForm::DisplayLISAGroupControl(int32_t G) {
    if (SourceForm) SourceForm->DisplayLISAGroupControl(G);
}

// The pan spread knob must be assigned after the base call, which empties ClearedStrip.
void TChannelExternalLISAGroupForm::AssignModuleControllers(int32_t Surface) {
    TChannelExternalLISAForm::AssignModuleControllers(Surface);
    if (UsesTouchTurn) return;
    if (tChannelSection* section = SurfaceChannelSection(Surface))
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(LPRow, ClearedStrip), PanSpreadKnob);
}

// Calls TChannelForm directly and passes over the source panel's version, which would also close
// the groups list and look at the screen's slot. The view is closed here without clearing its
// flag, so the flag can open it again for the next group.
void TChannelExternalLISAGroupForm::FormClose(TObject* Sender, TCloseAction& Action) {
    Group = -1;
    Closing = true;
    if (GroupExpandedForm) GroupExpandedForm->Close();
    GroupExpandedForm = nullptr;
    if (nWS < ChannelFormScreens) UnassignModuleControllers(nWS);
    TChannelForm::FormClose(Sender, Action);
}

} // namespace zx

namespace zx {

namespace {

const tResponsePoint LPSpreadPoints[] = {{0, -1.0f}, {127, 0.0f}, {255, 1.0f}};
const tResponseSeed LPSpreadSeed{cv_Lin, "", 3, LPSpreadPoints};
// Each right parameter is the left one plus 10: pan 10 and 20, distance 12 and 22, sub level 18
// and 28.
constexpr uint32_t LPParLink = 6, LPParRightPan = 20, LPParRightDistance = 22, LPParRightSubLevel = 28;
constexpr int32_t LPRow2 = 2, LPRightTop = 120;

} // namespace

TChannelExternalLISAstereoForm::TChannelExternalLISAstereoForm(TComponent* AOwner) : TChannelExternalLISAForm(AOwner) {
    SetName("ChannelExternalLISAstereoForm");
    SetClientHeight(StereoClientHeight);
    BackgroundImage->SetBounds(0, 0, DesignedClientWidth, StereoClientHeight);
    PanelText(this, "LeftLabel", "L", 96, 46, 12);
    PanelText(this, "RightLabel", "R", 96, LPRightTop + 14, 12);
    const struct {
        tRotary32* TChannelExternalLISAstereoForm::*Knob;
        const char* Name;
        uint32_t Parameter;
    } knobs[] = {{&TChannelExternalLISAstereoForm::PanRKnob, "PanRKnob", LPParRightPan},
                 {&TChannelExternalLISAstereoForm::WidthRKnob, "WidthRKnob", 24},
                 {&TChannelExternalLISAstereoForm::DistanceRKnob, "DistanceRKnob", LPParRightDistance},
                 {&TChannelExternalLISAstereoForm::ElevationRKnob, "ElevationRKnob", 26},
                 {&TChannelExternalLISAstereoForm::SubLevelRKnob, "SubLevelRKnob", LPParRightSubLevel}};
    int32_t left = 110;
    for (size_t i = 0; i < 5; ++i) {
        const std::string name = knobs[i].Name;
        auto* knob = MakeControl<tRotary32>(this, name, "", left, LPRightTop, 40, 40);
        knob->MessageHeader = LPHeader(knobs[i].Parameter);
        knob->SetCurveMin(0);
        knob->SetCurveMax(1);
        knob->SetCurveType(cv_Lin);
        knob->SetNumGlyphs(3);
        knob->SetKnobWidth(26);
        knob->SetKnobHeight(26);
        knob->SetGradColour(LPKnobColour);
        knob->SetCurvedTrack(true);
        knob->SetColor(clNone);
        knob->TouchRect = knob->BoundsRect();
        knob->OnChange = [this](TObject* S) { RightKnobChange(S); };
        // Pan, distance and sub level have a place on the joystick; width and elevation match no
        // branch and change nothing there. Distance is turned over as for the left channel.
        // LISAJoystick is null until FormCreate.
        knob->OnValueChange = [this](TObject* S) {
            auto* k = dynamic_cast<tRotary32*>(S);
            if (!LISAJoystick || !k) return;
            if (k == PanRKnob) LISAJoystick->SetRightPan(k->Value());
            else if (k == DistanceRKnob) LISAJoystick->SetRightDistance(LPTopRaw - k->Value());
            else if (k == SubLevelRKnob) LISAJoystick->SetRightSubLevel(k->Value());
        };
        this->*knobs[i].Knob = knob;
        tPXLabel32* readout = PanelText(this, name + "Readout", "0", left - 6, LPRightTop + 46, 52, 16);
        readout->SetColor(LPReadoutFace);
        readout->Font().SetColor(clWhite);
        readout->MessageHeader = LPHeader(knobs[i].Parameter);
        readout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
        RightReadouts[i] = readout;
        left += 65;
    }
    PanSpreadKnob = MakeControl<tRotary32>(this, "PanSpreadKnob", "", 30, LPRightTop, 40, 40);
    PanelText(this, "PanSpreadLabel", "pan", 20, LPRightTop + 42, 60);
    PanelText(this, "PanSpreadLabel2", "spread", 20, LPRightTop + 54, 60);
    PanSpreadKnob->SetRelative(true);
    PanSpreadKnob->SetResponseCurve(LPSpreadSeed);
    PanSpreadKnob->ResetToCentre();
    PanSpreadKnob->TouchRect = PanSpreadKnob->BoundsRect();
    PanSpreadKnob->OnChange = [this](TObject* S) { PanSpreadKnobChange(S); };
    StereoLinkButton = LPKey(this, "StereoLinkButton", "link", 440, LPRightTop, 100);
    StereoLinkButton->OnChange = [this](TObject* S) { StereoLinkButtonChange(S); };
    // The link controller itself (1 off, 3 on), hidden.
    StereoLinkTallyButton = LPKey(this, "StereoLinkTallyButton", "", 440, LPRightTop + 30, 100);
    StereoLinkTallyButton->MessageHeader = LPHeader(LPParLink);
    // LPKey sets the top of the curve at 1, but a link that is on has the value 3.
    StereoLinkTallyButton->SetCurveMax(3);
    StereoLinkTallyButton->SetVisible(false);
    StereoLinkTallyButton->TouchRect = {};
    StereoLinkTallyButton->OnValueChange = [this](TObject* S) { StereoLinkTallyChange(S); };
}

// The base call has placed the panel at its mono height, so the height is set again and the bottom
// edge put back at 2048. The joystick's handler is replaced because both channels must be sent.
void TChannelExternalLISAstereoForm::FormCreate(TObject* Sender) {
    TChannelExternalLISAForm::FormCreate(Sender);
    SetClientHeight(StereoClientHeight);
    SetBounds(Left(), 2048 - Height(), Width(), Height());
    LISAJoystick->SetIsStereo(true);
    const TBitmap32 left = ObjectKnobPicture(13, 0xB0B0B0), right = ObjectKnobPicture(13, 0x3090F0);
    LISAJoystick->SetKnobBitmap(LeftKnob, &left);
    LISAJoystick->SetKnobBitmap(RightKnob, &right);
    LISAJoystick->OnChange = [this](TObject* S) { StereoJoystickChange(S); };
}

bool TChannelExternalLISAstereoForm::Linked() const {
    // The tally button holds the link controller's value (1 off, 3 on).
    return StereoLinkTallyButton->CurveValue() >= 2;
}

// The label ends at 6 + 18 = 24. With a client height of 224 the limit is 24 + 100 = 124, and a
// touch from there down picks row 2. SelectedRow is set before the modules are assigned.
void TChannelExternalLISAstereoForm::TouchedBelowHeader(int32_t Y) {
    const int32_t top = LISAChannelLabel->Top() + LISAChannelLabel->Height();
    SelectedRow = Y >= top + (ClientHeight() - top) / 2 ? 2 : 1;
    AssignModules();
}

// The right values are pushed to the joystick outright, and the link handler is called by hand, so
// the view fits the new channel even if no knob reported a change.
void TChannelExternalLISAstereoForm::SetChannel(tChannel* aChannel) {
    TChannelExternalLISAForm::SetChannel(aChannel);
    if (!aChannel) return;
    for (tPXLabel32* r : RightReadouts) ReadoutValueChange(r);
    LISAJoystick->SetRightPan(PanRKnob->Value());
    LISAJoystick->SetRightDistance(LPTopRaw - DistanceRKnob->Value());
    LISAJoystick->SetRightSubLevel(SubLevelRKnob->Value());
    StereoLinkTallyChange(StereoLinkTallyButton);
}

// The left channel goes through LISAJoystickChange. The right one uses the controllers of its two
// knobs: a right distance of 55 is sent as knob value 200 on that knob's curve.
void TChannelExternalLISAstereoForm::StereoJoystickChange(TObject* Sender) {
    LISAJoystickChange(Sender);
    tLISAJoystick& j = *LISAJoystick;
    JoystickFBSliderChanging = true;
    DistanceRKnob->SetValue(LPTopRaw - j.RightDistance());
    JoystickFBSliderChanging = false;
    if (tController* x = PanRKnob->TagController) UpdateController(*x, PanRKnob->FindCurveValue(j.RightPan()));
    if (tController* y = DistanceRKnob->TagController)
        UpdateController(*y, DistanceRKnob->FindCurveValue(LPTopRaw - j.RightDistance()));
}

void TChannelExternalLISAstereoForm::RightKnobChange(TObject* Sender) {
    auto* k = dynamic_cast<tRotary32*>(Sender);
    if (!k) return;
    // While linked the right channel follows the left one: the knob goes back.
    if (Linked()) {
        if (const tController* c = k->TagController) k->SetCurveValue(c->OutputValue);
        return;
    }
    ControllerChange(Sender);
}

void TChannelExternalLISAstereoForm::StereoLinkButtonChange(TObject*) {
    // Maps the key's 0 and 1 to the controller's 1 and 3, the values Linked() parts at 2.
    StereoLinkTallyButton->SetCurveValue(float(2 * StereoLinkButton->Value() + 1));
    ControllerChange(StereoLinkTallyButton);
    // The screen's surface shows the pair anew (row 2 empty while linked).
    StereoLinkTallyChange(StereoLinkTallyButton);
}

// Linked() reads the tally itself, so the sender doesn't matter. The surface is not assigned while
// the panel is closing, which would put its knobs back on released strips.
void TChannelExternalLISAstereoForm::StereoLinkTallyChange(TObject*) {
    const bool linked = Linked();
    StereoLinkButton->SetValue(linked ? 1 : 0);
    LISAJoystick->SetRightEnabled(!linked);
    if (nWS >= 1 && nWS < ChannelFormScreens && !Closing) AssignModuleControllers(nWS);
}

// Sends an offset like the group knobs, but for one logical channel; output channels use another
// command than sources. The knob is recentred so that the next turn starts from 0.
void TChannelExternalLISAstereoForm::PanSpreadKnobChange(TObject*) {
    if (!Channel) return;
    const uint16_t sub = Channel->ChannelGroup() == ctGroupOutputs ? lisaMixRelative : lisaSourceRelative;
    ExecuteLISACommand(sub, Channel->DataRec.nLogicalChannel, PanSpreadKnob->CurveValue());
    PanSpreadKnob->ResetToCentre();
    PanSpreadKnob->Invalidate();
    if (nWS >= 1 && nWS <= Globals().SurfaceCount) ResetSurfaceFormCountdown(nWS);
}

void TChannelExternalLISAstereoForm::AssignModuleControllers(int32_t Surface) {
    TChannelExternalLISAForm::AssignModuleControllers(Surface);
    if (UsesTouchTurn) return;
    tChannelSection* section = SurfaceChannelSection(Surface);
    if (!section) return;
    // The spread knob and link key go on ClearedStrip in both rows, after the base call has
    // emptied it in row 1, so they can be reached whichever row is in use.
    for (int32_t row : {LPRow, LPRow2}) {
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(row, ClearedStrip), PanSpreadKnob);
        tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(row, ClearedStrip), StereoLinkButton);
    }
    const bool linked = Linked();
    tRotary32* right[] = {PanRKnob, WidthRKnob, DistanceRKnob, ElevationRKnob, SubLevelRKnob};
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t strip = FirstKnobStrip + i;
        // Row 2 is emptied while linked, as RightKnobChange would only undo the turns.
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(LPRow2, strip), linked ? nullptr : right[i]);
        tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(LPRow2, strip));
    }
}

void TChannelExternalLISAstereoForm::UnassignModuleControllers(int32_t Surface) {
    TChannelExternalLISAForm::UnassignModuleControllers(Surface);
    if (UsesTouchTurn) return;
    UnassignKnobRow(Surface, LPRow2);
}

void TChannelExternalLISAstereoForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts,
                                                          uint32_t& Colour) {
    TChannelExternalLISAForm::GetControllerLCDText(ControlID, Texts, Colour);
    const uint8_t p = static_cast<uint8_t>(ControlID);
    // Adds the side to the first text: 22 gives L-ISA RIGHT with DISTANCE. Parameter 30 concerns
    // both sides and gets neither.
    if (p >= 10 && p <= 18) Texts[0] += " LEFT";
    else if (p >= 20 && p <= 28) Texts[0] += " RIGHT";
}

} // namespace zx

namespace zx {

// The subscription is static, so it lasts after this function returns, and a second call assigns
// over it. A source selected elsewhere then acts like a touch on the strip that shows it.
void RegisterLISASourceSelection() {
    static tSubscription subscription;
    subscription = LISANotices().SourceSelected.Subscribe([](uint16_t ChannelID) {
        for (int32_t s = 1; s <= Globals().SurfaceCount && s < ChannelFormScreens; ++s)
            for (int32_t strip = 1; strip <= 12; ++strip) {
                TChannelForm* form = StripFormOn(s, strip);
                if (!form || !form->Channel || form->Channel->DataRec.ID != ChannelID) continue;
                // As if the strip were touched.
                form->ManualAssignment();
                // Leaves only the strip loop: the first matching strip is taken, and the search
                // goes on with the next surface.
                break;
            }
    });
}

} // namespace zx
