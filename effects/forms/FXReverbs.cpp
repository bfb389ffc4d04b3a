/*
 * Builds the control panels of the reverb effects as columns of captions, rotaries and readouts,
 * and ties the same rotaries to a control surface row and its display texts. Constructors lay out
 * the columns, SetChannel fits the rotary ranges to the channel's program, and
 * AssignModuleControllers hands the row to a surface. Some variants derive from the full
 * seven-column panel, hide columns and put a rotary of their own in a freed place; the others
 * derive from a smaller panel of three or four columns that has no graph. The full panel passes
 * rotary changes on to its graph window through one pointer, which must be null when no window is
 * open.
 */
#include "effects/forms/FXReverbs.h"

#include <initializer_list>

#include "effects/FXPrograms.h"
#include "effects/forms/ReverbGraphics.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/ModuleLibrary.h"
#include "ui/FormControls.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {
namespace fxreverb {

// These numbers are the low byte of a control header. The filter has one number for both of its
// rotaries, which differ by band. Three different size parameters (12, 16 and 27) are used, and
// each variant's FXNonLinSize rotary is bound to one of them.
constexpr uint8_t ParMix = 1, ParKickSize = 12, ParPreDelay = 15, ParTankSize = 16, ParDecay = 18, ParFilter = 20,
                  ParDiffuserSize = 27, ParSwirl = 38, ParERLevel = 46, ParHiDamp = 55;
// Columns 0 to 6. The count must agree with the columns laid out in the constructor and with the
// seven entries of ReverbRow.
constexpr int32_t ReverbStrips = 7;

// A header holds the parameter in bits 0 to 7, the module in bits 8 to 15 and the band in bits 16
// to 23. The lo filter's header, 1 << 16 | mtFX << 8 | 20, gives parameter 20 here and band 1 from
// BandOf.
uint8_t ParameterOf(uint32_t Header) { return static_cast<uint8_t>(Header); }
uint8_t BandOf(uint32_t Header) { return static_cast<uint8_t>(Header >> 16); }

// A range from a controller's response seed: its first and second points.
void TakeSeedRange(tRotary32* Rotary, const tChannel& Channel, uint8_t Parameter, uint8_t Band) {
    // The controller is looked up by band and parameter in the channel itself, so the range
    // follows the program that the channel runs. If the controller, its library entry, the seed or
    // a second point is missing, the rotary's range stays as it is.
    const tController* c = Channel.FindController(mtFX, Band, Parameter);
    const tResponseSeed* seed = c && c->Lib ? c->Lib->ResponseSeed : nullptr;
    if (!Rotary || !seed || seed->nPoints < 2 || !seed->ResponsePoints) return;
    const float low = seed->ResponsePoints[0].Value, high = seed->ResponsePoints[1].Value;
    // The range never passes through an empty one on the way.
    if (low > Rotary->CurveMax()) {
        // The end that moves away from the old range goes first. From 0.4 to 10 towards 12 to 20,
        // the maximum becomes 20 before the minimum becomes 12; towards 0.1 to 0.3, the minimum
        // becomes 0.1 before the maximum becomes 0.3.
        Rotary->SetCurveMax(high);
        Rotary->SetCurveMin(low);
    } else {
        Rotary->SetCurveMin(low);
        Rotary->SetCurveMax(high);
    }
}

// Sets only the first text and the colour. Callers clear the other two texts themselves, because
// they must also be empty for a parameter that has no name here.
void Name(std::array<std::string, 3>& Texts, uint32_t& Colour, const char* Text, TColor RingColour) {
    Texts[0] = Text;
    Colour = RingColour;
}

} // namespace fxreverb
namespace rv = fxreverb;
} // namespace

// ==== The full reverb panel ====

