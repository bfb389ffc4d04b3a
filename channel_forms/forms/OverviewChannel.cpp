/*
 * Draws the narrow overview strips, a single and a double-size one, that show a channel's number,
 * leg meters, over lamps, inserts, dynamics, mute, solo and fader. Controls carry a message header
 * naming the controller they follow, and methods here choose those headers, reconnect the controls
 * and decide what is visible. Showing a channel first builds meters for it, then lets the base
 * form take it over, and then runs SwitchMeterView, which leads through SetStereoMode,
 * ReconnectDynamicsMeters and SwitchProcessingView to the final visibility. The double strip
 * creates larger controls next to the inherited ones and, in FormCreate, puts them into the
 * inherited fields, so the single strip's code works on either size. ViewingVantle is the shared
 * state that selects which of two dynamics modules is shown.
 */
#include "channel_forms/forms/OverviewChannel.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "channel_forms/forms/Backgrounds.h"
#include "channel_forms/forms/Bitmaps.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "platform/Bitmap32.h"
#include "ui/FaderFrame.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// The single width is also the yardstick of DoubleSize, which calls a strip double as soon as its
// background is wider than this.
constexpr int32_t OvWidth = 14, OvHeight = 230, OvX2Width = 28, OvX2Height = 480;
constexpr uint8_t KindInput = 1, KindAux = 5, KindGroup = 6, KindCG = 10, KindSolo = 11, KindTalkback = 12,
                  KindSoft = 13, KindMulti = 18;
constexpr uint8_t OvModInsert = 8, OvModDynamics = 5, ModTamblorComp = 29, ModTamblorGate = 30;
constexpr uint8_t ParMute = 34, ParOverallMute = 29, OvParSolo = 3, ParFader = 33;
// Routes are compared as plain numbers: a value below the limit counts as having no socket, and
// its over lamp is hidden.
constexpr uint32_t NoSocketRoute = 0x1C000000, FirstOutputSocketRoute = 0x4E000000;
// Added to a socket route to make the header of that socket's over lamp: route 0x1C000000 gives
// 0x1C001148.
constexpr uint32_t OvInputOverOffset = 0x1148, OvOutputOverOffset = 0x1248;
// TColor holds blue in its high byte and red in its low one, so 0xD2501E is a blue and 0x00FFFF a
// yellow.
constexpr TColor BadgeStandard = 0xD2501E, BadgeYellow = 0x00FFFF;
// The gain-reduction meters' colour and where it changes, as on the strips' dynamics frames.
constexpr TColor OvGainReductionColour = 0x00A5FF;
constexpr uint8_t OvGainReductionColourChange = 220;

// A drawn control of the strip at its place, bound by its header.
template <class T>
T* OvPart(TForm* Form, const char* Name, int32_t L, int32_t T_, int32_t W, int32_t H, uint32_t Header = 0) {
    T* c = MakeControl<T>(Form, Name, "", L, T_, W, H);
    // Header 0, the default, stands for a control that follows no controller.
    c->MessageHeader = Header;
    return c;
}

tVMeter32* OvMeter(TForm* Form, const char* Name, int32_t L, int32_t T_, int32_t W, int32_t H, uint32_t Header = 0) {
    auto* m = OvPart<tVMeter32>(Form, Name, L, T_, W, H, Header);
    m->SetGradPositions({});
    // Meter values run over a full byte, 0 to 255, and the colour change position lies on the same
    // scale.
    m->SetCurveMin(0);
    m->SetCurveMax(255);
    m->SetColor(0x101010);
    return m;
}

tIndicator32* OvLamp(TForm* Form, const char* Name, int32_t L, int32_t T_, int32_t W, int32_t H, TColor Lit,
                     uint32_t Header = 0) {
    auto* l = OvPart<tIndicator32>(Form, Name, L, T_, W, H, Header);
    l->SetColor(0x202020);
    l->SetActiveColour(Lit);
    return l;
}

tPXLabel32* OvLabel(TForm* Form, const char* Name, const char* Caption, int32_t L, int32_t T_, int32_t W, int32_t H,
                    uint32_t Header = 0) {
    auto* l = OvPart<tPXLabel32>(Form, Name, L, T_, W, H, Header);
    l->SetCaption(Caption);
    l->SetBorderSize(0);
    l->SetColor(clNone);
    l->SetAlignment(taCenter);
    l->Font().SetName("Arial");
    l->Font().SetSize(5);
    l->Font().SetColor(clWhite);
    return l;
}

tPXButton32* OvKey(TForm* Form, const char* Name, int32_t L, int32_t T_, int32_t W, int32_t H, uint32_t Header,
                   TColor Active) {
    auto* b = OvPart<tPXButton32>(Form, Name, L, T_, W, H, Header);
    b->SetLatching(true);
    b->SetColor(0x404040);
    b->SetActiveColour(Active);
    b->SetBorderSize(1);
    return b;
}

// The per-kind, per-size background cache of the overview strips.
std::map<std::pair<int32_t, bool>, std::unique_ptr<TBitmap32>>& OverviewBackgrounds() {
    // Shared by the overview strips of both sizes and kept until the program ends. Map entries do
    // not move when others are added, so pointers handed out earlier stay valid.
    static std::map<std::pair<int32_t, bool>, std::unique_ptr<TBitmap32>> cache;
    return cache;
}

// A new bitmap of Width x Height: the template less its last column stretched over all but the
// last column, which is a black line.
std::unique_ptr<TBitmap32> BuildBackgroundBitmap(const TBitmap32& From, int32_t Width, int32_t Height) {
    auto b = std::make_unique<TBitmap32>(Width, Height);
    // The last template column is left out, being the divider, and both sizes are held at 1 or
    // more so that the clamps below still work for a tiny template. Stretching a 14-wide template
    // to 28 maps columns 0 to 26 onto source columns 0 to 12: x 26 reads 26 * 13 / 27 = 12.
    const int32_t fw = std::max(From.Width() - 1, 1), fh = std::max(From.Height(), 1);
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width - 1; ++x)
            b->SetPixel(x, y, From.Pixel(std::min(x * fw / std::max(Width - 1, 1), fw - 1), std::min(y * fh / Height, fh - 1)));
    for (int32_t y = 0; y < Height; ++y) b->SetPixel(Width - 1, y, Color32(clBlack));
    return b;
}

} // namespace

// ---- Creation ----

