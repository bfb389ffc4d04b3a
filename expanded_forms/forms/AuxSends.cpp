/*
 * Shows the aux sends of one channel as a grid of cells, twelve to a row, and lays the same cells
 * on the rotaries, keys and row displays of a control surface. The frame holds one designed cell;
 * the form clones it for the other cells and gives the controls message headers that name an aux,
 * and through those headers the controls are tied to the channel's controllers. Creation has a
 * fixed order: row count and height first, then cell 0, then the clones, then the channel. Paging
 * moves the surface rows within the grid first and then the grid over the auxes, and when the grid
 * moves the controls are disconnected, readdressed and connected again. Assignment to the surface
 * depends on the shift state, on an open KLANG panel and on whether the centre section is shared,
 * and closing hands the strips their rows back.
 */
#include "expanded_forms/forms/AuxSends.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/ChannelCopyCalls.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LCDPalette.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "modules/ResponseSeeds.h"
#include "modules/SendModules.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/ConfirmForms.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

// TColor keeps blue in the high byte and red in the low one (0x00BBGGRR), so 0x000000D8 below is a
// red and 0x00FF0F4B is mostly blue.
constexpr TColor AuxFormColour = 0x00333333;
constexpr TColor GainOuterColour = 0x00FF0F4B, PanRingColour = 0x00FF0F5C;
constexpr TColor PanTrackColour = 0x00505050;
constexpr TColor DarkSeparator = 0x00404040, LightSeparator = 0x00606060;
constexpr TColor HighlightBorder = 0x00FF00FF;
constexpr TColor SafeRed = 0x000000D8, LinkedPanMarks = 0x000000FF;
constexpr TColor ReadoutFace = 0x00202020;
constexpr int32_t FrameWidth = 1018, DesignFrameHeight = 174, HighlightHeight = 55;
constexpr int32_t FormTop = 385;
// The header of a send's level and of its KLANG level (parameter + module 2 x 256).
constexpr uint32_t SendLevelHeader = 513, KlangLevelHeader = 524;
// Parameter numbers of an aux send, the low byte of its message header. ControllerChange compares
// ParLevel with a controller's own ID, and GetAssociatedButton puts ParOn in place of another
// parameter.
constexpr uint8_t ParLevel = 1, ParOn = 2, ParPan = 3;
constexpr uint8_t RowLCDContext = 5, AuxSendLCDColour = 19;
// The highest screen number for which ShiftHeld asks for the second function; numbers outside 0 to
// 15 count as not shifted.
constexpr int32_t ShiftScreens = 15;
// Values of a cell's nodal processing indicator. The form puts 3 in place of 2 when the shown
// channel's number is above 255, so code that asks whether processing is active must reckon with
// both.
constexpr int32_t NodalActive = 2, NodalShownAbove255 = 3;

constexpr uint32_t SendHeader(uint8_t Parameter) { return SectionHeader(Parameter, mtAuxSend); }
// An absolute address of the first aux: type 5 in byte 3, the aux's number in byte 2 (0 here).
constexpr uint32_t AuxChannelHeader(uint8_t Parameter, uint8_t Module) {
    // The type goes into byte 3, which the plain send headers leave at zero. That byte makes the
    // address mean the aux itself and not a send of the shown channel.
    return SectionHeader(Parameter, Module) | uint32_t{ctAuxOutputs} << 24;
}
// Replaces byte 2 and keeps parameter, module and type: 0x050001FF with band 7 becomes 0x050701FF.
// Clearing the byte first matters, because a plain OR would mix the old aux number with the new
// one.
constexpr uint32_t WithBand(uint32_t Header, uint8_t Band) { return (Header & 0xFF00FFFFu) | uint32_t{Band} << 16; }

// The names of a cell's slots; a clone is the name followed by its cell number.
constexpr std::array<const char*, 14> CellSlotNames{
    "AuxSendExpGain", "AuxOnButton", "AuxSendReadout", "ReadoutdB", "AuxSendLabel", "AuxSendPan",
    "AuxPrePostButton", "AuxNodalProcessingIndicator", "AuxLinkPanButton", "AuxMixSafeTallyButton",
    "AuxNodeSoloButton", "AuxNodeSafeTallyButton", "KlangIndicatorButton", "KlangSoloButton"};

tPXBevel32* HeaderSeparator(TForm* Form, int32_t Index, int32_t Left) {
    auto* b = MakeControl<tPXBevel32>(Form, "Line" + std::to_string(Index) + "Bevel", "", Left, 7, 1, 22);
    b->SetColor(DarkSeparator);
    b->TouchRect = {};
    return b;
}

// The captions use '_' as the line break, which CRchar sets: "all_safe" stands on two lines.
tPXButton32* HeaderButton(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left,
                          int32_t Width, bool Latching) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, 7, Width, 22, Latching);
    b->SetColor(0x404040);
    b->SetBorderSize(1);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(7);
    b->SetAlignment(taCenter);
    b->SetActiveColour(0x00D0FF);
    b->CRchar = '_';
    return b;
}

tPXLabel32* HeaderText(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                       int32_t Width, int32_t Height) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, Top, Width, Height);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(8);
    l->TouchRect = {};
    return l;
}

// What CloneIndicator32 leaves out: caption, curve, value, and a slider's track and knob.
void CloneRest(const tIndicator32& Source, tIndicator32& Target) {
    // Buttons have their own clone routine, and the cast to a reference throws if Target is not a
    // button too. Targets therefore have to come from MakeKindOf, which picks the kind from the
    // same source.
    if (const auto* b = dynamic_cast<const tPXButton32*>(&Source)) CloneButton32(*b, dynamic_cast<tPXButton32&>(Target));
    else CloneIndicator32(Source, Target);
    Target.HelpType = Source.HelpType;
    Target.CRchar = Source.CRchar;
    Target.SetCurveMin(Source.CurveMin());
    Target.SetCurveMax(Source.CurveMax());
    Target.SetCurveType(Source.CurveType());
    Target.SetCaption(Source.Caption());
    Target.SetValue(Source.Value());
    Target.SetGlyphIndex(Source.GlyphIndex());
    const auto* from = dynamic_cast<const tVSlider32*>(&Source);
    auto* to = dynamic_cast<tVSlider32*>(&Target);
    // The remainder concerns sliders and rotaries; for other kinds the copy is complete here.
    if (!from || !to) return;
    to->AutoSize = from->AutoSize;
    to->TrackColour = from->TrackColour;
    to->MarkColour = from->MarkColour;
    to->FlashColour = from->FlashColour;
    to->Mark1Pos = from->Mark1Pos;
    to->Mark2Pos = from->Mark2Pos;
    to->FlashPos = from->FlashPos;
    to->TrackEndMark = from->TrackEndMark;
    to->SetTrackWidth(from->TrackWidth());
    to->SetGradPositions(from->GradPositions());
    to->SetGradColour(from->GradColour());
    to->SetKnobWidth(from->KnobWidth());
    to->SetKnobHeight(from->KnobHeight());
    // Relies on Target being a rotary whenever Source is one: the pointer from the second cast is
    // used without a test.
    if (const auto* knob = dynamic_cast<const tRotary32*>(from)) dynamic_cast<tRotary32*>(to)->SetCurvedTrack(knob->CurvedTrack());
    // The curve itself is not read from the source. A slider with a custom curve gets the pan
    // response, so a cell control with a different custom curve would need a case of its own here.
    if (from->CurveType() == cv_Custom) to->SetResponseCurve(*ResponseSeedOf(rsPan));
    // The value is set a second time because the first setting came before the response curve and
    // the knob sizes were in place.
    to->SetValue(from->Value());
}

template <class T> tIndicator32* MakeLike(const tIndicator32& Source, TComponent* Owner) {
    // Gives null when the source is not a T, which lets MakeKindOf try one kind after another. A
    // source of a class derived from T matches as well and yields a plain T.
    return dynamic_cast<const T*>(&Source) ? Make<T>(Owner) : nullptr;
}

// A new control of the source's kind, same owner.
tIndicator32* MakeKindOf(const tIndicator32& Source) {
    // The first match wins, and a dynamic_cast also accepts derived classes, so a new kind has to
    // be tested before its base class. A kind that matches none of the tests becomes a plain
    // tIndicator32 and loses its own behaviour.
    TComponent* owner = Source.Owner();
    if (tIndicator32* c = MakeLike<tRotary32>(Source, owner)) return c;
    if (tIndicator32* c = MakeLike<tHSlider32>(Source, owner)) return c;
    if (tIndicator32* c = MakeLike<tPXButton32>(Source, owner)) return c;
    if (tIndicator32* c = MakeLike<tPXLabel32>(Source, owner)) return c;
    if (tIndicator32* c = MakeLike<tPXBevel32>(Source, owner)) return c;
    return Make<tIndicator32>(owner);
}

