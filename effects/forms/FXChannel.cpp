/*
 * Builds and runs the panel of one FX channel, either beside a channel strip or inside the effects
 * rack. CreateFXChannelForm reads the program number from the channel, picks the panel class from
 * it, places the panel and finally hands it the channel through SetChannel. Whether
 * OwnerChannelForm is set decides the rest: a panel with an owner strip can put its rotaries on
 * the surface, while one without is operated by touch turn. The route value of the FX channel
 * names the channel that feeds it, and a hidden readout refreshes those labels when the route
 * changes. The FX helpers from FXRotary on are the building blocks for the program panels.
 */
#include "effects/forms/FXChannel.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/StripForms.h"
#include "effects/FXPrograms.h"
#include "effects/forms/FXChorus.h"
#include "effects/forms/FXDelays.h"
#include "effects/forms/FXEnhancer.h"
#include "effects/forms/FXPitchShift.h"
#include "effects/forms/FXReverbs.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Module.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/FormControls.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Parameters of the effect module (21).
constexpr uint8_t FXParSource = 0, FXParResource = 128, FXParSafe = 240, FXParName = 255;
// The same number as FXParName, but used in the header of a feeding channel, next to that
// channel's own first module number.
constexpr uint8_t FirstModuleName = 255;
// The console lock's section of the effects.
constexpr uint8_t FXSecuritySection = 7;
// The designed screen's width; a panel that would pass it stands right-aligned to its strip.
constexpr int32_t FXScreenWidth = 1536;
// Strips are counted from 1, so the loops over them run up to and including this number.
constexpr int32_t SurfaceStrips = 12;
// A rotary's touch column.
constexpr int32_t RotaryColumn = 85;
// A TColor holds red in its lowest byte: 0x00140E50 is red 0x50, green 0x0E and blue 0x14, a dark
// red.
constexpr TColor FXBackgroundColour = 0x00140E50, FXLogoColour = 0x00101010, FXCaptionColour = 0x00A0A0C0;
// Blue label texts are shown lighter on the panel's red.
constexpr TColor FXLightBlue = 0x00FF7050;

// The module goes into bits 8..15 and the parameter into bits 0..7, so parameter 240 of module 21
// gives 0x15F0. The bits from 16 up stay 0 here; FXRotary and FXReadout put their band there.
constexpr uint32_t FXHeader(uint8_t Parameter) { return uint32_t{mtFX} << 8 | Parameter; }

// A bare text: no fill, no border and an empty touch rectangle. Callers that show a controller's
// value add the MessageHeader themselves.
tPXLabel32* FXText(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                   int32_t Width, int32_t Height, int32_t Size, TColor Colour) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, Top, Width, Height);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(Colour);
    l->Font().SetSize(Size);
    l->TouchRect = {};
    return l;
}

// The value range ends at 1, which makes the key a plain on/off switch; the handlers rely on this
// when they compare its value with 0.
tPXButton32* FXKey(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, Top, 76, 24, true);
    b->SetCurveMax(1);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(8);
    b->SetColor(0x00303030);
    b->SetActiveColour(0x0000A000);
    return b;
}

// The route value's parts: the feeding channel in the upper 16 bits, the kind in bits 0..7
// (0 an output route) and the insert index in bits 8..15.
struct tFXRoute {
    // 0 stands for no feeding channel; ShowFeedingChannel does not look it up.
    uint16_t ChannelID = 0;
    bool Insert = false;
    // 0..15 is shown as insert A, 16 and above as insert B.
    uint8_t InsertIndex = 0;
};
// The float is only a container for 32 bits, so its numeric value means nothing. Bits 0x00051201
// give channel 5, an insert, and index 0x12 = 18, shown as "ins B". A value of 0.0 has all bits
// clear and so means no channel.
tFXRoute FXRouteOf(float Value) {
    const auto bits = static_cast<uint32_t>(SingleBits(Value));
    return {static_cast<uint16_t>(bits >> 16), (bits & 0xFF) != 0, static_cast<uint8_t>(bits >> 8)};
}

