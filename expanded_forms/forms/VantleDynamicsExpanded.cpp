#include "expanded_forms/forms/VantleDynamicsExpanded.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "channel_forms/forms/ChannelRoutingCalls.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/StripForms.h"
#include "channel_forms/forms/VantleFrames.h"
#include "channel_forms/forms/VantleTypesForm.h"
#include "expanded_forms/forms/AuxSends.h"
#include "expanded_forms/forms/ChannelCopyCalls.h"
#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "expanded_forms/forms/VantleExpCompRMSFram.h"
#include "expanded_forms/forms/VantleExpDyn2Fram.h"
#include "expanded_forms/forms/VantleExpFETLimiterFram.h"
#include "expanded_forms/forms/VantleExpGateFram.h"
#include "expanded_forms/forms/VantleExpLA2AFram.h"
#include "expanded_forms/forms/VantleExpOpticalFram.h"
#include "expanded_forms/forms/VantleExpPSEFram.h"
#include "expanded_forms/forms/VantleExpVintageFram.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Gangs.h"
#include "foundation/Globals.h"
#include "foundation/Globals_ControlIDs.h"
#include "platform/Timers.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/EQGraphs.h"
#include "ui/FormControls.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Rescaler.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

constexpr int32_t VdFormWidth = 765, VdFormHeight = 188, VdFrameTop = 34, VdMidHeight = 34;
constexpr uint8_t VdParModel = 11, VdParSafe = 245, VdParSCListen = 23, VdParKeySolo = 23;
constexpr uint8_t VdParInLeft = 48, VdParInRight = 52, VdParCompGR = 12, VdParGateGR = 13;
constexpr uint8_t VdKindMulti = 18, VdGroupAux = 5, VdGroupGroup = 6, VdGroupBussLeg = 7;
constexpr uint16_t VdFirstBussID = 1280, VdLastBussID = 1791;
constexpr int32_t VdMaxLegs = 6;
constexpr int32_t VdLastRowStrip = 12;

constexpr uint32_t VdHeader(uint8_t Parameter, uint8_t Module) { return uint32_t{Parameter} | uint32_t{Module} << 8; }
constexpr uint32_t VdHeaderOf(uint16_t ChannelID, uint8_t Parameter, uint8_t Module) {
    return uint32_t{ChannelID} << 16 | VdHeader(Parameter, Module);
}

// Touch areas grown by Side to the left and right and Vertical up and down.
void VdGrowTouch(tIndicator32& C, int32_t Side, int32_t Vertical) {
    const TRect r = C.BoundsRect();
    C.TouchRect = {r.Left - Side, r.Top - Vertical, r.Right + Side, r.Bottom + Vertical};
}

// A mark without gradations, track or marks: the knob alone.
void VdKnobOnly(tVSlider32* Mark) {
    if (!Mark) return;
    Mark->SetGradPositions({});
    Mark->SetTrackWidth(0);
    Mark->Mark1Pos = 0;
    Mark->Mark2Pos = 0;
}

void VdShow(tVMeter32* M, bool Visible, uint32_t Header) {
    if (!M) return;
    M->SetVisible(Visible);
    M->MessageHeader = Header;
}

// A leg meter made by the form as a copy of the leg before it, standing where it stands.
tVMeter32* VdCopyLeg(TComponent* Owner, const tVMeter32& From, int32_t Index, bool WithGlyphs) {
    auto* m = Make<tVMeter32>(Owner);
    m->SetName(From.Name() + std::to_string(Index + 1));
    m->SetParent(From.Parent());
    m->SetBounds(From.Left(), From.Top(), From.Width(), From.Height());
    m->SetCurveMin(From.CurveMin());
    m->SetCurveMax(From.CurveMax());
    m->SetColor(From.Color());
    m->SetBorderSize(From.BorderSize());
    m->SetInverted(From.Inverted());
    for (int32_t c = 0; c < From.ColourCount(); ++c) m->SetColour(c, From.GetColour(c));
    m->SetColourPositions(From.ColourPositions());
    m->SetGradColour(From.GradColour());
    m->SetGradSize(From.GradSize());
    m->HelpContext = From.HelpContext;
    m->TouchRect = From.TouchRect;
    if (WithGlyphs && From.Glyphs()) {
        m->SetGlyphShared(false);
        m->SetGlyphs(From.Glyphs());
    }
    return m;
}

// What SetupMeters works on for one module.
struct tVdModuleMeters {
    tVMeter32 *&Mono, *&Left, *&Right;
    std::array<tVMeter32*, 6>& In;
    tVMeter32*& MonoGR;
    std::array<tVMeter32*, 6>& GR;
    uint8_t Module, GRParameter, GRColourPosition;
};

