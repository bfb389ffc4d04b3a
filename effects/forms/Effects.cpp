/*
 * Shows the console's effect channels as a scrollable rack of panels and turns global taps into a
 * tempo for the engines and the delays that follow it. The form rebuilds its rack whenever the FX
 * group changes: ClearEffects empties it beforehand and DisplayEffects lays it out again
 * afterwards. Positions are moved by differences, so ScrollIndex must match the rows by which the
 * controls are currently shifted. The set of open reverb graphs lives in GlobalTapTempoState,
 * outside the form, and so outlasts its closing. Commands registered at the end open, close and
 * raise the form through the shared EffectsForm pointer.
 */
#include "effects/forms/Effects.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "effects/EffectPresets.h"
#include "effects/FXModules.h"
#include "effects/FXPrograms.h"
#include "effects/forms/FXChannel.h"
#include "effects/forms/FXReverbs.h"
#include "effects/forms/ReverbGraphics.h"
#include "effects/forms/FXPresets.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/LinkCalls.h"
#include "foundation/SharedState.h"
#include "foundation/ViewsChanged.h"
#include "platform/UnitState.h"
#include "platform/widgets/StdCtrls.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/PanelCommands.h"
#include "ui/FormControls.h"
#include "ui/Scrollers32.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// The delay programs that follow the global tempo: ten-tap, studio and simple delay.
constexpr uint16_t FirstDelayProgram = 20253, LastDelayProgram = 20255;
// The effect module's "fx resource": the program it holds.
constexpr uint8_t FXResourceParameter = 128;
// The transform.engine takes tempos of up to five seconds a beat.
constexpr float LongestTransformEngineBeat = 5.0f;
constexpr uint16_t GlobalTapTempoSubID = 0;
constexpr uint16_t GlobalTapTempoMacroGroup = 750;
constexpr uint16_t ViewFXSubID = 0, ViewFXAutoSubID = 1;
constexpr uint16_t ViewFXMacroGroup = 203;
// The console lock's section of the effects.
constexpr uint8_t EffectsSecuritySection = 7;

// The variable exists only for its initialiser, which registers the reset before anything else
// here has to run. A reset forgets the taps, the tempo and the open graph rows, and drops the form
// pointer without closing the form.
[[maybe_unused]] const bool TapTempoResetRegistered = RegisterUnitReset("Effects", [] {
    GlobalTapTempoState() = tGlobalTapTempoState{};
    EffectsForm() = nullptr;
});

// The rack's designed layout (the screen factor of 1).
constexpr int32_t RackLeft = 8, RackTop = 46, RackWidth = 733, RackHeight = 653;
constexpr int32_t RackScrollerWidth = 24;
// 8 + 733 + 4 + 24 + 8 = 777 wide; the height below is 46 + 653 + 8 = 707.
constexpr int32_t EffectsDesignedWidth = RackLeft + RackWidth + 4 + RackScrollerWidth + 8;
constexpr int32_t EffectsDesignedHeight = RackTop + RackHeight + 8;
// Inside its one-pixel border the rack is 651 high, which is exactly seven supports of 93.
constexpr int32_t SupportWidthDesigned = 25, SupportHeightDesigned = 93;
constexpr uint16_t SupportGlyphs = 6;
// The screen the rack is centred on.
constexpr int32_t EffectsScreenWidth = 1536, EffectsScreenHeight = 2016;
// The strips beside a reverb's graph rows.
constexpr TColor GraphFillerColour = 0x00057499;

