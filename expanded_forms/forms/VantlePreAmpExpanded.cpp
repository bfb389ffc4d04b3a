/*
 * Supplies the parts common to the pre-amp views and the whole of the view for type 0. Free
 * functions build the shared controls into a parts structure, choose the meters for the channel's
 * leg count and check that the channel's pre-amp type fits the view. SetPreAmpViewChannel carries
 * the main flow: release the row, set up the meters, connect the channel, then either swap the
 * view or assign the row. Meter scales and the first surround legs are made in FormCreate, and
 * meter code tolerates their absence before that. Readout handlers colour the lamp texts from
 * controller values.
 */
#include "expanded_forms/forms/VantlePreAmpExpanded.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "modules/ResponseSeeds.h"
#include "ui/FormControls.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr uint8_t PaParOn = 2, PaParHiBoost = 5, PaParBias = 26, PaParDriveType = 55, PaParDrive = 56, PaParBiasType = 57,
                  PaParSaturate = 58, PaParPreAmpType = 59, PaParOutputLevel = 60;
constexpr uint8_t PaParInLeft = 48, PaParInRight = 52, PaParOutLeft = 64, PaParOutRight = 68;
// Compared with the upper byte of a channel ID, so it covers IDs 4608 to 4863.
constexpr uint8_t PaKindMulti = 18;
// These IDs have 5 or 6 in the upper byte: 1280 is 0x0500 and 1791 is 0x06FF. SetupMeters includes
// both ends.
constexpr uint16_t PaFirstBussID = 1280, PaLastBussID = 1791;
constexpr size_t PaMaxLegs = 6;
constexpr TColor PaLampOnColour = 0x0000FF, PaLampOffColour = 0xC0C0C0;
// Where the body's controls stand: captions, knobs, readouts; the meters.
constexpr int32_t PaCaptionTop = 37, PaKnobTop = 48, PaKnobSize = 28, PaReadoutTop = 78, PaMeterTop = 38, PaMeterHeight = 52;
constexpr int32_t PaInMeterLeft = 78, PaOutMeterLeft = 724;

// Leaves the upper half zero, where PaPreAmpOf puts a channel ID. Parameter 48 here means the
// connected channel's own, not that of a named other.
constexpr uint32_t PaPreAmp(uint8_t Parameter) { return uint32_t{Parameter} | uint32_t{mtTamblorPreAmp} << 8; }
// The parameter of another channel: its ID in the upper half.
constexpr uint32_t PaPreAmpOf(uint16_t ChannelID, uint8_t Parameter) { return uint32_t{ChannelID} << 16 | PaPreAmp(Parameter); }

tPXLabel32* PreAmpCaption(TForm* Form, const char* Name, const char* Text, int32_t L, int32_t T_, int32_t W,
                    TAlignment Align = taCenter) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Text, L, T_, W, 10);
    l->SetColor(clNone);
    l->Font().SetColor(clSilver);
    l->Font().SetSize(7);
    l->SetAlignment(Align);
    l->SetBorderSize(0);
    l->TouchRect = {};
    return l;
}

// The curve runs from 0 to 255, the range of one byte. A header of 0 is given to surround meters,
// which get their real one from PaShow.
tVMeter32* PaMeter(TForm* Form, const char* Name, int32_t L, int32_t W, uint32_t Header) {
    auto* m = MakeControl<tVMeter32>(Form, Name, "", L, PaMeterTop, W, PaMeterHeight);
    m->SetCurveMin(0);
    m->SetCurveMax(255);
    m->MessageHeader = Header;
    return m;
}

// A surround leg made as a copy of the leg before it.
tVMeter32* PaCopyLeg(const tVMeter32& From, int32_t Index) {
    auto* form = dynamic_cast<TForm*>(From.Owner());
    // The name grows from the leg before, which keeps it unique in the form: SurroundPreAmpInMeter
    // is followed by SurroundPreAmpInMeter2 and then SurroundPreAmpInMeter23. The header is not
    // copied; PaShow sets it for each leg.
    auto* m = MakeControl<tVMeter32>(form, From.Name() + std::to_string(Index + 1), "", From.Left(), From.Top(),
                                     From.Width(), From.Height());
    m->SetCurveMin(From.CurveMin());
    m->SetCurveMax(From.CurveMax());
    m->SetColor(From.Color());
    m->SetBorderSize(From.BorderSize());
    for (int32_t c = 0; c < From.ColourCount(); ++c) m->SetColour(c, From.GetColour(c));
    m->SetColourPositions(From.ColourPositions());
    m->SetGradColour(From.GradColour());
    m->SetGradSize(From.GradSize());
    m->HelpContext = From.HelpContext;
    m->TouchRect = From.TouchRect;
    return m;
}