void VdSetupModuleMeters(TComponent* Owner, const tVdModuleMeters& M, const tChannel& C, int32_t L,
                         const std::function<void(int32_t)>& MoveMeterLabels) {
    if (L <= 2) {
        for (tVMeter32* m : M.In) VdShow(m, false, m ? m->MessageHeader : 0);
        for (tVMeter32* m : M.GR)
            if (m) m->SetVisible(false);
        if (M.MonoGR) MoveMeterLabels(M.MonoGR->Left() + 8);
    }
    if (M.MonoGR) M.MonoGR->SetVisible(L < 3);
    if (M.GR[0]) {
        if (M.MonoGR) M.GR[0]->SetLeft(M.MonoGR->Left());
        M.GR[0]->SetVisible(L > 2);
    }
    if (L == 1) {
        VdShow(M.Mono, true, VdHeader(VdParInLeft, M.Module));
        VdShow(M.Left, false, 0);
        VdShow(M.Right, false, 0);
        return;
    }
    if (L == 2) {
        VdShow(M.Mono, false, 0);
        VdShow(M.Left, true, VdHeader(VdParInLeft, M.Module));
        VdShow(M.Right, true, VdHeader(VdParInRight, M.Module));
        return;
    }
    VdShow(M.Mono, false, 0);
    VdShow(M.Left, false, 0);
    VdShow(M.Right, false, 0);
    auto legID = [&C](int32_t i) { return i == 0 ? C.DataRec.ID : static_cast<uint16_t>(C.DataRec.BussID + i - 1); };
    if (M.In[0]) {
        for (int32_t i = 0; i < L; ++i) {
            auto& leg = M.In[static_cast<size_t>(i)];
            if (!leg) {
                leg = VdCopyLeg(Owner, *M.In[static_cast<size_t>(i - 1)], i, false);
                leg->SetGradPositions({});
            }
            VdShow(leg, true, VdHeaderOf(legID(i), VdParInLeft, M.Module));
        }
        for (int32_t i = L; i < VdMaxLegs; ++i) VdShow(M.In[static_cast<size_t>(i)], false, 0);
    }
    if (M.GR[0]) {
        for (int32_t k = 0; k < L; ++k) {
            auto& leg = M.GR[static_cast<size_t>(k)];
            if (!leg) {
                leg = VdCopyLeg(Owner, *M.GR[static_cast<size_t>(k - 1)], k, true);
                leg->SetValue(255);
            }
            leg->MessageHeader = VdHeaderOf(legID(k), M.GRParameter, M.Module);
            leg->SetColourPositions(tNumberString(1, static_cast<char>(M.GRColourPosition)));
            leg->SetGradPositions({});
            leg->SetVisible(true);
        }
        for (int32_t k = L; k < VdMaxLegs; ++k)
            if (tVMeter32* leg = M.GR[static_cast<size_t>(k)]) leg->SetVisible(false);
    }
}

// The leg places of the dynamics view for L legs relative to the mono input meter's Left m;
// the gain-reduction legs keep the same spacing from their own leg 0.
void VdPositionModuleMeters(const tVdModuleMeters& M, int32_t L, const std::function<void(int32_t)>& MoveMeterLabels) {
    struct tPlace {
        size_t Leg, From;
        int32_t Offset;
    };
    int32_t leg0 = 0;
    std::vector<tPlace> places;
    size_t last = 0;
    switch (L) {
    case 3:
        leg0 = -7;
        places = {{2, 0, 10}, {1, 0, 5}};
        last = 2;
        break;
    case 4:
        leg0 = -10;
        places = {{2, 0, 5}, {1, 0, 10}, {3, 1, 5}};
        last = 3;
        break;
    case 6:
        leg0 = -17;
        places = {{2, 0, 4}, {1, 0, 9}, {5, 1, 4}, {3, 5, 5}, {4, 3, 4}};
        last = 4;
        break;
    default:
        if (M.MonoGR) MoveMeterLabels(M.MonoGR->Left() + 8);
        return;
    }
    auto place = [&places](std::array<tVMeter32*, 6>& Legs, int32_t First) {
        Legs[0]->SetLeft(First);
        for (const tPlace& p : places)
            if (Legs[p.Leg] && Legs[p.From]) Legs[p.Leg]->SetLeft(Legs[p.From]->Left() + p.Offset);
    };
    if (M.In[0] && M.Mono) place(M.In, M.Mono->Left() + leg0);
    if (M.GR[0]) {
        place(M.GR, M.GR[0]->Left());
        if (M.GR[last]) MoveMeterLabels(M.GR[last]->Left() + 7);
    } else if (M.MonoGR) {
        MoveMeterLabels(M.MonoGR->Left() + 8);
    }
}

// Frees the legs the form made (1 to 5) and forgets every leg.
void VdDropLegs(std::array<tVMeter32*, 6>& Legs) {
    for (size_t i = 1; i < Legs.size(); ++i)
        if (Legs[i]) Legs[i]->Free();
    Legs.fill(nullptr);
}

int32_t VdRoundedNext(const tChannel& C, uint8_t Module) {
    const tController* k = C.FindController(Module, 0, VdParModel);
    return k ? static_cast<int32_t>(std::lround(k->NextValue)) : 0;
}

TVantleExpCompressorFrame* VdMakeCompFrame(TComponent* Owner, int32_t Model) {
    switch (Model) {
    case 3: return Make<TVantleExpCompVintageFrame>(Owner);
    case 4: return Make<TVantleExpCompLimiterFrame>(Owner);
    case 5: return Make<TVantleExpCompOpticalFrame>(Owner);
    case 8: return Make<TVantleExpCompLA2AFrame>(Owner);
    default: return Make<TVantleExpCompRMSFrame>(Owner);
    }
}