// Rounds to the nearest whole number, halves away from zero, where a bare cast would cut 0.99 down
// to 0.
int32_t Rounded(float V) { return static_cast<int32_t>(std::lround(V)); }

// Floor division: a cell above the shown rows lies in a negative row.
int32_t RowOf(int32_t Cell) { return Cell >= 0 ? Cell / TAuxSendsForm::CellsPerRow : -((11 - Cell) / 12); }

} // namespace

bool& AuxSendsMoreRows() {
    // Kept outside the form because ExpandButtonChange closes the form and opens another, which
    // reads the choice in SetRowsAndHeight. As a local static it is made at the first call,
    // whatever the order in which units are initialised.
    static bool more = false;
    return more;
}

// Initialising this constant is what registers the reset, so it has to stay although nothing reads
// it. A reset brings the grid back to two rows.
[[maybe_unused]] const bool AuxSendsResetRegistered =
    RegisterUnitReset("AuxSends", [] { AuxSendsMoreRows() = false; });

// ---- TAuxSendsExpFrame ----

TAuxSendsExpFrame::TAuxSendsExpFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    // Builds the designed cell at column 0, row 0. Positions are relative to the cell's corner,
    // and DupComps adds GetNodeOrigin to them, so moving a control here moves it in the cloned
    // cells too, apart from the tallies that keep their source's place.
    SetName("AuxSendsExpFrame");
    SetBounds(0, 0, FrameWidth, DesignFrameHeight);
    BackgroundBevel = PlaceControl<tPXBevel32>(*this, "BackgroundBevel", 0, 0, FrameWidth, CellHeight);
    BackgroundBevel->SetGlyphShared(false);
    BackgroundBevel->SetColor(0x00262626);
    AuxSendExpGain = PlaceRotary(*this, "AuxSendExpGain", 1, 5, 27, SendHeader(ParLevel), -150, 10);
    AuxSendExpGain->SetCurveType(cv_Log10);
    AuxSendExpGain->SetNumGlyphs(4);
    AuxSendExpGain->SetKnobWidth(19);
    AuxSendExpGain->SetKnobHeight(19);
    AuxSendExpGain->SetGradColour(GainOuterColour);
    AuxSendExpGain->SetCurvedTrack(true);
    AuxSendLabel = PlaceLabel(*this, "AuxSendLabel", 30, 4, 49, 18, "Aux", AuxChannelHeader(255, mtBussTrim));
    AuxSendLabel->SetAlignment(taRightJustify);
    AuxSendLabel->Font().SetColor(clWhite);
    AuxSendLabel->Font().SetStyle(fsBold);
    // The captions separated by '|' belong to the values 0 to 5, so 0 reads POST_FADE and 5 reads
    // PRE_PROC. The caption list, CurveMax and the glyph count have to change together.
    AuxPrePostButton = PlaceKey(*this, "AuxPrePostButton", 28, 20, 31, 14, SendHeader(4),
                                "POST_FADE|PRE_FADE|PRE_MUTE|MID_EQ/DYN|PRE_EQ/DYN|PRE_PROC");
    AuxPrePostButton->SetCurveMax(5);
    AuxPrePostButton->SetNumGlyphs(6);
    AuxPrePostButton->SetBorderSize(0);
    AuxPrePostButton->Font().SetSize(5);
    AuxSendReadout = PlaceLabel(*this, "AuxSendReadout", 58, 21, 21, 12, "0.0", SendHeader(ParLevel));
    AuxSendReadout->SetAlignment(taRightJustify);
    AuxReadoutdB = PlaceLabel(*this, "AuxReadoutdB", 68, 34, 11, 11, "dB");
    AuxOnExpButton = PlaceKey(*this, "AuxOnExpButton", 7, 38, 13, 13, SendHeader(ParOn), "", 0x00D0FF);
    AuxOnExpButton->SetNumGlyphs(4);
    AuxNodalProcessingExpIndicator =
        PlaceControl<tIndicator32>(*this, "AuxNodalProcessingExpIndicator", 21, 38, 13, 13, SendHeader(8));
    AuxNodalProcessingExpIndicator->SetNumGlyphs(4);
    AuxSendPan = PlaceControl<tHSlider32>(*this, "AuxSendPan", 34, 40, 47, 10, SendHeader(ParPan), false);
    AuxSendPan->SetValue(127);
    KlangIndicatorButton = PlaceKey(*this, "KlangIndicatorButton", 36, 38, 14, 13, SendHeader(11), "", 0x00C000FF, false);
    KlangIndicatorButton->SetNumGlyphs(4);
    KlangIndicatorButton->SetCurveMax(4);
    KlangIndicatorButton->SetEnabled(false);
    // Tallies are carriers of a value: they are bound like the other controls, and their
    // OnValueChange recolours a label or pan or picks a glyph elsewhere in the cell.
    auto tally = [this](const char* Name, int32_t L, int32_t T_, uint32_t Header) {
        auto* b = PlaceControl<tPXButton32>(*this, Name, L, T_, 13, 13, Header, false);
        b->ValueAltersText = false;
        return b;
    };
    AuxLinkPanTallyButton = tally("AuxLinkPanTallyButton", 85, 0, SendHeader(5));
    // This and the next tally start with the same address, but the two mean different things
    // later. This one stays with the shown channel's own fader module, while FormCreate and
    // SetAuxMessageHeaders turn the next one to the aux of its cell.
    AuxSafeTallyButton = tally("AuxSafeTallyButton", 85, 14, SectionHeader(242, mtFader));
    AuxMixSafeTallyButton = tally("AuxMixSafeTallyButton", 85, 29, SectionHeader(242, mtFader));
    AuxNodeSoloTallyButton = tally("AuxNodeSoloTallyButton", 85, 41, SendHeader(10));
    KlangSoloTallyButton = tally("KlangSoloTallyButton", 112, 41, SendHeader(17));
    AuxNodeSafeTallyButton = tally("AuxNodeSafeTallyButton", 113, 14, SendHeader(242));
    constexpr std::array<int32_t, 11> separators{82, 167, 252, 338, 423, 508, 593, 678, 764, 849, 934};
    for (size_t i = 0; i < separators.size(); ++i) {
        auto* b = PlaceControl<tPXBevel32>(*this, ("Line" + std::to_string(i + 1) + "Bevel").c_str(), separators[i], 0,
                                           1, DesignFrameHeight);
        // The separators after every fourth column are lighter.
        b->SetColor(i == 3 || i == 7 ? LightSeparator : DarkSeparator);
        LineBevels[i] = b;
    }
    HorLine1Bevel = PlaceControl<tPXBevel32>(*this, "HorLine1Bevel", 0, 54, FrameWidth, 4);
    HorLine1Bevel->SetColor(0x00181818);
    // One highlight frame serves the whole grid; HighlightNode moves it to the chosen cell. Its
    // height is also where CreateSends takes SendHeight from.
    NodalHighlightBevel = PlaceControl<tPXBevel32>(*this, "NodalHighlightBevel", 167, 0, 86, HighlightHeight, 0, false);
    NodalHighlightBevel->SetColor(clNone);
    NodalHighlightBevel->SetBorderSize(2);
    NodalHighlightBevel->SetBorderColour1(HighlightBorder);
    NodalHighlightBevel->SetBorderColour2(HighlightBorder);
}

void TAuxSendsExpFrame::SetRows(int32_t nRows) {
    // Runs once for a frame, after its bounds are set, since the sizes are taken from Width and
    // Height. A second call would add the row lines again and push the column separators one more
    // pixel to the right.
    BackgroundBevel->SetBounds(0, 0, Width(), Height());
    for (tPXBevel32* b : LineBevels) b->SetBounds(b->Left(), b->Top(), b->Width(), Height() - 4);
    // Starts at 1 because HorLine1Bevel already closes the first row: three rows need two copies.
    for (int32_t r = 1; r < nRows; ++r) {
        auto* line = Make<tPXBevel32>(this);
        CloneBevel32(*HorLine1Bevel, *line, 0, CellHeight * r);
        line->TouchRect = {};
        line->SendToBack();
        RowLines.push_back(line);
    }
    // Has to come after the lines, which were sent to the back themselves and would otherwise end
    // up behind the background.
    BackgroundBevel->SendToBack();
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{AuxSendExpGain, AuxOnExpButton,
                                                                AuxNodalProcessingExpIndicator, KlangIndicatorButton})
        if (c) c->SetBackground(nullptr);
    for (tPXBevel32* b : LineBevels) b->SetLeft(b->Left() + 1);
}