// The panel of a class. The program panels derive from the base; a class the program does not
// have yet shows as the base.
TFXChannelForm* MakeFXPanel(tFXPanelClass Class, TComponent* Owner) {
    // CreateForm needs the concrete type, hence one case for each class. The type is fixed for the
    // life of the panel, so showing a program of another class takes a new panel.
    switch (Class) {
    case tFXPanelClass::Chorus: return CreateForm<TFXChorusForm>(Owner);
    case tFXPanelClass::SimpleDelay: return CreateForm<TFXSimpleDelayForm>(Owner);
    case tFXPanelClass::StudioDelay: return CreateForm<TFXStudioDelayForm>(Owner);
    case tFXPanelClass::TenTapDelay: return CreateForm<TFXTenTapDelayForm>(Owner);
    case tFXPanelClass::fReverb: return CreateForm<TFXfReverbForm>(Owner);
    case tFXPanelClass::fNonLin: return CreateForm<TFXfNonLinForm>(Owner);
    case tFXPanelClass::fNonLinThick: return CreateForm<TFXfNonLinThickForm>(Owner);
    case tFXPanelClass::fNonLinAmbience: return CreateForm<TFXfNonLinAmbienceForm>(Owner);
    case tFXPanelClass::fNonLinReverse: return CreateForm<TFXfNonLinReverseForm>(Owner);
    case tFXPanelClass::fNonLinKick: return CreateForm<TFXfNonLinKickForm>(Owner);
    case tFXPanelClass::PitchShift: return CreateForm<TFXPitchShiftForm>(Owner);
    case tFXPanelClass::Enhancer: return CreateForm<TFXEnhancerForm>(Owner);
    default: break;
    }
    return CreateForm<TFXChannelForm>(Owner);
}

} // namespace

// ==== The class table ====

tFXPanelClass FXPanelClassOf(uint16_t ProgramID) {
    // Both ends of the range belong to it: 20170 is still a reverb, 20171 the first of the
    // non-linear programs.
    if (ProgramID >= 20151 && ProgramID <= 20170) return tFXPanelClass::fReverb;
    switch (ProgramID) {
    case 20171: return tFXPanelClass::fNonLin;
    case 20172: return tFXPanelClass::fNonLinThick;
    case 20173: return tFXPanelClass::fNonLinAmbience;
    case 20174: return tFXPanelClass::fNonLinReverse;
    case 20175: return tFXPanelClass::fNonLinKick;
    case 20229: return tFXPanelClass::Enhancer;
    case 20253: return tFXPanelClass::TenTapDelay;
    case 20254: return tFXPanelClass::StudioDelay;
    case 20255: return tFXPanelClass::SimpleDelay;
    default: break;
    }
    if (ProgramID >= 20234 && ProgramID <= 20239) return tFXPanelClass::PitchShift;
    if (ProgramID >= 20246 && ProgramID <= 20249) return tFXPanelClass::Chorus;
    // Numbers in the gaps, such as 20240..20245 or 20250..20252, end here, and so does 0, which
    // CreateFXChannelForm passes when the channel has no resource controller.
    return tFXPanelClass::Base;
}

// The names match the types that MakeFXPanel creates, so a new class needs an entry in both. The
// strings are literals, and the returned pointer stays valid for the whole run. Without a default
// label, a compiler that checks enum switches can report a class that was left out.
const char* FXPanelClassName(tFXPanelClass Class) {
    switch (Class) {
    case tFXPanelClass::fReverb: return "TFXfReverbForm";
    case tFXPanelClass::fNonLin: return "TFXfNonLinForm";
    case tFXPanelClass::fNonLinThick: return "TFXfNonLinThickForm";
    case tFXPanelClass::fNonLinAmbience: return "TFXfNonLinAmbienceForm";
    case tFXPanelClass::fNonLinReverse: return "TFXfNonLinReverseForm";
    case tFXPanelClass::fNonLinKick: return "TFXfNonLinKickForm";
    case tFXPanelClass::Enhancer: return "TFXEnhancerForm";
    case tFXPanelClass::PitchShift: return "TFXPitchShiftForm";
    case tFXPanelClass::Chorus: return "TFXChorusForm";
    case tFXPanelClass::TenTapDelay: return "TFXTenTapDelayForm";
    case tFXPanelClass::StudioDelay: return "TFXStudioDelayForm";
    case tFXPanelClass::SimpleDelay: return "TFXSimpleDelayForm";
    case tFXPanelClass::Base: break;
    }
    return "TFXChannelForm";
}

// ==== The panel ====