// Accepts null because legs are made on demand and a row may still have gaps. Hidden meters get
// header 0, so they do not keep pointing at a former channel.
void PaShow(tVMeter32* M, bool Visible, uint32_t Header) {
    if (!M) return;
    M->SetVisible(Visible);
    M->MessageHeader = Header;
}

// Legs 0 .. L-1 of one row shown and bound to Parameter: leg 0 of the channel itself, leg i of
// the channel BussID + i - 1; the others hidden.
void PaShowLegs(std::array<tVMeter32*, 6>& Legs, const tChannel& C, size_t L, uint8_t Parameter) {
    // Leg 0 is the pattern for the others; until CreatePreAmpMeterScales has put it in the row
    // there is nothing to copy.
    if (!Legs[0]) return;
    PaShow(Legs[0], true, PaPreAmpOf(C.DataRec.ID, Parameter));
    for (size_t i = 1; i < L; ++i) {
        // Missing legs are made the first time they are needed and kept for later channels, so
        // switching channels does not add controls again.
        if (!Legs[i]) {
            Legs[i] = PaCopyLeg(*Legs[i - 1], static_cast<int32_t>(i));
            Legs[i]->SetGradPositions({});
        }
        // With BussID 1300 and three legs, leg 1 listens to channel 1300 and leg 2 to 1301.
        PaShow(Legs[i], true, PaPreAmpOf(static_cast<uint16_t>(C.DataRec.BussID + i - 1), Parameter));
    }
    // Hides legs left over from a channel with more of them.
    for (size_t i = L; i < PaMaxLegs; ++i) PaShow(Legs[i], false, 0);
}

tRotary32* PaKnob(TForm* Form, const char* Name, int32_t L, uint32_t Header, float Min, float Max, tCurveType Curve) {
    auto* r = MakeControl<tRotary32>(Form, Name, "", L, PaKnobTop, PaKnobSize, PaKnobSize);
    r->SetColor(clNone);
    r->SetCurveMin(Min);
    r->SetCurveMax(Max);
    r->SetCurveType(Curve);
    // The readout under a knob is given the same header, so both show one parameter.
    r->MessageHeader = Header;
    return r;
}

tPXLabel32* PaReadout(TForm* Form, const char* Name, int32_t L, uint32_t Header, const char* Text = "") {
    auto* r = MakeControl<tPXLabel32>(Form, Name, Text, L, PaReadoutTop, 28, 12);
    r->SetColor(clNone);
    r->Font().SetColor(clWhite);
    r->Font().SetSize(7);
    r->SetAlignment(taRightJustify);
    r->SetBorderSize(0);
    r->MessageHeader = Header;
    return r;
}

tPXButton32* PaKey(TForm* Form, const char* Name, const char* Text, int32_t L, int32_t T_, int32_t W, uint32_t Header) {
    tPXButton32* b = MakeButton(Form, Name, Text, L, T_, W, 20, true);
    // Keeps the glyph from being shared with a control of the same name on another form.
    b->SetGlyphShared(false);
    b->SetColor(0x404040);
    b->SetBorderSize(1);
    b->Font().SetColor(clWhite);
    b->SetNumGlyphs(2);
    b->SetActiveColour(0x00D0FF);
    b->SetAlignment(taCenter);
    b->MessageHeader = Header;
    return b;
}

// The lamp label of a value: red in use, silver otherwise.
void PaLamp(tPXLabel32* Label, bool InUse) {
    Label->Font().SetColor(InUse ? PaLampOnColour : PaLampOffColour);
    // Asks for a repaint, so that the new font colour shows.
    Label->Invalidate();
}

} // namespace

// ---- What both views share ----