TFXfReverbForm::TFXfReverbForm(TComponent* AOwner) : TFXChannelForm(AOwner) {
    SetName("FXfReverbForm");
    SetControlColumns(rv::ReverbStrips);
    FXtypeLabel->SetCaption("reverb");
    InputMeter = FXMeter("InputMeter", 398, ParInputMeter);
    RightInputMeter = FXMeter("RightInputMeter", 408, ParRightInputMeter);
    RightInputMeter->SetVisible(false);
    // The installed closure holds its own copies of the panel pointer and the handler, so it stays
    // valid after this local helper is gone. Readouts set up this way also need their unit label
    // kept in a member, since the handler passes both to SetReadout.
    auto readoutChange = [this](tPXLabel32* Readout, void (TFXfReverbForm::*Handler)(TObject*)) {
        Readout->OnValueChange = [this, Handler](TObject* S) { (this->*Handler)(S); };
    };

    NamedCaption("FXERLabel", "early reflect", 0, 18);
    FXERlevel = FXRotary("FXERlevel", 0, rv::ParERLevel, 0, -150, 0, cv_Log10);
    FXERReadout = FXReadout("FXERReadout", 0, rv::ParERLevel, 0);
    FXUnitLabel("FXERReadoutLabel", 0, "dB");

    NamedCaption("FXPreDelayLabel", "pre-delay", 1, 18);
    FXPreDelay = FXRotary("FXPreDelay", 1, rv::ParPreDelay, 0, 0, 0.1f, cv_RevLog10);
    FXPreDelayReadout = FXReadout("FXPreDelayReadout", 1, rv::ParPreDelay, 0);
    readoutChange(FXPreDelayReadout, &TFXfReverbForm::FXPreDelayReadoutValueChange);
    FXPreDelayReadoutLabel = FXUnitLabel("FXPreDelayReadoutLabel", 1, "mS");

    // Captions and members name opposite ends: the "lo filter" is the high-pass, band 1 of the
    // filter parameter, and the "hi filter" in the next column is the low-pass, band 0.
    // GetControllerLCDText relies on the same bands.
    NamedCaption("FXHiPassLabel", "lo filter", 2, 18);
    FXHiPassFreq = FXRotary("FXHiPassFreq", 2, rv::ParFilter, 1, 32, 2000, cv_Log2);
    FXHiPassFreqReadout = FXReadout("FXHiPassFreqReadout", 2, rv::ParFilter, 1);
    readoutChange(FXHiPassFreqReadout, &TFXfReverbForm::FXHiPassFreqReadoutValueChange);
    FXHiPassFreqReadoutLabel = FXUnitLabel("FXHiPassFreqReadoutLabel", 2, "kHz");

    NamedCaption("FXLoPassLabel", "hi filter", 3, 18);
    FXLoPassFreq = FXRotary("FXLoPassFreq", 3, rv::ParFilter, 0, 500, 20000, cv_Log2);
    FXLoPassFreqReadout = FXReadout("FXLoPassFreqReadout", 3, rv::ParFilter, 0);
    readoutChange(FXLoPassFreqReadout, &TFXfReverbForm::FXLoPassFreqReadoutValueChange);
    FXLoPassFreqReadoutLabel = FXUnitLabel("FXLoPassFreqReadoutLabel", 3, "kHz");

    NamedCaption("FXHiDampLabel", "hi damping", 4, 18);
    FXHiDampFreq = FXRotary("FXHiDampFreq", 4, rv::ParHiDamp, 0, 100, 20000, cv_Log2);
    FXHiDampFreqReadout = FXReadout("FXHiDampFreqReadout", 4, rv::ParHiDamp, 0);
    readoutChange(FXHiDampFreqReadout, &TFXfReverbForm::FXHiDampFreqReadoutValueChange);
    FXHiDampFreqReadoutLabel = FXUnitLabel("FXHiDampFreqReadoutLabel", 4, "kHz");

    NamedCaption("FXDecayLabel", "decay", 5, 18);
    FXReverbDecay = FXRotary("FXReverbDecay", 5, rv::ParDecay, 0, 0.4f, 10, cv_Log2);
    FXReverbDecayReadout = FXReadout("FXReverbDecayReadout", 5, rv::ParDecay, 0);
    FXDelayReadoutLabel = FXUnitLabel("FXDelayReadoutLabel", 5, "S");

    NamedCaption("FXMixLabel", "mix", 6, 18);
    // Mix and early reflections keep the ranges given in this constructor. The ranges of the other
    // five rotaries are starting values that SetChannel replaces from the program's seeds.
    FXMix = FXRotary("FXMix", 6, rv::ParMix, 0, 0, 100, cv_Lin);
    FXMixReadout = FXReadout("FXMixReadout", 6, rv::ParMix, 0);
    FXUnitLabel("FXMixReadoutLabel", 6, "%");
    FXCaption("FXMixCaption", "dry    wet", ColumnLeft(6) + 2, 66, 60);

    for (tRotary32* r : {FXERlevel, FXPreDelay, FXHiPassFreq, FXLoPassFreq, FXHiDampFreq, FXReverbDecay, FXMix})
        r->OnValueChange = [this](TObject* S) { FXControllerValueChange(S); };

    ViewGraphButton = MakeButton(this, "ViewGraphButton", "graph", 346, 36, 46, 22, true);
    // A maximum of 1 gives the button the values 0 and 1, which ViewGraphButtonChange takes as
    // close and open.
    ViewGraphButton->SetCurveMax(1);
    ViewGraphButton->Font().SetColor(clWhite);
    ViewGraphButton->Font().SetSize(8);
    ViewGraphButton->SetColor(0x00303030);
    ViewGraphButton->SetActiveColour(0x0000A000);
    ViewGraphButton->OnChange = [this](TObject* S) { ViewGraphButtonChange(S); };
}