TOverviewChannelForm::TOverviewChannelForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("OverviewChannelForm");
    MakeTitlelessStrip();
    SetBounds(0, 0, OvWidth, OvHeight);

    BackgroundBevel = OvPart<tPXBevel32>(this, "BackgroundBevel", 0, 0, OvWidth, OvHeight);
    BackgroundBevel->SetBorderSize(0);
    BackgroundBevel->SetColor(0x303030);
    BackgroundBevel->SetGlyphShared(false);
    BackgroundBevel->SetNumGlyphs(1);
    NumberLabel = OvLabel(this, "NumberLabel", "", -1, 1, 16, 10);
    NumberLabel->Font().SetSize(6);
    OvSmallOverIndicator = OvLamp(this, "OvSmallOverIndicator", 5, 12, 5, 4, clRed);
    OvSmallMeter = OvMeter(this, "OvSmallMeter", 5, 17, 5, 37);
    OvLargeOverIndicator = OvLamp(this, "OvLargeOverIndicator", 35, 11, 8, 5, clRed);
    OvLargeMeter = OvMeter(this, "OvLargeMeter", 35, 17, 8, 76);
    // These four are only patterns. BuildChannelMeters copies them for each leg of the channel, so
    // they stay hidden themselves.
    for (tIndicator32* t : {OvSmallOverIndicator, static_cast<tIndicator32*>(OvSmallMeter), OvLargeOverIndicator,
                            static_cast<tIndicator32*>(OvLargeMeter)})
        t->SetVisible(false);
    InsertALabel = OvLabel(this, "InsertALabel", "A", 8, 58, 6, 9);
    OvInsertAButton = OvKey(this, "OvInsertAButton", 1, 60, 6, 6, SectionHeader(2, OvModInsert), clYellow);
    // The mono meter covers x 2 to 6 and the left and right ones split that same space at 4.
    // ShowDynamics shows either the one or the pair.
    OvDynamicsInMeter = OvMeter(this, "OvDynamicsInMeter", 2, 72, 4, 22, SectionHeader(48, OvModDynamics));
    OvLeftDynamicsInMeter = OvMeter(this, "OvLeftDynamicsInMeter", 2, 72, 2, 22, SectionHeader(48, OvModDynamics));
    OvRightDynamicsInMeter = OvMeter(this, "OvRightDynamicsInMeter", 4, 72, 2, 22, SectionHeader(52, OvModDynamics));
    OvDynamicsGRMeter = OvMeter(this, "OvDynamicsGRMeter", 8, 72, 4, 22, SectionHeader(12, OvModDynamics));
    // The second set reads the same parameters, 48, 52 and 12, from another module, so the two
    // sets differ only in the module part of their headers.
    OvVantleInMeter = OvMeter(this, "OvVantleInMeter", 2, 72, 4, 22, SectionHeader(48, ModTamblorComp));
    OvLeftVantleInMeter = OvMeter(this, "OvLeftVantleInMeter", 2, 72, 2, 22, SectionHeader(48, ModTamblorComp));
    OvRightVantleInMeter = OvMeter(this, "OvRightVantleInMeter", 4, 72, 2, 22, SectionHeader(52, ModTamblorComp));
    OvVantleGRMeter = OvMeter(this, "OvVantleGRMeter", 8, 72, 4, 22, SectionHeader(12, ModTamblorComp));
    for (tVMeter32* m : {OvDynamicsGRMeter, OvVantleGRMeter}) {
        m->SetInverted(true);
        m->SetColour(0, OvGainReductionColour);
        m->SetColourPositions(tNumberString(1, char(OvGainReductionColourChange)));
    }
    DynamicsMeterLabel = OvLabel(this, "DynamicsMeterLabel", "In  GR", 28, 126, 20, 8);
    // A badge rather than a key: it has no header and does not latch. SwitchVantleView sets its
    // caption and colour.
    OverViewType = OvKey(this, "OverViewType", 0, 0, 10, 5, 0, BadgeYellow);
    OverViewType->SetLatching(false);
    OverViewType->SetCaption("ZX");
    OverViewType->Font().SetName("Arial");
    OverViewType->Font().SetSize(4);
    OverViewType->SetAlignment(taCenter);
    OverViewType->SetBorderSize(0);
    // Only the red lamp is bound to a controller. The yellow and green ones are worked out from
    // its value in OvGateRedIndValueChange.
    OvGateRedInd = OvLamp(this, "OvGateRedInd", 1, 98, 4, 4, clRed, SectionHeader(13, OvModDynamics, 3));
    OvGateYellowInd = OvLamp(this, "OvGateYellowInd", 5, 98, 4, 4, clYellow);
    OvGateGreenInd = OvLamp(this, "OvGateGreenInd", 9, 98, 4, 4, clLime);
    OvGateRedInd->OnValueChange = [this](TObject* S) { OvGateRedIndValueChange(S); };
    InsertBLabel = OvLabel(this, "InsertBLabel", "B", 8, 107, 6, 9);
    OvInsertBButton = OvKey(this, "OvInsertBButton", 1, 109, 6, 6, SectionHeader(2, OvModInsert, 1), clYellow);
    OvChannelLabel = OvLabel(this, "OvChannelLabel", "", 1, 123, 12, 7, SectionHeader(255, mtInput));
    OvChannelLabel->OnValueChange = [this](TObject* S) { ChannelLabelValueChange(S); };
    OvMuteButton = OvKey(this, "OvMuteButton", 4, 137, 7, 7, SectionHeader(ParOverallMute, mtFader), clRed);
    OvMuteButton->OnChange = [this](TObject* S) { DisplayMuteChange(S); };
    OvSoloButton = OvKey(this, "OvSoloButton", 3, 148, 9, 7, SectionHeader(OvParSolo, mtFader), clLime);
    OvFader = OvPart<tVSlider32>(this, "OvFader", 2, 158, 10, 70, SectionHeader(ParFader, mtFader));
    OvFader->SetCurveMin(-150);
    OvFader->SetCurveMax(10);
    OvFader->OnTouch = [this](TObject* S) { OvFaderTouch(S); };
    for (tIndicator32* c : {static_cast<tIndicator32*>(OvInsertAButton), static_cast<tIndicator32*>(OvInsertBButton),
                            static_cast<tIndicator32*>(OvSoloButton), static_cast<tIndicator32*>(OvFader)})
        c->OnChange = [this](TObject* S) { ControllerChange(S); };
    // Tallies are never seen: they lie at x 72, beyond the strip's edge, and are hidden. They
    // exist to be connected to a controller, so that its value can be read and a change of it
    // raises the handler.
    auto tally = [this](const char* Name, uint32_t Header) {
        auto* b = OvPart<tPXButton32>(this, Name, 72, 0, 6, 6, Header);
        b->SetVisible(false);
        return b;
    };
    OvCompInButton = tally("OvCompInButton", SectionHeader(2, OvModDynamics));
    OvGateInButton = tally("OvGateInButton", SectionHeader(2, OvModDynamics, 3));
    GateModeTallyButton = tally("GateModeTallyButton", SectionHeader(11, OvModDynamics, 3));
    MultiModeTallyButton = tally("MultiModeTallyButton", SectionHeader(58, OvModDynamics));
    for (tPXButton32* b : {OvCompInButton, OvGateInButton, GateModeTallyButton, MultiModeTallyButton})
        b->OnValueChange = [this](TObject* S) { DynamicsInButtonValueChange(S); };
    // Follows the channel's route so that a new route re-evaluates the over lamps; its text is not
    // shown.
    RouteLabel = OvPart<tPXLabel32>(this, "RouteLabel", 72, 0, 6, 6, SectionHeader(0, mtInput));
    RouteLabel->SetVisible(false);
    RouteLabel->OnValueChange = [this](TObject* S) { RouteLabelValueChange(S); };
    AltInputTallyButton = tally("AltInputTallyButton", SectionHeader(14, mtInput));
    AltInputTallyButton->OnValueChange = [this](TObject* S) { RouteLabelValueChange(S); };
}

// The joined controllers are not owned by the form, so they have to let go of the label before it
// is destroyed.
TOverviewChannelForm::~TOverviewChannelForm() { ReleaseRouteTallies(); }

void TOverviewChannelForm::FormCreate(TObject* Sender) {
    // The background's size is the strip's true size. It is read before the base step and set
    // again after it, in case the base resizes the form.
    const int32_t w = BackgroundBevel->Width(), h = BackgroundBevel->Height();
    TChannelForm::FormCreate(Sender);
    SetBounds(Left(), Top(), w, h);
    ChannelLabel = OvChannelLabel;
    OvFader->SetResponseCurve(FaderResponseSeed);
    OvFader->Mark1Pos = 3;
    OvFader->Mark2Pos = 7;
    // The stereo dynamics meters share their middle border.
    for (tVMeter32* m : {OvLeftDynamicsInMeter, OvLeftVantleInMeter}) m->MeterRect.Right += 1;
    for (tVMeter32* m : {OvRightDynamicsInMeter, OvRightVantleInMeter}) m->MeterRect.Left -= 1;
    CopyToFolded = true;
    // The badge sits directly on top of the dynamics meter: left 2 + 4 - 4 = 2 and top 72 - 5 = 67
    // on the single strip.
    OverViewType->SetBounds(OvDynamicsInMeter->Left() + OvDynamicsInMeter->Width() - 4,
                            OvDynamicsInMeter->Top() - OverViewType->Height(), OverViewType->Width(),
                            OverViewType->Height());
    // The second meter set takes exactly the place of the first, so changing the view is a matter
    // of visibility alone.
    const std::pair<tVMeter32*, tVMeter32*> moved[] = {{OvVantleInMeter, OvDynamicsInMeter},
                                                       {OvLeftVantleInMeter, OvLeftDynamicsInMeter},
                                                       {OvRightVantleInMeter, OvRightDynamicsInMeter},
                                                       {OvVantleGRMeter, OvDynamicsGRMeter}};
    for (const auto& [from, to] : moved) from->SetBounds(to->Left(), to->Top(), to->Width(), to->Height());
}

// ---- Queries ----

uint8_t TOverviewChannelForm::Kind() const { return Channel ? Channel->ChannelGroup() : 0; }

// Goes by the background, so it becomes true in the double strip's constructor once that has
// widened the bevel, and is still false while the base constructor runs.
bool TOverviewChannelForm::DoubleSize() const { return BackgroundBevel->Width() > OvWidth; }

// Bit 0 of the options of the group the channel belongs to. Without a channel or a group the small
// meters are used.
bool TOverviewChannelForm::LargeMeterOption() const {
    const tGroup* g = Channel ? Channel->Group() : nullptr;
    return g && (g->OverviewOptions & 1) != 0;
}

// The double strip counts as large whatever the option says, which matters because it frees the
// small patterns in its FormCreate.
bool TOverviewChannelForm::Large() const { return LargeMeterOption() || DoubleSize(); }

// A button without a controller reads as off, so the visibility rules can use it before anything
// is connected.
bool TOverviewChannelForm::ControllerOn(const tPXButton32* Button) const {
    return Button && Button->TagController && Button->TagController->OutputValue != 0;
}

// Redirects gain-reduction headers and passes others on unchanged. A low word of 0x050C means
// parameter 12 of module 5. If the on-top channel's parameter 58 is not zero, the third byte is
// replaced by 2, so 0x0000050C is looked up as 0x0002050C.
tController* TOverviewChannelForm::GetMessageHeaderController(uint32_t aMessageHeader) const {
    constexpr uint32_t GainReduction = 0x050C;
    constexpr uint8_t MultibandParameter = 58;
    if ((aMessageHeader & 0xFFFF) == GainReduction && Channel) {
        const tChannel* top = GetOnTopChannel();
        const tModule* dyn = top ? top->FindModule(OvModDynamics, 0) : nullptr;
        const tController* multiband = dyn ? dyn->FindController(0, MultibandParameter) : nullptr;
        if (multiband && multiband->OutputValue != 0)
            return TChannelForm::GetMessageHeaderController((aMessageHeader & 0xFF00FFFF) | 0x00020000);
    }
    return TChannelForm::GetMessageHeaderController(aMessageHeader);
}

// ---- Showing a channel ----