void CreatePreAmpParts(TVantleExpandedForm& Form, tVantlePreAmpParts& P) {
    // The handlers set below hold Form by reference and the controls are made on it, so P and its
    // handlers must not be used after Form is gone.
    Form.HelpContext = mtTamblorPreAmp;
    P.VantleOnButton = PaKey(&Form, "VantleOnButton", "on", 14, 54, 36, PaPreAmp(PaParOn));
    P.VantleOnButton->OnChange = [&Form](TObject* S) { Form.ControllerChange(S); };
    // Mono, left and surround meters stand on the same spot on purpose; SetupMeters shows one
    // arrangement and hides the others.
    P.MonoPreAmpInMeter = PaMeter(&Form, "MonoPreAmpInMeter", PaInMeterLeft, 7, PaPreAmp(PaParInLeft));
    P.LeftPreAmpInMeter = PaMeter(&Form, "LeftPreAmpInMeter", PaInMeterLeft, 4, PaPreAmp(PaParInLeft));
    P.RightPreAmpInMeter = PaMeter(&Form, "RightPreAmpInMeter", PaInMeterLeft + 4, 4, PaPreAmp(PaParInRight));
    P.SurroundPreAmpInMeter = PaMeter(&Form, "SurroundPreAmpInMeter", PaInMeterLeft, 6, 0);
    P.MonoPreAmpOutMeter = PaMeter(&Form, "MonoPreAmpOutMeter", PaOutMeterLeft, 7, PaPreAmp(PaParOutLeft));
    P.LeftPreAmpoutMeter = PaMeter(&Form, "LeftPreAmpoutMeter", PaOutMeterLeft, 4, PaPreAmp(PaParOutLeft));
    P.RightPreAmpOutMeter = PaMeter(&Form, "RightPreAmpOutMeter", PaOutMeterLeft + 4, 4, PaPreAmp(PaParOutRight));
    P.SurroundPreAmpOutMeter = PaMeter(&Form, "SurroundPreAmpOutMeter", PaOutMeterLeft, 6, 0);
    // Hidden until SetupMeters finds more than two legs and gives them a channel header.
    for (tVMeter32* m : {P.SurroundPreAmpInMeter, P.SurroundPreAmpOutMeter}) m->SetVisible(false);
    // The linear curve is a starting value: TVantlePreAmpForm puts a custom response in its place
    // in FormCreate.
    P.PreAmpOutputLevel = PaKnob(&Form, "PreAmpOutputLevel", 650, PaPreAmp(PaParOutputLevel), -24, 18, cv_Lin);
    P.PreAmpOutputLevel->OnChange = [&Form](TObject* S) { Form.ControllerChange(S); };
    P.OutputLevelReadout = PaReadout(&Form, "PreAmpOutputLevelReadout", 640, PaPreAmp(PaParOutputLevel));
    P.OutputLevelReadout->OnValueChange = [&Form](TObject* S) { Form.ReadoutValueChange(S); };
    PreAmpCaption(&Form, "OutputLevelUnitLabel", "dB", 669, PaReadoutTop + 2, 14, taLeftJustify);
    PreAmpCaption(&Form, "OutputLevelLabel", "output", 644, PaCaptionTop, 40);
    // Under the safe switch.
    P.SafeIncludesLabel = PreAmpCaption(&Form, "SafeIncludesLabel", "SAFE includes", 340, 34, 90);
    P.InsertPositionLabel = PreAmpCaption(&Form, "InsertPositionLabel", "Tamblor insert position", 340, 42, 90);
    for (tPXLabel32* l : {P.SafeIncludesLabel, P.InsertPositionLabel}) {
        l->SetHeight(8);
        l->Font().SetSize(6);
    }
}

// Expects the controls from CreatePreAmpParts to exist. A scale may come back null, and later
// users of the scales test for that.
void CreatePreAmpMeterScales(tVantlePreAmpParts& P) {
    P.PreAmpOutputLevel->SetCurvedTrack(true);
    P.InMeterScale = CreateMeterScale(P.MonoPreAmpInMeter, false);
    P.OutMeterScale = CreateMeterScale(P.MonoPreAmpOutMeter, false);
    for (tMeterScale* s : {P.InMeterScale, P.OutMeterScale}) {
        if (!s) continue;
        s->SetLeft(s->Left() - 1);
        s->SetColor(clSilver);
        s->Font().SetColor(clSilver);
    }
    P.AdjustStereoMeters();
    // From here on PaShowLegs has a leg to copy. A scale also exists only once this function has
    // run, which is why SetupMeters may read leg 0 when it has a scale.
    P.SurroundInputMeters[0] = P.SurroundPreAmpInMeter;
    P.SurroundOutputMeters[0] = P.SurroundPreAmpOutMeter;
}

