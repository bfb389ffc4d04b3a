/*
 * Lays out the dynamic controls of one EQ band and ties them to channel controllers and to a row
 * of the control surface. Controls name their parameter in a message header, built for band 0 and
 * moved to another band by SetBand. Knob and key changes go out through the inherited
 * ControllerChange, and readouts and the over/under labels are redrawn by their value-change
 * handlers. AssignRow takes a surface row, AssignRowControllers fills four strips of it, and
 * RestoreAssignment hands it back when the row changes or the form closes.
 */
#include "expanded_forms/forms/DynamicEQ.h"

#include <initializer_list>

#include "expanded_forms/forms/AuxPanelCalls.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "platform/Graphics.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr uint8_t DynParEQOn = 3, DynParOverUnder = 11, DynParThresh = 14, DynParRatio = 16, DynParAttack = 17,
                  DynParRelease = 18, DynParDynamicOn = 125;
constexpr TColor DynFormColour = 0x202020, DynBackgroundColour = 0x303030;

// Parameter of the EQ module, band 0 until SetBand.
constexpr uint32_t DynEQHeader(uint8_t Parameter) { return uint32_t{mtEQ} << 8 | Parameter; }

tPXLabel32* DynText(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                 int32_t Width, int32_t Height) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, Top, Width, Height);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(7);
    l->TouchRect = {};
    return l;
}

tRotary32* DynKnob(TChannelForm* Form, const std::string& Name, int32_t Left, int32_t Top, uint8_t Parameter, float Min,
                float Max, tCurveType Curve) {
    auto* r = MakeControl<tRotary32>(Form, Name, "", Left, Top, 28, 28);
    // Module in the second byte, parameter in the lowest. GetAssociatedButton and
    // GetControllerLCDText later tell the knobs apart by that lowest byte alone.
    r->MessageHeader = DynEQHeader(Parameter);
    // The range first: a curve type is only taken over a range.
    r->SetCurveMin(Min);
    r->SetCurveMax(Max);
    r->SetCurveType(Curve);
    r->SetNumGlyphs(2);
    r->OnChange = [Form](TObject* S) { Form->ControllerChange(S); };
    return r;
}

// Carries the same header as the knob beside it, so both stand for one parameter. The caller
// attaches the value-change handler, because attack and release need a different one from
// threshold and ratio.
tPXLabel32* DynReadout(TForm* Form, const std::string& Name, int32_t Left, int32_t Top, uint8_t Parameter) {
    auto* l = DynText(Form, Name, "", Left, Top, 26, 16);
    l->MessageHeader = DynEQHeader(Parameter);
    l->SetAlignment(taCenter);
    return l;
}

tPXButton32* DynRoundButton(TChannelForm* Form, const std::string& Name, int32_t Left, int32_t Top, uint8_t Parameter) {
    tPXButton32* b = MakeButton(Form, Name, "", Left, Top, 22, 22, true);
    b->MessageHeader = DynEQHeader(Parameter);
    b->SetCurveMax(1);
    b->SetActiveColour(0x00C000);
    b->OnChange = [Form](TObject* S) { Form->ControllerChange(S); };
    return b;
}

} // namespace