TFXfReverbForm::~TFXfReverbForm() {
    // A window left open when the panel goes without closing loses its panel first.
    if (TReverbGraphicsForm* w = GraphicsForm) {
        // The pointer is cleared and the window told to forget the panel before it is freed, so
        // that nothing run by Free can reach back into a panel that is being destroyed.
        GraphicsForm = nullptr;
        w->ForgetPanel();
        w->Free();
    }
}

tPXLabel32* TFXfReverbForm::NamedCaption(const std::string& Name, const std::string& Caption, int32_t Column,
                                         int32_t Top) {
    // The caption starts 6 into the column and is 76 wide, so it ends at 82, inside the 85 that
    // HideColumn takes as a column's width.
    return FXCaption(Name, Caption, ColumnLeft(Column) + 6, Top, 76);
}

void TFXfReverbForm::HideColumn(tRotary32* Rotary) {
    if (!Rotary) return;
    // Integer division rounds the rotary's left edge down to a multiple of 85: a rotary at 360
    // gives 340, and every indicator whose left edge lies from 340 to 424 is hidden. Controls that
    // share the column are found by position alone, so a replacement must be created after this
    // call or it would be hidden too.
    const int32_t left = Rotary->Left() / 85 * 85, right = left + 85;
    for (int32_t i = 0; i < ComponentCount(); ++i)
        if (auto* c = dynamic_cast<tIndicator32*>(Components(i)); c && c->Left() >= left && c->Left() < right)
            c->SetVisible(false);
}

void TFXfReverbForm::FormCreate(TObject* Sender) {
    TFXChannelForm::FormCreate(Sender);
    // Set after the inherited FormCreate, so that this count stands whatever the base has put
    // there.
    nStrips = rv::ReverbStrips;
}

void TFXfReverbForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The window goes while the panel is still whole, before the inherited close begins.
    CloseGraphicsForm();
    TFXChannelForm::FormClose(Sender, Action);
}

void TFXfReverbForm::CloseGraphicsForm() {
    if (TReverbGraphicsForm* w = GraphicsForm) {
        w->Close();
        // The close may only have been asked for: the window goes now.
        if (GraphicsForm == w) {
            GraphicsForm = nullptr;
            w->ForgetPanel();
            w->Free();
        }
    }
}

void TFXfReverbForm::SetChannel(tChannel* aChannel) {
    // A null channel leaves the ranges and the right meter as they were; only the inherited part
    // runs. The ranges are set before the inherited call, so they are already those of the new
    // program while it works.
    if (aChannel) {
        // Each program shows its own ranges.
        rv::TakeSeedRange(FXReverbDecay, *aChannel, rv::ParDecay, 0);
        rv::TakeSeedRange(FXPreDelay, *aChannel, rv::ParPreDelay, 0);
        rv::TakeSeedRange(FXHiDampFreq, *aChannel, rv::ParHiDamp, 0);
        rv::TakeSeedRange(FXLoPassFreq, *aChannel, rv::ParFilter, 0);
        rv::TakeSeedRange(FXHiPassFreq, *aChannel, rv::ParFilter, 1);
    }
    TFXChannelForm::SetChannel(aChannel);
    // One leg shows the left meter alone; a StereoMode of 2 shows the right one as well.
    if (aChannel) RightInputMeter->SetVisible(aChannel->DataRec.StereoMode > 1);
}