// ---- TAuxSendsForm: building ----

TAuxSendsForm::TAuxSendsForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("AuxSendsForm");
    KeepDesignedStyle = true;
    // Lifts the lower limit on the width so that the designed client width below can take effect.
    Constraints.MinWidth = 0;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetColor(AuxFormColour);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);

    // The header row: fixed keys whose handlers act on the shown channel or on the selected send,
    // as opposed to the cells below, which belong to one aux each.
    Label1 = HeaderText(this, "Label1", "aux sends", 6, 9, 64, 16);
    AuxSendsChannelLabel = HeaderText(this, "AuxSendsChannelLabel", "", 73, 8, 76, 19);
    AuxSendsChannelLabel->SetColor(0x00202020);
    AuxSendsChannelLabel->SetAlignment(taCenter);
    AuxSendsChannelLabel->MessageHeader = SectionHeader(255, mtInput);
    SafeExpButton = HeaderButton(this, "SafeExpButton", "all_safe", 164, 44, true);
    SafeExpButton->MessageHeader = SectionHeader(242, mtFader);
    SafeExpButton->SetActiveColour(SafeRed);
    SafeExpButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    NodeSafeButton = HeaderButton(this, "NodeSafeButton", "node_safe", 220, 44, true);
    PresetsButton = HeaderButton(this, "PresetsButton", "presets", 282, 49, false);
    PresetsButton->OnChange = [this](TObject* S) { PresetsButtonChange(S); };
    ExpCopyToButton = HeaderButton(this, "ExpCopyToButton", "copy to", 337, 49, false);
    ExpCopyToButton->OnChange = [this](TObject* S) { CopyToButtonChange(S); };
    AuxSendSoloButton = HeaderButton(this, "AuxSendSoloButton", "solo node", 392, 61, false);
    KlangSelectButton = HeaderButton(this, "KlangSelectButton", "", 459, 61, false);
    KlangSelectButton->SetNumGlyphs(2);
    KlangSelectButton->SetBorderColour1(0x00CD8F96);
    KlangSelectButton->SetBorderColour2(0x00CD8F96);
    AuxNodesToFaders = HeaderButton(this, "AuxNodesToFaders", "aux nodes_to faders", 529, 61, false);
    AuxNodesToFaders->SetVisible(false);
    NodalProcessingLabel1 = HeaderText(this, "NodalProcessingLabel1", "nodal", 611, 4, 70, 12);
    NodalProcessingLabel = HeaderText(this, "NodalProcessingLabel", "processing:", 611, 16, 70, 12);
    AddProcessingButton = HeaderButton(this, "AddProcessingButton", "add", 693, 61, false);
    AddProcessingButton->HelpContext = 2;
    BypassProcessingButton = HeaderButton(this, "BypassProcessingButton", "bypass", 779, 61, false);
    BypassProcessingButton->HelpContext = 1;
    RemoveProcessingButton = HeaderButton(this, "RemoveProcessingButton", "remove", 864, 61, false);
    RemoveProcessingButton->HelpContext = 0;
    ExpandButton = HeaderButton(this, "ExpandButton", "LESS|MORE", 868, 53, false);
    ExpandButton->SetNumGlyphs(2);
    // Its value picks the caption; neither is lit.
    ExpandButton->SetActiveColour(0x404040);
    ExpandButton->SetCurveMax(1);
    ExpandButton->SetVisible(false);
    ExpandButton->OnChange = [this](TObject* S) { ExpandButtonChange(S); };
    constexpr std::array<int32_t, 11> separators{157, 214, 275, 334, 389, 456, 523, 600, 688, 773, 858};
    for (size_t i = 0; i < separators.size(); ++i)
        LineBevels[i] = HeaderSeparator(this, static_cast<int32_t>(i + 1), separators[i]);

    CloseButton->SetCaption("CLOSE");
    CloseButton->Font().SetColor(clWhite);
    CloseButton->Font().SetSize(7);
    CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };

    AuxSendsExpFrame = Make<TAuxSendsExpFrame>(this);
    AuxSendsExpFrame->SetParent(this);
    AuxSendsExpFrame->SetBounds(3, 36, FrameWidth, DesignFrameHeight);

    // Handlers for the cells. They do not capture a cell number: those that need one read the
    // sender's HelpContext, which DupComps sets to the cell's index, and so one handler can serve
    // the whole grid.
    TAuxSendsExpFrame& f = *AuxSendsExpFrame;
    f.AuxSendExpGain->OnTouch = [this](TObject* S) { AuxSendGainTouch(S); };
    f.AuxSendExpGain->OnRelease = [this](TObject* S) { AuxSendGainRelease(S); };
    f.AuxSendExpGain->OnChange = [this](TObject* S) { ControllerChange(S); };
    f.AuxPrePostButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    f.AuxSendReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    f.AuxOnExpButton->OnChange = [this](TObject* S) { AuxOnButtonChange(S); };
    f.AuxOnExpButton->OnValueChange = [this](TObject* S) { AuxOnButtonValueChange(S); };
    f.AuxNodalProcessingExpIndicator->OnValueChange = [this](TObject* S) { AuxNodalProcessingIndicatorValueChange(S); };
    f.AuxSendPan->OnChange = [this](TObject* S) { ControllerChange(S); };
    f.AuxLinkPanTallyButton->OnValueChange = [this](TObject* S) { AuxLinkPanTallyButtonValueChange(S); };
    // The three safe tallies share a handler because a label's colour depends on them together; it
    // works out the labels afresh whichever one changed.
    for (tPXButton32* safe : {f.AuxSafeTallyButton, f.AuxMixSafeTallyButton, f.AuxNodeSafeTallyButton})
        safe->OnValueChange = [this](TObject* S) { AuxSafeTallyButtonValueChange(S); };
    // Solo uses the on key's handler, since the on key's glyph shows both states at once.
    f.AuxNodeSoloTallyButton->OnValueChange = [this](TObject* S) { AuxOnButtonValueChange(S); };
    f.KlangIndicatorButton->OnChange = [this](TObject* S) { AuxSendsExpFrameKlangIndicatorButtonChange(S); };
    for (tPXButton32* klang : {f.KlangIndicatorButton, f.KlangSoloTallyButton})
        klang->OnValueChange = [this](TObject* S) { AuxSendsExpFrameKlangIndicatorButtonValueChange(S); };
    AuxSendSoloButton->OnChange = [this](TObject* S) { AuxSendSoloButtonChange(S); };
    KlangSelectButton->OnChange = [this](TObject* S) { KlangSelectButtonChange(S); };
    NodeSafeButton->OnChange = [this](TObject* S) { NodeSafeButtonChange(S); };
    for (tPXButton32* b : {AddProcessingButton, BypassProcessingButton, RemoveProcessingButton})
        b->OnChange = [this](TObject* S) { ProcessingButtonChange(S); };
    AuxNodesToFaders->OnChange = [this](TObject* S) { AuxSendsToFaderChange(S); };
    AuxNodesToFaders->OnValueChange = [this](TObject* S) { AuxSendsToFaderChange(S); };

    OnPaint = [this](TObject* S) { FormPaint(S); };
    // Puts this form's version in front of the base's touch handling, which it calls itself before
    // it passes touch and release on to a level knob.
    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