void TOverviewChannelForm::SetChannel(tChannel* aChannel) {
    if (!Closing) {
        // The window's frame parts and the background keep their visibility; the sweep below
        // switches the other indicators placed directly on the form, showing them for a channel
        // and hiding them for none.
        const TControl* frame[] = {TitleLabel1, TitleLabel2, CloseButton, ResizeButton, ResizeLeftButton, Separator_Bevel,
                                   CloseButtonSmall, BackgroundBevel};
        for (int32_t i = 0; i < ComponentCount(); ++i)
            if (auto* c = dynamic_cast<tIndicator32*>(Components(i));
                c && c->Parent() == this && std::find(std::begin(frame), std::end(frame), c) == std::end(frame))
                c->SetVisible(aChannel != nullptr);
    }
    // The designed hidden ones stay hidden.
    for (tIndicator32* t : {static_cast<tIndicator32*>(OvSmallOverIndicator), static_cast<tIndicator32*>(OvSmallMeter),
                            static_cast<tIndicator32*>(OvLargeOverIndicator), static_cast<tIndicator32*>(OvLargeMeter),
                            static_cast<tIndicator32*>(OvCompInButton), static_cast<tIndicator32*>(OvGateInButton),
                            static_cast<tIndicator32*>(GateModeTallyButton), static_cast<tIndicator32*>(MultiModeTallyButton),
                            static_cast<tIndicator32*>(RouteLabel), static_cast<tIndicator32*>(AltInputTallyButton)})
        if (t) t->SetVisible(false);
    const uint8_t kind = aChannel ? aChannel->ChannelGroup() : 0;
    if (aChannel) {
        // If another form showing this channel is already in the Vantle view, the strip joins it,
        // so the same channel is shown alike on both.
        if (aChannel->ChannelForms)
            for (int32_t i = 0; i < aChannel->ChannelForms->Count(); ++i)
                if (auto* f = dynamic_cast<TChannelForm*>(aChannel->ChannelForms->Items(i)); f && f != this && f->ViewingVantle)
                    ViewingVantle = true;
        // The meters are built for the channel about to be shown; the base lets go of the old one.
        tChannel* const shown = Channel;
        // BuildChannelMeters asks Large(), which reads the group of Channel, so the field must
        // already hold the new channel here. It is put back before the base call, which has to see
        // the old channel to release it.
        Channel = aChannel;
        BuildChannelMeters(aChannel);
        if (kind == KindInput) CopyToFolded = false;
        NumberLabel->SetCaption(std::to_string(aChannel->DataRec.nLogicalChannel));
        // A multi-channel has insert keys only if the bit of the insert module, 1 << 8, is set in
        // its MultiModulesOnTop. A solo channel then gets A without B.
        const bool insertA = kind != KindCG && kind != KindSoft &&
                             (kind != KindMulti || (aChannel->DataRec.MultiModulesOnTop & (1u << OvModInsert)) != 0);
        for (TControl* c : {static_cast<TControl*>(InsertALabel), static_cast<TControl*>(OvInsertAButton)}) c->SetVisible(insertA);
        for (TControl* c : {static_cast<TControl*>(InsertBLabel), static_cast<TControl*>(OvInsertBButton)})
            c->SetVisible(insertA && kind != KindSolo);
        // Kinds without dynamics on this strip use parameter 34 for the mute key; the others keep
        // the overall mute, 29.
        uint8_t mute = ParOverallMute;
        if (kind == KindCG || kind == KindSoft || kind == KindMulti) {
            for (TControl* c : {static_cast<TControl*>(OvDynamicsInMeter), static_cast<TControl*>(OvLeftDynamicsInMeter),
                                static_cast<TControl*>(OvRightDynamicsInMeter), static_cast<TControl*>(OvDynamicsGRMeter),
                                static_cast<TControl*>(OvVantleInMeter), static_cast<TControl*>(OvLeftVantleInMeter),
                                static_cast<TControl*>(OvRightVantleInMeter), static_cast<TControl*>(OvVantleGRMeter),
                                static_cast<TControl*>(DynamicsMeterLabel), static_cast<TControl*>(OvGateRedInd),
                                static_cast<TControl*>(OvGateYellowInd), static_cast<TControl*>(OvGateGreenInd)})
                c->SetVisible(false);
            mute = ParMute;
        } else {
            ProgramChannelMeters(aChannel);
            // Inputs and talkback follow their input route, other kinds with meters programmed
            // here their output route. A multi-channel's routes are joined later by
            // SetRouteTallies.
            RouteLabel->MessageHeader = kind == KindInput || kind == KindTalkback ? SectionHeader(0, mtInput)
                                                                                  : SectionHeader(254, mtOutputRouting);
        }
        // The channel's own fader module decides the module part of the headers, with mtFader as
        // the fallback. The header is module * 256 + parameter, so a module numbered 2 with mute
        // 29 would give 541.
        const uint32_t fader = aChannel->FaderModule ? aChannel->FaderModule->ID.Module : mtFader;
        OvMuteButton->MessageHeader = fader * 256 + mute;
        OvMuteButton->SetVisible(kind != KindSolo && kind != KindTalkback);
        OvSoloButton->SetVisible(kind != KindTalkback);
        OvFader->SetVisible(kind != KindTalkback);
        if (kind == KindTalkback) {
            // Cleared headers keep the hidden keys and fader from following a controller of a
            // talkback channel.
            OvMuteButton->MessageHeader = OvSoloButton->MessageHeader = OvFader->MessageHeader = 0;
        } else {
            OvSoloButton->MessageHeader = fader * 256 + OvParSolo;
            OvFader->MessageHeader = fader * 256 + ParFader;
            if (kind == KindSoft) {
                OvFader->SetCurveMin(0);
                OvFader->SetCurveMax(1);
            }
        }
        Channel = shown;
    }
    TChannelForm::SetChannel(aChannel);
    // Has to follow the base call, because it works on Channel and connects the controls. A CG
    // channel has no leg meters and skips it.
    if (Channel && kind != KindCG) SwitchMeterView();
    // Called for null as well: the former channel's joined routes are released in any case.
    SetRouteTallies(Channel);
    if (!Closing) SwitchAssignHighlight(false);
}

// Moves a leg's meter and lamp together sideways. Top and height stay as copied from the pattern,
// and a leg that was not built is skipped.
void TOverviewChannelForm::PlaceLeg(int32_t i, int32_t x, int32_t w) {
    tVMeter32* m = ChannelMeters[static_cast<size_t>(i)];
    tIndicator32* o = ChannelOvers[static_cast<size_t>(i)];
    if (m) m->SetBounds(x, m->Top(), w, m->Height());
    if (o) o->SetBounds(x, o->Top(), w, o->Height());
}

// Disconnecting first means no controller is left pointing at a freed control. The pointer is
// taken by reference and nulled for the caller.
void TOverviewChannelForm::FreeIndicator(tIndicator32*& anIndicator) {
    if (!anIndicator) return;
    DisconnectControl(*anIndicator);
    anIndicator->Free();
    anIndicator = nullptr;
}

// Replaces the leg meters and lamps with a new set that fits the channel: it frees the old ones,
// copies the pattern once per leg, and then picks places and glyphs by the number of legs. Headers
// are not decided here; ProgramChannelMeters and ShowOverIndicators do that.
void TOverviewChannelForm::BuildChannelMeters(tChannel* aChannel) {
    const uint8_t kind = aChannel ? aChannel->ChannelGroup() : 0;
    int32_t n = 0;
    // A multi-channel has one meter per member, other kinds one per leg of their stereo mode. The
    // clamp below keeps the count within the fixed arrays.
    if (aChannel && kind != KindCG) n = kind == KindMulti ? GetMultiCount(*aChannel) : aChannel->DataRec.StereoMode;
    n = std::clamp(n, 0, MaxLegs);
    const bool large = Large();
    tVMeter32* meterTemplate = large ? OvLargeMeter : OvSmallMeter;
    tIndicator32* overTemplate = large ? OvLargeOverIndicator : OvSmallOverIndicator;
    for (size_t i = 0; i < ChannelMeters.size(); ++i) {
        // FreeIndicator takes a reference to a tIndicator32 pointer, which a meter pointer cannot
        // bind to, so a copy is passed and the array entry is nulled separately.
        tIndicator32* m = ChannelMeters[i];
        FreeIndicator(m);
        ChannelMeters[i] = nullptr;
        FreeIndicator(ChannelOvers[i]);
    }
    // No legs means a CG channel, no channel or a count of zero. The double strip has nulled its
    // small patterns, hence the null test.
    if (n == 0) {
        for (tIndicator32* t : {static_cast<tIndicator32*>(OvSmallMeter), static_cast<tIndicator32*>(OvLargeMeter),
                                OvSmallOverIndicator, OvLargeOverIndicator})
            if (t) t->SetVisible(false);
        return;
    }
    // Names hold the leg count and the leg, such as OverviewMeter_2_0 for the first of two.
    const std::string suffix = std::to_string(n) + "_";
    for (int32_t i = 0; i < n; ++i) {
        auto* m = Make<tVMeter32>(this);
        CloneIndicator32(*meterTemplate, *m);
        m->SetName("OverviewMeter_" + suffix + std::to_string(i));
        m->SetParent(this);
        m->SetGradPositions({});
        m->SetCurveMin(0);
        m->SetCurveMax(255);
        m->SetColourPositions(meterTemplate->ColourPositions());
        m->SetBounds(meterTemplate->Left(), meterTemplate->Top(), meterTemplate->Width(), meterTemplate->Height());
        m->HelpContext = 1;
        m->SetVisible(true);
        ChannelMeters[static_cast<size_t>(i)] = m;
        auto* o = Make<tIndicator32>(this);
        CloneIndicator32(*overTemplate, *o);
        o->SetName("OverviewOver_" + suffix + std::to_string(i));
        o->SetParent(this);
        o->SetBounds(overTemplate->Left(), overTemplate->Top(), overTemplate->Width(), overTemplate->Height());
        o->HelpContext = 1;
        o->SetVisible(true);
        ChannelOvers[static_cast<size_t>(i)] = o;
    }
    const bool multi = kind == KindMulti;
    // The layout number. A multi-channel of fewer than four members is laid out by its member
    // count, and in other cases the channel's stereo mode decides.
    const int32_t m = multi && n < 4 ? n : aChannel->DataRec.StereoMode;
    const std::string meter = large ? "Meter74x" : "Meter35x", over = large ? "LargeOver" : "SmallOver";
    if (m == 1 && n == 1) {
        PlaceLeg(0, large ? 3 : 5, large ? 8 : 5);
        SetLegGlyphs(0, large ? "Meter74x6" : "Meter35x3", large ? "LargeOver6" : "SmallOver3");
    } else if (m == 1 || (multi && m != 2 && m != 3 && m != 4 && m != 6)) {
        // A row of narrow meters sharing their borders.
        const int32_t q = n >= 6 ? 1 : 2;
        // Six or more legs get a pitch of 1, fewer a pitch of 2, and the row is centred. Five legs
        // on the 14-wide strip give r = (14 - 10) / 2 = 2: the first lies at 1 with width 3, the
        // next at 4, 6 and 8 with width 2, and the last at 10 with width 3.
        const int32_t r = (BackgroundBevel->Width() - q * n) / 2;
        for (int32_t i = 0; i < n; ++i) {
            const bool end = i == 0 || i == n - 1;
            PlaceLeg(i, i == 0 ? r - 1 : r + i * q, end ? q + 1 : q);
            const std::string side = i == 0 ? "L" : i == n - 1 ? "R" : "C";
            SetLegGlyphs(i, meter + std::to_string(q) + side, over + std::to_string(q) + side);
            // Inner edges are widened so that neighbouring bars run into the shared border; the
            // outer edges of the row keep theirs.
            WidenLegBar(i, i > 0, i < n - 1);
        }
    } else if (m == 2) {
        for (int32_t i = 0; i < std::min(n, 2); ++i) {
            // Large legs lie at 1 and 7 with width 6, small ones at 2 and 7 with width 5.
            PlaceLeg(i, large ? 1 + 6 * i : 2 + 5 * i, large ? 6 : 5);
            SetLegGlyphs(i, large ? "Meter74x4" : "Meter35x3", large ? "LargeOver4" : "SmallOver3");
        }
    } else if (m == 3) {
        for (int32_t i = 0; i < std::min(n, 3); ++i) {
            PlaceLeg(i, 1 + 4 * i, 4);
            SetLegGlyphs(i, meter + "2", over + "2");
        }
    } else if (m == 4 || m == 6) {
        // Pairs of narrow meters: a left one and a right one sharing the border between them.
        static constexpr int32_t Four[] = {1, 7, 4, 10}, Six[] = {1, 5, 3, 9, 11, 7};
        static constexpr bool FourLeft[] = {true, true, false, false}, SixLeft[] = {true, true, false, true, false, false};
        const std::string width = m == 4 ? "2" : "1";
        for (int32_t i = 0; i < std::min(n, m); ++i) {
            // The tables put legs in screen order, not in leg order. With four, the order from the
            // left is 0, 2, 1, 3, and with six it is 0, 2, 1, 5, 3, 4. Members of a multi-channel
            // simply run from left to right at a pitch of 3 or 2.
            const int32_t x = multi ? 1 + (m == 4 ? 3 : 2) * i : (m == 4 ? Four[i] : Six[i]);
            // Tells which half of a pair the leg is, and so which glyph it gets and which side is
            // widened. Six legs pair up as 0 with 2, 1 with 5, and 3 with 4.
            const bool left = multi ? i % 2 == 0 : (m == 4 ? FourLeft[i] : SixLeft[i]);
            PlaceLeg(i, x, m == 4 ? 3 : 2);
            SetLegGlyphs(i, meter + width + (left ? "L" : "R"), over + width + (left ? "L" : "R"));
            WidenLegBar(i, !left, left);
        }
    }
}

