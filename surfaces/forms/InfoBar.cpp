/*
 * Draws and refreshes the information strip of a screen: snapshot names, solo, copy and offline
 * notices, system status, ten macro cells and the tessel assignment. One manager, made on first
 * use, keeps the list of frames and turns change events into redraws of them. Frames read the
 * console's lists and modules anew at a redraw instead of keeping copies. The macro and encoder
 * strips are images with a buffer of their own: Redraw fills it through the paint stage handler,
 * and Paint copies it to the canvas. Make frames through CreateInfoBar, as the manager refreshes
 * just those in its list.
 */
#include "surfaces/forms/InfoBar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "foundation/Controller.h"
#include "foundation/IOServices.h"
#include "foundation/Module.h"
#include "foundation/SessionListeners.h"
#include "macros/EncoderData.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "modules/CRModule.h"
#include "modules/SoloModule.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/Setlists.h"
#include "surfaces/forms/MacroLabels.h"
#include "surfaces/forms/SystemStatusCalls.h"

namespace zx {

namespace {

// The pointer may be empty. The frame's destructor and the encoder drawing test it here instead of
// calling InfoBarManager(), which would make a new manager.
std::unique_ptr<TInfoBarManager>& Manager() {
    static std::unique_ptr<TInfoBarManager> m;
    return m;
}

// reset() empties the pointer before it destroys the manager, so the frames freed on the way find
// none.
void ResetInfoBar() { Manager().reset(); }
[[maybe_unused]] const bool InfoBarResetRegistered = RegisterUnitReset("InfoBar", &ResetInfoBar);

constexpr int32_t MacroCellsPerImage = 5;
constexpr int32_t MacroSwitchCount = 10;
// Names up to this long are centred on their line.
constexpr size_t CentredNameLength = 12;
// The symbols of the transport cells 0..4 in the symbol font: rewind, fast forward, play,
// stop, record.
constexpr std::array<const char*, TransportSwitchCount> TransportSymbols{
    "\xEE\xAE\x9E", "\xEE\xAE\x9D", "\xEE\x9D\xA8", "\xEE\x9C\x9A", "\xEE\x9F\x88"};

TLabel* InfoBarMakeLabel(TInfoBarFrame* Frame, const char* Name, int32_t X, int32_t Y, int32_t Width, int32_t PixelHeight,
                  TColor Colour, const std::string& Caption) {
    auto* l = Make<TLabel>(Frame);
    l->SetName(Name);
    l->SetParent(Frame);
    l->SetAutoSize(false);
    l->Font().SetName("Arial");
    l->Font().SetHeight(-PixelHeight);
    l->Font().SetColor(Colour);
    l->SetBounds(X, Y, Width, 15);
    l->SetCaption(Caption);
    return l;
}

tInfoBarImage32* MakeImage(TInfoBarFrame* Frame, const char* Name, int32_t X, int32_t Y, int32_t Width, int32_t Height) {
    auto* i = Make<tInfoBarImage32>(Frame);
    i->SetName(Name);
    i->SetParent(Frame);
    i->SetBounds(X, Y, Width, Height);
    return i;
}

// A missing controller counts as off. The value is rounded first: 0.4 is off, 0.5 is on.
bool On(const tController* C) { return C && std::lround(C->OutputValue) != 0; }

const tController* OvraSoloOn(int32_t k) {
    // The cast gives null for an absent module as well as for one of another type, and On reads
    // the null as off.
    const auto* solo = dynamic_cast<const tSoloModule*>(ModuleRefs().SoloModules[static_cast<size_t>(k)]);
    return solo ? solo->OvraSoloOnControl : nullptr;
}

// 1 for solo module 1, 2 for solo module 2, 3 for both; 0 without solo module 1.
int32_t OvraSoloState() {
    if (!ModuleRefs().SoloModules[0]) return 0;
    // The sum is also the index into SoloCaptions: module 2 alone gives 2, both give 3.
    return (On(OvraSoloOn(0)) ? 1 : 0) + (On(OvraSoloOn(1)) ? 2 : 0);
}

bool SurfaceOffline() {
    const auto* cr = dynamic_cast<const tCRModule*>(ModuleRefs().ControlRoomModule);
    return cr && On(cr->EngineOfflineControl);
}

// The outline of a macro image: a rounded rectangle whose top edge lies above the image, so
// that only its lower corners show.
void DrawOutline(TBitmap32& Buffer) {
    const float w = static_cast<float>(Buffer.Width()), h = static_cast<float>(Buffer.Height());
    // At height 24 the radius is 6 and the top edge lies at -6, so the upper arcs end at y = 0 and
    // just the straight sides enter the image.
    const float r = h / 4, left = 1, right = w - 1, top = -h / 4, bottom = h - 1;
    std::vector<TFloatPoint> points;
    auto corner = [&](float cx, float cy, float from) {
        // Nine points, eight steps of a sixteenth of pi, make a quarter turn. With y growing
        // downwards the angles run clockwise, as do the four corners below; in another order the
        // closed line would cross itself.
        for (int32_t i = 0; i <= 8; ++i) {
            const float a = from + static_cast<float>(i) * 3.14159265f / 16;
            points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
    };
    corner(right - r, top + r, -3.14159265f / 2);
    corner(right - r, bottom - r, 0);
    corner(left + r, bottom - r, 3.14159265f / 2);
    corner(left + r, top + r, 3.14159265f);
    PolylineFS(Buffer, points, Color32(InfoBarAmber), true, 1.5f);
}

// The canvas belongs to the buffer and keeps its settings between calls, so font, size, colour,
// style and brush are all set anew. The reference is good as long as the buffer is.
TCanvas& TextCanvas(TBitmap32& Buffer, const std::string& Font, int32_t Size, TColor Colour) {
    TCanvas& c = Buffer.Canvas();
    c.Brush.Style = bsClear;
    c.Font.SetName(Font);
    c.Font.SetSize(Size);
    c.Font.SetColor(Colour);
    c.Font.SetStyle(0);
    return c;
}

void DrawCellName(TBitmap32& Buffer, const TRect& R, const std::string& Name) {
    TCanvas& c = TextCanvas(Buffer, "Arial", 7, clWhite);
    const tMacroCellText text = MacroCellText(Name);
    const int32_t lineHeight = c.TextHeight("Ag");
    // Centres the block of lines. One taller than the cell starts above it and is clipped at both
    // ends: three lines of 11 in a height of 24 start at -4.
    int32_t y = R.Top + (R.Height() - lineHeight * static_cast<int32_t>(text.Lines.size())) / 2;
    for (const std::string& line : text.Lines) {
        const int32_t x = text.Centred ? R.Left + (R.Width() - c.TextWidth(line)) / 2 : R.Left;
        c.TextRect(R, x, y, line);
        y += lineHeight;
    }
}

// The transport symbol of cell K: the off half of the macro labels panel's key picture when
// the panel is open and its key has one, else the symbol font's character.
void DrawTransportSymbol(TBitmap32& Buffer, const TRect& R, int32_t K) {
    if (const TMacroLabelsForm* labels = MacroLabelsForm()) {
        const tPXButton32* key = labels->MacroButtons[static_cast<size_t>(K)];
        if (key && key->Glyphs() && !key->Glyphs()->Empty()) {
            const TBitmap32& glyph = *key->Glyphs();
            // The picture holds its states side by side; the left half is taken, so one of 48 by
            // 24 gives a symbol of 24 by 24.
            const int32_t w = glyph.Width() / 2, h = glyph.Height();
            TBitmap32 half(w, h);
            CopyRect(half, 0, 0, glyph, {0, 0, w, h});
            half.DrawMode = dmBlend;
            half.DrawTo(Buffer, R.Left + (R.Width() - w) / 2, R.Top + (R.Height() - h) / 2);
            return;
        }
    }
    TCanvas& c = TextCanvas(Buffer, InfoBarSymbolFont, 12, clWhite);
    const std::string symbol = TransportSymbols[static_cast<size_t>(K)];
    // The symbols are multi-byte UTF-8 text, so they are measured and drawn with the UTF8 calls;
    // the height of a plain letter serves for the vertical centring.
    c.TextRectUTF8(R, R.Left + (R.Width() - c.TextWidthUTF8(symbol)) / 2, R.Top + (R.Height() - c.TextHeight("A")) / 2,
                   symbol);
}

} // namespace

// Splits a macro name into the lines of its cell. Without a comma or space it stays one line,
// centred up to 12 bytes; otherwise each run of separators is one break, so "Go, Now" gives "Go"
// and "Now". Centred is then left at its default. An empty name gives one empty line, so Lines is
// never empty.
tMacroCellText MacroCellText(const std::string& Name) {
    tMacroCellText text;
    if (Name.find_first_of(", ") == std::string::npos) {
        text.Lines.push_back(Name);
        text.Centred = Name.size() <= CentredNameLength;
        return text;
    }
    std::string line;
    bool inRun = false;
    for (char ch : Name) {
        if (ch == ',' || ch == ' ') {
            // Just the first separator of a run ends a line. A separator at the very start still
            // adds an empty line before the text.
            if (!inRun) text.Lines.push_back(line);
            line.clear();
            inRun = true;
        } else {
            line += ch;
            inRun = false;
        }
    }
    // Added even when empty: "Mute " gives "Mute" and an empty line, which moves the word up by
    // half a line.
    text.Lines.push_back(line);
    return text;
}

// ---- the image ----

tInfoBarImage32::tInfoBarImage32(TComponent* AOwner) : tIndicator32(AOwner) {
    SetColor(clNone);
    UseMouse = false;
}

void tInfoBarImage32::PaintBuffer() {
    FBuffer.SetSize(Width(), Height());
    // With stage 0 or no handler the buffer is sized but nothing is drawn into it.
    if (CustomPaintStage != 0 && OnPaintStage) OnPaintStage(this, FBuffer, CustomPaintStage);
}

// The way to show changed data: Invalidate alone would bring the old buffer back, since Paint
// redraws it just on a change of size.
void tInfoBarImage32::Redraw() {
    PaintBuffer();
    Invalidate();
}

void tInfoBarImage32::Paint() {
    if (!Canvas) return;
    // Covers the first paint and a resize.
    if (FBuffer.Width() != Width() || FBuffer.Height() != Height()) PaintBuffer();
    FBuffer.DrawMode = dmBlend;
    Canvas->Draw(Left(), Top(), FBuffer);
}

// ---- the frame ----

TInfoBarFrame::TInfoBarFrame(TComponent* AOwner) : TFrame(AOwner) {
    SetName("InfoBarFrame");
    SetColor(clBlack);
    SetBounds(0, 0, InfoBarWidth, InfoBarHeight);

    BackgroundImage = Make<tPXBevel32>(this);
    BackgroundImage->SetName("BackgroundImage");
    BackgroundImage->SetParent(this);
    BackgroundImage->SetBounds(0, 0, InfoBarWidth, InfoBarHeight);
    BackgroundImage->SetColor(clBlack);

    ListenToCopyLabel = InfoBarMakeLabel(this, "ListenToCopyLabel", 264, 6, 164, 12, clAqua, "LISTENING TO COPIED AUDIO");
    ListenToCopyLabel->SetAutoSize(true);
    OvraSoloLabel = InfoBarMakeLabel(this, "OvraSoloLabel", 264, 23, 164, 12, clLime, "OVRA SOLO");
    StatusIndicator0 = Make<tIndicator32>(this);
    StatusIndicator0->SetName("StatusIndicator0");
    StatusIndicator0->SetParent(this);
    StatusIndicator0->SetBounds(39, 24, 25, 15);
    // Stays hidden; its width of 35 sets where the caption ends and the name begins in
    // TesselEncoderPaintStage.
    TesselLabel = InfoBarMakeLabel(this, "TesselLabel", 1183, 25, 35, 12, InfoBarAmber, "");
    TesselLabel->SetVisible(false);
    SnapshotPrevLabel = InfoBarMakeLabel(this, "SnapshotPrevLabel", 77, 2, 180, 11, clGray, "");
    SnapshotCurrentLabel = InfoBarMakeLabel(this, "SnapshotCurrentLabel", 77, 14, 180, 12, clWhite, "");
    SnapshotNextLabel = InfoBarMakeLabel(this, "SnapshotNextLabel", 77, 27, 180, 11, clGray, "");
    // Takes the same place as OvraSoloLabel, but with a ground of its own, which OnFlashTimer
    // switches between red and maroon.
    SurfaceOfflineLabel = InfoBarMakeLabel(this, "SurfaceOfflineLabel", 264, 23, 164, 12, clWhite, "SURFACE OFFLINE");
    SurfaceOfflineLabel->SetTransparent(false);
    SurfaceOfflineLabel->SetColor(clRed);

    Encoders = MakeImage(this, "Encoders", 1182, 23, 110, 18);
    // 295 pixels make five cells of 59.
    Buttons1to5 = MakeImage(this, "Buttons1to5", 655, 0, 295, 24);
    Buttons6to10 = MakeImage(this, "Buttons6to10", 976, 0, 295, 24);
    // Needed for the handlers below to run at all: PaintBuffer doesn't call them while the stage
    // is 0.
    for (tInfoBarImage32* image : {Encoders, Buttons1to5, Buttons6to10}) MacroButtonsInitStages(image);
    Encoders->OnPaintStage = [this](TObject* S, TBitmap32& B, uint32_t N) { TesselEncoderPaintStage(S, B, N); };
    for (tInfoBarImage32* image : {Buttons1to5, Buttons6to10})
        image->OnPaintStage = [this](TObject* S, TBitmap32& B, uint32_t N) { MacroButtonsPaintStage(S, B, N); };

    Timer = Make<TTimer>(this);
    // The value of the status indicator is polled once a second; whether it shows is set apart
    // from that, in ShowSystemStatus.
    Timer->SetInterval(1000);
    Timer->OnTimer = [this](TObject* S) { TimerTimer(S); };
}

TInfoBarFrame::~TInfoBarFrame() {
    // Leaves the list, so that the manager doesn't redraw or free a frame its owner has already
    // destroyed.
    if (Manager()) Manager()->Remove(this);
}

void TInfoBarFrame::RedrawConsoleStatus() {
    ListenToCopyLabel->SetVisible(IOServices().CopyAudioListen);
    const int32_t solo = OvraSoloState();
    static constexpr std::array<const char*, 4> SoloCaptions{"", " OVRA SOLO 1 ", " OVRA SOLO 2 ", " OVRA SOLO 1+2 "};
    OvraSoloLabel->SetCaption(SoloCaptions[static_cast<size_t>(solo)]);
    OvraSoloLabel->SetVisible(solo != 0);
    SurfaceOfflineLabel->SetVisible(SurfaceOffline());
}

void TInfoBarFrame::OnFlashTimer(bool FlashToggle) {
    if (SurfaceOfflineLabel->Visible()) SurfaceOfflineLabel->SetColor(FlashToggle ? clRed : clMaroon);
}

void TInfoBarFrame::ShowSystemStatus() { StatusIndicator0->SetVisible(SystemStatusCalls().SystemStatusDisplayEnabled()); }

void TInfoBarFrame::TimerTimer(TObject*) { StatusIndicator0->SetValue(SystemStatusCalls().SystemStatusWorst()); }

void TInfoBarFrame::RedrawSnapshotData() {
    // Blanked first, so the early returns below leave no names of an earlier state standing.
    for (TLabel* l : {SnapshotPrevLabel, SnapshotCurrentLabel, SnapshotNextLabel}) l->SetCaption("");
    const tSnapshotList& list = SnapshotList();
    if (list.Count() == 0) return;
    const tSetlistRec* setlist = SnapshotSetList().CurrentSetlist();
    // With a setlist the position counts within the setlist, else within the whole list. The
    // lookup below makes the same choice; a position of one kind used with the other lookup would
    // name the wrong snapshot.
    const int32_t position = setlist ? setlist->CurrentSnapshotIndex : list.CurrentSnapshotIndex;
    auto at = [&](int32_t p) { return setlist ? list.GetSnapshot(p) : list.Snapshot(p); };
    const tConsoleSnapshot* current = at(position);
    if (!current) return;
    // A star straight after the number tells that something changed since the snapshot.
    SnapshotCurrentLabel->SetCaption(SnapshotNumberToStr(current->Number) + (list.ChangedSinceSnapshot != 0 ? "*" : "") +
                                     " " + current->Name.str());
    auto neighbour = [&](TLabel* Label, int32_t p) {
        // At position 0 the previous one would be -1; it isn't looked up and its label stays
        // blank.
        if (const tConsoleSnapshot* s = p >= 0 ? at(p) : nullptr)
            Label->SetCaption(SnapshotNumberToStr(s->Number) + " " + s->Name.str());
    };
    neighbour(SnapshotPrevLabel, position - 1);
    neighbour(SnapshotNextLabel, position + 1);
}

void TInfoBarFrame::RedrawMacros() {
    Buttons1to5->Redraw();
    Buttons6to10->Redraw();
}

void TInfoBarFrame::RedrawEncoderEditor() { Encoders->Redraw(); }

void TInfoBarFrame::MacroButtonsInitStages(TObject* Sender) {
    // The custom stage comes after the image's own stages, before its handlers' drawing.
    if (auto* image = dynamic_cast<tInfoBarImage32*>(Sender)) image->CustomPaintStage = 3;
}

void TInfoBarFrame::MacroButtonsPaintStage(TObject* Sender, TBitmap32& Buffer, uint32_t) {
    Buffer.Clear(clTransparent32);
    DrawOutline(Buffer);
    // One handler serves both images, and the sender tells which: the cells of Buttons6to10 start
    // at switch 5.
    const int32_t first = Sender == Buttons6to10 ? MacroCellsPerImage : 0;
    const int32_t w = Buffer.Width() / MacroCellsPerImage, h = Buffer.Height();
    const tMacrosList& macros = MacrosList();
    // How many on and off macros each switch has. It is counted before any drawing, because a
    // switch with a single macro shows that name in both states.
    std::array<int32_t, MacroSwitchCount> count{};
    for (int32_t i = 0; i < macros.Count(); ++i) {
        const tMacroRec* m = macros.Macro(i);
        // The index is checked because it addresses the array of ten; macros assigned beyond it
        // are not counted.
        if (m && (m->AssignedType == matSmartKeyOn || m->AssignedType == matSmartKeyOff) && m->AssignedIndex < MacroSwitchCount)
            ++count[m->AssignedIndex];
    }
    for (int32_t k = 0; k < MacroCellsPerImage; ++k) {
        const int32_t s = first + k;
        // One pixel is left free at either side for the dividing lines: cell 1 runs from 60 to
        // 117, and its line stands at 118.
        const TRect r{w * k + 1, 0, w * (k + 1) - 1, h};
        // Transport symbols appear in the first image alone, where switch and cell numbers agree,
        // so k can pick the symbol.
        if (first == 0 && SwitchReservedForTransport(macros, s)) {
            DrawTransportSymbol(Buffer, r, k);
        } else {
            const bool state = macros.ButtonStates.test(static_cast<size_t>(s));
            for (int32_t i = 0; i < macros.Count(); ++i) {
                const tMacroRec* m = macros.Macro(i);
                if (!m || m->AssignedIndex != s) continue;
                // With an on macro "A" and an off macro "B" on one switch, "A" shows while the
                // switch is on and "B" while it is off.
                const bool shown = (m->AssignedType == matSmartKeyOn && state) ||
                                   (m->AssignedType == matSmartKeyOff && !state);
                if ((m->AssignedType == matSmartKeyOn || m->AssignedType == matSmartKeyOff) &&
                    (shown || count[static_cast<size_t>(s)] == 1))
                    DrawCellName(Buffer, r, m->Name.str());
            }
        }
        Buffer.VertLine(w * (k + 1), 0, h - 1, Color32(InfoBarAmber));
    }
}

void TInfoBarFrame::TesselEncoderPaintStage(TObject*, TBitmap32& Buffer, uint32_t) {
    Buffer.Clear(clTransparent32);
    DrawOutline(Buffer);
    // With a split of 35 the caption is centred between 1 and 34 and the name starts at 36, each
    // clipped to its own part.
    const int32_t w = Buffer.Width(), h = Buffer.Height(), split = TesselLabel->Width();
    TCanvas& c = TextCanvas(Buffer, "Arial", 8, InfoBarAmber);
    const std::string caption = " tessel :";
    const int32_t textTop = (h - c.TextHeight("Ag")) / 2;
    const TRect captionRect{1, 0, split - 1, h};
    c.TextRect(captionRect, captionRect.Left + (captionRect.Width() - c.TextWidth(caption)) / 2, textTop, caption);
    c.Font.SetColor(clWhite);
    // The conditional yields a temporary string in either case, and the reference keeps it alive
    // to the end of the function. Without a manager the name is empty.
    const std::string& name = Manager() ? Manager()->CurrentTesselAssignment : std::string();
    c.TextRect({split + 1, 0, w - 1, h}, split + 1, textTop, name);
    Buffer.VertLine(w - 1, 0, h - 1, Color32(InfoBarAmber));
}

// ---- the manager ----

TInfoBarManager::TInfoBarManager() {
    const tEncodersList& encoders = EncodersList();
    // The starting text comes from the first default assignment in row 1; without one it stays
    // empty.
    const pEncoderRec first = encoders.DefaultAssignment[1][0];
    if (first) CurrentTesselAssignment = first->Name.str();
    // The handlers capture this, so the subscriptions are kept in FHeard and must not outlive the
    // manager. Engine and snapshot events refresh everything, a solo change just the notices, a
    // macro change just the macro cells.
    FHeard.push_back(EngineOfflineChanged().Subscribe([this] { GetValues(); }));
    FHeard.push_back(SubscribeSession(OvraSoloChanged, [this] { UpdateSessionStatus(); }));
    FHeard.push_back(SnapshotForms().ValuesRefreshed.Subscribe([this] { GetValues(); }));
    FHeard.push_back(SubscribeSession(MacroListChanged, [this](const tMacroListChange&) {
        for (TInfoBarFrame* f : FInfoBars) f->RedrawMacros();
    }));
}

TInfoBarManager::~TInfoBarManager() {
    // Goes first, so that no event walks the list of frames while they are being freed.
    FHeard.clear();
    // The list is emptied first: a frame that goes now finds no manager to leave.
    std::vector<TInfoBarFrame*> frames;
    frames.swap(FInfoBars);
    for (TInfoBarFrame* f : frames) f->Free();
}

TInfoBarFrame* TInfoBarManager::CreateInfoBar(TComponent* Owner) {
    // The owner may destroy the frame before the manager does; its destructor then takes it off
    // the list. Nothing is refreshed here: until GetValues or an event comes, the labels stand as
    // the constructor left them.
    auto* frame = Make<TInfoBarFrame>(Owner);
    FInfoBars.push_back(frame);
    return frame;
}

void TInfoBarManager::Remove(TInfoBarFrame* Frame) { std::erase(FInfoBars, Frame); }

void TInfoBarManager::GetValues() {
    for (TInfoBarFrame* f : FInfoBars) {
        f->RedrawConsoleStatus();
        f->RedrawMacros();
        f->RedrawEncoderEditor();
        f->RedrawSnapshotData();
        f->ShowSystemStatus();
    }
}

void TInfoBarManager::UpdateConsoleStatus() {
    // Just the visibility of the status indicator; the solo, copy and offline notices come with
    // UpdateSessionStatus.
    for (TInfoBarFrame* f : FInfoBars) f->ShowSystemStatus();
}

void TInfoBarManager::UpdateSessionStatus() {
    for (TInfoBarFrame* f : FInfoBars) f->RedrawConsoleStatus();
}

void TInfoBarManager::OnFlashTimer(bool FlashToggle) {
    for (TInfoBarFrame* f : FInfoBars) f->OnFlashTimer(FlashToggle);
}

// Stores the text without redrawing; the encoder image takes it up at its next Redraw, such as the
// one in GetValues.
void TInfoBarManager::SetCurrentTesselAssignment(const std::string& Text) { CurrentTesselAssignment = Text; }

TInfoBarManager& InfoBarManager() {
    // After a unit reset the next call makes a new manager with no frames, so a reference from
    // before the reset must not be kept.
    if (!Manager()) Manager() = std::make_unique<TInfoBarManager>();
    return *Manager();
}

} // namespace zx