void tVantlePreAmpParts::AdjustStereoMeters() {
    auto pair = [](const tVMeter32* Mono, tVMeter32* Left, tVMeter32* Right) {
        // Left starts where mono does and right 4 further on: mono at 78 puts them at 78 and 82.
        Left->SetLeft(Mono->Left());
        Right->SetLeft(Left->Left() + 4);
        // Taken from the meters' bounds each time, so that a second call changes nothing.
        Left->AdjustMeterRect();
        Right->AdjustMeterRect();
        // Each bar grows by one pixel toward the other, to narrow the gap between the two halves.
        Left->MeterRect.Right += 1;
        Right->MeterRect.Left -= 1;
    };
    pair(MonoPreAmpInMeter, LeftPreAmpInMeter, RightPreAmpInMeter);
    pair(MonoPreAmpOutMeter, LeftPreAmpoutMeter, RightPreAmpOutMeter);
}

// Picks one of three arrangements from the stereo mode: a single meter, a left and right pair, or
// a row of legs. Each branch also hides the meters of the other arrangements, so it can follow any
// earlier channel.
void tVantlePreAmpParts::SetupMeters(const tChannel& C, bool CopyToFolded) {
    int32_t legs = C.DataRec.StereoMode;
    // A buss in this range shows a single meter unless the form is in folded mode, whatever its
    // stored mode says.
    if (C.DataRec.ID >= PaFirstBussID && C.DataRec.ID <= PaLastBussID && !CopyToFolded) legs = 1;
    // The leg rows hold six legs: a stored stereo mode above that must not reach past them.
    const auto L = static_cast<size_t>(std::clamp(legs, 1, static_cast<int32_t>(PaMaxLegs)));
    if (L <= 2)
        for (auto* row : {&SurroundInputMeters, &SurroundOutputMeters})
            for (tVMeter32* m : *row) PaShow(m, false, 0);
    if (L == 1) {
        PaShow(MonoPreAmpInMeter, true, PaPreAmp(PaParInLeft));
        PaShow(MonoPreAmpOutMeter, true, PaPreAmp(PaParOutLeft));
        for (tVMeter32* m : {LeftPreAmpInMeter, RightPreAmpInMeter, LeftPreAmpoutMeter, RightPreAmpOutMeter}) PaShow(m, false, 0);
    } else if (L == 2) {
        PaShow(MonoPreAmpInMeter, false, 0);
        PaShow(MonoPreAmpOutMeter, false, 0);
        PaShow(LeftPreAmpInMeter, true, PaPreAmp(PaParInLeft));
        PaShow(RightPreAmpInMeter, true, PaPreAmp(PaParInRight));
        PaShow(LeftPreAmpoutMeter, true, PaPreAmp(PaParOutLeft));
        PaShow(RightPreAmpOutMeter, true, PaPreAmp(PaParOutRight));
    } else {
        // The legs overlap the places of the mono and stereo meters, so those have to go first.
        for (tVMeter32* m : {MonoPreAmpInMeter, LeftPreAmpInMeter, RightPreAmpInMeter, MonoPreAmpOutMeter,
                             LeftPreAmpoutMeter, RightPreAmpOutMeter})
            PaShow(m, false, 0);
        PaShowLegs(SurroundInputMeters, C, L, PaParInLeft);
        PaShowLegs(SurroundOutputMeters, C, L, PaParOutLeft);
        // Follows PaShowLegs, because a newly made leg starts on top of the one it was copied
        // from.
        PositionMeters(static_cast<int32_t>(L));
    }
    // Finds the leftmost meter in use, so that the scale can stand 9 pixels to its left. For more
    // than two legs that is leg 0.
    auto firstInUse = [L](tVMeter32* Mono, tVMeter32* Left, tVMeter32* Leg0) { return L == 1 ? Mono : L == 2 ? Left : Leg0; };
    if (InMeterScale)
        InMeterScale->SetLeft(firstInUse(MonoPreAmpInMeter, LeftPreAmpInMeter, SurroundInputMeters[0])->Left() - 9);
    if (OutMeterScale)
        OutMeterScale->SetLeft(firstInUse(MonoPreAmpOutMeter, LeftPreAmpoutMeter, SurroundOutputMeters[0])->Left() - 9);
}