void TOverviewChannelForm::SetLegGlyphs(int32_t i, const std::string& Meter, const std::string& Over) {
    tVMeter32* m = ChannelMeters[static_cast<size_t>(i)];
    tIndicator32* o = ChannelOvers[static_cast<size_t>(i)];
    if (m) {
        m->SetBorderSize(0);
        m->SetNumGlyphs(2);
        m->SetGlyphs(BitmapsForm().Glyphs(Meter));
        // Fits the bar area to the new glyphs. WidenLegBar changes that same area by a pixel, so
        // it has to be called after this method.
        m->AdjustMeterRect();
    }
    if (o) {
        o->SetBorderSize(0);
        o->SetNumGlyphs(2);
        o->SetGlyphs(BitmapsForm().Glyphs(Over));
    }
}

void TOverviewChannelForm::WidenLegBar(int32_t i, bool Left, bool Right) {
    tVMeter32* m = ChannelMeters[static_cast<size_t>(i)];
    if (!m) return;
    if (Left) m->MeterRect.Left -= 1;
    if (Right) m->MeterRect.Right += 1;
}

// Only writes the headers of the leg meters. SetStereoMode connects them afterwards with whatever
// header they hold.
void TOverviewChannelForm::ProgramChannelMeters(tChannel* aChannel) {
    if (!aChannel) return;
    const uint8_t kind = aChannel->ChannelGroup();
    auto set = [this](int32_t i, uint32_t Header) {
        // Legs without a meter are ignored, so callers may set a second leg even for a mono
        // channel.
        if (i < MaxLegs && ChannelMeters[static_cast<size_t>(i)]) ChannelMeters[static_cast<size_t>(i)]->MessageHeader = Header;
    };
    const int32_t legs = aChannel->DataRec.StereoMode;
    if (kind == KindInput || kind == KindTalkback) {
        set(0, SectionHeader(48, mtInput));
        set(1, SectionHeader(52, mtInput));
    } else if (kind == KindMulti) {
        // Members are separate channels, so the member's ID goes into the upper 16 bits of the
        // header and the parameter and module into the lower ones.
        for (int32_t i = 0; i < MaxLegs; ++i)
            if (const tChannel* member = GetMultiMember(*aChannel, i))
                set(i, uint32_t{member->DataRec.ID} << 16 | SectionHeader(48, mtInput));
    } else {
        set(0, SectionHeader(64, mtOutputRouting));
        // The first leg is metered on the channel itself, the further ones on their own leg
        // channels from BussID on: with a BussID of 0x0714, leg 1 reads 0x0714 and leg 2 reads
        // 0x0715.
        if (kind == KindAux || kind == KindGroup) {
            for (int32_t i = 1; i < legs; ++i)
                set(i, uint32_t(aChannel->DataRec.BussID + i - 1) << 16 | SectionHeader(64, mtOutputRouting));
        } else {
            // Here the legs are parameters of one module. Parameter 68 belongs to the second meter
            // with two legs, but to the third with more, where 66 comes in between.
            if (legs > 2) {
                set(1, SectionHeader(66, mtOutputRouting));
                set(2, SectionHeader(68, mtOutputRouting));
            } else if (legs == 2) {
                set(1, SectionHeader(68, mtOutputRouting));
            }
            if (legs >= 4) set(3, SectionHeader(69, mtOutputRouting));
            if (legs >= 6) {
                set(4, SectionHeader(70, mtOutputRouting));
                set(5, SectionHeader(71, mtOutputRouting));
            }
        }
    }
}

void TOverviewChannelForm::ShowOverIndicators(tChannel* aChannel) {
    if (!aChannel) return;
    const uint8_t kind = aChannel->ChannelGroup();
    // A hidden lamp is also disconnected, and its header and value are cleared, so an old over
    // does not reappear when the lamp is shown again.
    auto lamp = [this](int32_t i, bool Shown, uint32_t Header) {
        tIndicator32* o = i < MaxLegs ? ChannelOvers[static_cast<size_t>(i)] : nullptr;
        if (!o) return;
        o->SetVisible(Shown);
        if (Shown) ReconnectControl(*o, Header);
        else {
            DisconnectControl(*o);
            o->MessageHeader = 0;
            o->SetValue(0);
        }
    };
    tConsole* console = Console();
    if (kind == KindMulti) {
        for (int32_t i = 0; i < MaxLegs; ++i) {
            const tChannel* member = GetMultiMember(*aChannel, i);
            // A missing member gives route 0, which is below the limit and hides its lamp.
            const auto route = member ? static_cast<uint32_t>(ActiveInputRoute(*member)) : 0u;
            lamp(i, route >= NoSocketRoute, route + OvInputOverOffset);
        }
    } else if ((kind >= 1 && kind <= 4) || kind == KindTalkback) {
        const auto route = static_cast<uint32_t>(ActiveInputRoute(*aChannel));
        const bool socket = route >= NoSocketRoute;
        // The second leg of a stereo input is taken to be on the socket that follows the first
        // one's. On a mono strip there is no second lamp, and the call below does nothing.
        const auto next = socket && console ? static_cast<uint32_t>(console->FindNextSocketRoute(int32_t(route))) : 0u;
        lamp(0, socket, route + OvInputOverOffset);
        lamp(1, socket && next >= NoSocketRoute, next + OvInputOverOffset);
    } else {
        const int32_t legs = aChannel->DataRec.StereoMode;
        uint32_t route = 0;
        // Goes through six legs whatever the mode. Those beyond the channel's own count are
        // switched off through the lamp step.
        for (int32_t i = 0; i < 6; ++i) {
            const bool inUse = i < legs;
            const tChannel* ch = aChannel;
            if (inUse && i >= 1 && kind != KindSolo && console)
                ch = console->FindChannelID(static_cast<uint16_t>(aChannel->DataRec.BussID + i - 1));
            // A solo channel's further legs are the sockets following its first one, so route
            // carries over from one turn to the next. Once it is 0 it stays 0. Other kinds look up
            // each leg channel's own first output route.
            if (inUse && i >= 1 && kind == KindSolo)
                route = console && route ? static_cast<uint32_t>(console->FindNextSocketRoute(int32_t(route))) : 0u;
            else if (inUse)
                route = ch ? static_cast<uint32_t>(FindFirstOutputRoute(*ch)) : 0u;
            lamp(i, inUse && route >= FirstOutputSocketRoute, route + OvOutputOverOffset);
        }
    }
}