void TAuxSendsForm::FormCreate(TObject* Sender) {
    // Has to precede the base's creation: CreateSends needs AuxCount and Rows, and the frame must
    // have its final height. The pan set-up and the header changes below come early for the same
    // reason, since the clones take them over from the designed cell.
    SetRowsAndHeight();
    ProcessingEditMode = -1;
    TAuxSendsExpFrame& f = *AuxSendsExpFrame;
    tHSlider32& pan = *f.AuxSendPan;
    pan.AutoSize = false;
    pan.SetCurveType(cv_Custom);
    pan.SetResponseCurve(*ResponseSeedOf(rsPan));
    pan.TrackColour = PanTrackColour;
    pan.SetTrackWidth(4);
    pan.TrackEndMark = 0;
    // One scale mark, at the centre.
    pan.SetGradPositions(tNumberString(1, char(127)));
    pan.Mark1Pos = 3;
    pan.Mark2Pos = 7;
    pan.FlashPos = 0;
    pan.SetColor(clNone);
    // Both name an aux by its number in byte 2, filled in per cell.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{f.AuxSendLabel, f.AuxMixSafeTallyButton})
        c->MessageHeader = WithBand(c->MessageHeader, 0) | uint32_t{ctAuxOutputs} << 24;
    f.AuxNodalProcessingExpIndicator->SetColor(f.AuxOnExpButton->Color());
    AuxNodesToFaders->SetValue(0);
    const tConsole* console = Console();
    if (!console || !console->IsKlangEnabled()) KlangSelectButton->SetVisible(false);

    // The base's creation makes the cells (CreateSends).
    TChannelForm::FormCreate(Sender);
    // The designed close key, not the touch form's.
    CloseButton->SetGlyphs(nullptr);
    // Set after the base's creation, so that the designed place and size are the ones that last.
    CloseButton->SetBounds(954, 7, 53, 22);

    SetBounds(0, FormTop, Width(), Height());
    ChannelLabel = AuxSendsChannelLabel;
    AllowButtonTouch = true;
    // Indexed by HighlightNode's WithNP. Both entries hold the same colour here, so with these
    // values the frame looks alike with and without nodal processing.
    NodeHighlightColour = {0x00C080C0, 0x00C080C0};
    // No send is selected yet. SetChannel tests for this before it looks for the send that an open
    // KLANG panel should follow.
    LastSelectedSendIndex = -1;
    const TRect close = CloseButton->BoundsRect();
    // Widens the touch area beyond the drawn key. From bounds 954, 7, 53 x 22 it becomes 934 to
    // 1027 across and -1 to 37 down, so it begins above the form's edge.
    CloseButton->TouchRect = {close.Left - 20, close.Top - 8, close.Right + 20, close.Bottom + 8};
    for (size_t i : {6u, 7u, 9u, 10u}) LineBevels[i]->SetLeft(LineBevels[i]->Left() + 1);
    // Starts at 1: the first header separator stays visible and the others are hidden.
    for (size_t i = 1; i < LineBevels.size(); ++i) LineBevels[i]->SetVisible(false);
}

void TAuxSendsForm::SetRowsAndHeight() {
    const tConsole* console = Console();
    // Without a console the count is 0, which later leaves the form without cells but still with
    // two rows of height.
    AuxCount = console ? console->ChannelCount(ctAuxOutputs) : 0;
    // Rounds up to whole rows: 30 auxes give (30 + 11) / 12 = 3. Collapsed, the form shows 2 of
    // them and MaxTopRow is 1; expanded, it shows 3 and MaxTopRow is 0. With 12 auxes or fewer
    // MaxTopRow is negative, which ScrollRow evens out with its lower limit of 0.
    const int32_t needed = (AuxCount + CellsPerRow - 1) / CellsPerRow;
    Rows = AuxSendsMoreRows() ? std::clamp(needed, 2, 5) : 2;
    // The designed height allows for a frame of DesignFrameHeight, so that part is taken out and
    // the height of the actual rows put in.
    SetClientHeight(DesignedClientHeight + Rows * TAuxSendsExpFrame::CellHeight - DesignFrameHeight);
    AuxSendsExpFrame->SetBounds(3, 36, FrameWidth, Rows * TAuxSendsExpFrame::CellHeight);
    MaxTopRow = needed - Rows;
    AuxSendsExpFrame->SetRows(Rows);
    // Up to 24 auxes fit into two rows, so there is nothing to expand and the header keeps its
    // designed layout.
    if (needed < 3) return;
    // Makes room for the expand key at 868. The first key moves from 693 to 685, the others follow
    // at 744 and 803, and at a width of 47 the last one ends at 850.
    AddProcessingButton->SetLeft(AddProcessingButton->Left() - 8);
    for (tPXButton32* b : {AddProcessingButton, BypassProcessingButton, RemoveProcessingButton})
        b->SetBounds(b->Left(), b->Top(), 47, b->Height());
    BypassProcessingButton->SetLeft(AddProcessingButton->Left() + 59);
    RemoveProcessingButton->SetLeft(BypassProcessingButton->Left() + 59);
    // The value picks the caption, so it names what a press will do: 0 reads LESS while more rows
    // are shown, 1 reads MORE while they are not.
    ExpandButton->SetValue(AuxSendsMoreRows() ? 0 : 1);
    ExpandButton->SetVisible(true);
    ExpandButton->SetEnabled(true);
}

TPoint TAuxSendsForm::GetNodeOrigin(int32_t SendIndex) {
    // Columns are 85 wide, with a pixel more after the fourth and the eighth. Cell 17 is column 5
    // of row 1: X = 85 * 5 + 1 = 426, Y = one cell height. Cell 8 lies at 680 + 2 = 682.
    const int32_t c = SendIndex % CellsPerRow, row = SendIndex / CellsPerRow;
    return {85 * c + (c > 3 ? 1 : 0) + (c > 7 ? 1 : 0), TAuxSendsExpFrame::CellHeight * row};
}

tIndicator32* TAuxSendsForm::CellControl(int32_t SendIndex, tCellSlot Slot) const {
    // An index outside the grid, an empty slot and a control that is no indicator all come back as
    // null. Callers rely on this and pass computed indices without checking them first, but they
    // must test the result.
    if (SendIndex < 0 || SendIndex >= static_cast<int32_t>(Sends.size())) return nullptr;
    return dynamic_cast<tIndicator32*>(Sends[static_cast<size_t>(SendIndex)].SendComponents[Slot]);
}

tChannel* TAuxSendsForm::CellAux(int32_t SendIndex) const {
    const tConsole* console = Console();
    if (!console || SendIndex < 0) return nullptr;
    // Cells count from 0 and console auxes from 1, with the paging offset between them: with
    // ChannelOffset 12, cell 0 is aux 13. This has to agree with the numbers ScrollRow hands to
    // SetAuxMessageHeaders.
    return console->FindChannel(ctAuxOutputs, static_cast<uint16_t>(ChannelOffset + SendIndex + 1));
}

void TAuxSendsForm::SetCellGainTouchRect(int32_t SendIndex) {
    tIndicator32* gain = CellControl(SendIndex, csGain);
    if (!gain) return;
    // A touch anywhere in the cell reaches the knob.
    gain->TouchRect = {gain->Left() - 3, gain->Top() - 3, gain->Left() + 82, gain->Top() + SendHeight - 3};
}

void TAuxSendsForm::CreateSends() {
    // There are never more cells than fit on the shown rows. With 30 auxes on two rows 24 cells
    // are made, and ScrollRow points the same controls at other auxes later on.
    SendCount = std::min(AuxCount, Rows * CellsPerRow);
    Sends.assign(static_cast<size_t>(std::max(SendCount, 0)), tSendRec{});
    SendHeight = AuxSendsExpFrame->NodalHighlightBevel->Height();
    CreateInitialSend();
    const tConsole* console = Console();
    // Each cell is cloned from the one before it, so the cells have to be made in ascending order
    // and cell 0 has to be complete, with its headers, before the loop starts.
    for (int32_t n = 1; n < SendCount; ++n) {
        DupComps(console ? console->FindChannel(ctAuxOutputs, static_cast<uint16_t>(n + ChannelOffset + 1)) : nullptr,
                 n - 1, n);
        for (TControl* c : Sends[static_cast<size_t>(n)].SendComponents) {
            if (!c) continue;
            c->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
                IndicatorMouseDown(S, B, Sh, X, Y);
            };
            c->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
                IndicatorMouseUp(S, B, Sh, X, Y);
            };
        }
        // Follows DupComps because the clone's touch area is at first just its own bounds; this
        // extends it over the cell.
        SetCellGainTouchRect(n);
        if (tIndicator32* gain = CellControl(n, csGain)) gain->BringToFront();
    }
}