TDynamicEQForm::TDynamicEQForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("DynamicEQForm");
    HelpContext = 4;
    // A pop-up without a title bar, narrower than a touch form's least width.
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetColor(DynFormColour);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);

    BackgroundImage = MakeControl<tPXBevel32>(this, "BackgroundImage", "", 7, 0, 347, 99);
    BackgroundImage->SetColor(DynBackgroundColour);
    BackgroundImage->SetBorderSize(0);
    BackgroundImage->TouchRect = {};

    CloseButton->SetCaption("CLOSE");
    CloseButton->Font().SetColor(clWhite);
    CloseButton->Font().SetSize(7);
    // The background was made after the close key and covers the place FormCreate gives it, so the
    // key has to be raised above it.
    CloseButton->BringToFront();

    Label4 = DynText(this, "Label4", "ZX", 53, 9, 22, 16);
    Label1 = DynText(this, "Label1", "dynamic EQ", 77, 9, 80, 16);
    Label2 = DynText(this, "Label2", "eq", 19, 9, 30, 16);
    DynamicEQIndicator = MakeControl<tPXBevel32>(this, "DynamicEQIndicator", "", 11, 9, 9, 16);
    DynamicEQIndicator->SetColor(0x00C000);
    DynamicEQIndicator->TouchRect = {};

    CompThreshold = DynKnob(this, "CompThreshold", 28, 38, DynParThresh, -60, 0, cv_Lin);
    CompThreshReadout = DynReadout(this, "CompThreshReadout", 58, 38, DynParThresh);
    CompThreshReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    DynText(this, "ThreshUnitLabel", "dB", 85, 41, 16, 12);
    DynText(this, "ThreshNameLabel", "thresh", 58, 54, 40, 12);
    OverUnderButton = DynRoundButton(this, "OverUnderButton", 31, 69, DynParOverUnder);
    ThreshOverLabel = DynText(this, "ThreshOverLabel", "over", 51, 72, 24, 14);
    // Only the "over" label carries the header and the handler. "Under" has neither and is
    // coloured by the same handler.
    ThreshOverLabel->MessageHeader = DynEQHeader(DynParOverUnder);
    ThreshOverLabel->OnValueChange = [this](TObject* S) { ThreshOverLabelValueChange(S); };
    ThreshUnderLabel = DynText(this, "ThreshUnderLabel", "under", 77, 72, 30, 14);

    // The range starts above zero because a logarithmic curve has no value at zero. Release and
    // ratio keep to the same rule.
    CompAttack = DynKnob(this, "CompAttack", 114, 38, DynParAttack, 0.0005f, 0.1f, cv_RevLog10);
    CompAttackReadout = DynReadout(this, "CompAttackReadout", 144, 38, DynParAttack);
    CompAttackReadout->OnValueChange = [this](TObject* S) { CompAttackReadoutValueChange(S); };
    CompAttackReadoutLabel = DynText(this, "CompAttackReadoutLabel", "mS", 171, 41, 16, 12);
    DynText(this, "AttackNameLabel", "attack", 144, 54, 40, 12);
    CompOnRoundButton = DynRoundButton(this, "CompOnRoundButton", 117, 69, DynParDynamicOn);
    DynText(this, "CompOnLabel", "dynamic on", 141, 72, 50, 14);

    CompRelease = DynKnob(this, "CompRelease", 199, 38, DynParRelease, 0.01f, 10.0f, cv_RevLog10);
    CompReleaseReadout = DynReadout(this, "CompReleaseReadout", 229, 38, DynParRelease);
    CompReleaseReadout->OnValueChange = [this](TObject* S) { CompReleaseReadoutValueChange(S); };
    CompReleaseReadoutLabel = DynText(this, "CompReleaseReadoutLabel", "mS", 256, 41, 16, 12);
    DynText(this, "ReleaseNameLabel", "release", 229, 54, 40, 12);

    CompRatio = DynKnob(this, "CompRatio", 284, 38, DynParRatio, 1, 10, cv_Log2);
    CompRatioReadout = DynReadout(this, "CompRatioReadout", 314, 38, DynParRatio);
    CompRatioReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    DynText(this, "RatioUnitLabel", ":1", 341, 41, 12, 12);
    DynText(this, "RatioNameLabel", "ratio", 314, 54, 30, 12);
    BandOnButton = DynRoundButton(this, "BandOnButton", 287, 69, DynParEQOn);
    DynText(this, "BandOnLabel", "band on", 311, 72, 40, 14);

    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

void TDynamicEQForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    // The designed close key, not the touch form's.
    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetBounds(295, 4, 49, 20);
    AllowButtonTouch = true;
    // The bounds were just changed, so the touch area is worked out again from them.
    FormResize(this);
}

void TDynamicEQForm::FormResize(TObject* Sender) {
    TChannelForm::FormResize(Sender);
    const TRect b = CloseButton->BoundsRect();
    // Wider than the drawn key: bounds of 295, 4, 344, 24 give a touch area of 287, -3, 352, 31.
    // It is derived from the bounds afresh, so repeated resizing does not make it grow.
    CloseButton->TouchRect = {b.Left - 8, b.Top - 7, b.Right + 8, b.Bottom + 7};
}

void TDynamicEQForm::FormClose(TObject* Sender, TCloseAction& Action) {
    RestoreAssignment();
    TChannelForm::FormClose(Sender, Action);
}

// Replaces the upper 16 bits of the headers and keeps module and parameter below them, so it can
// be called again for another band: band 2 puts 0x0002 in the upper half whatever was there
// before. It changes headers only and does not itself reconnect controllers.
void TDynamicEQForm::SetBand(int32_t aBand) {
    Band = aBand;
    for (int32_t i = 0; i < ComponentCount(); ++i) {
        auto* c = dynamic_cast<tIndicator32*>(Components(i));
        // A zero header marks a control without a parameter. Without this test, plain text would
        // get the header 65536 at band 1 and look bound.
        if (c && c->MessageHeader != 0)
            c->MessageHeader = static_cast<uint32_t>(Band) * 65536u + (c->MessageHeader & 0xFFFFu);
    }
}

void TDynamicEQForm::RestoreAssignment() {
    // Rows 1 to 3 can be taken; another value means there is nothing to give back.
    if (AssignedRow < 1 || AssignedRow > 3) return;
    const int32_t s = nStrip;
    const tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS % ChannelFormScreens];
    // The row goes to the aux sends form if the screen has one, otherwise to the aux node form,
    // and is cleared if neither is there. Strips s to s + 3 are the four that AssignRowControllers
    // fills.
    if (screen.AuxSendsForm) AuxPanelCalls().ReassignAuxSendsControllers(*screen.AuxSendsForm, AssignedRow, s, s + 3);
    else if (screen.AuxNodeForm) AuxPanelCalls().ReassignNodalDynamics(*screen.AuxNodeForm);
    else UnassignAuxRows(nWS, AssignedRow, s, s + 3);
}