// The rack's ears: brushed grey with two screw holes, and a lamp stripe in the kind's colour.
TGlyphStrip RackSupportGlyphs() {
    // Indexed by the glyph numbers RackSupportGlyph returns. Entry 0 is never drawn, because glyph
    // 0 is the darker, stripeless ear of an empty row.
    static const TColor32 kinds[SupportGlyphs] = {0, 0xFF40A0FF, 0xFFFF6040, 0xFF40D060, 0xFFE0E040, 0xFFD060FF};
    auto strip = std::make_shared<TBitmap32>(SupportWidthDesigned * SupportGlyphs, SupportHeightDesigned);
    for (int32_t g = 0; g < SupportGlyphs; ++g) {
        const int32_t x0 = g * SupportWidthDesigned;
        const TRect all{x0, 0, x0 + SupportWidthDesigned, SupportHeightDesigned};
        strip->FillRect(all, g == 0 ? 0xFF303030u : 0xFF585858u);
        strip->FrameRect(all, 0xFF202020u);
        for (const int32_t y : {10, SupportHeightDesigned - 16}) {
            const TRect hole{x0 + 8, y, x0 + 17, y + 6};
            strip->FillRect(hole, 0xFF080808u);
        }
        if (g != 0) strip->FillRect({x0 + 10, 30, x0 + 15, SupportHeightDesigned - 30}, kinds[g]);
    }
    return strip;
}

void MoveVertically(TControl& C, int32_t By) { C.SetTop(C.Top() + By); }

// 60 / Seconds as the text "%4.0f" gives it, read back.
int32_t BeatsPerMinute(float Seconds) {
    // Rounds to a whole beat count: 0.5 s gives 120, and 0.7 s gives 85.7 and so 86. Seconds must
    // not be zero; the caller checks that.
    char text[32];
    std::snprintf(text, sizeof text, "%4.0f", 60.0 / static_cast<double>(Seconds));
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

} // namespace

// Also holds GraphRows, one bit per channel number from 0 to 255, telling which reverbs show their
// graph.
tGlobalTapTempoState& GlobalTapTempoState() {
    static tGlobalTapTempoState s;
    return s;
}

// Sends one tempo, in seconds per beat, to the plugin rack, the transform engine and the following
// delays. A beat of 6 s reaches the plugin rack as 10 bpm but is held back from the transform
// engine. A tempo of zero or less skips both engines, since it has no bpm, yet still reaches the
// delays.
void ApplyGlobalTapTempo(float Seconds) {
    if (Seconds > 0) {
        const int32_t bpm = BeatsPerMinute(Seconds);
        ExternalCalls().PluginRackSetTempo(bpm);
        if (Seconds <= LongestTransformEngineBeat) ExternalCalls().TransformEngineSetTempo(bpm);
    }
    tConsole* console = Console();
    tGroup* fx = console ? console->FindGroup(ctFX) : nullptr;
    // Without an FX group the engines have had the tempo already, but GlobalTapTempo keeps its old
    // value.
    if (!fx) return;
    for (int i = 0; i < fx->Count(); ++i) {
        tChannel* channel = fx->Items(i);
        tModule* first = channel && channel->Count() > 0 ? channel->Items(0) : nullptr;
        const tController* resource = first ? first->FindController(0, FXResourceParameter) : nullptr;
        // A channel with no module or no resource controller counts as program 0, which lies
        // outside the delay range and is skipped below.
        const auto program = static_cast<uint16_t>(resource ? std::lround(resource->OutputValue) : 0);
        if (program < FirstDelayProgram || program > LastDelayProgram) continue;
        if (auto* delay = dynamic_cast<tFXSimpleDelayModule*>(first)) delay->ReceiveGlobalTapTempo(Seconds);
    }
    GlobalTapTempoState().GlobalTapTempo = Seconds;
}

// Measures the time between this tap and the last one. The counter is divided by 100 to get
// seconds, so taps 50 ticks apart give 0.5 s, or 120 bpm.
void GlobalTapTempoCommand() {
    tGlobalTapTempoState& s = GlobalTapTempoState();
    const uint32_t now = Shared().ConsoleTickCounter.load();
    // Zero means no tap yet, so the first tap only sets the starting time.
    if (s.LastTapTime != 0) {
        // Two taps within one tick of the counter measure nothing: a tempo of 0 would stop every
        // delay that follows the global tempo.
        const uint32_t interval = now - s.LastTapTime;
        // The subtraction is unsigned, so an interval that spans a wrap of the counter still comes
        // out right.
        if (interval != 0) {
            s.LastTapInterval = interval;
            ApplyGlobalTapTempo(static_cast<float>(interval) / 100.0f);
        }
    }
    s.LastTapTime = now;
}