void TAuxSendsForm::CreateInitialSend() {
    TAuxSendsExpFrame& f = *AuxSendsExpFrame;
    if (SendCount <= 0) {
        // No aux: no cell.
        auto drop = [](auto*& Control) {
            if (Control) Control->Free();
            Control = nullptr;
        };
        drop(f.AuxSendExpGain);
        drop(f.AuxOnExpButton);
        drop(f.AuxSendPan);
        drop(f.AuxPrePostButton);
        drop(f.AuxSendReadout);
        drop(f.AuxReadoutdB);
        drop(f.AuxSendLabel);
        drop(f.AuxNodalProcessingExpIndicator);
        drop(f.AuxLinkPanTallyButton);
        drop(f.AuxMixSafeTallyButton);
        drop(f.AuxNodeSoloTallyButton);
        drop(f.AuxNodeSafeTallyButton);
        return;
    }
    // The order must match tCellSlot and CellSlotNames, because cells are addressed by slot number
    // everywhere else. A new control needs its entry at the same place in all three.
    std::array<TControl*, 14>& s = Sends[0].SendComponents;
    s = {f.AuxSendExpGain, f.AuxOnExpButton, f.AuxSendReadout, f.AuxReadoutdB, f.AuxSendLabel, f.AuxSendPan,
         f.AuxPrePostButton, f.AuxNodalProcessingExpIndicator, f.AuxLinkPanTallyButton, f.AuxMixSafeTallyButton,
         f.AuxNodeSoloTallyButton, f.AuxNodeSafeTallyButton, f.KlangIndicatorButton, f.KlangSoloTallyButton};
    // The names follow the pattern of the clones, slot name plus cell number, so cell 0 can be
    // found by name in the same way.
    f.AuxSendExpGain->SetName("AuxSendExpGain0");
    f.AuxSendPan->SetName("AuxSendPan0");
    SetCellGainTouchRect(0);
    f.AuxSendPan->Mark1Pos = 4;
    f.AuxSendPan->Mark2Pos = 11;
    f.AuxSendPan->SetResponseCurve(*ResponseSeedOf(rsPan));
    f.AuxSendReadout->SetColor(ReadoutFace);
    // Readout, unit and pick-off point get no touch area of their own, so a touch there belongs to
    // the level knob, whose area covers the cell.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{f.AuxPrePostButton, f.AuxSendReadout, f.AuxReadoutdB})
        c->TouchRect = {};
    // Points the first cell at the first aux of the page. This must be done before the cloning,
    // since the clones take parameter and module from the headers found here.
    SetAuxMessageHeaders(0, ChannelOffset + 1);
}

void TAuxSendsForm::DupComps(tChannel* aChannel, int32_t nFrom, int32_t nTo) {
    if (nFrom < 0 || nTo < 0 || nFrom >= static_cast<int32_t>(Sends.size()) || nTo >= static_cast<int32_t>(Sends.size()))
        return;
    // The low byte of the channel ID is the aux's number for byte 2 of the headers. Without a
    // channel both values are 0, and then neither the pan nor the dB label is shown.
    const uint8_t band = aChannel ? static_cast<uint8_t>(aChannel->DataRec.ID) : 0;
    const uint8_t stereo = aChannel ? aChannel->DataRec.StereoMode : 0;
    const TPoint origin = GetNodeOrigin(nTo);
    const tSendRec& from = Sends[static_cast<size_t>(nFrom)];
    tSendRec& to = Sends[static_cast<size_t>(nTo)];
    // Look and values come from the neighbouring cell, but the position comes from cell 0 plus the
    // cell's origin; adding the origin to the neighbour's place would count the offsets twice. A
    // slot lacking in either cell stays empty in the new one.
    for (size_t slot = 0; slot < from.SendComponents.size(); ++slot) {
        const auto* source = dynamic_cast<const tIndicator32*>(from.SendComponents[slot]);
        const auto* design = dynamic_cast<const tIndicator32*>(Sends[0].SendComponents[slot]);
        if (!source || !design) continue;
        tIndicator32* c = MakeKindOf(*source);
        CloneRest(*source, *c);
        c->SetName(std::string(CellSlotNames[slot]) + std::to_string(nTo));
        // The tallies are never shown: they keep the source's place.
        const bool tally = slot == csLinkPan || slot == csNodeSafe || slot == csMixSafe;
        const TPoint at = tally ? TPoint{source->Left(), source->Top()}
                                : TPoint{design->Left() + origin.X, design->Top() + origin.Y};
        c->SetBounds(at.X, at.Y, source->Width(), source->Height());
        // An empty touch area stays empty, which keeps the readouts out of reach of touches.
        // Otherwise it is taken from the clone's bounds, so SetBounds has to come first.
        c->TouchRect = source->TouchRect.IsEmpty() ? TRect{} : c->BoundsRect();
        // The handlers find their cell through this number; without it a change in any clone would
        // be handled as one of cell 0.
        c->HelpContext = nTo;
        // The label and the mix safe tally address the aux itself and keep the type in byte 3. The
        // others keep only parameter and module and get the aux's number: the level header 513 for
        // band 3 becomes 513 + 3 * 65536 = 197121.
        c->MessageHeader = slot == csLabel || slot == csMixSafe ? WithBand(source->MessageHeader, band)
                                                                  : (source->MessageHeader & 0xFFFFu) + uint32_t{band} * 65536u;
        if (slot == csPan) {
            auto* pan = dynamic_cast<tHSlider32*>(c);
            pan->Mark1Pos = 3;
            pan->Mark2Pos = 7;
            c->SetVisible(stereo > 1);
        }
        // The dB label and the pan overlap in the cell, so at most one of them is shown.
        if (slot == csReadoutdB) c->SetVisible(stereo == 1);
        if (slot == csReadout) c->SetColor(ReadoutFace);
        to.SendComponents[slot] = c;
    }
}

void TAuxSendsForm::SetAuxMessageHeaders(int32_t nScreenAux, int32_t nConsoleAux) {
    // Points an existing cell at another aux. nScreenAux counts cells from 0, nConsoleAux counts
    // auxes from 1. Controls that are already connected must be disconnected before this and
    // connected again afterwards, as ScrollRow does, because the header says what a control
    // belongs to.
    if (nScreenAux < 0 || nScreenAux >= static_cast<int32_t>(Sends.size())) return;
    const tConsole* console = Console();
    tChannel* aux = console && nConsoleAux - ChannelOffset <= AuxCount
                        ? console->FindChannel(ctAuxOutputs, static_cast<uint16_t>(nConsoleAux))
                        : nullptr;
    auto at = [&](tCellSlot Slot) { return CellControl(nScreenAux, Slot); };
    tIndicator32* pan = at(csPan);
    // A cell for which no aux is found keeps its old headers and is hidden further down. With 30
    // auxes, two rows and ChannelOffset 12, cells 18 to 23 would be auxes 31 to 36 and stay blank.
    if (aux) {
        const auto band = static_cast<uint8_t>(aux->DataRec.ID);
        // Parameter and module are read back from the control's present header, so a slot keeps
        // its role whichever aux it is turned to, and just byte 2 changes.
        for (tCellSlot slot : {csGain, csReadout, csPan, csOn, csNodeSolo, csPrePost, csLinkPan, csNodeSafe, csKlang,
                               csKlangSolo, csNodal})
            if (tIndicator32* c = at(slot)) c->MessageHeader = SectionHeader(static_cast<uint8_t>(c->MessageHeader),
                                                                            static_cast<uint8_t>(c->MessageHeader >> 8), band);
        if (tIndicator32* label = at(csLabel)) label->MessageHeader = WithBand(label->MessageHeader, band);
        if (tIndicator32* safe = at(csMixSafe))
            safe->MessageHeader = SectionHeader(242, mtFader, band) | uint32_t{ctAuxOutputs} << 24;
        if (pan) {
            pan->SetVisible(aux->DataRec.StereoMode != 1);
            if (pan->Visible()) pan->OnChange = [this](TObject* S) { ControllerChange(S); };
        }
    } else if (pan) {
        pan->SetVisible(false);
    }
    for (tCellSlot slot : {csGain, csReadout, csLabel, csOn, csNodal, csPrePost})
        if (tIndicator32* c = at(slot)) c->SetVisible(aux != nullptr);
    // Comes last because it depends on whether the pan has just been shown: the dB label fills
    // that place when the pan is hidden.
    if (tIndicator32* db = at(csReadoutdB)) db->SetVisible(aux && !(pan && pan->Visible()));
}

void TAuxSendsForm::ConfigurePanel(tChannel* aChannel) {
    // The ID holds the channel type in its high byte, so 256 to 2047 admits types 1 to 7. For null
    // or another type the panel stays as it was.
    if (!aChannel || aChannel->DataRec.ID < 256 || aChannel->DataRec.ID > 2047) return;
    if (ConfirmOpen()) ConfirmForm->Close();
    if (nWS != 0) SetBounds(Left(), FormTop, Width(), Height());
    const auto type = static_cast<uint8_t>(aChannel->DataRec.ID >> 8);
    const bool busses = type == ctGroupOutputs || type == ctBusses;
    // The channel's name is read from a different module for outputs and busses than for inputs,
    // so the label needs its address changed with the type.
    AuxSendsChannelLabel->MessageHeader = SectionHeader(255, type == ctAuxOutputs || busses ? mtBussTrim : mtInput);
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{NodalProcessingLabel1, NodalProcessingLabel,
                                                                AddProcessingButton, BypassProcessingButton,
                                                                RemoveProcessingButton}) {
        c->SetVisible(!busses);
        // A hidden key must not stay lit, and the edit mode it stood for is ended below; otherwise
        // it would still be in force while a buss without these keys is shown.
        if (busses && dynamic_cast<tPXButton32*>(c)) c->SetValue(0);
    }
    if (busses) ProcessingEditMode = -1;
}