TFXChannelForm::TFXChannelForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("FXChannelForm");
    // A panel without a title bar, narrower than a touch form's least width.
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetColor(FXFormColour);
    // The designed size is the panel's whole size: its placement beside a strip counts with it.
    SetBounds(Left(), Top(), DesignedClientWidth, DesignedClientHeight);

    // Made ahead of the logo and the labels, so that they are drawn over it.
    BackgroundImage = MakeControl<tPXBevel32>(this, "BackgroundImage", "", 3, 3, 420, 87);
    BackgroundImage->SetColor(FXBackgroundColour);
    BackgroundImage->SetBorderSize(0);
    BackgroundImage->TouchRect = {};

    LogoBevel = MakeControl<tPXBevel32>(this, "LogoBevel", "", 8, 8, 44, 44);
    LogoBevel->SetColor(FXLogoColour);
    LogoBevel->SetBorderSize(1);
    LogoBevel->SetBorderColour1(0x00404040);
    LogoBevel->SetBorderColour2(0x00404040);
    LogoBevel->TouchRect = {};
    tPXLabel321 = FXText(this, "tPXLabel321", "ZX", 12, 10, 30, 16, 10, clWhite);
    // The shadow first, the bright copy over it.
    tPXLabel323 = FXText(this, "tPXLabel323", "fx", 25, 27, 24, 22, 13, 0x00000060);
    tPXLabel322 = FXText(this, "tPXLabel322", "fx", 24, 26, 24, 22, 13, 0x003030FF);
    // The caption is only a filler until SetChannel writes the logical channel number.
    FXnumberLabel = FXText(this, "FXnumberLabel", "99", 8, 56, 44, 28, 16, clWhite);
    FXnumberLabel->SetAlignment(taCenter);

    FXtypeLabel = FXText(this, "FXtypeLabel", "fx type", 60, 8, 80, 14, 7, FXCaptionColour);
    PresetNameLabel = FXText(this, "PresetNameLabel", "preset name", 60, 22, 190, 22, 11, clWhite);
    PresetNameLabel->MessageHeader = FXHeader(FXParName);
    ChannelLabel = FXText(this, "ChannelLabel", "", 60, 50, 190, 16, 9, clWhite);
    // A starting value: ShowFeedingChannel connects the label to the feeding channel's real first
    // module, or sets the header to 0 when there is none.
    ChannelLabel->MessageHeader = uint32_t{1} << 8 | FirstModuleName;
    ChannelNumberLabel = FXText(this, "ChannelNumberLabel", "", 60, 68, 190, 16, 8, FXCaptionColour);

    // This key has no MessageHeader because no controller stands behind it. SetChannel sets its
    // value from whether the presets list currently shows this channel.
    FXPresetsButton = FXKey(this, "FXPresetsButton", "    presets", 262, 22);
    FXPresetsButton->OnChange = [this](TObject* S) { FXPresetsButtonChange(S); };
    SafeFXButton = FXKey(this, "SafeFXButton", "   safe", 262, 52);
    SafeFXButton->SetActiveColour(clBlue);
    SafeFXButton->MessageHeader = FXHeader(FXParSafe);
    SafeFXButton->OnChange = [this](TObject* S) { ControllerChange(S); };

    // Never shown or touched. It exists to listen to the route parameter: a change of its value
    // triggers the handler that rewrites the feeding channel's labels.
    InputRouteReadout = FXText(this, "InputRouteReadout", "route", 0, 0, 10, 10, 7, clWhite);
    InputRouteReadout->MessageHeader = FXHeader(FXParSource);
    InputRouteReadout->SetVisible(false);
    InputRouteReadout->SetEnabled(false);
    InputRouteReadout->OnValueChange = [this](TObject* S) { InputRouteReadoutValueChange(S); };

    CloseButton->SetCaption("CLOSE");
    CloseButton->Font().SetColor(clWhite);
    CloseButton->Font().SetSize(7);
    // The close key comes from the base form and is therefore older than the controls made above;
    // without this step they could cover it.
    CloseButton->BringToFront();

    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

void TFXChannelForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetBounds(346, 8, 72, 20);
    // The panel takes four surface strips and one row. AssignModuleControllers spares that many
    // strips from nStrip on, and FormClose gives back that many rows.
    nStrips = 4;
    nRows = 1;
    AllowButtonTouch = true;
    // The meter is found by name because only some program panels have one. The cast of a null
    // result is null again, so a panel without a meter simply gets no scale.
    if (auto* meter = dynamic_cast<TControl*>(FindComponent("InputMeter"))) {
        MeterScale = CreateMeterScale(meter, false);
        if (MeterScale) {
            MeterScale->SetLeft(MeterScale->Left() - 1);
            MeterScale->SetColor(clWhite);
            MeterScale->Font().SetColor(clWhite);
        }
    }
    // Reaches only the labels that exist by now; a blue label made later keeps its dark colour.
    for (int32_t i = 0; i < ComponentCount(); ++i)
        if (auto* label = dynamic_cast<tPXLabel32*>(Components(i)); label && label->Font().Color() == clBlue)
            label->Font().SetColor(FXLightBlue);
}

// Gives the surface back before the panel goes. On each of the twelve strips a form with a channel
// takes its row again, and where there is none the switch and the rotary are cleared, so that no
// surface control stays bound to this panel. With nWS 0 there is nothing to give back.
void TFXChannelForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (nWS != 0) {
        tSurface* surface = GlobalSurface();
        tChannelSection* section = surface ? surface->GetChannelSection(nWS) : nullptr;
        for (int32_t strip = 1; strip <= SurfaceStrips; ++strip)
            for (int32_t row = 1; row <= nRows; ++row) {
                TChannelForm* form = StripFormOn(nWS, strip);
                if (form && form->Channel) {
                    form->AssignRow(row);
                } else if (section) {
                    tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(row, strip));
                    tSurfaceAssigner::AssignRotary(section->GetChannelRotary(row, strip), nullptr);
                }
            }
        RefreshStripRowSwitches(nWS);
    }
    TouchTurnerCalls().TouchTurnerRelease(this);
    // OwnerChannelForm is a plain pointer and does not tell when the strip is gone; the token
    // does. It must be tested before the strip's list is touched, since the strip may have been
    // closed first.
    if (OwnerChannelForm && !FOwnerAlive.expired())
        std::erase_if(OwnerChannelForm->FXForms, [this](const auto& e) { return e.first == this; });
    TChannelForm::FormClose(Sender, Action);
}

void TFXChannelForm::SetChannel(tChannel* aChannel) {
    if (aChannel) {
        // The channel is passed as an argument because the base has not taken it yet: the Channel
        // field may still hold the previous one or null.
        ShowFeedingChannel(*aChannel);
        FXnumberLabel->SetCaption(std::to_string(aChannel->DataRec.nLogicalChannel));
        FXPresetsButton->SetValue(ExpandedFormCalls().FXPresetsFormChannel(nWS) == aChannel ? 1 : 0);
        // CreateFXChannelForm must have set OwnerChannelForm and nWS before this point.
        // UsesTouchTurn is settled ahead of the base call because the surface assignment methods
        // test it, and nothing here switches it off again.
        if (!OwnerChannelForm) {
            CloseButton->SetVisible(false);
            UsesTouchTurn = true;
        }
        if (nWS == 0) UsesTouchTurn = true;
        if (UsesTouchTurn) SetRotaryTouchAreas();
    }
    TChannelForm::SetChannel(aChannel);
}

void TFXChannelForm::SetOwnerChannel() {
    if (Channel) ShowFeedingChannel(*Channel);
}

// A missing route controller counts as 0.0, which decodes to channel 0 and leads to the branch
// that empties the labels.
void TFXChannelForm::ShowFeedingChannel(const tChannel& FXChannel) {
    tController* route = FXChannel.FindController(mtFX, 0, FXParSource);
    const tFXRoute r = FXRouteOf(route ? route->OutputValue : 0.0f);
    tConsole* console = Console();
    tChannel* feeding = console && r.ChannelID != 0 ? console->FindChannelID(r.ChannelID) : nullptr;
    std::string text;
    if (feeding) {
        const uint8_t firstModule = feeding->Count() > 0 ? feeding->Items(0)->ID.Module : 0;
        // Parameter in bits 0..7, module in bits 8..15, channel ID in the upper 16: channel 5 with
        // first module 3 gives 0x000503FF. A channel without modules uses module 0.
        ReconnectControl(*ChannelLabel, uint32_t{FirstModuleName} | uint32_t{firstModule} << 8 |
                                            uint32_t{feeding->DataRec.ID} << 16);
        // Only the prefix and the number are cut to 31 characters; the route kind is added
        // afterwards and is never cut off. With prefix "CH", number 12 and insert index 3 the text
        // reads "CH 12 ins A".
        text = (std::string(ChannelTypeConsts(feeding->ChannelGroup()).DefaultPrefix) + " " +
                std::to_string(feeding->DataRec.nLogicalChannel) + " ")
                   .substr(0, 31);
        if (route) text += r.Insert ? std::string("ins ") + (r.InsertIndex < 16 ? "A" : "B") : std::string("out");
    } else {
        // The label is disconnected first and emptied after, so it no longer follows the former
        // feeding channel.
        DisconnectControl(*ChannelLabel);
        ChannelLabel->MessageHeader = 0;
        ChannelLabel->SetCaption("");
    }
    ChannelNumberLabel->SetCaption(text);
}