// Picks the stripe colour of a program's ears. It never returns 0, which DisplayEffects keeps for
// empty rows; programs without a case of their own get 1.
uint16_t RackSupportGlyph(uint16_t ProgramID) {
    switch (FXPanelClassOf(ProgramID)) {
    case tFXPanelClass::fReverb:
    case tFXPanelClass::fNonLinKick: return 2;
    case tFXPanelClass::Chorus: return 3;
    case tFXPanelClass::PitchShift: return 4;
    case tFXPanelClass::Enhancer: return 5;
    default: return 1;
    }
}

// ==== The rack ====

TEffectsForm*& EffectsForm() {
    // Callers get a reference to the pointer itself, so they can set or clear it, and a reference
    // held across a call sees the change.
    static TEffectsForm* form = nullptr;
    return form;
}

// Builds the fixed parts at their designed size. The panels come later, from DisplayEffects, once
// FormCreate has placed the form.
TEffectsForm::TEffectsForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("EffectsForm");
    SetBounds(Left(), Top(), EffectsDesignedWidth, EffectsDesignedHeight);
    SetTitle("fx");

    RackBevel = MakeControl<tPXBevel32>(this, "RackBevel", "", RackLeft, RackTop, RackWidth, RackHeight);
    RackBevel->SetColor(clBlack);
    RackBevel->SetNumGlyphs(4);
    RackBevel->TouchRect = {};

    Scroller = MakeControl<tVScroller32>(this, "Scroller", "", RackLeft + RackWidth + 4, RackTop, RackScrollerWidth,
                                         RackHeight);
    Scroller->AutoSize = false;
    Scroller->SetCurveMin(0);
    // Scroller values are whole rack rows, from 0 at the top; FinishDisplay raises the maximum
    // when the rack holds more.
    Scroller->SetCurveMax(RackRows - 1);
    Scroller->SetPageSize(RackRows);
    Scroller->SetValue(0);
    Scroller->OnChange = [this](TObject* S) { ScrollerChange(S); };

    NewEffectButton = MakeButton(this, "NewEffectButton", "NEW", CloseButton->Left() - 56, 10, 48, 20, false);
    NewEffectButton->OnChange = [this](TObject* S) { NewEffectButtonChange(S); };

    RackPanel = Make<TPanel>(this);
    RackPanel->SetName("RackPanel");
    RackPanel->SetParent(this);
    RackPanel->SetBounds(RackLeft + 1, RackTop + 1, RackWidth - 2, RackHeight - 2);
    RackPanel->SetColor(clBlack);

    const TGlyphStrip glyphs = RackSupportGlyphs();
    // These two supports stay hidden and serve as templates: AddSupport copies their size and
    // glyphs, and SupportHeight and SupportWidth take the row measures from them.
    for (tIndicator32** support : {&LeftRackSupport, &RightRackSupport}) {
        auto* s = Make<tIndicator32>(this);
        s->SetName(support == &LeftRackSupport ? "LeftRackSupport" : "RightRackSupport");
        s->SetParent(RackPanel);
        s->SetBounds(support == &LeftRackSupport ? 0 : RackPanel->Width() - SupportWidthDesigned, 0,
                     SupportWidthDesigned, SupportHeightDesigned);
        s->SetNumGlyphs(SupportGlyphs);
        s->SetGlyphs(glyphs);
        s->TouchRect = {};
        s->SetVisible(false);
        *support = s;
    }

    CloseButton->OnChange = [this](TObject* S) { EffectsCloseButtonChange(S); };
    SetMessageHandler(zx::umWSController, [this](TMessage& M) { umWSController(M); });
    // The panels follow the FX group: cleared before it changes, shown again after.
    FChanging = FXChannelsChanging().Subscribe([this] { ClearEffects(); });
    FChanged = FXListeners().ChannelsChanged.Subscribe([this] { DisplayEffects(); });
}