void TAuxSendsForm::SetChannel(tChannel* aChannel) {
    tChannel* old = Channel;
    // Solo and bypass belong to the outgoing channel and have to be cancelled while Channel still
    // points to it.
    if (old) {
        CancelNodalSolo();
        CancelNodalBypass();
    }
    // Converts cells that already show 2. AuxNodalProcessingIndicatorValueChange does the same,
    // but it acts when a value changes, and a cell that stays at 2 from one channel to the next
    // has no change to report.
    if (aChannel && aChannel->ChannelNumber() > 255)
        for (size_t i = 0; i < Sends.size(); ++i)
            if (tIndicator32* n = CellControl(static_cast<int32_t>(i), csNodal); n && n->Value() == NodalActive)
                n->SetValue(NodalShownAbove255);
    if (aChannel && ExpCopyToButton->Value() != 0) ChannelCopyCalls().CloseChannelCopyForm();
    // Applies when one channel replaces another on a surface. The strips do not get their rows
    // back in between, as they do when the form closes, because this form goes on using them.
    if (old && aChannel && nWS != 0) {
        UnassignModuleControllers(nWS, false);
        if (AssignedToCentre()) UnassignModuleControllers(3, false);
    }
    // Goes before the base call, so that the channel label already has the address that suits the
    // new channel's type when the base takes the channel over.
    ConfigurePanel(aChannel);
    TChannelForm::SetChannel(aChannel);
    if (!Channel) return;
    if (AuxNodesToFaders->Value() == 1) AuxSendsToFaderUpdateChannel(this);
    // An open KLANG panel follows the selected send, or closes when that send has no KLANG.
    TTouchForm* klang = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].KlangForm;
    if (klang && LastSelectedSendIndex >= 0 && LastSelectedSendIndex < SendCount) {
        // The selection is a cell number, so after a change of channel it means the same aux's
        // send of the new channel. An output value of 0 counts as no KLANG.
        tController* mode = BoundController(CellControl(LastSelectedSendIndex, csKlang));
        if (mode && mode->OutputValue != 0 && mode->Parent) ExpandedFormCalls().ShowAuxSend(*klang, *mode->Parent, nWS);
        else klang->Close();
    }
}

// ---- Paging and the surface ----

void TAuxSendsForm::ScrollRow(int32_t Dir) {
    // The surface has two rows for a grid that may have more, so a step first moves the assigned
    // pair within the grid and then the grid itself. With Rows 3 and MaxTopRow 2, steps down take
    // AssignedScreenRow from 0 to 1, then TopRow to 1 and 2, and after that nothing changes.
    const int32_t a = AssignedScreenRow + Dir;
    bool changed = false, topChanged = false;
    if (a >= 0 && a <= Rows - 2) {
        changed = a != AssignedScreenRow;
        AssignedScreenRow = a;
    } else {
        const int32_t top = std::max(std::min(TopRow + Dir, MaxTopRow), 0);
        if (top != TopRow) {
            TopRow = top;
            ChannelOffset = CellsPerRow * TopRow;
            changed = topChanged = true;
        }
    }
    // At either end nothing is released or reassigned.
    if (!changed) return;
    // Frees the keys of both rows before they are given to other cells. The rotaries need no such
    // step here, since AssignControllers sets each one anew, to a control or to nothing.
    auto release = [](int32_t Surface) {
        tSurface* surface = GlobalSurface();
        tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
        if (!section) return;
        for (int32_t row = 1; row <= 2; ++row)
            for (int32_t s = 1; s <= CellsPerRow; ++s) tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(row, s));
    };
    release(nWS);
    if (AssignedToCentre()) release(3);
    // Moving the assigned rows leaves the cells as they are; only a new top row turns them to
    // other auxes. The controls are disconnected under their old headers first, because those say
    // what they were connected to.
    if (topChanged) {
        DisconnectComponents(*this);
        for (int32_t i = 0; i < SendCount; ++i) SetAuxMessageHeaders(i, i + ChannelOffset + 1);
        if (Channel) ConnectComponents(*this);
    }
    AssignModules();
}

bool TAuxSendsForm::ShiftHeld(int32_t aWS) const { return aWS >= 0 && aWS <= ShiftScreens && SecondFunctionActive(aWS); }

// Assigning and unassigning both stop at this strip, so neither disturbs the strips the KLANG
// panel holds.
int32_t TAuxSendsForm::StripsUsed() const {
    // The KLANG panel takes strips 6 to 12 of the first row.
    return ChannelFormGlobals().Screens[nWS % ChannelFormScreens].KlangForm ? 5 : CellsPerRow;
}

void TAuxSendsForm::AssignModules() {
    AssignModuleControllers(nWS);
    if (AssignedToCentre()) AssignModuleControllers(3);
}

void TAuxSendsForm::AssignModuleControllers(int32_t aWS) {
    // With the touch-turn encoder in use, or on screen 0, the form has no surface rows to fill.
    if (UsesTouchTurn || nWS == 0) return;
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(aWS) : nullptr;
    const int32_t strips = StripsUsed();
    for (int32_t row = 1; row <= 2; ++row)
        for (int32_t s = 1; s <= strips; ++s) {
            AssignControllers(aWS, s, row);
            if (s != 1) continue;
            // The row's first cell stands for the whole row on its display: with AssignedScreenRow
            // 1, surface row 2 begins at cell 24. If the grid has no such cell, the display is
            // cleared so that it does not keep an old range.
            const int32_t k = (AssignedScreenRow + row - 1) * CellsPerRow;
            if (tIndicator32* gain = CellControl(k, csGain)) DisplayRowLCD(gain->MessageHeader, aWS, row);
            else if (tSurfaceLCD* lcd = section ? section->GetAuxRowLCD(row - 1) : nullptr) ClearLCD(lcd);
            else SendDebugText("prob");
        }
    for (size_t i = 0; i < Sends.size(); ++i)
        if (tIndicator32* gain = CellControl(static_cast<int32_t>(i), csGain); gain && gain->GlyphIndex() == 1)
            gain->SetGlyphIndex(2);
}

void TAuxSendsForm::AssignControllers(int32_t aWS, int32_t Strip_1based, int32_t Row) {
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(aWS) : nullptr;
    if (!section) return;
    tSurfaceRotary* rotary = section->GetChannelRotary(Row, Strip_1based);
    tSurfaceSwitch* key = section->GetChannelSwitch(Row, Strip_1based);
    // Strips and surface rows count from 1, cells from 0. Strip 3 of row 2 with AssignedScreenRow
    // 0 is cell 2 + 12 = 14.
    const int32_t k = Strip_1based - 1 + (AssignedScreenRow + Row - 1) * CellsPerRow;
    tIndicator32* gain = CellControl(k, csGain);
    // A cell that is hidden or does not exist must still release its rotary and key, or they would
    // go on driving the control they had before the page changed.
    if (!gain || !gain->Visible()) {
        tSurfaceAssigner::AssignRotary(rotary, nullptr);
        tSurfaceAssigner::UnassignSwitch(key);
        return;
    }
    tIndicator32* prePost = CellControl(k, csPrePost);
    const tIndicator32* readout = CellControl(k, csReadout);
    tIndicator32* pan = CellControl(k, csPan);
    tIndicator32* driven = gain;
    if (ShiftHeld(aWS)) {
        // The pick-off point is drawn framed while its key selects it.
        if (prePost && readout) {
            prePost->SetBounds(prePost->Left(), readout->Top() - 2, prePost->Width(), 16);
            prePost->SetBorderSize(1);
        }
        // For an aux without a pan the rotary stays on the level even while shifted, and the ring
        // colour below follows what is really driven.
        if (pan && pan->Visible()) driven = pan;
        tSurfaceAssigner::AssignRotary(rotary, driven);
        tSurfaceAssigner::AssignSwitch(key, prePost);
    } else {
        if (prePost && readout) {
            prePost->SetBounds(prePost->Left(), readout->Top() - 1, prePost->Width(), 14);
            prePost->SetBorderSize(0);
        }
        tSurfaceAssigner::AssignRotary(rotary, gain);
        tSurfaceAssigner::AssignSwitch(key, CellControl(k, csOn));
    }
    tSurfaceRGBLed* ring = rotary ? rotary->RGBLed() : nullptr;
    if (driven == gain) {
        gain->SetGlyphIndex(2);
        if (ring) ring->SetColour(GainOuterColour);
    } else if (ring) {
        ring->SetColour(PanRingColour);
    }
}