// Brings the strip up to date for the channel and the meter option. SetStereoMode rebuilds the
// meters and lamps, so lamp connections and colour positions can only be set after it.
void TOverviewChannelForm::SwitchMeterView() {
    if (!Channel) return;
    SetStereoMode();
    ShowOverIndicators(Channel);
    SetMeterStandard(ConsoleMapGlobals().ConsoleRec.MeterStandard);
    const uint8_t kind = Kind();
    // True for the large meters on a single strip. They reach from 17 down to 93 and so cover the
    // dynamics area that starts at 72, which is why dynamics are hidden in that case.
    const bool f = LargeMeterOption() && !DoubleSize();
    if (kind != KindCG && kind != KindMulti) {
        const tController* mode = GateModeTallyButton->TagController;
        const bool red = ControllerOn(OvGateInButton) && (!mode || mode->OutputValue <= 1) && !f;
        for (tIndicator32* l : {OvGateRedInd, OvGateYellowInd, OvGateGreenInd}) l->SetVisible(red);
    }
    if (!DoubleSize()) {
        if (f) {
            // The large meters also cover insert A's usual row at 60, so the key moves to 109 - 9
            // = 100, right above insert B. The other branch returns it to 72 - 12 = 60.
            OvInsertAButton->SetTop(OvInsertBButton->Top() - 9);
            InsertALabel->SetTop(InsertBLabel->Top() - 9);
        } else {
            OvInsertAButton->SetTop(OvLeftDynamicsInMeter->Top() - 12);
            InsertALabel->SetTop(OvInsertAButton->Top() - 2);
        }
    }
}

// The order matters: building gives new controls, programming gives them headers, and only then is
// there something to connect. The dynamics meters come last, as they depend on the same stereo
// mode.
void TOverviewChannelForm::SetStereoMode() {
    TChannelForm::SetStereoMode();
    if (!Channel || Kind() == KindCG) return;
    BuildChannelMeters(Channel);
    ProgramChannelMeters(Channel);
    for (size_t i = 0; i < ChannelMeters.size(); ++i) {
        if (ChannelMeters[i]) ReconnectControl(*ChannelMeters[i], ChannelMeters[i]->MessageHeader);
        if (ChannelOvers[i]) ReconnectControl(*ChannelOvers[i], ChannelOvers[i]->MessageHeader);
    }
    ReconnectDynamicsMeters();
}

void TOverviewChannelForm::SetMeterStandard(int32_t aStandard) {
    for (tVMeter32* m : ChannelMeters)
        if (m) SetMeterColourPositions(m, aStandard);
    // The gain-reduction meters are not listed: they keep the single change position set when they
    // were created.
    for (tVMeter32* m : {OvDynamicsInMeter, OvLeftDynamicsInMeter, OvRightDynamicsInMeter})
        SetMeterColourPositions(m, aStandard);
}

void TOverviewChannelForm::ReconnectDynamicsMeters() {
    // False when large meters hide the dynamics area, in which case no input meter is newly
    // connected.
    const bool b = DoubleSize() || !LargeMeterOption();
    const bool stereo = Channel && Channel->DataRec.StereoMode == 2;
    // The mono meter and the left and right pair exclude each other, so the ones not in use are
    // disconnected rather than merely hidden.
    if (stereo) {
        DisconnectControl(*OvDynamicsInMeter);
        if (b) {
            ReconnectControl(*OvLeftDynamicsInMeter, SectionHeader(48, OvModDynamics));
            ReconnectControl(*OvRightDynamicsInMeter, SectionHeader(52, OvModDynamics));
        }
    } else {
        if (b) ReconnectControl(*OvDynamicsInMeter, SectionHeader(48, OvModDynamics));
        DisconnectControl(*OvLeftDynamicsInMeter);
        DisconnectControl(*OvRightDynamicsInMeter);
    }
    // Runs even if the view is unchanged, because it reconnects the tallies and sets the
    // visibility for the new meters.
    SwitchProcessingView(ViewingVantle);
}

void TOverviewChannelForm::ShowDynamics() {
    const uint8_t kind = Kind();
    const bool f = LargeMeterOption() && !DoubleSize();
    const int32_t legs = Channel ? Channel->DataRec.StereoMode : 0;
    // On the double strip this applies to one or two legs only; wider channels there are left to
    // the double strip's own method.
    if (!DoubleSize() || legs == 1 || legs == 2) {
        const bool c = ControllerOn(OvCompInButton) && !f && kind != KindCG && kind != KindMulti;
        tVMeter32* mono = ViewingVantle ? OvVantleInMeter : OvDynamicsInMeter;
        tVMeter32* left = ViewingVantle ? OvLeftVantleInMeter : OvLeftDynamicsInMeter;
        tVMeter32* right = ViewingVantle ? OvRightVantleInMeter : OvRightDynamicsInMeter;
        tVMeter32* gr = ViewingVantle ? OvVantleGRMeter : OvDynamicsGRMeter;
        // Visibility is set for the meters of the current view. SwitchVantleView, which follows,
        // hides the other set.
        mono->SetVisible(c && legs != 2);
        left->SetVisible(c && legs == 2);
        right->SetVisible(c && legs == 2);
        gr->SetVisible(c);
        DynamicsMeterLabel->SetVisible(c);
    }
    const tController* mode = GateModeTallyButton->TagController;
    // Gate lamps need the gate on and a mode of 0 or 1. A missing mode tally counts as a permitted
    // mode, and the compressor key does not matter here.
    const bool gate = ControllerOn(OvGateInButton) && (!mode || mode->OutputValue < 2) && !f && kind != KindCG &&
                      kind != KindMulti;
    for (tIndicator32* l : {OvGateRedInd, OvGateYellowInd, OvGateGreenInd}) l->SetVisible(gate);
}

void TOverviewChannelForm::SwitchProcessingView(bool aViewVantle) {
    ViewingVantle = aViewVantle;
    auto handler = [this](TObject* S) { DynamicsInButtonValueChange(S); };
    if (aViewVantle) {
        // The handler calls this method again, so a value change raised while reconnecting would
        // re-enter it halfway. The handler is taken off for that time.
        ReconnectWithoutEvent(*OvCompInButton, SectionHeader(2, ModTamblorComp), handler);
        ReconnectWithoutEvent(*OvGateInButton, SectionHeader(2, ModTamblorGate), handler);
        ReconnectWithoutEvent(*GateModeTallyButton, SectionHeader(11, ModTamblorGate), handler);
        ReconnectControl(*OvGateRedInd, SectionHeader(13, ModTamblorGate));
    } else if (Channel) {
        ReconnectControl(*OvCompInButton, SectionHeader(2, OvModDynamics));
        ReconnectControl(*OvGateInButton, SectionHeader(2, OvModDynamics, 3));
        ReconnectControl(*GateModeTallyButton, SectionHeader(11, OvModDynamics, 3));
        ReconnectControl(*OvGateRedInd, SectionHeader(13, OvModDynamics, 3));
    }
    // Must come after the reconnects above, because it reads the on and mode values from the
    // controllers the tallies now follow.
    ShowDynamics();
    SwitchVantleView();
}

void TOverviewChannelForm::SwitchVantleView() {
    const uint8_t kind = Kind();
    // The badge names the view only while a compressor or gate is on; with both off there is
    // nothing to label.
    const bool v = ControllerOn(OvCompInButton) || ControllerOn(OvGateInButton);
    const bool f = LargeMeterOption() && !DoubleSize();
    if (ViewingVantle) {
        for (tVMeter32* m : {OvDynamicsInMeter, OvLeftDynamicsInMeter, OvRightDynamicsInMeter, OvDynamicsGRMeter})
            m->SetVisible(false);
        OverViewType->SetColor(BadgeYellow);
        OverViewType->SetCaption("T");
        OverViewType->Font().SetColor(clBlack);
    } else {
        for (tVMeter32* m : {OvVantleInMeter, OvLeftVantleInMeter, OvRightVantleInMeter, OvVantleGRMeter})
            m->SetVisible(false);
        OverViewType->SetColor(BadgeStandard);
        OverViewType->SetCaption("ZX");
        OverViewType->Font().SetColor(clWhite);
    }
    OverViewType->SetActiveColour(BadgeYellow);
    OverViewType->SetVisible(v && !f && kind != KindCG && kind != KindMulti);
}

// A label has one header but a multi-channel has many routes, so the label joins the tallies of
// each member's route controller. A change of any joined route can then refresh the over lamps.
void TOverviewChannelForm::SetRouteTallies(tChannel* aChannel) {
    ReleaseRouteTallies();
    if (!aChannel || aChannel->ChannelGroup() != KindMulti) return;
    for (int32_t i = 0; i < MaxLegs; ++i) {
        tChannel* member = GetMultiMember(*aChannel, i);
        tController* route = member ? member->FindController(mtInput, 0, 0) : nullptr;
        // Members may share a controller. It is joined once, so that one release is enough.
        if (!route || std::find(RouteTallies.begin(), RouteTallies.end(), route) != RouteTallies.end()) continue;
        RouteTallies.push_back(route);
        JoinTallies(*RouteLabel, *route);
    }
}

void TOverviewChannelForm::ReleaseRouteTallies() {
    // Undoes exactly what was joined, from the recorded list, without asking the channel again.
    for (tController* k : RouteTallies) LeaveTallies(*RouteLabel, *k);
    RouteTallies.clear();
}

// The bitmap returned belongs to the cache and must not be freed. A missing small background
// yields null and is not stored, so the next call tries again.
TBitmap32* TOverviewChannelForm::GetBackgroundBitmap(int32_t anIndex) const {
    const bool doubled = DoubleSize();
    auto& cache = OverviewBackgrounds();
    const auto key = std::make_pair(anIndex, doubled);
    if (auto hit = cache.find(key); hit != cache.end()) return hit->second.get();
    const TBitmap32* mini = GetMiniBackground(anIndex);
    if (!mini) return nullptr;
    auto made = doubled ? BuildBackgroundBitmap(*mini, BackgroundBevel->Width(), BackgroundBevel->Height())
                        : std::make_unique<TBitmap32>(*mini);
    return (cache[key] = std::move(made)).get();
}