TEffectsForm::~TEffectsForm() {
    // A newer form may already have taken the pointer, so it is cleared only while it still names
    // this one.
    if (EffectsForm() == this) EffectsForm() = nullptr;
}

int32_t TEffectsForm::SupportHeight() const { return LeftRackSupport->Height(); }
int32_t TEffectsForm::SupportWidth() const { return LeftRackSupport->Width(); }

void TEffectsForm::FormCreate(TObject* Sender) {
    const int32_t width = Width();
    const int32_t height = Height();
    // At the designed size this gives a left of (1536 - 777) / 2 = 379 and a top of (2016 - 707) /
    // 2 + 32 = 686.
    SetBounds((EffectsScreenWidth - width) / 2, (EffectsScreenHeight - height) / 2 + 32, width, height);
    TTouchForm::FormCreate(Sender);
    // The rack is black whatever the style sheet gives panels.
    RackPanel->SetColor(clBlack);
    RackBevel->SetColor(clBlack);
    SetVarPointer(&EffectsForm());
    // Must come before DisplayEffects, which closes the form on a console without effects.
    // FormClose then clears the pointer, and ViewFXCommand tells from that not to show the form.
    EffectsForm() = this;
    // Puts back the width measured before the base class ran, while keeping the position and
    // height it left.
    SetBounds(Left(), Top(), width, Height());
    NewEffectButton->SetBounds(CloseButton->Left() - CloseButton->Width() - 8, NewEffectButton->Top(),
                               CloseButton->Width(), NewEffectButton->Height());
    DisplayEffects();
}

// Adds one visible ear at a row's height. Entering it in RackSupports is what makes it scroll with
// the rack and get freed by ClearEffects.
tIndicator32* TEffectsForm::AddSupport(const tIndicator32& Template, int32_t Left, int32_t Top, uint16_t Glyph) {
    auto* s = Make<tIndicator32>(this);
    s->SetParent(RackPanel);
    s->SetBounds(Left, Top, Template.Width(), Template.Height());
    s->SetNumGlyphs(Template.NumGlyphs());
    s->SetGlyphs(Template.Glyphs());
    s->SetGlyphIndex(Glyph);
    s->TouchRect = {};
    RackSupports.push_back(s);
    return s;
}

// Fills the strips beside an open graph, from Y1 down to and including Y2. These bevels share
// RackSupports with the ears, so RedisplayEffects tells them apart by type.
void TEffectsForm::CreateGraphRackSupports(int32_t Y1, int32_t Y2) {
    for (const tIndicator32* side : {LeftRackSupport, RightRackSupport}) {
        auto* b = Make<tPXBevel32>(this);
        b->SetParent(RackPanel);
        // Three designed rows from 0 to 279 give a height of 280, overlapping the panel's own row
        // by one pixel.
        b->SetBounds(side->Left(), Y1, SupportWidth(), Y2 - Y1 + 1);
        b->SetColor(GraphFillerColour);
        b->SetBorderSize(0);
        b->TouchRect = {};
        RackSupports.push_back(b);
    }
}

// Empties the rack and may be called twice in a row: once before the FX group changes and again
// from DisplayEffects. The second call finds the panel hidden and the lists empty.
void TEffectsForm::ClearEffects() {
    TFXPresetsForm* presets = FXPresetsForms()[0];
    // Remembers by ID which channel the presets form is showing, so that DisplayEffects can find
    // it among the rebuilt channels.
    FXID = presets && presets->FXChannel ? presets->FXChannel->DataRec.ID : 0;
    if (RackPanel->Visible()) {
        RackPanel->SetVisible(false);
        RackBevel->Invalidate();
        // Undoes the scrolling so that positions count from the top of the rack again, matching
        // the ScrollIndex of 0 set next.
        MoveRack(ScrollIndex * SupportHeight());
        ScrollIndex = 0;
    }
    for (TFXChannelForm* f : FXForms) f->Close();
    FXForms.clear();
    for (tIndicator32* s : RackSupports) s->Free();
    RackSupports.clear();
    RefreshRequired = true;
}