void TAuxSendsForm::UnassignModuleControllers(int32_t SurfaceNumber, bool Restore) {
    if (UsesTouchTurn || nWS == 0) return;
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(SurfaceNumber) : nullptr;
    const int32_t strips = StripsUsed();
    for (int32_t s = 1; s <= strips; ++s) {
        // With Restore, a strip that has its own form takes its three rows back itself. Without
        // Restore, or where no strip form is found, rotaries and keys are simply cleared.
        TChannelForm* strip = Restore ? StripFormOn(SurfaceNumber, s) : nullptr;
        if (strip) {
            for (int32_t row = 1; row <= 3; ++row) strip->AssignRow(row);
            continue;
        }
        if (!section) continue;
        for (int32_t row = 1; row <= 3; ++row) {
            tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(row, s));
            tSurfaceAssigner::AssignRotary(section->GetChannelRotary(row, s), nullptr);
        }
    }
    zx::RefreshStripRowSwitches(SurfaceNumber);
}

void TAuxSendsForm::ReassignControllers(int32_t aRow, int32_t aStrip, int32_t aStrip2) {
    // Both strip numbers are inclusive and count from 1; if the second is below the first, nothing
    // happens.
    for (int32_t s = aStrip; s <= aStrip2; ++s) {
        AssignControllers(nWS, s, aRow);
        if (AssignedToCentre()) AssignControllers(3, s, aRow);
    }
}

void TAuxSendsForm::DisplayRowLCD(uint32_t ControlID, int32_t aWS, int32_t nRow) {
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(aWS) : nullptr;
    tSurfaceLCD* lcd = section ? section->GetAuxRowLCD(nRow - 1) : nullptr;
    if (!lcd) return;
    const tConsole* console = Console();
    // Any send header of the row will do, since the aux is found from byte 2 alone.
    const auto band = static_cast<uint8_t>(ControlID >> 16);
    tChannel* aux = console ? console->FindChannelID(static_cast<uint16_t>(ctAuxOutputs * 256 + band)) : nullptr;
    std::string range, rotaryText, switchText;
    uint8_t border = 0;
    int32_t cell = -1;
    if (aux) {
        // Can be negative when the aux lies above the page, which is why RowOf rounds down. With
        // TopRow 2, ChannelOffset 24 and 30 auxes, aux 20 gives cell -5 and row -1, so the text
        // reads "Aux 13 - 24".
        cell = aux->DataRec.nLogicalChannel - ChannelOffset - 1;
        const int32_t first = (RowOf(cell) + TopRow) * CellsPerRow + 1;
        // The last row may be shorter than twelve: with 30 auxes the third row reads 25 to 30.
        const int32_t last = std::min(first + 11, AuxCount);
        range = ("Aux " + std::to_string(first) + " - " + std::to_string(last)).substr(0, 31);
        const tIndicator32* pan = CellControl(cell, csPan);
        const bool shift = ShiftHeld(nWS);
        rotaryText = shift && pan && pan->Visible() ? "PAN" : "LEVEL";
        switchText = shift ? "POSITION" : "ON/OFF";
        border = AuxSendLCDColour;
        // A turned knob's row names the aux it turned.
        if (lcd->GetBoundTextComponent(2))
            if (const tIndicator32* label = CellControl(cell, csLabel)) rotaryText = label->Caption();
    }
    // Sent without an aux as well: the texts are then empty and the border index 0, which wipes
    // what the display showed before.
    lcd->SetContext(RowLCDContext);
    SetLCDBorderColourIndex(lcd, border, true);
    SetLCDBackgroundColourIndex(lcd, 0, true);
    lcd->SendText(6, 1, range);
    lcd->SendText(7, 6, rotaryText);
    lcd->SendText(9, 1, switchText);
    lcd->SendText(12, 1, "");
}

void TAuxSendsForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) {
    if (SendCount <= 0) return;
    const tConsole* console = Console();
    const auto band = static_cast<uint8_t>(ControlID >> 16);
    const tChannel* aux = console ? console->FindChannelID(static_cast<uint16_t>(ctAuxOutputs * 256 + band)) : nullptr;
    // Texts and Colour stay as the caller set them when no aux matches.
    if (!aux) return;
    // The entries are the aux's name, what the rotary does and what the key does. They have to
    // follow AssignControllers: shifted, the key picks the pick-off point, otherwise it switches
    // the send.
    Texts[0] = aux->DataRec.Title.str();
    Colour = LCDPalette[AuxSendLCDColour];
    if (ShiftHeld(nWS)) {
        Texts[1] = aux->DataRec.StereoMode == 2 ? "PAN" : "LEVEL";
        Texts[2] = "POSITION";
    } else if (static_cast<uint8_t>(ControlID) == ParPan) {
        Texts[1] = "PAN";
        Texts[2] = "";
    } else {
        Texts[1] = "LEVEL";
        Texts[2] = "ON/OFF";
    }
}

void TAuxSendsForm::SwitchShiftIndicators(bool ShiftPressed) {
    if (UsesTouchTurn) {
        // When the encoder drives one of this form's cells, it is moved to that cell's other
        // control. The parent test keeps the form from taking over an encoder that is working for
        // something else.
        auto* driven = dynamic_cast<tIndicator32*>(TouchTurnerCalls().TouchTurnerControl());
        if (driven && driven->Parent() == AuxSendsExpFrame) {
            const int32_t i = SendScrollIndex + driven->HelpContext;
            tIndicator32* gain = CellControl(i, csGain);
            tIndicator32* pan = CellControl(i, csPan);
            if (gain && ShiftPressed) AssignTouchTurn(pan && pan->Visible() ? pan : gain, CellControl(i, csPrePost));
            else if (gain) AssignTouchTurn(gain, CellControl(i, csOn));
        }
    }
    // AssignModules reads the shift state again for itself, so nothing has to be passed on.
    if (!SurfaceOptionOrMaster(nWS)) AssignModules();
}

tIndicator32* TAuxSendsForm::GetAssociatedButton(uint32_t aRotaryMessageHeader) {
    // The base's own match goes first; the search below is for the sends.
    if (tIndicator32* b = TChannelForm::GetAssociatedButton(aRotaryMessageHeader)) return b;
    if (!Channel) return nullptr;
    // The send's on key: the same address with parameter 2.
    const uint32_t on = (aRotaryMessageHeader & ~0xFFu) | ParOn;
    for (int32_t i = 0; i < AuxSendsExpFrame->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<tIndicator32*>(AuxSendsExpFrame->Components(i)); c && c->MessageHeader == on) return c;
    return nullptr;
}

void TAuxSendsForm::umTouchScreen(TMessage& Message) {
    if (Closing) return;
    // Remembered before the base call, since a release can leave no pressed control behind; the
    // knob that was held is then known only from here.
    auto* before = dynamic_cast<tRotary32*>(PressedControl());
    std::weak_ptr<bool> alive = AliveToken();
    TChannelForm::umTouchScreen(Message);
    // The touch may have closed and destroyed the form, so after the base call no member is used
    // until the token has been checked.
    if (alive.expired()) return;
    auto* after = dynamic_cast<tRotary32*>(PressedControl());
    tRotary32* knob = after ? after : before;
    // Byte 2 is masked off so that the level of any aux matches. Other rotaries get no extra touch
    // or release.
    if (!knob || ((knob->MessageHeader & 0xFFFFu) != SendLevelHeader && (knob->MessageHeader & 0xFFFFu) != KlangLevelHeader))
        return;
    const auto state = static_cast<uint8_t>(Message.WParam);
    if (state == tsRelease) {
        knob->Release();
    } else if (state == tsTouch) {
        // The two coordinates are packed as 16-bit halves; going through int16_t keeps the sign of
        // a point left of or above the form.
        const int32_t x = static_cast<int16_t>(Message.LParam & 0xFFFF), y = static_cast<int16_t>((Message.LParam >> 16) & 0xFFFF);
        // Turns form coordinates into the knob's own. In cell 1 the knob is at 86, 5 in a frame at
        // 3, 36, so a touch at 200, 60 reaches it as 111, 19. Points outside its drawn area occur,
        // because the touch area covers the cell.
        knob->Touch(x - AuxSendsExpFrame->Left() - knob->Left(), y - AuxSendsExpFrame->Top() - knob->Top());
    }
}