// The frame's background image spans the widened form, a pixel in.
void VdWidenBackground(TComponent& Frame, int32_t Width) {
    if (auto* b = dynamic_cast<TControl*>(Frame.FindComponent("BackgroundImage")))
        b->SetBounds(1, b->Top(), static_cast<int32_t>(std::lround(static_cast<float>(Width) * WideScreenFactor)),
                     b->Height());
}

tMeterScale* VdMeterScale(tVMeter32* Meter, bool Black) {
    tMeterScale* s = CreateMeterScale(Meter, false);
    if (!s) return nullptr;
    s->SetLeft(s->Left() - 1);
    s->SetColor(clSilver);
    s->Font().SetColor(Black ? clBlack : clSilver);
    return s;
}

std::string VdUpper(std::string S) {
    for (char& c : S) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return S;
}

} // namespace

TVantleDynamicsForm::TVantleDynamicsForm(TComponent* AOwner) : TVantleExpandedForm(AOwner) {
    SetName("VantleDynamicsForm");
    SetBounds(0, 0, VdFormWidth, VdFormHeight);
    SetColor(clBlack);
    HelpContext = mtTamblorDyn1;
    WholeBevel->SetBounds(0, 0, VdFormWidth - 1, VdFormHeight);
    VantleTypeLabel->SetCaption("Tamblor Dynamics 1");
    VantleTypeButton->SetLeft(122);
    VantleTypeButton->SetLatching(true);
    VantleTypeButton->OnChange = [this](TObject* S) { VantleTypeButtonChange(S); };
    SafeExpButton->MessageHeader = VdHeader(VdParSafe, mtTamblorDyn1);
    VantleTypeTallyButton->MessageHeader = VdHeader(VdParModel, mtTamblorDyn1);
    // The pre-amp's model is no business of this view.
    PreAmpTypeTallyButton->MessageHeader = 0;

    MidBevel = MakeControl<tPXBevel32>(this, "MidBevel", "", 0, VdFrameTop + CompFrameHeight, VdFormWidth, VdMidHeight);
    MidBevel->SetColor(0x111111);
    MidBevel->TouchRect = {};
    Label1 = MakeControl<TLabel>(this, "Label1", "Tamblor Dynamics 2", 4, MidBevel->Top() + 10, 114, 16);
    Label1->Font().SetName("Arial");
    Label1->Font().SetHeight(-12);
    Label1->Font().SetColor(clYellow);
    GateTypeButton = MakeButton(this, "GateTypeButton", "type", 122, MidBevel->Top() + 7, 40, 20, true);
    GateTypeButton->SetGlyphShared(false);
    GateTypeButton->SetColor(0x404040);
    GateTypeButton->SetBorderSize(1);
    GateTypeButton->Font().SetColor(clWhite);
    GateTypeButton->SetAlignment(taCenter);
    GateTypeButton->OnChange = [this](TObject* S) { GateTypeButtonChange(S); };
    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

TVantleDynamicsForm::~TVantleDynamicsForm() = default;

void TVantleDynamicsForm::FormCreate(TObject* Sender) {
    ModuleType = mtTamblorDyn1;
    TVantleExpandedForm::FormCreate(Sender);
    StartStrip = 4;
    AllowButtonTouch = true;
    ChannelLabel = VantleChannelLabel;
    for (tIndicator32* c : {static_cast<tIndicator32*>(CloseButton), static_cast<tIndicator32*>(SafeExpButton),
                            static_cast<tIndicator32*>(PresetsButton)})
        VdGrowTouch(*c, 20, 8);
    VdGrowTouch(*GateTypeButton, 20, 10);
}

void TVantleDynamicsForm::BeforeDestruction() {
    // The screen's list of enlarged readouts must not keep the frames' readouts past them.
    RemoveEnlargedReadouts(this);
    TVantleExpandedForm::BeforeDestruction();
}

void TVantleDynamicsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (MainChannelForm) MainChannelForm->DynamicsPopupTimerCount = 0;
    if (TTouchForm*& slot = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].VantleDynamicsForm; slot == this)
        slot = nullptr;
    VantleTypesFormCloseButtonChange(this);
    CloseRoutingForm();
    // The base forgets the copy key, closes the presets list and hands the rows back.
    TVantleExpandedForm::FormClose(Sender, Action);
}

void TVantleDynamicsForm::RescaleBevels() {
    MidBevel->SetBounds(1, MidBevel->Top(), Width() - 1, MidBevel->Height());
}

void TVantleDynamicsForm::VantleTypeButtonChange(TObject*) {
    ModuleType = mtTamblorDyn1;
    if (GateTypeButton->Value() != 0) GateTypeButton->SetValue(0);
    TVantleExpandedForm::VantleTypesFormCloseButtonChange(nullptr);
    if (VantleTypeButton->Value() != 0) DisplayVantleTypesForm();
}

void TVantleDynamicsForm::GateTypeButtonChange(TObject*) {
    ModuleType = mtTamblorDyn2;
    if (VantleTypeButton->Value() != 0) VantleTypeButton->SetValue(0);
    TVantleExpandedForm::VantleTypesFormCloseButtonChange(nullptr);
    if (GateTypeButton->Value() != 0) DisplayVantleTypesForm();
}