// Rebuilds the rack from the FX group, with y as the top of the next free row. Each channel takes
// one row, or four when its reverb graph is open, and empty ears fill up what remains of the view.
void TEffectsForm::DisplayEffects() {
    tConsole* console = Console();
    tGroup* fx = console ? console->FindGroup(ctFX) : nullptr;
    if (!fx) {
        ShowWarning("Effects\r\nEffects are not enabled on this console", 0);
        Close();
        return;
    }
    // Runs even if the group's change has already cleared the rack, because the form can also be
    // displayed without such a change.
    ClearEffects();
    RefreshRequired = false;
    int32_t y = 0;
    const int32_t h = SupportHeight();
    const int32_t w = SupportWidth();
    TFXPresetsForm* presets = FXPresetsForms()[0];
    int32_t remembered = -1;
    for (int32_t i = 0; i < fx->Count(); ++i) {
        tChannel* ch = fx->Items(i);
        TFXChannelForm* panel = CreateFXChannelForm(RackPanel, *ch, tControlID{});
        // A channel without a panel takes no row, so FXForms can be shorter than the group.
        if (!panel) continue;
        FXForms.push_back(panel);
        // A panel is one rack row high.
        panel->SetBounds(w, y, panel->Width(), h);
        const int32_t y1 = y;
        const int32_t number = ch->ChannelNumber();
        auto& rows = GlobalTapTempoState().GraphRows;
        if (auto* reverb = dynamic_cast<TFXfReverbForm*>(panel); reverb && reverb->ViewGraphButton->Visible()) {
            // The graph window takes three rack rows above its panel.
            if (number >= 0 && number < 256 && rows.test(size_t(number))) {
                // The graph takes the rows from y1, and the panel moves below it: at 93 a row, a
                // panel due at 186 lands at 465.
                y += 3 * panel->Height();
                panel->SetTop(y);
                reverb->CreateGraphicsForm();
            }
            // Set on closed graphs too, since this button is what opens them.
            reverb->ViewGraphButton->OnChange = [this](TObject* S) { ViewGraphButtonChange(S); };
        } else if (number >= 0 && number < 256) {
            // A channel that no longer offers a graph loses its mark, so a reverb loaded there
            // later does not open with one.
            rows.reset(size_t(number));
        }
        const tController* resource = ch->FindController(mtFX, 0, FXResourceParameter);
        const uint16_t glyph = RackSupportGlyph(static_cast<uint16_t>(resource ? std::lround(resource->NextValue) : 0));
        AddSupport(*LeftRackSupport, LeftRackSupport->Left(), y, glyph);
        AddSupport(*RightRackSupport, RackPanel->Width() - w, y, glyph);
        // y has moved past y1 only if a graph was opened above this panel.
        if (y1 < y) CreateGraphRackSupports(y1, y);
        // The width between the ears, 731 - 2 * 25 = 681 at the designed size.
        const int32_t room = RackPanel->Width() - 2 * RightRackSupport->Width();
        if (panel->Width() < room) {
            auto* filler = Make<tPXBevel32>(panel);
            filler->SetParent(panel);
            // Placed while the panel still has its own width. A panel 600 wide in a room of 681
            // gets a filler from 597 to 678, which covers its old right edge and leaves 3 pixels
            // at the new one.
            filler->SetBounds(panel->Width() - 3, 3, room - panel->Width(), panel->Height() - 6);
            filler->SetColor(clBlack);
            filler->SetBorderSize(0);
            filler->TouchRect = {};
            panel->SetBounds(panel->Left(), panel->Top(), room, panel->Height());
        }
        panel->Show();
        // The presets form is tied to the rebuilt channel and its button lit again, since the old
        // panel and button are gone.
        if (presets && ch->DataRec.ID == FXID) {
            presets->SetChannel(ch);
            panel->FXPresetsButton->SetValue(1);
            remembered = static_cast<int32_t>(FXForms.size()) - 1;
        }
        y += panel->Height();
    }
    // y is now the height in use, so with five rows filled the empty ears start at row 5. A rack
    // that is already full adds none.
    for (int32_t r = y / h; r < RackRows; ++r) {
        AddSupport(*LeftRackSupport, LeftRackSupport->Left(), r * h, 0);
        AddSupport(*RightRackSupport, RackPanel->Width() - w, r * h, 0);
    }
    if (presets) {
        // The channel the presets form was showing is no longer in the rack, so the form is
        // detached from it.
        if (remembered < 0) presets->SetChannel(nullptr);
        else if (remembered < ScrollIndex || remembered > ScrollIndex + RackRows - 1) ScrollIndex = remembered;
    }
    FinishDisplay(y);
}