void TFXChannelForm::SetMeterStandard(int32_t aStandard) {
    TChannelForm::SetMeterStandard(aStandard);
    // The colour positions depend on the standard, so they are set again after the base has taken
    // it. Panels without one or both of the meters skip the missing ones.
    for (const char* name : {"InputMeter", "RightInputMeter"})
        if (auto* meter = dynamic_cast<tVMeter32*>(FindComponent(name))) SetMeterColourPositions(meter, aStandard);
}

void TFXChannelForm::AssignModules() {
    if (UsesTouchTurn) return;
    AssignModuleControllers(nWS);
    // A panel that is also assigned to the centre repeats the same assignment on section 3.
    if (AssignedToCentre()) AssignModuleControllers(3);
}

void TFXChannelForm::AssignModuleControllers(int32_t Surface) {
    if (UsesTouchTurn || !OwnerChannelForm) return;
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
    if (!section) return;
    for (int32_t strip = 1; strip <= SurfaceStrips; ++strip) {
        // The panel's own strips are left alone here and are filled through AssignSurfaceRow1.
        // With nStrip 5 and nStrips 4, strips 5..8 are kept while 1..4 and 9..12 are cleared, so
        // their old functions cannot be worked while the panel holds the row.
        if (strip >= nStrip && strip < nStrip + nStrips) continue;
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(1, strip), nullptr);
        tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(1, strip));
    }
    // The LCD rows are counted from 0, unlike the rotary and switch rows, which start at 1.
    for (int32_t row = 0; row < nRows; ++row) ClearLCD(section->GetAuxRowLCD(row));
}

void TFXChannelForm::SetRotaryTouchAreas() {
    for (int32_t i = 0; i < ComponentCount(); ++i) {
        auto* rotary = dynamic_cast<tRotary32*>(Components(i));
        if (!rotary) continue;
        // The integer division rounds down to the start of the column: a rotary at 346 gives 346 /
        // 85 = 4, so its area runs from 340 to 425 and down to the panel's lower edge. The readout
        // beside the rotary and the texts below it thus belong to the same touch area.
        const int32_t left = rotary->Left() / RotaryColumn * RotaryColumn;
        rotary->TouchRect = {left, rotary->Top(), left + RotaryColumn, Height()};
        rotary->OnTouch = [this](TObject* S) { RotaryTouch(S); };
        rotary->OnValueChange = [this](TObject* S) { RotaryValueChange(S); };
    }
}

void TFXChannelForm::RotaryTouch(TObject* Sender) {
    auto* rotary = dynamic_cast<tRotary32*>(Sender);
    // Only a rotary with glyph index 0 can be turned by touch. The button that shares the turn is
    // looked up by the rotary's message header.
    if (rotary && rotary->GlyphIndex() == 0) AssignTouchTurn(rotary, GetAssociatedButton(rotary->MessageHeader));
}

void TFXChannelForm::RotaryValueChange(TObject* Sender) {
    auto* rotary = dynamic_cast<tRotary32*>(Sender);
    if (!rotary || !rotary->TagController) return;
    const int32_t index = rotary->GetCurveValueIndex(rotary->TagController->OutputValue);
    // The controller's output is converted to the rotary's own index before comparing. A change
    // that came from the controller gives the same index and is not sent back to it; only a rotary
    // that has moved away from it sends, and not while text input is on.
    if (index != rotary->Value() && !rotary->TextInput()) ControllerChange(Sender);
}

