#include "channel_forms/forms/BussChannelSetup.h"

#include <algorithm>
#include <string>

#include "channel_forms/forms/ChannelRoutingCalls.h"

#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Module.h"
#include "foundation/ResponseCurves.h"
#include "foundation/SocketMap.h"
#include "modules/InputModules.h"
#include "platform/Timers.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/StripFormCalls.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr uint8_t BussTrimModule = 11;
constexpr uint8_t IdentParameter = 56;
// Socket IDs above this (socket ports 28 and up) carry a listen safe switch.
constexpr uint32_t ListenSafeRoutes = 0x1BFFFFFF;

// Parameter, module and band of the form's channel.
constexpr uint32_t Binding(uint8_t Parameter, uint8_t Band) {
    return uint32_t{Band} << 16 | uint32_t{BussTrimModule} << 8 | Parameter;
}

template <class T>
T* Bound(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top, int32_t Width,
         int32_t Height, uint32_t Header) {
    T* c = MakeControl<T>(Form, Name, Caption, Left, Top, Width, Height);
    c->MessageHeader = Header;
    return c;
}

} // namespace

TBussChannelSetupForm::TBussChannelSetupForm(TComponent* AOwner) : TChannelForm(AOwner) {
    // The panel's keys and controls take touches.
    AllowButtonTouch = true;
    AllowFaderTouch = true;
    SetName("BussChannelSetupForm");
    SetBounds(0, 0, 162, 600);

    MergeImage = MakeControl<tPXBevel32>(this, "MergeImage", "", 4, 29, 76, 74);
    MergeGain = Bound<tRotary32>(this, "MergeGain", "", 8, 33, 44, 44, Binding(1, 1));
    // The range first: a curve type is only taken over a range.
    MergeGain->SetCurveMin(-150.0f);
    MergeGain->SetCurveMax(10.0f);
    MergeGain->SetCurveType(cv_Log10);
    MergeGain->SetCurvedTrack(true);
    // The second glyph draws the knob as driven by a surface rotary or the encoder.
    MergeGain->SetNumGlyphs(2);
    MergeGain->OnChange = [this](TObject* S) { ControllerChange(S); };
    MergeGain->OnValueChange = [this](TObject* S) { MergeGainValueChange(S); };
    MergeGainReadout = Bound<tPXLabel32>(this, "MergeGainReadout", "0.0", 8, 80, 40, 16, Binding(1, 1));
    MergeOnButton = Bound<tPXButton32>(this, "MergeOnButton", "on", 54, 36, 24, 20, Binding(14, 0));
    MergeOnButton->SetLatching(true);
    MergeOnButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    auto* mergeLabel = MakeControl<tPXLabel32>(this, "MergeLabel", "merge", 54, 60, 24, 14);
    // A touch anywhere in the merge section acts on the readout.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{MergeGain, MergeOnButton, mergeLabel}) c->TouchRect = {};
    MergeGainReadout->TouchRect = MergeImage->BoundsRect();
    MergeGainReadout->OnTouch = [this](TObject* S) { MergeGainReadoutTouch(S); };

    MergeBevel = MakeControl<tPXBevel32>(this, "MergeBevel", "", 80, 29, 78, 74);
    auto socketButton = [this](const char* Name, const std::string& Caption, int32_t Top, uint8_t Code) {
        auto* b = Bound<tPXButton32>(this, Name, Caption, 84, Top, 70, 13, Binding(Code, 1));
        b->SetLatching(true);
        b->SetVisible(false);
        b->OnChange = [this](TObject* S) { ControllerChange(S); };
        return b;
    };
    LineMicButton2 = socketButton("LineMicButton2", "Line|Mic", 32, 129);
    LineMicButton2->OnChange = [this](TObject* S) {
        ControllerChange(S);
        if (Channel) SetSocketButtons(static_cast<uint32_t>(Channel->DataRec.AltInputRoute),
                                      PhantomButton2, InputPadButton2, SRCButton2, LineMicButton2);
    };
    PhantomButton2 = socketButton("PhantomButton2", "+48V", 46, 131);
    SRCButton2 = socketButton("SRCButton2", "SRC off|SRC on", 60, 132);
    InputPadButton2 = socketButton("InputPadButton2", "-20dB", 74, 137);
    ListenSafeButton2 = socketButton("ListenSafeButton2", "listen safe", 88, 128);

    MergeInputButton = MakeControl<tPXButton32>(this, "MergeInputButton", "merge input", 4, 8, 62, 16);
    MergeInputButton->HelpContext = static_cast<int32_t>(Binding(0, 1));
    MergeInputButton->SetLatching(true);
    MergeInputButton->OnChange = [this](TObject* S) { RoutingButtonChange(S); };
    AltInputRouteLabel = Bound<tPXLabel32>(this, "AltInputRouteLabel", "none", 68, 8, 90, 16, Binding(0, 1));
    AltInputRouteLabel->OnValueChange = [this](TObject* S) { AltInputRouteLabelValueChange(S); };

    IdentBevel = MakeControl<tPXBevel32>(this, "IdentBevel", "", 4, 106, 154, 44);
    MakeControl<tPXLabel32>(this, "IdentLabel", "ident", 8, 108, 40, 14);
    MakeControl<tPXLabel32>(this, "PressLabel", "press", 8, 122, 40, 12);
    MakeControl<tPXLabel32>(this, "HoldLabel", "hold", 8, 134, 40, 12);
    auto identButton = [this](const char* Name, const char* Caption, int32_t Left) {
        auto* b = Bound<tPXButton32>(this, Name, Caption, Left, 114, 44, 28, Binding(IdentParameter, 0));
        b->SetLatching(true);
        b->OnTouch = [this](TObject* S) { IdentButtonTouch(S); };
        b->OnRelease = [this](TObject* S) { IdentButtonRelease(S); };
        b->OnValueChange = [this](TObject* S) { IdentButtonValueChange(S); };
        return b;
    };
    IdentButton = identButton("IdentButton", "tone", 50);
    MakeControl<tPXLabel32>(this, "AndLabel", "&", 97, 122, 10, 12);
    NoiseButton = identButton("NoiseButton", "noise", 110);

    DelayImage = MakeControl<tPXBevel32>(this, "DelayImage", "", 4, 154, 154, 80);
    TubeBackImage = MakeControl<tPXBevel32>(this, "TubeBackImage", "", 4, 238, 154, 70);

    PopupTimer->OnTimer = [this](TObject* S) {
        PopupTimerEvent(S);
        // The ident's hold count runs on the same timer, which the pop-ups stop when theirs end.
        if (IdentTimeCount > 0) PopupTimer->SetEnabled(true);
        IdentTimerEvent(S);
    };
}