void tVantlePreAmpParts::PositionMeters(int32_t L) {
    // Leg 0's offset from the mono meter, then each further leg from an earlier one, in order.
    struct tPlace {
        size_t Leg, From;
        int32_t Offset;
    };
    int32_t leg0 = 0;
    std::vector<tPlace> places;
    switch (L) {
    case 3:
        leg0 = -7;
        places = {{1, 0, 7}, {2, 0, 14}};
        break;
    case 4:
        leg0 = -10;
        // Leg 3 counts from leg 1. With mono at 78 the legs 0 to 3 stand at 68, 83, 75 and 90, so
        // from left to right they read 0, 2, 1, 3.
        places = {{1, 0, 15}, {2, 0, 7}, {3, 1, 7}};
        break;
    case 6:
        leg0 = -17;
        // The order of the entries matters: 5 must be placed before 3, and 3 before 4. With mono
        // at 78 the legs stand, from left to right, at 61 (0), 68 (2), 76 (1), 83 (5), 91 (3) and
        // 98 (4).
        places = {{1, 0, 15}, {2, 0, 7}, {5, 1, 7}, {3, 5, 8}, {4, 3, 7}};
        break;
    default: return;
    }
    auto place = [&](std::array<tVMeter32*, 6>& Legs, const tVMeter32* Mono) {
        if (!Legs[0]) return;
        Legs[0]->SetLeft(Mono->Left() + leg0);
        for (const tPlace& p : places)
            if (Legs[p.Leg] && Legs[p.From]) Legs[p.Leg]->SetLeft(Legs[p.From]->Left() + p.Offset);
    };
    place(SurroundInputMeters, MonoPreAmpInMeter);
    place(SurroundOutputMeters, MonoPreAmpOutMeter);
}

// Connects a channel to a pre-amp view and returns false if the view had to close because the
// channel needs the other kind. A null channel is passed on to the base and counts as success.
// After false the caller must not go on setting up this form.
bool SetPreAmpViewChannel(TVantleExpandedForm& Form, tVantlePreAmpParts& Parts, tChannel* aChannel, bool ForTubes) {
    if (aChannel) {
        // With the flag off, the release clears the row instead of handing it to the strips,
        // because this view is about to fill it again.
        Form.ReassignToChannels = false;
        Form.UnassignModuleControllers(Form.nWS);
    }
    tChannel* model = aChannel;
    if (aChannel && Form.CopyToFolded)
        if (tChannel* m = GetMultiMember(*aChannel, aChannel->DataRec.OnTopIndex)) model = m;
    // The member also replaces the channel on display, but just for IDs of kind 18. For others the
    // type may come from the member while the channel itself is shown.
    tChannel* shown = aChannel && static_cast<uint8_t>(aChannel->DataRec.ID >> 8) == PaKindMulti ? model : aChannel;
    if (shown) Parts.SetupMeters(*shown, Form.CopyToFolded);
    // Named in full to skip the virtual call: the view's own SetChannel leads back to this
    // function and would never end.
    Form.TVantleExpandedForm::SetChannel(shown);
    if (!shown) return true;
    // A non-null shown means that aChannel, and so model, is not null either.
    const tController* type = model->FindController(mtTamblorPreAmp, 0, PaParPreAmpType);
    // A channel without a type controller counts as type 0 and stays with the modeller's view.
    const bool tubes = type && type->NextValue != 0;
    if (tubes != ForTubes) {
        // The strip form opens the view that fits the channel. The flag is still off at this
        // point, so closing clears the row for that next view.
        TChannelForm* strip = Form.MainChannelForm;
        Form.Close();
        if (strip) strip->DisplayVantlePreAmpForm();
        return false;
    }
    // Set once the view is sure to stay, so that a later close gives the row back to the strips.
    Form.ReassignToChannels = true;
    Form.AssignModuleControllers(Form.nWS);
    return true;
}