void TAuxSendsForm::HighlightNode(int32_t SendIndex, bool WithNP) {
    // Stored even when it is out of range, so a call with -1 both hides the frame and clears the
    // selection that SetChannel uses for the KLANG panel.
    LastSelectedSendIndex = SendIndex;
    tPXBevel32* frame = AuxSendsExpFrame->NodalHighlightBevel;
    if (!frame) return;
    if (SendIndex < 0 || SendIndex >= SendCount) {
        frame->SetVisible(false);
        return;
    }
    const int32_t c = SendIndex % CellsPerRow;
    const double column = AuxSendsExpFrame->Width() / 12.0;
    // At a frame width of 1018 a column is 84.83 wide. Column 5 starts at ceil(424.17) = 425, plus
    // 1 for the wider gap after the fourth column, minus 3, which gives 423; the width is 85.
    const auto left = static_cast<int32_t>(std::ceil(column * c)) + c / 4 - 3;
    const auto width = static_cast<int32_t>(std::ceil(column));
    frame->SetBounds(left, GetNodeOrigin(SendIndex).Y, width, frame->Height());
    const TColor colour = NodeHighlightColour[WithNP ? 1 : 0];
    frame->SetBorderColour1(colour);
    frame->SetBorderColour2(colour);
    frame->SetVisible(true);
    frame->BringToFront();
}

// ---- Handlers ----

void TAuxSendsForm::ControllerChange(TObject* Sender) {
    TChannelForm::ControllerChange(Sender);
    const tController* level = BoundController(dynamic_cast<const TControl*>(Sender));
    // Pan, pick-off point and the safe key come through this handler too, so the rest is limited
    // to the level of an aux send.
    if (!level || level->ID.Parameter != ParLevel || level->ID.Module != mtAuxSend) return;
    // Raising a switched-off send from -150 switches it on.
    if (level->OutputValue != -150.0f || level->NextValue <= -150.0f) return;
    const auto* send = dynamic_cast<const tAuxSendModule*>(level->Parent);
    if (send && send->OnControl && send->OnControl->OutputValue == 0) UpdateController(*send->OnControl, 1);
}

void TAuxSendsForm::AuxSafeTallyButtonValueChange(TObject*) {
    const TAuxSendsExpFrame& f = *AuxSendsExpFrame;
    // When the whole channel is safe, the labels are red regardless of their own state. Otherwise
    // a label turns red if its aux or its node is safe.
    const TColor base = f.AuxSafeTallyButton && f.AuxSafeTallyButton->Value() != 0 ? SafeRed : clWhite;
    for (size_t i = 0; i < Sends.size(); ++i) {
        const auto n = static_cast<int32_t>(i);
        tIndicator32* label = CellControl(n, csLabel);
        if (!label) continue;
        const tIndicator32* mix = CellControl(n, csMixSafe);
        const tIndicator32* node = CellControl(n, csNodeSafe);
        const bool safe = (mix && mix->Value() != 0) || (node && node->Value() != 0);
        label->Font().SetColor(safe ? SafeRed : base);
        label->Invalidate();
    }
}

void TAuxSendsForm::AuxOnButtonValueChange(TObject* Sender) {
    const auto* c = dynamic_cast<const TControl*>(Sender);
    if (!c) return;
    // The sender may be the on key or the solo tally; both carry the same cell number, so either
    // leads to the on key whose glyph is set here.
    tIndicator32* on = CellControl(c->HelpContext, csOn);
    const tController* onc = BoundController(on);
    if (!on || !onc) return;
    const tController* solo = BoundController(CellControl(c->HelpContext, csNodeSolo));
    // 0 off, 1 on, 2 off and soloed, 3 on and soloed.
    const int32_t glyph = Rounded(onc->NextValue) + (solo ? 2 * Rounded(solo->NextValue) : 0);
    on->SetGlyphIndex(static_cast<uint16_t>(std::clamp(glyph, 0, 3)));
}

void TAuxSendsForm::AuxOnButtonChange(TObject* Sender) {
    const auto* c = dynamic_cast<const TControl*>(Sender);
    tController* on = c ? BoundController(CellControl(c->HelpContext, csOn)) : nullptr;
    if (!on) return;
    // Toggles from NextValue, the same value the glyph is worked out from, so key and picture
    // cannot disagree about which state comes next.
    UpdateController(*on, 1 - on->NextValue);
    if (nWS >= 1 && nWS <= Globals().SurfaceCount) ResetSurfaceFormCountdown(nWS);
    AuxOnButtonValueChange(Sender);
}

void TAuxSendsForm::AuxNodalProcessingIndicatorValueChange(TObject* Sender) {
    // Ends by itself if SetValue raises this handler again, since the value is then 3 and the test
    // no longer holds.
    auto* indicator = dynamic_cast<tIndicator32*>(Sender);
    // Processing of a channel numbered above 255 shows the third glyph.
    if (indicator && indicator->Value() == NodalActive && Channel && Channel->ChannelNumber() > 255)
        indicator->SetValue(NodalShownAbove255);
}

void TAuxSendsForm::AuxLinkPanTallyButtonValueChange(TObject* Sender) {
    const auto* tally = dynamic_cast<const tIndicator32*>(Sender);
    auto* pan = tally ? dynamic_cast<tHSlider32*>(CellControl(tally->HelpContext, csPan)) : nullptr;
    if (!pan) return;
    // A linked pan is recognised by its red marks. The pan has to be redrawn explicitly, as
    // MarkColour is a plain field.
    pan->MarkColour = tally->Value() != 0 ? LinkedPanMarks : clWhite;
    pan->Invalidate();
}

void TAuxSendsForm::FormPaint(TObject* Sender) {
    TTouchForm::FormPaint(Sender);
    if (nWS != 0) DrawTouchFormBorder(*this, 3, clBlack);
}

void TAuxSendsForm::CloseButtonChange(TObject*) { Close(); }

void TAuxSendsForm::ExpandButtonChange(TObject*) {
    // Worked out before Close, as is the strip that reopens the form. It is the first aux on the
    // surface rows, so the new form can start there: TopRow 1 with AssignedScreenRow 0 gives 13.
    const int32_t aux = (TopRow + AssignedScreenRow) * CellsPerRow + 1;
    TChannelForm* strip = MainChannelForm;
    // 0 is the LESS caption, which belongs to the form with more rows, so it stands for "more
    // rows" here just as in SetRowsAndHeight.
    const bool more = ExpandButton->Value() == 0;
    Close();
    // Has to be set before the form is opened again, since the new form reads it while it is
    // created. Without a strip the form just closes, and the choice holds for the next one opened.
    AuxSendsMoreRows() = more;
    if (strip) strip->DisplayAuxSendsForm(aux);
}

void TAuxSendsForm::PresetsButtonChange(TObject*) { DisplayPresetsForm(Top(), mtAuxSend, PresetsButton); }

void TAuxSendsForm::CopyToButtonChange(TObject*) {
    // A copy form that is already open goes first, whoever opened it; a new one follows only if
    // the key is lit, so pressing it again just closes.
    ChannelCopyCalls().CloseChannelCopyForm();
    if (ExpCopyToButton->Value() != 0) ChannelCopyCalls().OpenChannelCopyForm(*ExpCopyToButton, 2);
}

void TAuxSendsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (ConfirmOpen()) ConfirmForm->Close();
    // Solo and bypass are undone while the channel is still there, as nobody could end them from
    // this form afterwards.
    if (Channel) {
        CancelNodalSolo();
        CancelNodalBypass();
    }
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS % ChannelFormScreens];
    if (screen.KlangForm) screen.KlangForm->Close();
    // The copy form was opened with a reference to this form's key, which is about to go.
    ChannelCopyCalls().ForgetCallingButton(*ExpCopyToButton);
    // Cleared only if the entry is this form, so that another form entered for the screen in the
    // meantime keeps its place.
    if (screen.AuxSendsForm == this) screen.AuxSendsForm = nullptr;
    ExpandedFormCalls().ClosePresetsForm(nWS);
    AuxNodesToFaders->SetValue(0);
    if (nWS != 0) {
        // With Restore, so the strips take their rows back, on the centre section too if it was
        // shared. This precedes the base's closing, while the form's own state is still in place.
        UnassignModuleControllers(nWS, true);
        if (AssignedToCentre()) UnassignModuleControllers(3, true);
    }
    TChannelForm::FormClose(Sender, Action);
}

} // namespace zx