TBussChannelSetupForm::~TBussChannelSetupForm() = default;

void TBussChannelSetupForm::SetChannel(tChannel* aChannel) {
    IdentTimeCount = 0;
    // A rotary row the merge level held goes back to its strip, on another channel as on a
    // close (which leaves the panel without one): the knob it drove no longer stands for it.
    if (AuxRotaryAssignedTo == 1) {
        AuxRotaryAssignedTo = 0;
        if (const int32_t strip = RotaryStrip(); strip > 0) UnassignAuxRows(nWS, 1, strip, strip);
    }
    AuxRotaryAssignedTo = 0;
    PopupTimer->SetEnabled(false);
    TChannelForm::SetChannel(aChannel);
    if (!Channel) return;
    AltInputRouteLabelValueChange(AltInputRouteLabel);
    LabelIdentButton();
    IdentButtonValueChange(IdentButton);
}

void TBussChannelSetupForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (RoutingForm) RoutingForm->Close();
    TChannelForm::FormClose(Sender, Action);
}

void TBussChannelSetupForm::AltInputRouteLabelValueChange(TObject*) {
    tController* k = AltInputRouteLabel->TagController;
    if (!k) return;
    std::string text = GetStringValue(*k, false, k->OutputValue).str();
    if (text.size() > 31) text.resize(31);
    AltInputRouteLabel->SetCaption(text.empty() ? "none" : text);
    const auto route = static_cast<uint32_t>(SingleBits(k->OutputValue));
    if (RoutingForm && RoutingController == k)
        ChannelRoutingCalls().SetRoutingFormRoute(*RoutingForm, static_cast<int32_t>(route));
    if (!MergeImage->Visible()) return;
    SetSocketButtons(route, PhantomButton2, InputPadButton2, SRCButton2, LineMicButton2);
    ListenSafeButton2->SetVisible(route > ListenSafeRoutes);
}

void TBussChannelSetupForm::LabelIdentButton() {
    uint8_t ident = 255;
    if (Channel && Channel->Count() > 0)
        if (auto* input = dynamic_cast<tGenericInputModule*>(Channel->Items(0))) ident = input->GetPreferredIdent();
    IdentButton->SetCaption(ident == 255 ? "tone" : StereoIDName(ident));
}

tController* TBussChannelSetupForm::IdentController() const { return IdentButton->TagController; }

void TBussChannelSetupForm::IdentButtonTouch(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    tController* k = b->TagController;
    if (!k || !k->SecurityCheck(nWS)) {
        b->SetValue(k && k->OutputValue == (b == NoiseButton ? 2 : 1) ? 1 : 0);
        return;
    }
    if (b->Value() != 0) {
        if (k->OutputValue != 0) {
            // An ident runs: the other button switches between tone and noise at once.
            UpdateController(*k, b == NoiseButton ? 2.0f : 1.0f);
            IdentButton->SetValue(b == IdentButton ? 1 : 0);
            NoiseButton->SetValue(b == NoiseButton ? 1 : 0);
        } else {
            b->SetValue(0);
            IdentTimeCount = 2;
            PopupTimer->SetEnabled(true);
        }
    } else {
        // Off ends the ident.
        UpdateController(*k, 0.0f);
    }
}