void ClearPreAmpSlot(const TVantleExpandedForm& Form) {
    // A reference to the table entry, so that the assignment below clears the shared slot and not
    // a copy.
    TTouchForm*& slot = ChannelFormGlobals().Screens[Form.nWS % ChannelFormScreens].VantlePreAmpForm;
    // Leaves the slot alone if another view has already been entered there.
    if (slot == &Form) slot = nullptr;
}

// An empty result means that the parameter has no knob text, and GetControllerLCDText then keeps
// the text it was given.
std::string PreAmpRotaryText(uint8_t Parameter, bool ForTubes) {
    if (Parameter == PaParOutputLevel) return "OUTPUT";
    if (ForTubes) return Parameter == 27 ? "DRIVE" : "";
    switch (Parameter) {
    case PaParHiBoost: return "HI BOOST";
    case PaParBias: return "BIAS";
    case PaParDrive: return "DRIVE";
    default: return "";
    }
}

// ---- The modeller's view ----

TVantlePreAmpForm::TVantlePreAmpForm(TComponent* AOwner) : TVantleExpandedForm(AOwner) {
    SetName("VantlePreAmpForm");
    // The form is passed twice because it is both the owner of the controls and the structure that
    // holds their pointers.
    CreatePreAmpParts(*this, *this);
    // The base's type button does not latch. This view puts a latching one in the same place,
    // since its handler uses the value to open or close the list.
    VantleTypeButton->SetVisible(false);
    VantleTypeButton->SetEnabled(false);
    VantlePreAmpTypeButton = MakeButton(this, "VantlePreAmpTypeButton", "type", 121, 7, 40, 20, true);
    VantlePreAmpTypeButton->SetGlyphShared(false);
    VantlePreAmpTypeButton->SetColor(0x404040);
    VantlePreAmpTypeButton->SetBorderSize(1);
    VantlePreAmpTypeButton->Font().SetColor(clWhite);
    VantlePreAmpTypeButton->SetAlignment(taCenter);
    VantlePreAmpTypeButton->OnChange = [this](TObject* S) { VantlePreAmpTypeButtonChange(S); };
    // The knobs, keys and number readouts below share these two handlers, which can tell the
    // controls apart by Sender.
    auto change = [this](TObject* S) { ControllerChange(S); };
    auto readout = [this](TObject* S) { ReadoutValueChange(S); };

    PreAmpDrive = PaKnob(this, "PreAmpDrive", 140, PaPreAmp(PaParDrive), -9, 9, cv_Lin);
    PreAmpDrive->OnChange = change;
    PreAmpDriveReadout = PaReadout(this, "PreAmpDriveReadout", 130, PaPreAmp(PaParDrive));
    PreAmpDriveReadout->OnValueChange = readout;
    PreAmpCaption(this, "DriveUnitLabel", "dB", 159, PaReadoutTop + 2, 14, taLeftJustify);
    PreAmpCaption(this, "DriveLabel", "drive", 134, PaCaptionTop, 40);

    PreAmpDriveTypeButton = PaKey(this, "PreAmpDriveTypeButton", "", 210, 52, 22, PaPreAmp(PaParDriveType));
    PreAmpDriveTypeButton->OnChange = change;
    // Go by the text, not by the name: DriveOddHarmReadout reads "even harm" and lights for value
    // 0, DriveEvenHarmReadout reads "odd harm".
    DriveOddHarmReadout = PreAmpCaption(this, "DriveOddHarmReadout", "even harm", 236, 50, 50, taLeftJustify);
    DriveEvenHarmReadout = PreAmpCaption(this, "DriveEvenHarmReadout", "odd harm", 236, 62, 50, taLeftJustify);
    // One label of the group carries the header and the handler; the handler then colours both.
    DriveOddHarmReadout->MessageHeader = PaPreAmp(PaParDriveType);
    DriveOddHarmReadout->OnValueChange = [this](TObject* S) { DriveTypeReadoutValueChange(S); };

    // Whole steps from 0 to 22, so 11, the text the readout starts with, is the middle.
    PreAmpBias = PaKnob(this, "PreAmpBias", 310, PaPreAmp(PaParBias), 0, 22, cv_Int);
    PreAmpBias->OnChange = change;
    BiasReadout = PaReadout(this, "BiasReadout", 300, PaPreAmp(PaParBias), "11");
    BiasReadout->OnValueChange = readout;
    PreAmpCaption(this, "BiasLabel", "bias", 304, PaCaptionTop, 40);

    SaturateButton = PaKey(this, "SaturateButton", "", 370, 52, 22, PaPreAmp(PaParSaturate));
    SaturateButton->OnChange = change;
    SaturateOffReadout = PreAmpCaption(this, "SaturateOffReadout", "off", 396, 50, 50, taLeftJustify);
    SaturateOnReadout = PreAmpCaption(this, "SaturateOnReadout", "saturate", 396, 62, 50, taLeftJustify);
    SaturateOffReadout->MessageHeader = PaPreAmp(PaParSaturate);
    SaturateOffReadout->OnValueChange = [this](TObject* S) { SaturateReadoutValueChange(S); };

    BiasTypeButton = PaKey(this, "BiasTypeButton", "", 460, 52, 22, PaPreAmp(PaParBiasType));
    BiasTypeButton->SetNumGlyphs(3);
    // A top value of 2 gives the three steps 0, 1 and 2, one for each of the three glyphs and
    // texts.
    BiasTypeButton->SetCurveMax(2);
    BiasTypeButton->OnChange = change;
    BiasOffReadout = PreAmpCaption(this, "BiasOffReadout", "off", 486, 44, 50, taLeftJustify);
    // As with the drive, the name and the text differ: value 1 lights "even harm" and value 2 "odd
    // harm".
    BiasOddReadout = PreAmpCaption(this, "BiasOddReadout", "even harm", 486, 56, 50, taLeftJustify);
    BiasEvenReadout = PreAmpCaption(this, "BiasEvenReadout", "odd harm", 486, 68, 50, taLeftJustify);
    BiasOffReadout->MessageHeader = PaPreAmp(PaParBiasType);
    BiasOffReadout->OnValueChange = [this](TObject* S) { BiasTypeReadoutValueChange(S); };
    PreAmpCaption(this, "BiasTypeLabel", "bias type", 450, 80, 44);

    PreAmpHiBoost = PaKnob(this, "PreAmpHiBoost", 570, PaPreAmp(PaParHiBoost), 0, 6, cv_Lin);
    PreAmpHiBoost->OnChange = change;
    HiBoostReadout = PaReadout(this, "HiBoostReadout", 560, PaPreAmp(PaParHiBoost));
    HiBoostReadout->OnValueChange = readout;
    PreAmpCaption(this, "HiBoostUnitLabel", "dB", 589, PaReadoutTop + 2, 14, taLeftJustify);
    PreAmpCaption(this, "HiBoostLabel", "hf boost", 564, PaCaptionTop, 40);
}