void TOverviewChannelForm::SwitchAssignHighlight(bool Assigned) {
    // 0 selects the background of an assigned strip and -1 that of an empty one; otherwise the
    // channel's kind is the index. If no bitmap is found, the background stays as it is.
    const int32_t kind = Assigned ? 0 : Channel ? Channel->ChannelGroup() : -1;
    // The bevel gets a copy, since it shares ownership of its glyphs while the cached bitmap stays
    // with the cache.
    if (TBitmap32* b = GetBackgroundBitmap(kind)) BackgroundBevel->SetGlyphs(std::make_shared<TBitmap32>(*b));
}

void TOverviewChannelForm::ReconnectWithoutEvent(tPXButton32& Button, uint32_t aMessageHeader,
                                                 std::function<void(TObject*)> Handler) {
    // The handler is passed in by the caller and put back afterwards, so the button always ends
    // with the handler given here, not with the one it had before.
    Button.OnValueChange = nullptr;
    ReconnectControl(Button, aMessageHeader);
    Button.OnValueChange = std::move(Handler);
}

// ---- Handlers ----

void TOverviewChannelForm::OvGateRedIndValueChange(TObject* Sender) {
    const auto* red = dynamic_cast<const tIndicator32*>(Sender);
    if (!red) return;
    const int32_t v = std::clamp(red->Value(), 0, 255);
    OvGateGreenInd->SetValue(v == 255 ? 1 : 0);
    // Maps the value to eight steps of yellow by its distance from 255: 127 is 128 away and gives
    // 7 - 7 = 0, 191 is 64 away and gives 1, and 240 is 15 away and gives 7 - 3 = 4. From 254 on
    // the result is fixed at 7, which also avoids the logarithm of zero at 255.
    const int32_t yellow = v >= 254 ? 7 : 7 - static_cast<int32_t>(std::floor(std::log2(255.0 - v)));
    OvGateYellowInd->SetValue(std::max(yellow, 0));
}

void TOverviewChannelForm::DynamicsInButtonValueChange(TObject* Sender) {
    const auto* c = dynamic_cast<const tIndicator32*>(Sender);
    const tController* k = c ? c->TagController : nullptr;
    // Ignores tallies that are not connected and changes flagged chDisplayEcho; what remains is a
    // real change of an on or mode value, which can alter what is visible.
    if (!k || c->MessageHeader == 0 || (k->Changes & chDisplayEcho)) return;
    SwitchProcessingView(ViewingVantle);
}

// Serves both the route label and the alternative input tally, since either can move the input to
// another socket.
void TOverviewChannelForm::RouteLabelValueChange(TObject*) {
    if (Channel) ShowOverIndicators(Channel);
}

void TOverviewChannelForm::OvFaderTouch(TObject*) { OvFader->MarkKnob(); }

// ---- The double strip ----

TOverviewX2ChannelForm::TOverviewX2ChannelForm(TComponent* AOwner) : TOverviewChannelForm(AOwner) {
    // The base constructor has already made the single strip's controls. The labels, keys and
    // background are resized here, while the fader, meters and lamps get larger twins that
    // FormCreate swaps in.
    SetName("OverviewX2ChannelForm");
    SetBounds(0, 0, OvX2Width, OvX2Height);
    // From here on DoubleSize is true for this form.
    BackgroundBevel->SetBounds(0, 0, OvX2Width, OvX2Height);
    NumberLabel->SetBounds(0, 1, OvX2Width, 12);
    NumberLabel->Font().SetSize(7);
    OvChannelLabel->SetBounds(1, 273, 25, 12);
    OvChannelLabel->Font().SetSize(6);
    OvMuteButton->SetBounds(7, 295, 13, 13);
    OvMuteButton->SetActiveColour(0x4F4FFF);
    OvSoloButton->SetBounds(5, 316, 17, 13);
    OvInsertAButton->SetBounds(7, 154, 6, 6);
    OvInsertBButton->SetBounds(7, 255, 6, 6);
    InsertALabel->SetBounds(14, 152, 6, 9);
    InsertBLabel->SetBounds(14, 253, 6, 9);
    Ov2Fader = OvPart<tVSlider32>(this, "Ov2Fader", 3, 334, 20, 140, SectionHeader(ParFader, mtFader));
    Ov2Fader->SetCurveMin(-150);
    Ov2Fader->SetCurveMax(10);
    Ov2Fader->OnChange = [this](TObject* S) { ControllerChange(S); };
    Ov2Fader->OnTouch = [this](TObject* S) { OvFaderTouch(S); };
    // The pattern for the leg meters, taking the place of the large one in FormCreate. Like the
    // other patterns it stays hidden.
    OvX2Meter = OvMeter(this, "OvX2Meter", 9, 20, 9, 125);
    OvX2Meter->SetVisible(false);
    OvX2DynamicsInMeter = OvMeter(this, "OvX2DynamicsInMeter", 4, 170, 6, 53, SectionHeader(48, OvModDynamics));
    OvX2LeftDynamicsInMeter = OvMeter(this, "OvX2LeftDynamicsInMeter", 4, 170, 3, 53, SectionHeader(48, OvModDynamics));
    OvX2RightDynamicsInMeter = OvMeter(this, "OvX2RightDynamicsInMeter", 7, 170, 3, 53, SectionHeader(52, OvModDynamics));
    OvX2DynamicsGRMeter = OvMeter(this, "OvX2DynamicsGRMeter", 17, 170, 6, 53, SectionHeader(12, OvModDynamics));
    OvX2DynamicsGRMeter->SetInverted(true);
    OvX2DynamicsGRMeter->SetColour(0, OvGainReductionColour);
    OvX2DynamicsGRMeter->SetColourPositions(tNumberString(1, char(OvGainReductionColourChange)));
    OvX2GateRedInd = OvLamp(this, "OvX2GateRedInd", 3, 238, 7, 7, clRed, SectionHeader(13, OvModDynamics, 3));
    OvX2GateYellowInd = OvLamp(this, "OvX2GateYellowInd", 11, 238, 7, 7, clYellow);
    OvX2GateGreenInd = OvLamp(this, "OvX2GateGreenInd", 19, 238, 7, 7, clLime);
    OvX2GateRedInd->OnValueChange = [this](TObject* S) { OvGateRedIndValueChange(S); };
    OvX2VantleInMeter = OvMeter(this, "OvX2VantleInMeter", 4, 170, 6, 53, SectionHeader(48, ModTamblorComp));
    OvX2LeftVantleInMeter = OvMeter(this, "OvX2LeftVantleInMeter", 4, 170, 3, 53, SectionHeader(48, ModTamblorComp));
    OvX2RightVantleInMeter = OvMeter(this, "OvX2RightVantleInMeter", 7, 170, 3, 53, SectionHeader(52, ModTamblorComp));
    OvX2VantleGRMeter = OvMeter(this, "OvX2VantleGRMeter", 17, 170, 6, 53, SectionHeader(12, ModTamblorComp));
    for (tVMeter32* m : {OvX2DynamicsGRMeter, OvX2VantleGRMeter}) {
        m->SetInverted(true);
        m->SetColour(0, OvGainReductionColour);
        m->SetColourPositions(tNumberString(1, char(OvGainReductionColourChange)));
    }
    // A marker is a slider drawn as a bare line, its knob 6 wide and 1 high. It runs from 168 to
    // 224, slightly past the dynamics meters at 170 to 223, and uses their 0 to 255 scale.
    auto marker = [this](const char* Name, uint32_t Header) {
        auto* m = OvPart<tVSlider32>(this, Name, 9, 168, 6, 56, Header);
        m->SetColor(clNone);
        m->SetBorderSize(0);
        m->SetKnobWidth(6);
        m->SetKnobHeight(1);
        m->SetCurveMin(0);
        m->SetCurveMax(255);
        return m;
    };
    CompOvIndicator = marker("CompOvIndicator", SectionHeader(14, OvModDynamics));
    GateOvIndicator = marker("GateOvIndicator", SectionHeader(14, OvModDynamics, 3));
    // Has the same header as the gate marker above. ShowDynamicsIndicators picks between the two
    // by the gate mode.
    CompSCOvIndicator = marker("CompSCOvIndicator", SectionHeader(14, OvModDynamics, 3));
    DesserOvIndicator = marker("DesserOvIndicator", SectionHeader(14, OvModDynamics, 2));
    CompIndicator = marker("CompIndicator", SectionHeader(14, ModTamblorComp));
    GateIndicator = marker("GateIndicator", SectionHeader(14, ModTamblorGate));
    // Needed only in the Vantle view; SwitchProcessingView connects it there and disconnects it
    // otherwise.
    CompModeTallyButton = OvPart<tPXButton32>(this, "CompModeTallyButton", 72, 0, 6, 6, SectionHeader(11, OvModDynamics, 3));
    CompModeTallyButton->SetVisible(false);
    CompModeTallyButton->OnValueChange = [this](TObject* S) { DynamicsInButtonValueChange(S); };
}