void TVantleDynamicsForm::VantleTypesFormCloseButtonChange(TObject* Sender) {
    if (!VantleTypesForm) return;
    if (Sender == this || (VantleTypesForm->CloseButton && Sender == VantleTypesForm->CloseButton)) {
        VantleTypeButton->SetValue(0);
        GateTypeButton->SetValue(0);
    }
    TVantleExpandedForm::VantleTypesFormCloseButtonChange(Sender);
}

void TVantleDynamicsForm::FreeCompFrame() {
    if (!CompFrame) return;
    TVantleExpCompressorFrame* f = CompFrame;
    CompFrame = nullptr;
    // The scale and the template legs belong to the frame; the legs made here to the form.
    VdDropLegs(SurroundInputMeters);
    VdDropLegs(SurroundGRMeters);
    MonoInputMeter = LeftInputMeter = RightInputMeter = MonoGRMeter = nullptr;
    MeterScale = nullptr;
    CompIndicator = GateIndicator = nullptr;
    RemoveEnlargedReadouts(f);
    f->Free();
}

void TVantleDynamicsForm::FreeGateFrame() {
    if (!GateFrame) return;
    TVantleExpDyn2Frame* f = GateFrame;
    GateFrame = nullptr;
    VdDropLegs(SurroundInputGateMeters);
    VdDropLegs(SurroundGRExpMeters);
    MonoInputGateMeter = LeftInputGateMeter = RightInputGateMeter = MonoGRExpMeter = nullptr;
    GateMeterScale = nullptr;
    ExpIndicator = nullptr;
    if (KeyButtonPressed == f->SCButton || KeyButtonPressed == f->GateButton) KeyButtonPressed = nullptr;
    RemoveEnlargedReadouts(f);
    f->Free();
}