std::array<std::pair<tRotary32*, tPXButton32*>, 7> TFXfReverbForm::ReverbRow() {
    // The index is the column number, and the derived panels rely on it when they replace entries:
    // 0 is early reflections, 4 is hi damping and 5 is decay. Moving a column in the constructor
    // means moving it here too.
    return {{{FXERlevel, nullptr},
             {FXPreDelay, nullptr},
             {FXHiPassFreq, nullptr},
             {FXLoPassFreq, nullptr},
             {FXHiDampFreq, nullptr},
             {FXReverbDecay, nullptr},
             {FXMix, nullptr}}};
}

void TFXfReverbForm::AssignModuleControllers(int32_t Surface) {
    TFXChannelForm::AssignModuleControllers(Surface);
    const auto row = ReverbRow();
    AssignSurfaceRow1(Surface, {row.begin(), row.end()});
    // The graph opens by itself here when it is marked visible globally and this panel has none
    // yet. Variants that hide the graph button are kept out by the Visible test, so hiding the
    // button is enough to switch the graph off for them.
    if (nWS != 0 && Channel && ReverbGraphicsGlobals().ReverbGraphVisible && ViewGraphButton->Visible() &&
        !GraphicsForm)
        CreateGraphicsForm();
    if (GraphicsForm) {
        // A window that is already open follows the panel to its present channel instead of being
        // made again.
        if (ViewGraphButton->Visible()) GraphicsForm->SetChannel(Channel);
        else CloseGraphicsForm();
    }
}

void TFXfReverbForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) {
    Texts[1].clear();
    Texts[2].clear();
    // An unknown parameter leaves the first text and the colour as the caller passed them, so
    // derived panels can name their own parameters and leave the rest to this method.
    switch (rv::ParameterOf(ControlID)) {
    case rv::ParMix: rv::Name(Texts, Colour, "DRY WET", FXMix->Color()); break;
    case rv::ParPreDelay: rv::Name(Texts, Colour, "PRE-DELAY", FXPreDelay->Color()); break;
    case rv::ParDecay: rv::Name(Texts, Colour, "DECAY", FXReverbDecay->Color()); break;
    case rv::ParFilter:
        if (rv::BandOf(ControlID) == 0) rv::Name(Texts, Colour, "HI FILTER", FXLoPassFreq->Color());
        else rv::Name(Texts, Colour, "LO FILTER", FXHiPassFreq->Color());
        break;
    case rv::ParERLevel: rv::Name(Texts, Colour, "EARLY REFLECT", FXERlevel->Color()); break;
    case rv::ParHiDamp: rv::Name(Texts, Colour, "HI DAMPING", FXHiDampFreq->GradColour()); break;
    default: break;
    }
}

void TFXfReverbForm::ControllerChange(TObject* Sender) {
    // The inherited handler can end with this panel destroyed. The token is taken beforehand and
    // tested afterwards, because reading GraphicsForm in a destroyed panel would be invalid.
    const std::weak_ptr<bool> alive = AliveToken();
    TChannelForm::ControllerChange(Sender);
    if (alive.expired()) return;
    if (GraphicsForm) GraphicsForm->ControllerChange(dynamic_cast<TControl*>(Sender));
}

void TFXfReverbForm::FXControllerValueChange(TObject* Sender) {
    if (GraphicsForm) GraphicsForm->ControllerChange(dynamic_cast<TControl*>(Sender));
}

void TFXfReverbForm::RotaryValueChange(TObject* Sender) {
    TFXChannelForm::RotaryValueChange(Sender);
    // A turn of a rotary reaches the graph from here as well as from the rotary's own
    // OnValueChange, in both cases after the panel has its new value. Without a window nothing
    // happens.
    FXControllerValueChange(Sender);
}

void TFXfReverbForm::FXPreDelayReadoutValueChange(TObject*) { SetReadout(*FXPreDelayReadout, FXPreDelayReadoutLabel); }

void TFXfReverbForm::FXHiPassFreqReadoutValueChange(TObject*) {
    SetReadout(*FXHiPassFreqReadout, FXHiPassFreqReadoutLabel);
}

void TFXfReverbForm::FXLoPassFreqReadoutValueChange(TObject*) {
    SetReadout(*FXLoPassFreqReadout, FXLoPassFreqReadoutLabel);
}