void TDynamicEQForm::AssignModules() {
    if (TouchAssignProc) TouchAssignProc(Band);
}

void TDynamicEQForm::AssignRow(int32_t nRow) {
    // The old row is released first, while AssignedRow still names it. A row outside 1 to 3
    // therefore just releases the form's hold.
    RestoreAssignment();
    AssignedRow = nRow;
    if (nRow >= 1 && nRow <= 3) TChannelForm::AssignRow(nRow);
}

void TDynamicEQForm::AssignRowControllers(int32_t aWS, int32_t nRow) {
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(aWS) : nullptr;
    if (!section) return;
    // Left to right as on the form, one column per strip: with nStrip 8, the release knob goes to
    // strip 10. Release has no key of its own.
    const std::array<std::pair<tRotary32*, tPXButton32*>, 4> columns{{{CompThreshold, OverUnderButton},
                                                                       {CompAttack, CompOnRoundButton},
                                                                       {CompRelease, nullptr},
                                                                       {CompRatio, BandOnButton}}};
    for (int32_t k = 0; k < 4; ++k) {
        const auto& [rotary, button] = columns[static_cast<size_t>(k)];
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(nRow, nStrip + k), rotary);
        tSurfaceSwitch* sw = section->GetChannelSwitch(nRow, nStrip + k);
        // Cleared explicitly, so that the switch does not keep an earlier assignment.
        if (button) tSurfaceAssigner::AssignSwitch(sw, button);
        else tSurfaceAssigner::UnassignSwitch(sw);
    }
}

tIndicator32* TDynamicEQForm::GetAssociatedButton(uint32_t aRotaryMessageHeader) {
    tIndicator32* button = TChannelForm::GetAssociatedButton(aRotaryMessageHeader);
    if (!Channel) return button;
    // The cast keeps the parameter byte and drops band and module, so the answer is the same for
    // each band. Without a channel, or for another parameter, the base class's answer stands.
    switch (static_cast<uint8_t>(aRotaryMessageHeader)) {
        case DynParThresh: return OverUnderButton;
        case DynParRatio: return BandOnButton;
        case DynParAttack: case DynParRelease: return CompOnRoundButton;
        default: return button;
    }
}

void TDynamicEQForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) {
    (void)Colour;
    Texts[0] = "DYN EQ";
    // The default suits attack and release, whose associated key is the dynamic on key; threshold
    // and ratio replace it with the text of theirs. An unknown parameter leaves Texts[1] as the
    // caller passed it.
    Texts[2] = "DYN ON/OFF";
    switch (static_cast<uint8_t>(ControlID)) {
        case DynParThresh:
            Texts[1] = "THRESHOLD";
            Texts[2] = "OVER/UNDER";
            break;
        case DynParRatio:
            Texts[1] = "RATIO";
            Texts[2] = "BAND ON/OFF";
            break;
        case DynParAttack: Texts[1] = "ATTACK"; break;
        case DynParRelease: Texts[1] = "RELEASE"; break;
        default: break;
    }
}

void TDynamicEQForm::umTouchScreen(TMessage& Message) {
    // Touches on channels outside the nodal group, and messages other than a touch, keep the base
    // class's handling.
    if (Message.WParam != tsTouch || !Channel || Channel->ChannelGroup() != ctNodal) {
        TChannelForm::umTouchScreen(Message);
        return;
    }
    // X is the low word and Y the high word, so 0x0020012C is 300, 32. The signed 16-bit casts
    // keep negative positions, which the close key's touch area can reach above the form's top
    // edge.
    const TPoint p{int16_t(uint16_t(Message.LParam & 0xFFFF)), int16_t(uint16_t((Message.LParam >> 16) & 0xFFFF))};
    if (auto* button = dynamic_cast<tPXButton32*>(FindTouchedControl(this, p))) {
        SetPressedControl(button);
        // The key gets the point relative to its own corner: 300, 10 on a key at 295, 4 becomes 5,
        // 6.
        button->Touch(p.X - button->Left(), p.Y - button->Top());
        return;
    }
    // A touch that finds no button, so also one on a knob or a label, asks for the band's modules
    // to be assigned.
    AssignModules();
}

void TDynamicEQForm::ThreshOverLabelValueChange(TObject*) {
    const tController* k = ThreshOverLabel->TagController;
    // An output value of 0 means "over". With no controller attached, "under" is the one shown
    // red.
    const bool over = k && k->OutputValue == 0;
    ThreshOverLabel->Font().SetColor(over ? clRed : clSilver);
    ThreshUnderLabel->Font().SetColor(over ? clSilver : clRed);
    ThreshOverLabel->Invalidate();
    ThreshUnderLabel->Invalidate();
}

// Passes the unit label along with the readout, as release does; the threshold and ratio units are
// fixed texts that no handler here touches.
void TDynamicEQForm::CompAttackReadoutValueChange(TObject*) { SetReadout(*CompAttackReadout, CompAttackReadoutLabel); }

void TDynamicEQForm::CompReleaseReadoutValueChange(TObject*) {
    SetReadout(*CompReleaseReadout, CompReleaseReadoutLabel);
}

} // namespace zx