void TOverviewX2ChannelForm::FormCreate(TObject* Sender) {
    // Has to run first, as it still works on the single strip's controls, which are freed below.
    TOverviewChannelForm::FormCreate(Sender);
    AllowButtonTouch = true;
    AllowFaderTouch = true;
    // Touches across the full width.
    auto rect = [this](tIndicator32& C, int32_t Above, int32_t Below) {
        // The bounds count from the control's top: mute at 295 takes touches from 285 to 312 and
        // solo at 316 from 312 to 333, so the two areas meet without overlapping.
        C.TouchRect = TRect{0, C.Top() + Above, Width(), C.Top() + Below};
    };
    rect(*OvInsertAButton, -10, 16);
    rect(*OvInsertBButton, -10, 16);
    rect(*OvMuteButton, -10, 17);
    rect(*OvSoloButton, -4, 17);
    // The larger fader and meters take the place of the inherited ones.
    OvFader->Free();
    // The field is redirected at once, so inherited code never meets the freed fader.
    OvFader = Ov2Fader;
    OvFader->SetResponseCurve(FaderResponseSeed);
    OvFader->Mark1Pos = 6;
    OvFader->Mark2Pos = 15;
    OvSmallMeter->Free();
    // Nulled without a replacement, because Large() is always true on this strip and the small
    // patterns are not chosen. The large over lamp is kept as the lamp pattern.
    OvSmallMeter = nullptr;
    OvSmallOverIndicator->Free();
    OvSmallOverIndicator = nullptr;
    OvLargeMeter->Free();
    OvLargeMeter = OvX2Meter;
    // Holds the addresses of the inherited fields, so that the loop can free the old meter and
    // store the new one in its place.
    const std::pair<tVMeter32**, tVMeter32*> replaced[] = {{&OvDynamicsInMeter, OvX2DynamicsInMeter},
                                                          {&OvLeftDynamicsInMeter, OvX2LeftDynamicsInMeter},
                                                          {&OvRightDynamicsInMeter, OvX2RightDynamicsInMeter},
                                                          {&OvDynamicsGRMeter, OvX2DynamicsGRMeter}};
    for (const auto& [field, by] : replaced) {
        (*field)->Free();
        *field = by;
    }
    const std::pair<tVMeter32**, tVMeter32*> tamblor[] = {{&OvVantleInMeter, OvX2VantleInMeter},
                                                         {&OvLeftVantleInMeter, OvX2LeftVantleInMeter},
                                                         {&OvRightVantleInMeter, OvX2RightVantleInMeter},
                                                         {&OvVantleGRMeter, OvX2VantleGRMeter}};
    for (const auto& [field, by] : tamblor) {
        (*field)->Free();
        *field = by;
    }
    const std::pair<tIndicator32**, tIndicator32*> lamps[] = {
        {&OvGateRedInd, OvX2GateRedInd}, {&OvGateYellowInd, OvX2GateYellowInd}, {&OvGateGreenInd, OvX2GateGreenInd}};
    for (const auto& [field, by] : lamps) {
        (*field)->Free();
        *field = by;
    }
    // Repeats the base's alignment, which was done on the meters just freed.
    const std::pair<tVMeter32*, tVMeter32*> moved[] = {{OvVantleInMeter, OvDynamicsInMeter},
                                                       {OvLeftVantleInMeter, OvLeftDynamicsInMeter},
                                                       {OvRightVantleInMeter, OvRightDynamicsInMeter},
                                                       {OvVantleGRMeter, OvDynamicsGRMeter}};
    for (const auto& [from, to] : moved) from->SetBounds(to->Left(), to->Top(), to->Width(), to->Height());
    // The stereo dynamics meters share their middle border.
    for (tVMeter32* m : {OvLeftDynamicsInMeter, OvLeftVantleInMeter}) m->MeterRect.Right += 1;
    for (tVMeter32* m : {OvRightDynamicsInMeter, OvRightVantleInMeter}) m->MeterRect.Left -= 1;
    // The threshold markers: no scale, no track, no marks.
    for (tVSlider32* m : {CompOvIndicator, GateOvIndicator, CompSCOvIndicator, DesserOvIndicator, CompIndicator, GateIndicator}) {
        m->SetGradPositions({});
        m->SetTrackWidth(0);
        m->Mark1Pos = 0;
        m->Mark2Pos = 0;
    }
    // Both share the place of the other markers, as they are alternatives for the Vantle view.
    for (tVSlider32* m : {CompIndicator, GateIndicator})
        m->SetBounds(CompSCOvIndicator->Left(), CompSCOvIndicator->Top(), CompSCOvIndicator->Width(),
                     CompSCOvIndicator->Height());
    // One pixel taller and four wider than on the single strip: with the meter at 4, 170 the badge
    // comes to left 6, top 170 - 6 - 2 = 162, and size 14 by 6.
    const int32_t badgeHeight = OverViewType->Height() + 1;
    OverViewType->SetBounds(OvDynamicsInMeter->Left() + OvDynamicsInMeter->Width() - 4,
                            OvDynamicsInMeter->Top() - badgeHeight - 2, OverViewType->Width() + 4, badgeHeight);
    OverViewType->Font().SetSize(OverViewType->Font().Size() + 1);
}

void TOverviewX2ChannelForm::BuildChannelMeters(tChannel* aChannel) {
    // The double strip's templates: its large meter and lamp.
    TOverviewChannelForm::BuildChannelMeters(aChannel);
    const uint8_t kind = aChannel ? aChannel->ChannelGroup() : 0;
    // Counts what the base really built. It fills the arrays from 0 without gaps, so n also bounds
    // the indexes below.
    int32_t n = 0;
    for (tVMeter32* m : ChannelMeters) n += m ? 1 : 0;
    if (n == 0) return;
    for (int32_t i = 0; i < n; ++i) {
        ChannelMeters[static_cast<size_t>(i)]->SetName("OverviewX2Meter_" + std::to_string(n) + "_" + std::to_string(i));
        ChannelOvers[static_cast<size_t>(i)]->SetName("OverviewX2Over_" + std::to_string(n) + "_" + std::to_string(i));
    }
    const bool multi = kind == KindMulti;
    const int32_t legs = aChannel->DataRec.StereoMode;
    const int32_t w = BackgroundBevel->Width();
    // Reached with five members or with seven and more. Five get separate meters 4 wide from r =
    // (28 - 20) / 2 = 4 on. Larger numbers get a row with shared borders: eight start at 6 - 1 = 5
    // with width 3, and the last lies at 20.
    if (multi && n > 4 && n != 6) {
        if (n <= 6) {
            const int32_t r = (w - 4 * n) / 2;
            for (int32_t i = 0; i < n; ++i) {
                PlaceLeg(i, r + 4 * i, 4);
                SetLegGlyphs(i, "Meter123x2", "LargeOver2");
            }
        } else {
            const int32_t r = (w - 2 * n) / 2;
            for (int32_t i = 0; i < n; ++i) {
                const bool end = i == 0 || i == n - 1;
                PlaceLeg(i, i == 0 ? r - 1 : r + 2 * i, end ? 3 : 2);
                const std::string side = i == 0 ? "L" : i == n - 1 ? "R" : "C";
                SetLegGlyphs(i, "Meter123x2" + side, "LargeOver2" + side);
                WidenLegBar(i, i > 0, i < n - 1);
            }
        }
        return;
    }
    const int32_t m = multi ? n : legs;
    // The order from the left is the same as on the single strip: 0, 2, 1, 3 for four legs and 0,
    // 2, 1, 5, 3, 4 for six.
    static constexpr int32_t Four[] = {4, 15, 9, 20}, Six[] = {1, 10, 5, 19, 23, 14};
    for (int32_t i = 0; i < n; ++i) {
        switch (m) {
        case 1: PlaceLeg(i, 9, 9); break;
        case 2: PlaceLeg(i, 4 + 11 * i, 9); break;
        case 3: PlaceLeg(i, 2 + 8 * i, 7); break;
        case 4: PlaceLeg(i, multi ? 4 + 5 * i : Four[i], 4); break;
        case 6: PlaceLeg(i, multi ? 2 + 4 * i : Six[i], 4); break;
        // Other counts keep the place and glyphs the base gave them.
        default: continue;
        }
        if (m <= 2) SetLegGlyphs(i, "Meter123x7", "LargeOver9");
        else if (m == 3) SetLegGlyphs(i, "Meter123x5", "LargeOver7");
        else SetLegGlyphs(i, "Meter123x2", "LargeOver2");
    }
}

void TOverviewX2ChannelForm::SetChannel(tChannel* aChannel) {
    const bool surround = aChannel && aChannel->ChannelGroup() == KindGroup && aChannel->DataRec.StereoMode > 2;
    // Done before the base call, which reaches ReconnectDynamicsMeters: that method decides by
    // whether the per-leg list is empty.
    if (surround) BuildSurroundDynamicsMeters(aChannel->DataRec.StereoMode);
    // Per-leg meters of a surround group buss shown before would read its legs for this channel.
    else FreeSurroundDynamicsMeters();
    TOverviewChannelForm::SetChannel(aChannel);
    const uint8_t kind = Kind();
    // The sweep in the base shows the markers along with the other controls. For a CG channel
    // SwitchMeterView is skipped, so nothing else would hide them again.
    if (kind == KindCG || kind == KindMulti)
        for (tVSlider32* m : {CompOvIndicator, GateOvIndicator, CompSCOvIndicator, DesserOvIndicator}) m->SetVisible(false);
}

void TOverviewX2ChannelForm::SetMeterStandard(int32_t aStandard) {
    TOverviewChannelForm::SetMeterStandard(aStandard);
    // Remembered because the threshold markers are shown for standards 0 and 1 only.
    MeterStandard = aStandard;
    for (size_t i = 1; i < DynamicsInMeters.size(); ++i) SetMeterColourPositions(DynamicsInMeters[i], aStandard);
    ShowDynamicsIndicators();
}

void TOverviewX2ChannelForm::FreeSurroundDynamicsMeters() {
    for (std::vector<tVMeter32*>* list : {&DynamicsInMeters, &DynamicsGRMeters}) {
        for (tVMeter32*& m : *list) {
            // FreeIndicator nulls just this copy, so the list still holds freed pointers until it
            // is cleared below.
            tIndicator32* i = m;
            FreeIndicator(i);
        }
        list->clear();
    }
}