void TFXfReverbForm::FXHiDampFreqReadoutValueChange(TObject*) {
    SetReadout(*FXHiDampFreqReadout, FXHiDampFreqReadoutLabel);
}

void TFXfReverbForm::CreateGraphicsForm() {
    // The window can also be opened from AssignModuleControllers without a touch, so the button is
    // set here to match it.
    ViewGraphButton->SetValue(1);
    auto* w = CreateForm<TReverbGraphicsForm>(Parent(), ViewGraphButton, this);
    // Stored before Show and SetChannel, so that a call back into the panel during either finds
    // this window and does not create a second one.
    GraphicsForm = w;
    w->SetVarPointer(&GraphicsForm);
    if (Parent()) w->SetParent(Parent());
    w->Show();
    w->SetChannel(Channel);
}

void TFXfReverbForm::ViewGraphButtonChange(TObject*) {
    // Read before anything is closed, so the touch still decides even if closing a window changes
    // the button.
    const int32_t v = ViewGraphButton->Value();
    CloseGraphicsForm();
    auto& forms = ReverbGraphicsGlobals().ReverbGraphicsForms;
    // A different panel may have its graph open under the same nWS; that one is closed too, so
    // that one graph at most remains there. Index 0 is left out and the size test guards the
    // array. As in CloseGraphicsForm, an entry unchanged after Close means the window still has to
    // be freed.
    if (nWS != 0 && nWS < forms.size())
        if (TReverbGraphicsForm* other = forms[nWS]) {
            other->Close();
            if (forms[nWS] == other) other->Free();
        }
    ReverbGraphViewCommand(0, v, true);
    // With 0 the work ends at the closed windows; with 1 a new window is made even if this panel
    // had one open before.
    if (v != 0) CreateGraphicsForm();
}

// ==== NonLin ====

TFXfNonLinForm::TFXfNonLinForm(TComponent* AOwner) : TFXfReverbForm(AOwner) {
    SetName("FXfNonLinForm");
    // Frees columns 5, 0 and 4. This has to come before the size controls below, which are placed
    // in column 4 and would otherwise be hidden along with hi damping.
    for (tRotary32* r : {FXReverbDecay, FXERlevel, FXHiDampFreq}) HideColumn(r);
    ViewGraphButton->SetVisible(false);
    RightInputMeter->SetVisible(true);
    NamedCaption("FXNonLinSizeLabel", "size", 4, 18);
    FXNonLinSize = FXRotary("FXNonLinSize", 4, rv::ParDiffuserSize, 0, 0.5f, 1.5f, cv_Log2);
    FXNonLinSize->OnValueChange = [this](TObject* S) { FXControllerValueChange(S); };
    TightLabel = FXCaption("TightLabel", "tight", ColumnLeft(4) + 2, 66, 30);
    FloppyLabel = FXCaption("FloppyLabel", "floppy", ColumnLeft(4) + 40, 66, 40);
}

void TFXfNonLinForm::AssignModuleControllers(int32_t Surface) {
    TFXfReverbForm::AssignModuleControllers(Surface);
    auto row = ReverbRow();
    // The inherited call has passed the full row, including rotaries this panel hides. The row is
    // passed again with columns 0 and 5 empty and the size rotary in column 4, so that no hidden
    // rotary stays on the surface.
    row[0].first = nullptr;
    row[4].first = FXNonLinSize;
    row[5].first = nullptr;
    AssignSurfaceRow1(Surface, {row.begin(), row.end()});
}

void TFXfNonLinForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) {
    // The panel's own parameter is handled here and all others go to the full panel, which clears
    // the last two texts itself.
    if (rv::ParameterOf(ControlID) != rv::ParDiffuserSize) {
        TFXfReverbForm::GetControllerLCDText(ControlID, Texts, Colour);
        return;
    }
    Texts[1].clear();
    Texts[2].clear();
    rv::Name(Texts, Colour, "SIZE", FXNonLinSize->Color());
}