void TVantleDynamicsForm::SetChannel(tChannel* aChannel) {
    // 1. The encoder, the copy panel and the model list let go.
    TouchTurnerCalls().TouchTurnerRelease(this);
    if (aChannel && ExpCopyToButton->Value() != 0) ChannelCopyCalls().CloseChannelCopyForm();
    VantleTypesFormCloseButtonChange(this);
    // 2. The channel left keeps no listen on.
    if (Channel && aChannel != Channel) {
        for (const auto& [module, parameter] : {std::pair{mtTamblorDyn1, VdParSCListen}, std::pair{mtTamblorDyn2, VdParKeySolo}})
            if (tController* k = Channel->FindController(static_cast<uint8_t>(module), 0, parameter); k && k->NextValue != 0)
                UpdateController(*k, 0);
    }
    // 3. The filter curves go.
    for (tEQGraph** g : {&CompEQGraph, &GateEQGraph}) {
        if (!*g) continue;
        if (LastControlPressed == *g) LastControlPressed = nullptr;
        (*g)->Free();
        *g = nullptr;
    }
    tChannel* shown = aChannel;
    int32_t legs = 1;
    if (aChannel) {
        // 4.1 The model channel: the multi-channel's member on top when copying folded.
        tChannel* model = aChannel;
        if (CopyToFolded)
            if (tChannel* m = GetMultiMember(*aChannel, aChannel->DataRec.OnTopIndex)) model = m;
        if (static_cast<uint8_t>(aChannel->DataRec.ID >> 8) == VdKindMulti) shown = model;
        tChannel& c = *shown;
        // 4.2
        ModelType = VdRoundedNext(*model, mtTamblorDyn1);
        GateModelType = VdRoundedNext(*model, mtTamblorDyn2);
        // 4.3
        RemoveEnlargedReadouts(this);
        ReassignToChannels = false;
        UnassignModuleControllers(nWS);
        DisconnectComponents(*this);
        // 4.4 A stored stereo mode of 7 or 8 would reach past the six leg meters.
        legs = std::clamp(static_cast<int32_t>(c.DataRec.StereoMode), 1, VdMaxLegs);
        if (legs > 1 && c.DataRec.ID >= VdFirstBussID && c.DataRec.ID <= VdLastBussID && !CopyToFolded) legs = 1;
        // 4.5 The compressor frame of the model.
        if (CompFrame && CompFrame->CompressorType != ModelType) FreeCompFrame();
        if (!CompFrame) {
            CompFrame = VdMakeCompFrame(this, ModelType);
            CompFrame->SetName("CompressorFrame");
            CompFrame->SetParent(this);
            CompFrame->SetBounds(0, VdFrameTop, CompFrame->Width(), CompFrame->Height());
            if (!CompFrame->IsLoaded()) CompFrame->Loaded();
            AssignMouseHandlerAndVisualProperties(*CompFrame);
            RescaleControl(CompFrame, true, true, WideScreenFactor);
            RescaleControlsWidenBevels(*CompFrame, true, false, WideScreenFactor);
            VdWidenBackground(*CompFrame, Width());
            CompFrame->MoveReadoutLabels(-4);
        }
        // 4.6 Its meters and marks.
        tVMeter32* surroundIn = nullptr;
        tVMeter32* surroundGR = nullptr;
        CompFrame->GetMeters(MonoInputMeter, LeftInputMeter, RightInputMeter, surroundIn);
        CompFrame->GetGRMeters(MonoGRMeter, surroundGR);
        CompFrame->GetThresholdIndicators(CompIndicator, GateIndicator);
        SurroundInputMeters[0] = surroundIn;
        SurroundGRMeters[0] = surroundGR;
        if (GateIndicator) GateIndicator->SetVisible(false);
        if (CompIndicator) {
            if (legs > 3) {
                CompIndicator->SetVisible(false);
            } else {
                VdKnobOnly(CompIndicator);
                CompIndicator->SetVisible(ModelType == 0 || ModelType == 3 || ModelType == 5);
            }
        }
        VdKnobOnly(GateIndicator);
        // 4.7
        if (!MeterScale) {
            MeterScale = VdMeterScale(MonoInputMeter, ModelType == 8);
            if (MeterScale && ModelType == 8) MeterScale->SetTop(MeterScale->Top() - 1);
        }
        // 4.8 The dynamics-2 frame of the model.
        if (GateFrame && GateFrame->GateType != GateModelType) FreeGateFrame();
        MidBevel->SetTop(CompFrame->Top() + CompFrame->Height());
        if (!GateFrame) {
            if (GateModelType == 2) GateFrame = Make<TVantleExpPSEFrame>(this);
            else GateFrame = Make<TVantleExpGateFrame>(this);
            GateFrame->SetName("GateFrame");
            GateFrame->SetParent(this);
            GateFrame->SetBounds(0, MidBevel->Top() + MidBevel->Height(), GateFrame->Width(), GateFrame->Height());
            if (!GateFrame->IsLoaded()) GateFrame->Loaded();
            AssignMouseHandlerAndVisualProperties(*GateFrame);
            for (tPXButton32* key : {GateFrame->SCButton, GateFrame->GateButton})
                if (key) key->OnChange = [this](TObject* S) { KeyButtonChange(S); };
            if (tPXLabel32* route = GateFrame->RouteLabel) {
                route->OnTouch = [this](TObject* S) { RoutingButtonChange(S); };
                route->OnValueChange = [this](TObject* S) { RouteLabelValueChange(S); };
                route->TouchRect = {route->TouchRect.Left - 2, route->TouchRect.Top - 2, route->TouchRect.Right + 2,
                                    route->TouchRect.Bottom + 2};
            }
            RescaleControl(GateFrame, true, true, WideScreenFactor);
            RescaleControlsWidenBevels(*GateFrame, true, false, WideScreenFactor);
            if (GateModelType >= 0 && GateModelType <= 2) {
                VdWidenBackground(*GateFrame, GateFrame->Width());
                GateFrame->MoveReadoutLabels(-4);
                auto* caption = dynamic_cast<TControl*>(GateFrame->FindComponent("ExternalKeyLabel"));
                if (GateFrame->SCBevel && caption)
                    GateFrame->SCBevel->SetBounds(caption->Left() + caption->Width() + 6, GateFrame->SCBevel->Top(),
                                                  GateFrame->SCBevel->Width() + 20, GateFrame->SCBevel->Height());
                if (GateFrame->SCBevel2 && GateFrame->SCLabel)
                    GateFrame->SCBevel2->SetBounds(GateFrame->SCLabel->Left() + GateFrame->SCLabel->Width() + 2,
                                                   GateFrame->SCBevel2->Top(), GateFrame->SCBevel2->Width() + 12,
                                                   GateFrame->SCBevel2->Height());
            }
        }
        // 4.9
        surroundIn = nullptr;
        surroundGR = nullptr;
        GateFrame->GetMeters(MonoInputGateMeter, LeftInputGateMeter, RightInputGateMeter, surroundIn);
        GateFrame->GetGRMeters(MonoGRExpMeter, surroundGR);
        GateFrame->GetThresholdIndicators(ExpIndicator);
        SurroundInputGateMeters[0] = surroundIn;
        SurroundGRExpMeters[0] = surroundGR;
        if (ExpIndicator) {
            if (legs > 3) {
                ExpIndicator->SetVisible(false);
            } else {
                VdKnobOnly(ExpIndicator);
                ExpIndicator->SetVisible(true);
            }
        }
        if (!GateMeterScale) GateMeterScale = VdMeterScale(MonoInputGateMeter, GateModelType == 2);
        // 4.10 The compressor's side-chain switch only for the models that have a side chain.
        if (GateFrame->RouteLabel) GateFrame->RouteLabel->SetCaption("self");
        const bool sideChain = ModelType == 0 || ModelType == 3 || ModelType == 5;
        for (TControl* sc : std::initializer_list<TControl*>{GateFrame->SCButton, GateFrame->SCLabel, GateFrame->SCBevel,
                                                            GateFrame->SCBevel2})
            if (sc) sc->SetVisible(sideChain);
        // 4.11
        SetupMeters(c, legs);
        SetupGateMeters(c, legs);
        // 4.12 The link switch for stereo busses.
        if (CompFrame->StereoLinkButton) {
            const uint8_t group = c.ChannelGroup();
            const tChannel* main = group == VdGroupBussLeg ? GetMainChannel(c) : nullptr;
            const bool link = ((group == VdGroupAux || group == VdGroupGroup) && c.DataRec.StereoMode == 2) ||
                              (main && main->DataRec.StereoMode == 2);
            CompFrame->StereoLinkButton->SetVisible(link);
            if (CompFrame->StereoLinkLabel) CompFrame->StereoLinkLabel->SetVisible(link);
        }
    }
    // 5. The scales beside the first meters in use.
    auto firstInUse = [legs](tVMeter32* Mono, tVMeter32* Left, tVMeter32* Leg0) {
        tVMeter32* m = legs == 1 ? Mono : legs == 2 ? Left : Leg0;
        return m ? m : Mono;
    };
    if (MeterScale && MonoInputMeter)
        MeterScale->SetLeft(firstInUse(MonoInputMeter, LeftInputMeter, SurroundInputMeters[0])->Left() - 9);
    if (GateMeterScale && MonoInputGateMeter)
        GateMeterScale->SetLeft(firstInUse(MonoInputGateMeter, LeftInputGateMeter, SurroundInputGateMeters[0])->Left() - 9);
    // 6.
    TVantleExpandedForm::SetChannel(shown);
    if (shown) {
        // 7.
        AssignModuleControllers(nWS);
        if (CompFrame && CompFrame->FiltersGraph)
            CompEQGraph = zx::CreateEQGraph(shown->FindModule(mtTamblorDyn1, 0), nullptr, *CompFrame->FiltersGraph,
                                        TRect{10, 1, 128, 7});
        if (GateFrame && GateFrame->FiltersGraph)
            GateEQGraph = zx::CreateEQGraph(shown->FindModule(mtTamblorDyn2, 0), nullptr, *GateFrame->FiltersGraph,
                                        TRect{10, 1, 128, 7});
        if (RoutingForm && RoutingController) {
            tController* same = shown->FindController(RoutingController->ID.Module, RoutingController->ID.Band,
                                                      RoutingController->ID.Parameter);
            if (same) {
                const uint8_t type = static_cast<uint8_t>(same->GetChannel() ? same->GetChannel()->DataRec.ID >> 8 : 0);
                RoutingController = same;
                ChannelRoutingCalls().SetRoutingFormController(
                    *RoutingForm, *same, (type == VdGroupAux || type == VdGroupGroup) && !CopyToFolded, nullptr);
            }
        }
        // 8. Thin stereo bars, each keeping its outer edge.
        for (tVMeter32* m : {LeftInputMeter, LeftInputGateMeter})
            if (m) m->MeterRect.Right = m->MeterRect.Left + 3;
        for (tVMeter32* m : {RightInputMeter, RightInputGateMeter})
            if (m) m->MeterRect.Left = m->MeterRect.Right - 3;
        // 9.
        ReassignToChannels = true;
        GateTypeButton->BringToFront();
    }
}