void TBussChannelSetupForm::IdentTimerEvent(TObject*) {
    if (IdentTimeCount <= 0) return;
    if (--IdentTimeCount > 0) return;
    const bool tone = IdentButton->TouchCount > 0, noise = NoiseButton->TouchCount > 0;
    if (!tone && !noise) return;
    PopupTimer->SetEnabled(false);
    if (tController* k = IdentController()) UpdateController(*k, tone ? 1.0f : 2.0f);
    IdentButtonValueChange(IdentButton);
}

void TBussChannelSetupForm::IdentButtonRelease(TObject*) {
    if (IdentTimeCount <= 0) return;
    // Let go before the ident started.
    IdentTimeCount = 0;
    PopupTimer->SetEnabled(false);
    ShowIdentMessage();
}

void TBussChannelSetupForm::ShowIdentMessage() {
    ShowWarning("Buss Identification\r\nTo replace this output with signal identification tones,\r\n"
                "press and hold the Ident button",
                nWS);
}

void TBussChannelSetupForm::IdentButtonValueChange(TObject*) {
    tController* k = IdentController();
    const float v = k ? k->OutputValue : 0.0f;
    if (IdentButton->Value() != (v == 1 ? 1 : 0)) IdentButton->SetValue(v == 1 ? 1 : 0);
    if (NoiseButton->Value() != (v == 2 ? 1 : 0)) NoiseButton->SetValue(v == 2 ? 1 : 0);
}

// ---- The merge input route ----


// ---- The merge level on the surface ----

int32_t TBussChannelSetupForm::RotaryStrip() const { return nStrip == 12 ? 11 : nStrip <= 11 ? nStrip : 0; }

void TBussChannelSetupForm::MergeGainReadoutTouch(TObject*) {
    if (UsesTouchTurn) {
        tTouchTurnerCalls& turner = TouchTurnerCalls();
        if (turner.TouchTurnerControl() == MergeGain) {
            turner.TouchTurnerRelease(this);
            return;
        }
        const auto colour = static_cast<uint32_t>(MergeGain->GradColour());
        turner.TouchTurnerAssignRotary(MergeGain, MergeOnButton, colour);
        turner.TouchTurnerSetLCDColour(Channel ? Channel->DataRec.Title.str() : std::string(), "MERGE", "ON/OFF",
                                       "GAIN", colour);
        return;
    }
    const int32_t strip = RotaryStrip();
    if (MergeGain->GlyphIndex() != 0) {
        // Held: row 1 goes back to the strip there (unbound when the strip has no form).
        AuxRotaryAssignedTo = 0;
        if (strip > 0) UnassignAuxRows(nWS, 1, strip, strip);
    } else {
        AuxRotaryAssignedTo = 1;
        AssignRow(1);
    }
    DisplayRotaryAssignment();
}

void TBussChannelSetupForm::AssignRowControllers(int32_t Surface, int32_t Row) {
    const int32_t strip = RotaryStrip();
    if (Row == 1 && AuxRotaryAssignedTo == 1 && strip > 0) {
        tSurface* surface = GlobalSurface();
        tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
        if (section) {
            tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(Row, strip), MergeOnButton);
            tSurfaceAssigner::AssignRotary(section->GetChannelRotary(Row, strip), MergeGain);
        }
        StripFormCalls().AssignStripRow(Surface, strip + 1, 1);
    }
    TChannelForm::AssignRowControllers(Surface, Row);
    DisplayRotaryAssignment();
}

void TBussChannelSetupForm::MergeGainValueChange(TObject*) {
    if (!UsesTouchTurn) return;
    tController* k = MergeGain->TagController;
    // Positions are compared, so that a value the controller wrote into the knob is not sent back
    // rounded to the knob's steps.
    if (k && MergeGain->Value() != MergeGain->GetCurveValueIndex(k->NextValue)) ControllerChange(MergeGain);
}

void TBussChannelSetupForm::DisplayRotaryAssignment() {
    tController* merge = MergeGain->TagController;
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface && nWS != 0 ? surface->GetChannelSection(nWS) : nullptr;
    const int32_t strip = RotaryStrip();
    bool held = false;
    for (int32_t row = 1; row <= 2 && section && merge && strip > 0 && !held; ++row) {
        tSurfaceRotary* rotary = section->GetChannelRotary(row, strip);
        auto* bound = rotary ? dynamic_cast<tIndicator32*>(rotary->Bound<TControl>()) : nullptr;
        held = bound && bound->TagController == merge;
    }
    MergeGain->SetGlyphIndex(held ? 1 : 0);
}

} // namespace zx