TFXfNonLinThickForm::TFXfNonLinThickForm(TComponent* AOwner) : TFXfNonLinForm(AOwner) {
    SetName("FXfNonLinThickForm");
    TightLabel->SetVisible(false);
    FloppyLabel->SetVisible(false);
    // Re-aims the inherited size rotary from the diffuser size, 27, to the tank size, 16. The band
    // bits stay zero. The text lookup below must test the same parameter, or the surface would not
    // name this rotary.
    FXNonLinSize->MessageHeader = uint32_t{mtFX} << 8 | rv::ParTankSize;
    // From 0.5 to 1.5 the minimum drops to 0.1 first and the maximum then to 1.0, so the range
    // stays valid between the two calls.
    FXNonLinSize->SetCurveMin(0.1f);
    FXNonLinSize->SetCurveMax(1.0f);
}

void TFXfNonLinThickForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts,
                                               uint32_t& Colour) {
    if (rv::ParameterOf(ControlID) != rv::ParTankSize) {
        TFXfNonLinForm::GetControllerLCDText(ControlID, Texts, Colour);
        return;
    }
    Texts[1].clear();
    Texts[2].clear();
    rv::Name(Texts, Colour, "SIZE", FXNonLinSize->Color());
}

// ==== Reverse ambience ====

TFXfNonLinReverseForm::TFXfNonLinReverseForm(TComponent* AOwner) : TFXfReverbForm(AOwner) {
    SetName("FXfNonLinReverseForm");
    // Only columns 0 and 4 are freed. Decay stays in use here, which is why
    // AssignModuleControllers below leaves entry 5 of the row alone.
    for (tRotary32* r : {FXERlevel, FXHiDampFreq}) HideColumn(r);
    ViewGraphButton->SetVisible(false);
    RightInputMeter->SetVisible(true);
    NamedCaption("FXModDepthLabel", "swirl", 4, 18);
    FXModDepth = FXRotary("FXModDepth", 4, rv::ParSwirl, 0, 0, 100, cv_Lin);
    FXModDepth->OnValueChange = [this](TObject* S) { FXControllerValueChange(S); };
    FXModDepthReadout = FXReadout("FXModDepthReadout", 4, rv::ParSwirl, 0);
    FXUnitLabel("FXModDepthReadoutLabel", 4, "%");
}

void TFXfNonLinReverseForm::AssignModuleControllers(int32_t Surface) {
    TFXfReverbForm::AssignModuleControllers(Surface);
    auto row = ReverbRow();
    row[0].first = nullptr;
    row[4].first = FXModDepth;
    AssignSurfaceRow1(Surface, {row.begin(), row.end()});
}

void TFXfNonLinReverseForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts,
                                                 uint32_t& Colour) {
    if (rv::ParameterOf(ControlID) != rv::ParSwirl) {
        TFXfReverbForm::GetControllerLCDText(ControlID, Texts, Colour);
        return;
    }
    Texts[1].clear();
    Texts[2].clear();
    rv::Name(Texts, Colour, "SWIRL", FXModDepth->Color());
}

// ==== Kick and non-linear ambience ====

TFXfNonLinKickForm::TFXfNonLinKickForm(TComponent* AOwner) : TFXfNonLinKickForm(AOwner, false) {}

// With early reflections every other column moves one to the right: pre-delay, size and mix take
// columns 1 to 3 instead of 0 to 2. The early reflections controls are made only in that case, so
// code shared by both variants must not touch them.
TFXfNonLinKickForm::TFXfNonLinKickForm(TComponent* AOwner, bool WithEarlyReflections) : TFXChannelForm(AOwner) {
    SetName("FXfNonLinKickForm");
    const int32_t first = WithEarlyReflections ? 1 : 0;
    SetControlColumns(first + 3);
    FXtypeLabel->SetCaption("reverb");
    InputMeter = FXMeter("InputMeter", 398, ParInputMeter);
    RightInputMeter = FXMeter("RightInputMeter", 408, ParRightInputMeter);
    if (WithEarlyReflections) {
        FXCaption("FXERLabel", "early reflect", ColumnLeft(0) + 6, 18, 76);
        FXERlevel = FXRotary("FXERlevel", 0, rv::ParERLevel, 0, -150, 0, cv_Log10);
        FXERReadout = FXReadout("FXERReadout", 0, rv::ParERLevel, 0);
        FXUnitLabel("FXERReadoutLabel", 0, "dB");
    }
    FXCaption("FXPreDelayLabel", "pre-delay", ColumnLeft(first) + 6, 18, 76);
    FXPreDelay = FXRotary("FXPreDelay", first, rv::ParPreDelay, 0, 0, 0.2f, cv_RevLog10);
    FXPreDelayReadout = FXReadout("FXPreDelayReadout", first, rv::ParPreDelay, 0);
    FXPreDelayReadout->OnValueChange = [this](TObject* S) { FXPreDelayReadoutValueChange(S); };
    FXPreDelayReadoutLabel = FXUnitLabel("FXPreDelayReadoutLabel", first, "mS");
    FXCaption("FXNonLinSizeLabel", "size", ColumnLeft(first + 1) + 6, 18, 76);
    FXNonLinSize = FXRotary("FXNonLinSize", first + 1, rv::ParKickSize, 0, 0.6f, 1.5f, cv_Log2);
    FXCaption("FXMixLabel", "mix", ColumnLeft(first + 2) + 6, 18, 76);
    FXMix = FXRotary("FXMix", first + 2, rv::ParMix, 0, 0, 100, cv_Lin);
    FXMixReadout = FXReadout("FXMixReadout", first + 2, rv::ParMix, 0);
    FXUnitLabel("FXMixReadoutLabel", first + 2, "%");
}