// Builds an input and a gain-reduction meter per leg for a group with more than two legs, as
// narrow bars in the space of the ordinary ones. Any previous set is freed first.
void TOverviewX2ChannelForm::BuildSurroundDynamicsMeters(int32_t aStereoMode) {
    FreeSurroundDynamicsMeters();
    const int32_t legs = std::clamp(aStereoMode, 0, MaxLegs);
    if (legs == 0) return;
    // The pitch. Three legs get offsets 0, 3 and 5 with widths 3, 2 and 3; four or more use a
    // pitch of 1.
    const int32_t u = legs == 3 ? 2 : 1;
    // Three and six legs take 8 pixels in all, wider than the 6 of the pattern, so they start 2
    // further left.
    const int32_t inLeft = OvX2DynamicsInMeter->Left() - (legs == 3 || legs == 6 ? 2 : 0);
    const int32_t grLeft = OvX2DynamicsGRMeter->Left();
    static constexpr int32_t Four[] = {0, 3, 2, 4}, Six[] = {0, 3, 2, 5, 6, 4};
    // With six legs, leg 4 has the largest offset, 6, and so gets the right-hand end piece;
    // otherwise it is the last leg.
    const int32_t rightmost = legs == 6 ? 4 : legs - 1;
    auto copy = [this](tVMeter32& From, const std::string& Name) {
        auto* m = Make<tVMeter32>(this);
        CloneIndicator32(From, *m);
        m->SetName(Name);
        m->SetParent(this);
        m->SetGradPositions(OvX2DynamicsInMeter->GradPositions());
        m->SetColourPositions(From.ColourPositions());
        m->HelpContext = 1;
        return m;
    };
    const std::string suffix = std::to_string(legs) + "_";
    for (int32_t i = 0; i < legs; ++i) {
        tVMeter32* in = copy(*OvX2DynamicsInMeter, "OverviewX2DynInMeter_" + suffix + std::to_string(i));
        tVMeter32* gr = copy(*OvX2DynamicsGRMeter, "OverviewX2DynGRMeter_" + suffix + std::to_string(i));
        const int32_t offset = i == 0 ? 0 : legs == 4 ? Four[i] : legs == 6 ? Six[i] : u * i + 1;
        const bool first = i == 0, last = i == rightmost;
        const int32_t width = first || last ? u + 1 : u;
        const std::string w = std::to_string(u);
        TGlyphStrip inGlyphs, grGlyphs;
        if (first) {
            // At a pitch of 2 the strip's own left and right meters already have fitting glyphs; a
            // pitch of 1 needs the narrow ones.
            inGlyphs = u == 2 ? OvX2LeftDynamicsInMeter->Glyphs() : BitmapsForm().Glyphs("Meter51x1L");
            grGlyphs = BitmapsForm().Glyphs("GRMeter51x" + w + "L");
        } else if (last) {
            inGlyphs = u == 2 ? OvX2RightDynamicsInMeter->Glyphs() : BitmapsForm().Glyphs("Meter51x1R");
            grGlyphs = BitmapsForm().Glyphs("GRMeter51x" + w + "R");
        } else {
            inGlyphs = BitmapsForm().Glyphs("Meter51x" + w + "C");
            grGlyphs = BitmapsForm().Glyphs("GRMeter51x" + w + "C");
        }
        for (auto [m, g, x] : {std::tuple{in, inGlyphs, inLeft + offset}, std::tuple{gr, grGlyphs, grLeft + offset}}) {
            // Without a glyph strip the copy keeps the look of its pattern and is only placed.
            if (g) {
                m->SetBorderSize(0);
                m->SetNumGlyphs(2);
                m->SetGlyphs(g);
            }
            m->SetBounds(x, m->Top(), width, m->Height());
        }
        // As in WidenLegBar, bars grow by one pixel towards their neighbours, and the row's outer
        // edges are left alone.
        if (first) {
            in->MeterRect.Right += 1;
            gr->MeterRect.Right += 1;
        } else if (last) {
            in->MeterRect.Left -= 1;
        } else {
            in->MeterRect.Left -= 1;
            in->MeterRect.Right += 1;
            gr->MeterRect.Right += 1;
        }
        if (!first) gr->MeterRect.Left -= 1;
        DynamicsInMeters.push_back(in);
        DynamicsGRMeters.push_back(gr);
    }
}

void TOverviewX2ChannelForm::RefreshDynamicMeterIDAssignment() {
    // The per-leg meters replace these four, so they must not go on following the channel.
    for (tVMeter32* m : {OvDynamicsInMeter, OvLeftDynamicsInMeter, OvRightDynamicsInMeter, OvDynamicsGRMeter})
        DisconnectControl(*m);
    if (!Channel) return;
    const uint32_t module = ViewingVantle ? ModTamblorComp : OvModDynamics;
    for (size_t i = 0; i < DynamicsInMeters.size(); ++i) {
        // Leg 0 is the group itself and leg i the channel BussID + i - 1. For ID 0x0601 and module
        // 5 the input header is 0x06010530, as 48 is 0x30, and the gain-reduction one ends in 0C.
        const auto leg = static_cast<uint32_t>(i == 0 ? Channel->DataRec.ID : Channel->DataRec.BussID + i - 1) & 0xFFFF;
        ReconnectControl(*DynamicsInMeters[i], leg << 16 | module << 8 | 48);
        if (i < DynamicsGRMeters.size()) ReconnectControl(*DynamicsGRMeters[i], leg << 16 | module << 8 | 12);
    }
}

void TOverviewX2ChannelForm::ReconnectDynamicsMeters() {
    // An empty list means the channel has no per-leg meters, and the single strip's mono or stereo
    // handling applies.
    if (DynamicsInMeters.empty()) {
        TOverviewChannelForm::ReconnectDynamicsMeters();
        return;
    }
    RefreshDynamicMeterIDAssignment();
    SwitchProcessingView(ViewingVantle);
}

void TOverviewX2ChannelForm::ShowDynamics() {
    TOverviewChannelForm::ShowDynamics();
    // The base may just have shown the ordinary meters, so they are hidden again in favour of the
    // per-leg ones.
    if (!DynamicsInMeters.empty()) {
        for (tVMeter32* m : {OvDynamicsInMeter, OvLeftDynamicsInMeter, OvRightDynamicsInMeter, OvDynamicsGRMeter})
            m->SetVisible(false);
        const uint8_t kind = Kind();
        const bool c = ControllerOn(OvCompInButton) && kind != KindCG && kind != KindMulti;
        for (std::vector<tVMeter32*>* list : {&DynamicsInMeters, &DynamicsGRMeters})
            for (tVMeter32* m : *list) m->SetVisible(c);
    }
    ShowDynamicsIndicators();
}

void TOverviewX2ChannelForm::ShowDynamicsIndicators() {
    if (!CompOvIndicator) return;
    const uint8_t kind = Kind();
    const bool shown = Channel && (MeterStandard == 0 || MeterStandard == 1) && kind != KindCG && kind != KindMulti;
    const bool comp = ControllerOn(OvCompInButton), gate = ControllerOn(OvGateInButton);
    const tController* gateModeTally = GateModeTallyButton->TagController;
    const int32_t gateMode = gateModeTally ? gateModeTally->OutputValue : 0;
    auto valueOf = [](const tPXButton32* B) { return B && B->TagController ? B->TagController->OutputValue : 0; };
    // Hiding them all first means each branch needs to name only the markers it wants, and none of
    // the other view's markers remains.
    for (tVSlider32* m : {CompOvIndicator, GateOvIndicator, CompSCOvIndicator, DesserOvIndicator, CompIndicator, GateIndicator})
        m->SetVisible(false);
    if (!shown) return;
    if (ViewingVantle) {
        const int32_t compMode = valueOf(CompModeTallyButton);
        // The threshold line appears for modes 0, 3 and 5 only, and the gate's needs the
        // compressor on as well.
        CompIndicator->SetVisible(comp && (compMode == 0 || compMode == 3 || compMode == 5));
        GateIndicator->SetVisible(comp && gate && gateMode < 2);
    } else {
        const int32_t compMode = valueOf(MultiModeTallyButton);
        // Modes 0 and 1 show the compressor's marker and mode 2 the other one; higher modes show
        // neither.
        CompOvIndicator->SetVisible(comp && compMode < 2);
        DesserOvIndicator->SetVisible(comp && compMode == 2);
        GateOvIndicator->SetVisible(comp && gate && gateMode < 2);
        // Takes over from the gate marker when the gate mode is above 1, so the two are never
        // visible together.
        CompSCOvIndicator->SetVisible(comp && gate && gateModeTally && gateMode > 1);
    }
}

void TOverviewX2ChannelForm::SwitchProcessingView(bool aViewVantle) {
    TOverviewChannelForm::SwitchProcessingView(aViewVantle);
    if (aViewVantle)
        ReconnectWithoutEvent(*CompModeTallyButton, SectionHeader(11, ModTamblorComp),
                              [this](TObject* S) { DynamicsInButtonValueChange(S); });
    else
        DisconnectControl(*CompModeTallyButton);
    // The base call has already refreshed the markers, but before the compressor mode tally was
    // connected or released, so they are worked out once more.
    ShowDynamicsIndicators();
}

void TOverviewX2ChannelForm::SwitchVantleView() {
    // The per-leg meters are not doubled for the two views. They are bound again to the module of
    // the view now chosen.
    if (!DynamicsInMeters.empty()) RefreshDynamicMeterIDAssignment();
    const uint8_t kind = Kind();
    if (ViewingVantle) {
        // After FormCreate these are the same objects as the inherited fields.
        for (tVMeter32* m : {OvX2DynamicsInMeter, OvX2LeftDynamicsInMeter, OvX2RightDynamicsInMeter, OvX2DynamicsGRMeter})
            m->SetVisible(false);
    } else {
        for (tVMeter32* m : {OvX2VantleInMeter, OvX2LeftVantleInMeter, OvX2RightVantleInMeter, OvX2VantleGRMeter})
            m->SetVisible(false);
    }
    TOverviewChannelForm::SwitchVantleView();
    const bool v = ControllerOn(OvCompInButton) || ControllerOn(OvGateInButton);
    OverViewType->SetVisible(v && kind != KindCG && kind != KindMulti);
}

} // namespace zx