void TVantleDynamicsForm::SetupMeters(const tChannel& C, int32_t L) {
    const tVdModuleMeters m{MonoInputMeter, LeftInputMeter, RightInputMeter, SurroundInputMeters, MonoGRMeter,
                            SurroundGRMeters, mtTamblorDyn1, VdParCompGR, 220};
    auto labels = [this](int32_t X) {
        if (CompFrame) CompFrame->MoveMeterLabels(X);
    };
    VdSetupModuleMeters(this, m, C, L, labels);
    if (L >= 3) PositionMeters(L);
}

void TVantleDynamicsForm::SetupGateMeters(const tChannel& C, int32_t L) {
    const tVdModuleMeters m{MonoInputGateMeter, LeftInputGateMeter, RightInputGateMeter, SurroundInputGateMeters,
                            MonoGRExpMeter, SurroundGRExpMeters, mtTamblorDyn2, VdParGateGR, 170};
    auto labels = [this](int32_t X) {
        if (GateFrame) GateFrame->MoveMeterLabels(X);
    };
    VdSetupModuleMeters(this, m, C, L, labels);
    if (L >= 3) PositionGateMeters(L);
}

void TVantleDynamicsForm::PositionMeters(int32_t L) {
    const tVdModuleMeters m{MonoInputMeter, LeftInputMeter, RightInputMeter, SurroundInputMeters, MonoGRMeter,
                            SurroundGRMeters, mtTamblorDyn1, VdParCompGR, 220};
    VdPositionModuleMeters(m, L, [this](int32_t X) {
        if (CompFrame) CompFrame->MoveMeterLabels(X);
    });
}

void TVantleDynamicsForm::PositionGateMeters(int32_t L) {
    const tVdModuleMeters m{MonoInputGateMeter, LeftInputGateMeter, RightInputGateMeter, SurroundInputGateMeters,
                            MonoGRExpMeter, SurroundGRExpMeters, mtTamblorDyn2, VdParGateGR, 170};
    VdPositionModuleMeters(m, L, [this](int32_t X) {
        if (GateFrame) GateFrame->MoveMeterLabels(X);
    });
}

tIndicator32* TVantleDynamicsForm::GetAssociatedButton(uint32_t aRotaryMessageHeader) {
    if (!Channel) return nullptr;
    const uint8_t module = HeaderModule(aRotaryMessageHeader);
    if (module == mtTamblorDyn1) return CompFrame ? CompFrame->GetAssociatedButton(static_cast<int32_t>(aRotaryMessageHeader)) : nullptr;
    if (module != mtTamblorDyn2 || !GateFrame) return nullptr;
    switch (HeaderParameter(aRotaryMessageHeader)) {
    case 5: return GateFrame->FiltersButton;
    case 10: return GateFrame->GateSoloButton;
    case 14:
    case 17: return GateFrame->VantleButton;
    case 18: return GateFrame->GateButton;
    case 19: return GateFrame->SCButton;
    default: return nullptr;
    }
}

void TVantleDynamicsForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t&) {
    const uint8_t module = HeaderModule(ControlID), parameter = HeaderParameter(ControlID), band = HeaderBand(ControlID);
    const tController* mode = Channel ? Channel->FindController(module, 0, VdParModel) : nullptr;
    // The switch's text.
    const tIndicator32* key = GetAssociatedButton(ControlID);
    const uint8_t keyModule = key ? HeaderModule(key->MessageHeader) : 0;
    switch (key ? HeaderParameter(key->MessageHeader) : 0) {
    case 3: Texts[2] = "FILTER ON/OFF"; break;
    case 15: Texts[2] = "KNEE"; break;
    case 23: Texts[2] = module == mtTamblorDyn1 ? "S/C LISTEN" : "KEY LISTEN"; break;
    case 55: Texts[2] = keyModule == mtTamblorDyn1 ? "S/C ON/OFF" : "KEY ON/OFF"; break;
    case 70: Texts[2] = "RMS/PEAK"; break;
    case 72: Texts[2] = "ATTACK"; break;
    case 73: Texts[2] = "RECOVERY"; break;
    case 74: Texts[2] = "RATIO"; break;
    default: Texts[2] = "ON/OFF"; break;
    }
    // The title.
    const char* prefix = module == mtTamblorDyn1 ? "T DYN 1" : module == mtTamblorDyn2 ? "T DYN 2" : "TAMBLOR DYN";
    if (mode) {
        std::string title = std::string(prefix) + " " + VdUpper(GetStringValue(*mode, false, mode->OutputValue).str());
        if (title.size() > 31) title.resize(31);
        Texts[0] = title;
    } else if (module == mtTamblorDyn1) {
        Texts[0] = "TAMBLOR COMP";
    } else if (module == mtTamblorDyn2) {
        Texts[0] = "TAMBLOR GATE";
    }
    // The rotary's text.
    switch (parameter) {
    case 5: Texts[1] = band == 1 ? "LOW FREQ" : "HIGH FREQ"; break;
    case 9: Texts[1] = "GAIN"; break;
    case 10: Texts[1] = mode && std::lround(mode->OutputValue) == 2 ? "DEPTH" : "RANGE"; break;
    case 14: Texts[1] = "THRESHOLD"; break;
    case 16:
    case 76: Texts[1] = "RATIO"; break;
    case 17: Texts[1] = "ATTACK"; break;
    case 18: Texts[1] = "RELEASE"; break;
    case 19: Texts[1] = "HOLD"; break;
    case 65: Texts[1] = "INPUT"; break;
    case 71: Texts[1] = "MIX"; break;
    case 77: Texts[1] = "OUTPUT"; break;
    default: break;
    }
}

void TVantleDynamicsForm::AssignChannelStrip(int32_t Surface, int32_t Strip) {
    nWS = static_cast<uint8_t>(Surface);
    nStrip = static_cast<uint8_t>(Strip);
}

void TVantleDynamicsForm::AssignModuleControllers(int32_t aWS) {
    if (UsesTouchTurn) return;
    if (CompFrame) CompFrame->AssignRow(aWS, 1, StartStrip);
    if (GateFrame) GateFrame->AssignRow(aWS, 2, StartStrip);
}

void TVantleDynamicsForm::UnassignModuleControllers(int32_t aWS) {
    if (UsesTouchTurn) return;
    const tChannelFormScreen& screen = ChannelFormGlobals().Screens[static_cast<size_t>(aWS) % ChannelFormScreens];
    const int32_t last = std::min(StartStrip + 8, VdLastRowStrip);
    if (ReassignToChannels)
        if (auto* sends = dynamic_cast<TAuxSendsForm*>(screen.AuxSendsForm)) {
            for (int32_t row = 1; row <= 3; ++row) sends->ReassignControllers(row, StartStrip, last);
            return;
        }
    for (int32_t strip = StartStrip; strip <= last; ++strip) {
        if (TChannelForm* owner = ReassignToChannels ? StripFormOn(aWS, strip) : nullptr) {
            for (int32_t row = 1; row <= 3; ++row) owner->AssignRow(row);
            continue;
        }
        for (int32_t row = 1; row <= 3; ++row) AssignRowColumn(aWS, row, strip - 1, tRowColumn{});
    }
}

void TVantleDynamicsForm::SetMeterStandard(int32_t aStandard) {
    const auto standard = static_cast<uint8_t>(std::clamp(aStandard, 0, 255));
    for (tMeterScale* s : {MeterScale, GateMeterScale})
        if (s) s->SwitchMeterStandard(standard);
    for (tVMeter32* m : {MonoInputMeter, LeftInputMeter, RightInputMeter, MonoInputGateMeter, LeftInputGateMeter,
                         RightInputGateMeter})
        if (m) SetMeterColourPositions(m, aStandard);
    for (const auto* legs : {&SurroundInputMeters, &SurroundInputGateMeters})
        for (tVMeter32* m : *legs)
            if (m) SetMeterColourPositions(m, aStandard);
    SetDynamicsIndicators();
}