void TFXfNonLinKickForm::AssignModuleControllers(int32_t Surface) {
    TFXChannelForm::AssignModuleControllers(Surface);
    // The first place stays empty in both variants, so pre-delay, size and mix keep the same
    // surface places even where the screen shows them in columns 0 to 2.
    AssignSurfaceRow1(Surface, {{nullptr, nullptr}, {FXPreDelay, nullptr}, {FXNonLinSize, nullptr}, {FXMix, nullptr}});
}

void TFXfNonLinKickForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts,
                                              uint32_t& Colour) {
    Texts[1].clear();
    Texts[2].clear();
    switch (rv::ParameterOf(ControlID)) {
    case rv::ParMix: rv::Name(Texts, Colour, "DRY WET", FXMix->Color()); break;
    case rv::ParKickSize: rv::Name(Texts, Colour, "SIZE", FXNonLinSize->Color()); break;
    case rv::ParPreDelay: rv::Name(Texts, Colour, "PRE-DELAY", FXPreDelay->Color()); break;
    default: break;
    }
}

void TFXfNonLinKickForm::FXPreDelayReadoutValueChange(TObject*) {
    SetReadout(*FXPreDelayReadout, FXPreDelayReadoutLabel);
}

TFXfNonLinAmbienceForm::TFXfNonLinAmbienceForm(TComponent* AOwner) : TFXfNonLinKickForm(AOwner, true) {
    SetName("FXfNonLinAmbienceForm");
    // The size rotary is re-aimed from parameter 12 to 27 and its minimum lowered from 0.6 to 0.5,
    // with the maximum left at 1.5. The two captions go to column 2, where size sits once early
    // reflections has taken column 0.
    FXNonLinSize->MessageHeader = uint32_t{mtFX} << 8 | rv::ParDiffuserSize;
    FXNonLinSize->SetCurveMin(0.5f);
    FXPreDelay->SetCurveMax(0.5f);
    FXCaption("TightLabel", "tight", ColumnLeft(2) + 2, 66, 30);
    FXCaption("FloppyLabel", "floppy", ColumnLeft(2) + 40, 66, 40);
}

void TFXfNonLinAmbienceForm::AssignModuleControllers(int32_t Surface) {
    TFXfNonLinKickForm::AssignModuleControllers(Surface);
    // Fills the first place, which the inherited call passed as empty, with the early reflections
    // rotary.
    AssignSurfaceRow1(Surface, {{FXERlevel, nullptr}});
}

void TFXfNonLinAmbienceForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts,
                                                  uint32_t& Colour) {
    // The inherited lookup runs first and clears the last two texts. It does not know the two
    // parameters below, so they are added afterwards without overwriting a name it has set.
    TFXfNonLinKickForm::GetControllerLCDText(ControlID, Texts, Colour);
    switch (rv::ParameterOf(ControlID)) {
    case rv::ParDiffuserSize: rv::Name(Texts, Colour, "SIZE", FXNonLinSize->Color()); break;
    case rv::ParERLevel: rv::Name(Texts, Colour, "EARLY REFLECT", FXERlevel->Color()); break;
    default: break;
    }
}

} // namespace zx