void TFXChannelForm::umTouchScreen(TMessage& Message) {
    // Taken before the base call, because afterwards the panel itself may be gone and none of its
    // members may be read.
    const std::weak_ptr<bool> alive = AliveToken();
    TChannelForm::umTouchScreen(Message);
    // The touch may have closed the panel.
    if (alive.expired()) return;
    if (auto* rotary = dynamic_cast<tRotary32*>(PressedControl()); rotary && rotary->OnTouch) rotary->OnTouch(rotary);
}

// The readout's own value is not used; the route is read again from the controller.
void TFXChannelForm::InputRouteReadoutValueChange(TObject*) { SetOwnerChannel(); }

void TFXChannelForm::FXPresetsButtonChange(TObject*) {
    if (!CheckLiveSecurity(FXPresetsButton, FXSecuritySection, nWS)) return;
    TChannelForm* owner = OwnerChannelForm;
    // A panel beside a strip hands that strip to the presets list as owner; a rack panel has none
    // and becomes the owner itself.
    if (!owner) {
        // The rack's panels share the presets list of screen 0.
        if (ExpandedFormCalls().FXPresetsFormOwner(0)) ExpandedFormCalls().CloseFXPresetsForm(0);
        // A key that was just switched off asks only for the closing done above. When it is on,
        // the list opens again for this panel, even if it was showing another channel before.
        if (FXPresetsButton->Value() == 0) return;
        FXPresetsButton->SetValue(1);
        owner = this;
    }
    ExpandedFormCalls().ToggleFXPresetsForm(owner, OwnerModuleID.ID32(), nullptr);
}

// ==== The program panels' controls ====

namespace {
constexpr TColor FXRotaryColour = 0x0000A0FF;
}

// The columns are counted from the first one after the panel's fixed part, so column 2 starts 170
// pixels to the right of column 0.
int32_t TFXChannelForm::ColumnLeft(int32_t Column) { return (FirstControlColumn + Column) * RotaryColumn; }

// The panel ends one pixel after its last column. The background starts at 3, so a width of 6 less
// leaves a margin of 3 on either side.
void TFXChannelForm::SetControlColumns(int32_t Columns) {
    SetBounds(Left(), Top(), ColumnLeft(Columns) + 1, DesignedClientHeight);
    BackgroundImage->SetWidth(Width() - 6);
}

tRotary32* TFXChannelForm::FXRotary(const std::string& Name, int32_t Column, uint8_t Parameter, uint8_t Band,
                                    float Min, float Max, tCurveType Curve) {
    auto* r = MakeControl<tRotary32>(this, Name, "", ColumnLeft(Column) + 6, 32, 30, 30);
    // The band goes into bits 16..23 above the module: band 2 of parameter 16 in module 21 gives
    // 0x00021510.
    r->MessageHeader = uint32_t{Band} << 16 | FXHeader(Parameter);
    // The range first: a curve type is only taken over a range.
    r->SetCurveMin(Min);
    r->SetCurveMax(Max);
    r->SetCurveType(Curve);
    r->SetColor(FXRotaryColour);
    r->OnChange = [this](TObject* S) { ControllerChange(S); };
    return r;
}

// Carries the same header as the rotary of its column when given the same parameter and band, so
// both follow one controller. It starts 38 pixels into the column and ends at 82, inside the 85 of
// the column.
tPXLabel32* TFXChannelForm::FXReadout(const std::string& Name, int32_t Column, uint8_t Parameter, uint8_t Band) {
    tPXLabel32* l = FXText(this, Name, "", ColumnLeft(Column) + 38, 38, 44, 14, 8, clWhite);
    l->MessageHeader = uint32_t{Band} << 16 | FXHeader(Parameter);
    l->SetAlignment(taCenter);
    l->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    return l;
}

// Sits directly below the readout, which ends at 38 + 14 = 52. It has no header, so its text stays
// as given.
tPXLabel32* TFXChannelForm::FXUnitLabel(const std::string& Name, int32_t Column, const std::string& Caption) {
    tPXLabel32* l = FXText(this, Name, Caption, ColumnLeft(Column) + 38, 52, 44, 12, 7, FXCaptionColour);
    l->SetAlignment(taCenter);
    return l;
}