TVantlePreAmpForm::~TVantlePreAmpForm() = default;

void TVantlePreAmpForm::FormCreate(TObject* Sender) {
    for (tRotary32* r : {PreAmpDrive, PreAmpBias, PreAmpHiBoost}) r->SetCurvedTrack(true);
    PreAmpOutputLevel->SetCurveType(cv_Custom);
    // The seed is used without a null test, so rsPreampOutputKnob must have an entry.
    PreAmpOutputLevel->SetResponseCurve(*ResponseSeedOf(rsPreampOutputKnob));
    // Both are set before the base FormCreate, so that it already finds the right module and the
    // model that SwapOnModelChange compares with.
    ModuleType = mtTamblorPreAmp;
    ModelType = 0;
    TVantleExpandedForm::FormCreate(Sender);
    CreatePreAmpMeterScales(*this);
}

void TVantlePreAmpForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // Done first, so that the slot no longer points to this view while the rest of the closing
    // runs.
    ClearPreAmpSlot(*this);
    TVantleExpandedForm::FormClose(Sender, Action);
}

// The result can be ignored, as nothing follows that would touch a closed view.
void TVantlePreAmpForm::SetChannel(tChannel* aChannel) { SetPreAmpViewChannel(*this, *this, aChannel, false); }

void TVantlePreAmpForm::AssignModuleControllers(int32_t aWS) {
    if (UsesTouchTurn) return;
    // Strips 4 to 12.
    const tRowColumn columns[] = {
        {nullptr, VantleOnButton},   {},
        {PreAmpDrive, PreAmpDriveTypeButton}, {PreAmpBias, SaturateButton},
        {nullptr, BiasTypeButton},   {PreAmpHiBoost, nullptr},
        {PreAmpOutputLevel, nullptr}, {}, {},
    };
    // Column 3 counted from 0 is strip 4. The empty pairs hold places, so drive falls on strip 6,
    // bias on 7, high boost on 9 and output on 10.
    AssignRowColumns(aWS, 1, 3, columns);
}

