/*
 * Builds and runs the touch-screen view for the tube model of the pre-amp, with a drive knob, six
 * mode keys and the parts shared with the other pre-amp view. The constructor makes the controls,
 * which FormCreate then sets up, and SetChannel hands binding to the routine both views use. The
 * mode lives in one hidden button: a pressed key writes its number there, the hidden button is
 * sent on as the changed control, and the six keys and their surface lamps are redrawn from its
 * value.
 */
#include "expanded_forms/forms/VantleTubesExpanded.h"

#include <cmath>

#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/Globals_ControlIDs.h"
#include "modules/ResponseSeeds.h"
#include "platform/widgets/StdCtrls.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// These sit in the low byte of a message header, with the module type from bit 8 up, so a cast to
// uint8_t gives the parameter back.
constexpr uint8_t TbParTubeDrive = 27, TbParTubeMode = 69;
// The index is the mode's value, so the order must match Mode1Button to Mode6Button: "distortion"
// is mode 3, on Mode4Button.
constexpr const char* TbModeCaptions[6] = {"odd harm", "even harm", "overdrive", "distortion", "crunch", "hi distortion"};
// The mode buttons' row and the surface strip of mode 0's switch.
constexpr int32_t TbModeLeft = 214, TbModeStep = 70, TbModeTop = 62, TbFirstModeStrip = 6;

constexpr uint32_t TbPreAmp(uint8_t Parameter) { return uint32_t{Parameter} | uint32_t{mtTamblorPreAmp} << 8; }

tPXButton32* TubeKey(TForm* Form, const std::string& Name, int32_t L, int32_t T_, int32_t W) {
    tPXButton32* b = MakeButton(Form, Name, "", L, T_, W, 20, true);
    b->SetGlyphShared(false);
    b->SetColor(0x404040);
    b->SetBorderSize(1);
    b->Font().SetColor(clWhite);
    b->SetNumGlyphs(2);
    b->SetActiveColour(0x00D0FF);
    b->SetAlignment(taCenter);
    return b;
}

// The touch rectangle is emptied so that a caption claims no touch area beside the keys and knobs.
tPXLabel32* TubeCaption(TForm* Form, const std::string& Name, const char* Text, int32_t L, int32_t T_, int32_t W) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Text, L, T_, W, 10);
    l->SetColor(clNone);
    l->Font().SetColor(clSilver);
    l->Font().SetSize(7);
    l->SetBorderSize(0);
    l->TouchRect = {};
    return l;
}

} // namespace

TVantleTubesForm::TVantleTubesForm(TComponent* AOwner) : TVantleExpandedForm(AOwner) {
    SetName("VantleTubesForm");
    // The form goes in twice, as the owner of the controls and as the holder of the shared
    // pointers. FormCreate relies on PreAmpOutputLevel being set by then.
    CreatePreAmpParts(*this, *this);
    VantleTypeLabel->SetCaption("Tamblor Tubes");
    VantleTypeButton->SetVisible(false);
    VantleTypeButton->OnChange = [this](TObject* S) { VantleTypeButtonChange(S); };
    VantleGateTypeButton = TubeKey(this, "VantleGateTypeButton", 121, 7, 40);
    VantleGateTypeButton->SetCaption("type");
    VantleGateTypeButton->SetNumGlyphs(1);
    VantleGateTypeButton->OnChange = [this](TObject* S) { VantleTypeButtonChange(S); };

    PreAmpTubeDrive = MakeControl<tRotary32>(this, "PreAmpTubeDrive", "", 140, 48, 28, 28);
    PreAmpTubeDrive->SetColor(clNone);
    PreAmpTubeDrive->SetCurveMin(0);
    PreAmpTubeDrive->SetCurveMax(1);
    PreAmpTubeDrive->SetCurveType(cv_Lin);
    PreAmpTubeDrive->MessageHeader = TbPreAmp(TbParTubeDrive);
    PreAmpTubeDrive->OnChange = [this](TObject* S) { ControllerChange(S); };
    TubeDriveReadout = MakeControl<tPXLabel32>(this, "TubeDriveReadout", "", 130, 78, 28, 12);
    TubeDriveReadout->SetColor(clNone);
    TubeDriveReadout->Font().SetColor(clWhite);
    TubeDriveReadout->Font().SetSize(7);
    TubeDriveReadout->SetAlignment(taRightJustify);
    TubeDriveReadout->SetBorderSize(0);
    TubeDriveReadout->MessageHeader = TbPreAmp(TbParTubeDrive);
    TubeDriveReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    TubeCaption(this, "TubeDriveLabel", "drive", 134, 37, 40)->SetAlignment(taCenter);

    tPXButton32** modes[6] = {&Mode1Button, &Mode2Button, &Mode3Button, &Mode4Button, &Mode5Button, &Mode6Button};
    for (int32_t k = 0; k < 6; ++k) {
        // Key and caption share a centre: for k = 0 the key spans 214 to 236 and the caption 200
        // to 250, both centred on 225.
        const int32_t left = TbModeLeft + k * TbModeStep;
        tPXButton32* b = TubeKey(this, "Mode" + std::to_string(k + 1) + "Button", left, TbModeTop, 22);
        // HelpContext carries the key's mode number, which ModeButtonChange reads back.
        b->HelpContext = k;
        b->OnChange = [this](TObject* S) { ModeButtonChange(S); };
        *modes[k] = b;
        TubeCaption(this, "Mode" + std::to_string(k + 1) + "Label", TbModeCaptions[k], left - 14, 50, 50)
            ->SetAlignment(taCenter);
    }
    // Never shown or enabled, this button holds the mode from 0 to 5 and carries the parameter's
    // message header, which the six visible keys lack.
    TubeModeButton = MakeButton(this, "TubeModeButton", "", 48, 0, 13, 13, false);
    TubeModeButton->SetNumGlyphs(6);
    TubeModeButton->SetCurveMax(5);
    TubeModeButton->MessageHeader = TbPreAmp(TbParTubeMode);
    TubeModeButton->SetVisible(false);
    TubeModeButton->SetEnabled(false);
    TubeModeButton->ValueAltersText = false;
    TubeModeButton->OnValueChange = [this](TObject* S) { ModeButtonValueChange(S); };
}