tPXLabel32* TFXChannelForm::FXCaption(const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                                      int32_t Width) {
    return FXText(this, Name, Caption, Left, Top, Width, 12, 7, FXCaptionColour);
}

// The name matters: FormCreate gives a scale to "InputMeter", and SetMeterStandard colours that
// one and "RightInputMeter".
tVMeter32* TFXChannelForm::FXMeter(const std::string& Name, int32_t Left, uint8_t Parameter) {
    auto* m = MakeControl<tVMeter32>(this, Name, "", Left, 34, 6, 52);
    m->MessageHeader = FXHeader(Parameter);
    m->TouchRect = {};
    return m;
}

// Entry k of the list goes to strip nStrip + k, so the order of the pairs is the order on the
// surface. A null rotary clears its place.
void TFXChannelForm::AssignSurfaceRow1(int32_t Surface,
                                       const std::vector<std::pair<tRotary32*, tPXButton32*>>& Strips) {
    if (UsesTouchTurn || !OwnerChannelForm) return;
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
    if (!section) return;
    for (size_t k = 0; k < Strips.size(); ++k) {
        const int32_t strip = nStrip + static_cast<int32_t>(k);
        // Entries past the last strip are dropped: with nStrip 10 and four pairs, strips 10, 11
        // and 12 are filled and the fourth pair has no place.
        if (strip < 1 || strip > SurfaceStrips) continue;
        const auto& [rotary, button] = Strips[k];
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(1, strip), rotary);
        tSurfaceSwitch* sw = section->GetChannelSwitch(1, strip);
        // Without a button the switch is released explicitly; otherwise it would keep the function
        // it had before.
        if (button) tSurfaceAssigner::AssignSwitch(sw, button);
        else tSurfaceAssigner::UnassignSwitch(sw);
    }
}

// ==== Making a panel ====

TFXChannelForm* CreateFXChannelForm(TWinControl* Container, tChannel& FXChannel, const tControlID& ModuleID) {
    if (!Container) return nullptr;
    // The container's type decides the kind of panel: a channel strip gets the panel beside it,
    // under the strip's own owner and parent; any other container holds the panel itself, as the
    // rack does.
    auto* strip = dynamic_cast<TChannelForm*>(Container);
    TComponent* owner = strip ? strip->Owner() : Container;
    const tController* resource = FXChannel.FindController(mtFX, 0, FXParResource);
    // The program number is stored as a float and is rounded, so a tiny inaccuracy cannot select
    // the number below.
    const auto program = static_cast<uint16_t>(resource ? std::lround(resource->NextValue) : 0);
    TFXChannelForm* f = MakeFXPanel(FXPanelClassOf(program), owner);
    if (!strip) {
        f->SetParent(Container);
        f->nWS = 0;
        f->OwnerChannelForm = nullptr;
    } else {
        f->SetParent(strip->Parent());
        f->OwnerChannelForm = strip;
        // Kept along with the pointer so that FormClose can tell whether the strip still exists.
        f->FOwnerAlive = strip->AliveToken();
        f->nStrip = static_cast<uint8_t>(strip->nStrip + 1);
        f->nWS = strip->nWS;
        if (strip->Left() + f->Width() > FXScreenWidth) {
            // The right edges of panel and strip are lined up. A strip at 1280 of width 128 and a
            // panel of width 510 would reach 1790, past 1536, so the panel moves to 1280 + 128 -
            // 510 = 898. The lower limit of 0 keeps a wide panel from starting off the screen.
            f->SetLeft(std::max(0, strip->Left() + strip->Width() - f->Width()));
            // The first surface strip follows the moved left edge: (898 + 42) / 128 is 7 in whole
            // numbers, plus 2 gives 9. The width test prevents a division by zero.
            if (strip->Width() > 0) f->nStrip = static_cast<uint8_t>((f->Left() + 42) / strip->Width() + 2);
        }
    }
    // At the screen factor of 1 the rescaling leaves the designed geometry but for the
    // background, a pixel wider.
    if (f->BackgroundImage) {
        f->BackgroundImage->SetWidth(f->BackgroundImage->Width() + 1);
        f->BackgroundImage->SetLeft(3);
    }
    f->OwnerModuleID = ModuleID;
    // Comes last because SetChannel reads nWS and OwnerChannelForm to choose between touch turn
    // and the surface.
    f->SetChannel(&FXChannel);
    return f;
}

} // namespace zx