// Sets the scroll range for a rack Y high, moves to the wanted row and shows the panel. The
// controls must stand unscrolled when it is called.
void TEffectsForm::FinishDisplay(int32_t Y) {
    const int32_t h = SupportHeight();
    // The last row's index, but never less than a full view needs: ten rows of 93 make Y 930 and
    // the index 9.
    Scroller->SetCurveMax(static_cast<float>(std::max(RackRows - 1, Y / h - 1)));
    const int32_t target = ScrollIndex;
    // ScrollerChange shifts by the difference from ScrollIndex, so it has to start from the
    // unscrolled 0 for the whole distance to be applied.
    ScrollIndex = 0;
    Scroller->SetValue(target);
    // Called directly so the shift happens even if SetValue reports no change. A repeated call is
    // harmless, as the difference is then 0.
    ScrollerChange(Scroller);
    RackPanel->SetVisible(true);
}

// Lays the rack out again after a graph opens or closes, keeping the existing panels and moving
// the ears along. It leaves the view at the top; ViewGraphButtonChange scrolls on from there.
void TEffectsForm::RedisplayEffects() {
    RackPanel->SetVisible(false);
    // The comparisons with y below need unscrolled positions, so the scrolling is undone first.
    MoveRack(ScrollIndex * SupportHeight());
    ScrollIndex = 0;
    const int32_t rows3 = 3 * SupportHeight();
    auto shiftSupports = [this](int32_t From, int32_t By) {
        for (tIndicator32* s : RackSupports)
            if (s->Top() >= From) MoveVertically(*s, By);
    };
    auto freeFillersAt = [this](int32_t Y) {
        std::erase_if(RackSupports, [Y](tIndicator32* s) {
            // Only graph fillers are bevels, so ears at the same height survive.
            if (!dynamic_cast<tPXBevel32*>(s) || s->Top() != Y) return false;
            s->Free();
            return true;
        });
    };
    int32_t y = 0;
    for (TFXChannelForm* f : FXForms) {
        f->SetTop(y);
        auto* reverb = dynamic_cast<TFXfReverbForm*>(f);
        const int32_t number = f->Channel ? f->Channel->ChannelNumber() : -1;
        const bool graph = reverb && reverb->ViewGraphButton->Visible() && number >= 0 && number < 256 &&
                           GlobalTapTempoState().GraphRows.test(size_t(number));
        // This graph was open before: its ears and fillers already stand three rows apart, so only
        // the window and the panel need placing.
        if (graph && reverb->GraphicsForm) {
            reverb->GraphicsForm->SetTop(y);
            y += rows3;
            f->SetTop(y);
        } else if (graph) {
            // Opening a graph: the ears from this row down make room first. Fillers created before
            // the shift would be moved along with them.
            shiftSupports(y, rows3);
            CreateGraphRackSupports(y, y + rows3);
            y += rows3;
            f->SetTop(y);
            reverb->CreateGraphicsForm();
        } else if (reverb && reverb->GraphicsForm) {
            // Closing a graph: its fillers go first, or the shift would carry them three rows up
            // instead. The ears below then close the gap.
            freeFillersAt(y);
            shiftSupports(y, -rows3);
            reverb->CloseGraphicsForm();
        }
        y += f->Height();
    }
    FinishDisplay(y);
}