tIndicator32* TVantlePreAmpForm::GetAssociatedButton(uint32_t aRotaryMessageHeader) {
    if (!Channel) return nullptr;
    // The cast keeps the parameter byte, so a full header and a bare parameter number both work.
    // Output level has no partner and gets the on button.
    switch (static_cast<uint8_t>(aRotaryMessageHeader)) {
    case PaParHiBoost: return BiasTypeButton;
    case PaParBias: return SaturateButton;
    case PaParDrive: return PreAmpDriveTypeButton;
    default: return VantleOnButton;
    }
}

// Fills up to three lines: the model, the knob and its button. Drive gives "TAMBLOR AMP", "DRIVE",
// "EVEN/ODD". With no channel there is no button, the switch sees 0 and the third text stays as it
// came in.
void TVantlePreAmpForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t&) {
    const auto parameter = static_cast<uint8_t>(ControlID);
    Texts[0] = "TAMBLOR AMP";
    if (std::string t = PreAmpRotaryText(parameter, false); !t.empty()) Texts[1] = t;
    const tIndicator32* button = GetAssociatedButton(parameter);
    switch (button ? static_cast<uint8_t>(button->MessageHeader) : 0) {
    case PaParOn: Texts[2] = "ON/OFF"; break;
    case PaParDriveType: Texts[2] = "EVEN/ODD"; break;
    case PaParBiasType: Texts[2] = "OFF/EVEN/ODD"; break;
    case PaParSaturate: Texts[2] = "SATURATE"; break;
    default: break;
    }
}

void TVantlePreAmpForm::VantleUndoButtonChange(TObject*) {
    // Differs from the base version in the flags: the second of the four is off and the third is
    // on.
    ToggleProcessingUndo(nWS, Channel, CopyToFolded, false, false, true, true);
}

void TVantlePreAmpForm::VantlePreAmpTypeButtonChange(TObject*) {
    // The list is built from ModuleType, so this is set before it opens.
    ModuleType = mtTamblorPreAmp;
    // Closes a list that may still be open, so that a press never leaves two; with none open it
    // does nothing.
    VantleTypesFormCloseButtonChange(nullptr);
    if (VantlePreAmpTypeButton->Value() != 0) DisplayVantleTypesForm();
}

namespace {

// The rounded value of the label's controller; false without one.
bool PaLampValue(const tPXLabel32* Label, int32_t& Value) {
    // Value is left untouched when no controller is bound, so callers must test the result before
    // using it.
    const tController* k = TChannelForm::BoundController(Label);
    if (!k) return false;
    Value = static_cast<int32_t>(std::lround(k->OutputValue));
    return true;
}

} // namespace

void TVantlePreAmpForm::DriveTypeReadoutValueChange(TObject*) {
    int32_t v = 0;
    // Without a controller both lamps keep their colours.
    if (!PaLampValue(DriveOddHarmReadout, v)) return;
    PaLamp(DriveOddHarmReadout, v == 0);
    PaLamp(DriveEvenHarmReadout, v != 0);
}

void TVantlePreAmpForm::SaturateReadoutValueChange(TObject*) {
    int32_t v = 0;
    if (!PaLampValue(SaturateOffReadout, v)) return;
    // Exactly one of the two is red: 0 lights "off", any other value "saturate".
    PaLamp(SaturateOffReadout, v == 0);
    PaLamp(SaturateOnReadout, v != 0);
}

void TVantlePreAmpForm::BiasTypeReadoutValueChange(TObject*) {
    int32_t v = 0;
    if (!PaLampValue(BiasOffReadout, v)) return;
    // Each lamp is tested on its own, so a value outside 0 to 2 would leave all three silver.
    PaLamp(BiasOffReadout, v == 0);
    PaLamp(BiasOddReadout, v == 1);
    PaLamp(BiasEvenReadout, v == 2);
}

} // namespace zx