void TVantleDynamicsForm::SetDynamicsIndicators() {
    const TChannelForm* strip = MainChannelForm;
    if (!strip || !strip->Channel || !strip->ViewingVantle || strip->Channel->DataRec.StereoMode > 3) return;
    const int32_t standard = MeterScale ? MeterScale->MeterStandard : 0;
    const bool shown = standard == 0 || standard == 1;
    if (CompIndicator) {
        CompIndicator->SetVisible(shown && (ModelType == 0 || ModelType == 3 || ModelType == 5));
        CompIndicator->SetTrackWidth(0);
        CompIndicator->Mark2Pos = 0;
    }
    if (ExpIndicator) {
        ExpIndicator->SetVisible(shown);
        ExpIndicator->SetTrackWidth(0);
        ExpIndicator->Mark2Pos = 0;
    }
}

void TVantleDynamicsForm::CheckAutoExpandFunctions(int32_t, int32_t) {
    if (MainChannelForm && MainChannelForm->PopupTimer && MainChannelForm->PopupTimer->Enabled())
        MainChannelForm->DynamicsPopupTimerCount = Globals().ModulePopupTime * 2 + 1;
}

void TVantleDynamicsForm::umTouchScreen(TMessage& Message) {
    TChannelForm::umTouchScreen(Message);
    // Touching the view stops its auto-close.
    if (MainChannelForm) MainChannelForm->DynamicsPopupTimerCount = 0;
}

// ---- Key routing ----

tController* TVantleDynamicsForm::RouteController() const {
    return GateFrame && GateFrame->RouteLabel ? BoundController(GateFrame->RouteLabel) : nullptr;
}

void TVantleDynamicsForm::CloseRoutingForm() {
    if (RoutingForm) RoutingForm->Close();
}

void TVantleDynamicsForm::RoutingButtonChange(TObject*) {
    KeyButtonPressed = nullptr;
    tController* route = RouteController();
    if (RoutingForm && RoutingController != route) CloseRoutingForm();
    // A second touch closes it.
    if (RoutingForm) {
        CloseRoutingForm();
        return;
    }
    if (!route) return;
    TTouchForm* f = ChannelRoutingCalls().CreateRoutingForm(Parent() ? static_cast<TComponent*>(Parent()) : this);
    if (!f) return;
    RoutingForm = f;
    RoutingController = route;
    f->SetVarPointer(&RoutingForm);
    ChannelRoutingCalls().SetRoutingFormSurface(*f, nWS);
    ChannelRoutingCalls().SetRoutingFormOnRouteChange(*f, [this] { RouteChange(); });
    const tChannel* owner = route->GetChannel();
    const uint8_t type = static_cast<uint8_t>(owner ? owner->DataRec.ID >> 8 : 0);
    ChannelRoutingCalls().SetRoutingFormController(*f, *route, (type == VdGroupAux || type == VdGroupGroup) && !CopyToFolded,
                                                   nullptr);
    f->SetBounds(Left(), std::max(0, Top() - f->Height()), f->Width(), f->Height());
    f->Show();
}

void TVantleDynamicsForm::RouteChange() {
    tController* route = RouteController();
    if (!Channel || !route) return;
    CopyControllerUpdate(*Channel, route->ID, false, CopyToFolded, false, OptionActive(nWS), false, false, route->NextValue);
    if (nWS >= 1 && nWS <= Globals().SurfaceCount) ArmProcessingUndo(nWS, Channel, CopyToFolded);
}

void TVantleDynamicsForm::RouteLabelValueChange(TObject*) {
    tController* route = RouteController();
    if (!route || !GateFrame) return;
    const auto bits = static_cast<uint32_t>(SingleBits(route->OutputValue));
    if (RoutingForm && RoutingController == route) ChannelRoutingCalls().SetRoutingFormRoute(*RoutingForm, static_cast<int32_t>(bits));
    GateFrame->RouteLabel->SetCaption(GetStringValue(*route, false, route->OutputValue).str());
    // A route seeded while the view binds its controls changes no key switch.
    if ((route->Changes & chDisplayEcho) != 0) return;
    if (bits > 0) {
        if (tPXButton32* pressed = KeyButtonPressed) {
            KeyButtonPressed = nullptr;
            pressed->SetValue(1);
            ControllerChange(pressed);
        }
        return;
    }
    for (tPXButton32* key : {GateFrame->SCButton, GateFrame->GateButton})
        if (key && key->Value() != 0) {
            key->SetValue(0);
            ControllerChange(key);
        }
}

void TVantleDynamicsForm::KeyButtonChange(TObject* Sender) {
    auto* key = dynamic_cast<tPXButton32*>(Sender);
    const tController* route = RouteController();
    if (!key) return;
    if (route && static_cast<uint32_t>(SingleBits(route->OutputValue)) > 0) {
        ControllerChange(Sender);
        return;
    }
    // No source yet: the routing form opens and the key waits for one.
    if (!RoutingForm) RoutingButtonChange(GateFrame ? GateFrame->RouteLabel : nullptr);
    key->SetValue(0);
    KeyButtonPressed = key;
}

} // namespace zx