TVantleTubesForm::~TVantleTubesForm() = default;

std::array<tPXButton32*, 6> TVantleTubesForm::ModeButtons() const {
    return {Mode1Button, Mode2Button, Mode3Button, Mode4Button, Mode5Button, Mode6Button};
}

// Curves, module type and model type are set before the base's FormCreate runs; the meter scales
// are made after it.
void TVantleTubesForm::FormCreate(TObject* Sender) {
    PreAmpTubeDrive->SetCurvedTrack(true);
    PreAmpOutputLevel->SetCurveType(cv_Custom);
    PreAmpOutputLevel->SetResponseCurve(*ResponseSeedOf(rsPreampOutputKnob));
    ModuleType = mtTamblorPreAmp;
    ModelType = 1;
    TVantleExpandedForm::FormCreate(Sender);
    CreatePreAmpMeterScales(*this);
}

void TVantleTubesForm::FormClose(TObject* Sender, TCloseAction& Action) {
    ClearPreAmpSlot(*this);
    TVantleExpandedForm::FormClose(Sender, Action);
}

// The result, false when the view closed for the other model, can be dropped because nothing here
// runs afterwards.
void TVantleTubesForm::SetChannel(tChannel* aChannel) { SetPreAmpViewChannel(*this, *this, aChannel, true); }

void TVantleTubesForm::AssignModuleControllers(int32_t aWS) {
    if (UsesTouchTurn) return;
    // Strips 4 to 12.
    const tRowColumn columns[] = {
        {nullptr, VantleOnButton},      {},
        {PreAmpTubeDrive, Mode1Button}, {nullptr, Mode2Button},
        {nullptr, Mode3Button},         {nullptr, Mode4Button},
        {nullptr, Mode5Button},         {PreAmpOutputLevel, Mode6Button},
        {},
    };
    // The third entry is strip 6, which TbFirstModeStrip must match; the six modes then run on to
    // strip 11, shared with the output level knob.
    AssignRowColumns(aWS, 1, 3, columns);
}

// Whichever rotary is asked about, the answer is the on key, or null while no channel is bound.
tIndicator32* TVantleTubesForm::GetAssociatedButton(uint32_t) { return Channel ? VantleOnButton : nullptr; }

void TVantleTubesForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t&) {
    Texts[0] = "TAMBLOR TUBE";
    if (std::string t = PreAmpRotaryText(static_cast<uint8_t>(ControlID), true); !t.empty()) Texts[1] = t;
    Texts[2] = "ON/OFF";
}

void TVantleTubesForm::VantleUndoButtonChange(TObject*) {
    ToggleProcessingUndo(nWS, Channel, CopyToFolded, false, false, true, true);
}

// Both type keys arrive here, but only VantleGateTypeButton's value decides whether the list opens
// again after the close.
void TVantleTubesForm::VantleTypeButtonChange(TObject*) {
    ModuleType = mtTamblorPreAmp;
    VantleTypesFormCloseButtonChange(nullptr);
    if (VantleGateTypeButton->Value() != 0) DisplayVantleTypesForm();
}

void TVantleTubesForm::ModeButtonChange(TObject* Sender) {
    const auto* pressed = dynamic_cast<const tPXButton32*>(Sender);
    if (!pressed) return;
    // The value must be in place before ControllerChange is handed the hidden button. The redraw
    // is then called directly, so pressing the key of the current mode still leaves it lit.
    TubeModeButton->SetValue(pressed->HelpContext);
    ControllerChange(TubeModeButton);
    ModeButtonValueChange(TubeModeButton);
}

void TVantleTubesForm::ModeButtonValueChange(TObject*) {
    const int32_t mode = TubeModeButton->Value();
    const std::array<tPXButton32*, 6> buttons = ModeButtons();
    // At most one key ends up on: mode 2 lights Mode3Button and clears the other five.
    for (int32_t k = 0; k < 6; ++k) buttons[static_cast<size_t>(k)]->SetValue(mode == k ? 1 : 0);
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(nWS) : nullptr;
    // A missing surface or section leaves this null, so the screen keys are updated but no lamps.
    // Switch indexes count from 0, hence strip 6 is index 5.
    const tSurfaceSwitch* first = section ? section->GetAuxSwitch(0, TbFirstModeStrip - 1) : nullptr;
    // Only while the view holds the row.
    if (!first || first->Indicator() != Mode1Button) return;
    // For mode 3 the lamp at index 8 goes on and those at 5, 6, 7, 9 and 10 go off; a switch
    // without a lamp is passed over.
    for (int32_t k = 0; k < 6; ++k)
        if (tSurfaceSwitch* key = section->GetAuxSwitch(0, TbFirstModeStrip - 1 + k); key && key->Led())
            key->Led()->SetOn(mode == k);
}

} // namespace zx