// Shifts the ears, panels and open graph windows together; a positive By moves them down. Callers
// keep ScrollIndex in step.
void TEffectsForm::MoveRack(int32_t By) {
    if (By == 0) return;
    for (tIndicator32* s : RackSupports) MoveVertically(*s, By);
    for (TFXChannelForm* f : FXForms) {
        MoveVertically(*f, By);
        if (auto* reverb = dynamic_cast<TFXfReverbForm*>(f); reverb && reverb->GraphicsForm)
            MoveVertically(*reverb->GraphicsForm, By);
    }
}

void TEffectsForm::ViewGraphButtonChange(TObject* Sender) {
    TFXfReverbForm* panel = nullptr;
    // The button does not say which panel it belongs to, so the panel is found by comparing its
    // button with the sender.
    for (TFXChannelForm* f : FXForms)
        if (auto* reverb = dynamic_cast<TFXfReverbForm*>(f); reverb && reverb->ViewGraphButton == Sender) panel = reverb;
    if (!panel) return;
    const int32_t h = SupportHeight();
    // The row within the view, read before the layout changes. Adding the old ScrollIndex gives
    // the row in the whole rack: view row 3 scrolled by 2 is row 5, where the new graph will
    // begin.
    const int32_t r = h > 0 ? panel->Top() / h : 0;
    const int32_t old = ScrollIndex;
    const int32_t number = panel->Channel ? panel->Channel->ChannelNumber() : -1;
    const bool on = panel->ViewGraphButton->Value() != 0;
    // RedisplayEffects decides from this bit, so it has to be set first.
    if (number >= 0 && number < 256) GlobalTapTempoState().GraphRows.set(size_t(number), on);
    RedisplayEffects();
    // A graph opened low in the view starts at its top.
    if (on && number >= 0 && number < 256 && r + old >= ScrollIndex + 3) {
        // The view is back at row 0, so a graph starting at row 5 scrolls there, while one
        // starting at row 2 leaves the view at the top.
        Scroller->SetValue(r + old);
        ScrollerChange(Scroller);
    }
}

void TEffectsForm::ScrollerChange(TObject*) {
    // Going from row 2 to row 5 gives -3 rows, or -279 pixels at 93 a row, so the rack moves up.
    const int32_t by = (ScrollIndex - Scroller->Value()) * SupportHeight();
    MoveRack(by);
    ScrollIndex = Scroller->Value();
}

void TEffectsForm::umWSController(TMessage& Message) {
    if ((Message.LParam >> 16) == 0) return;
    const uint32_t control = Message.WParam & 0xFFFF;
    // Controller 109 scrolls one row up and 110 one row down, stopping at the ends of the range.
    // Others return before the rack is touched.
    if (control == 109) {
        if (Scroller->Value() > Scroller->MinValue()) Scroller->SetValue(Scroller->Value() - 1);
    } else if (control == 110) {
        if (Scroller->Value() < Scroller->MaxValue()) Scroller->SetValue(Scroller->Value() + 1);
    } else {
        return;
    }
    ScrollerChange(Scroller);
}

void TEffectsForm::ClearPresetsButtons() {
    for (TFXChannelForm* f : FXForms) f->FXPresetsButton->SetValue(0);
}

void TEffectsForm::EffectsCloseButtonChange(TObject*) {
    if (CloseButton->Value() == 0) return;
    BringToFront();
    // Closes through the command rather than directly, so that the change is also broadcast.
    ViewFXCommand(0, 0, true);
}

void TEffectsForm::NewEffectButtonChange(TObject*) {
    // The key's release changes it too.
    if (NewEffectButton->Value() == 0) return;
    if (!CheckLiveSecurity(NewEffectButton, EffectsSecuritySection, 0)) return;
    if (TFXPresetsForm* presets = FXPresetsForms()[0]) presets->Close();
    // Empties the slot even if closing did not, so that the toggle starts with no presets form and
    // no channel chosen.
    FXPresetsForms()[0] = nullptr;
    ToggleFXPresetsForm(nullptr, tControlID{}, nullptr);
}

void TEffectsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // Must run while the presets form is still open, because it reads that form's channel.
    ClearEffects();
    if (TFXPresetsForm* presets = FXPresetsForms()[0]) presets->Close();
    // Ends the subscriptions so that later changes to the FX group no longer call into this closed
    // form.
    FChanging.Reset();
    FChanged.Reset();
    TTouchForm::FormClose(Sender, Action);
    if (EffectsForm() == this) EffectsForm() = nullptr;
}

// Value 0 closes the form, 1 opens it, 2 raises it or closes it if already on top, and -1 toggles.
// Opening an open form or closing a closed one changes nothing.
void ViewFXCommand(int32_t Value, int32_t Data, bool Send) {
    // Resolved before sending, so the mirrors receive a definite 0 or 1 and cannot toggle the
    // opposite way.
    if (Value == -1) Value = EffectsForm() ? 0 : 1;
    // A reference to the shared pointer, so the check after CreateForm sees what FormCreate and
    // FormClose did to it.
    TEffectsForm*& form = EffectsForm();
    if (Value == 0 && form) {
        form->Close();
    } else if (Value == 1 && !form) {
        TEffectsForm* made = CreateForm<TEffectsForm>(MainUnit().MainForm);
        // A console without effects closed it again at once.
        if (form == made) made->Show();
    } else if (Value == 2 && form) {
        if (form->IsOnTop()) form->Close();
        else form->BringToFront();
    }
    if (Send) LinkCalls().NetBroadcastMirrorCommand(ViewFXCommandSection, ViewFXSubID, Data, false, Value);
    ViewsChanged() = true;
}

// Opens the form for a soloed channel and closes it when that solo ends. If channel 3 opens it and
// channel 5 takes over, the end of 3 does nothing and the end of 5 closes it.
void ViewFXAutoCommand(int32_t Data, bool Send, int32_t Value) {
    if (Value != 0) {
        if (!EffectsForm()) {
            // Not sent as a command of its own, because the auto command is broadcast below.
            ViewFXCommand(1, 0, false);
            // Checked again because a console without effects closes the form while it is being
            // created.
            if (EffectsForm()) EffectsForm()->SoloedChannelOpened = Data;
        } else if (EffectsForm()->SoloedChannelOpened != 0) {
            // Reached only if a solo opened the form. One opened by hand has 0 here and keeps it,
            // so no solo can close it.
            EffectsForm()->SoloedChannelOpened = Data;
        }
        if (Send) LinkCalls().NetBroadcastMirrorCommand(ViewFXCommandSection, ViewFXAutoSubID, Data, false, Value);
    } else if (EffectsForm() && EffectsForm()->SoloedChannelOpened == Data) {
        ViewFXCommand(0, 0, true);
    }
}

// Ties the commands to their sections and sub-IDs; the list has to exist before items are added.
void RegisterEffectsCommands() {
    EnsureCommandList();
    tCommandList& commands = CommandList();
    commands.CreateItem(ViewFXCommandSection, ViewFXSubID, "View FX", ViewFXMacroGroup,
                        [](tCommandList*, uint16_t, int32_t Data, int32_t Value, bool Send) {
                            // The list passes Data before Value, while ViewFXCommand takes Value
                            // first.
                            ViewFXCommand(Value, Data, Send);
                        },
                        0, 1);
    commands.CreateItem(ViewFXCommandSection, ViewFXAutoSubID, "View FX auto", 0,
                        [](tCommandList*, uint16_t, int32_t Data, int32_t Value, bool Send) {
                            ViewFXAutoCommand(Data, Send, Value);
                        },
                        0, 0);
    commands.CreateItem(GlobalTapTempoCommandSection, GlobalTapTempoSubID, "Global Tap Tempo",
                        GlobalTapTempoMacroGroup,
                        [](tCommandList*, uint16_t, int32_t, int32_t, bool) { GlobalTapTempoCommand(); }, 0, 0);
}

} // namespace zx
