/*
 * Builds and runs the automation editor window: a toolbar, a column of row name panels and a
 * painted timeline, all showing one shared view and one shared editor state. The handlers change
 * that state and then call Layout, RebuildRows or ShowState, which carry it back into the
 * controls. Changes made elsewhere arrive through two subscriptions, and a timer tick also checks
 * whether the row list was replaced. The form remembers the list and records it last built panels
 * for, and row updates are applied only while these still match. One static pointer holds the open
 * form.
 */
#include "snapshots/forms/MixEditorForm.h"

#include <algorithm>
#include <climits>

#include "foundation/AutomationServices.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/AutoChannels.h"
#include "snapshots/AutomationEvents.h"
#include "snapshots/MixEditor.h"
#include "snapshots/automation/TransportModules.h"

namespace zx {

namespace {

constexpr int32_t FormWidth = 1000, FormHeight = 600;
constexpr int32_t ToolTop = 40, ToolHeight = 28, Gap = 4;
// Comes to 102 pixels: the toolbar ends at 68, then 4 of gap and 30 for the "Global" row, whose
// controls Layout puts 28 pixels above this line.
constexpr int32_t RowsTop = ToolTop + ToolHeight + Gap + 30;   // below the "Global" row
constexpr int32_t ScrollerSize = 18;
constexpr int32_t MinNameLabelWidth = 30;
constexpr TColor TimelineColour = 0x202020;
// In milliseconds. Each tick inverts the flash, so a full on and off cycle takes 500.
constexpr uint32_t FlashInterval = 250;
// Row heights of the vertical zoom.
constexpr int32_t RowHeights[] = {14, 15, 20, 25, 30, 35, 40, 46, 52, 60};

// Returned by reference because opening and closing the editor assign through it, and the form is
// also given the address of this static.
TMixEditorForm*& EditorForm() {
    static TMixEditorForm* f = nullptr;
    return f;
}

// Only forgets the form and does not free it; it runs through the unit reset registered at the
// end.
void ResetEditorForm() { EditorForm() = nullptr; }

// The timeline: the rows' lines, the seconds grid, the write times and the current time.
class tMixTimeline : public TPanel {
public:
    explicit tMixTimeline(TComponent* AOwner) : TPanel(AOwner) {
        BevelOuter = bvNone;
        SetColor(TimelineColour);
    }

protected:
    // Painted back to front: row lines, time grid, event ticks, write times, current time. Where
    // they meet, the later one covers the earlier.
    void Paint() override {
        TCanvas& c = Canvas();
        const tMixEditorView& v = MixEditorView();
        const int32_t w = Width(), h = Height();
        const tAutoChannels& rows = AutoChannels();
        c.Pen.Width = 1;
        // Rows.
        for (int32_t i = v.FirstRow, y = 0; i < rows.Count() && y < h; ++i, y += v.RowHeight) {
            // A row without a record still gets its line, in the thin-line grey. The line lies on
            // the row's last pixel: with a height of 20 the first is at y = 19.
            const tAutoChannelRec* r = rows.AutoChannel(i);
            c.Pen.Color = r && r->ThickLine ? clSilver : 0x404040;
            c.MoveTo(0, y + v.RowHeight - 1);
            c.LineTo(w, y + v.RowHeight - 1);
        }
        // A line at every scroll step.
        const int32_t step = ScrollStep(v.Zoom, Session().FramesPerSecond);
        // PixelToTime counts from the visible left edge, with the scroll included, while
        // TimeToPixel counts from the start of the day. That is why ScrollX is subtracted after
        // each TimeToPixel here.
        const int32_t from = PixelToTime(0), to = PixelToTime(w);
        c.Pen.Color = 0x383838;
        // A zero step would divide by zero. The start is rounded down to a multiple of the step:
        // from 130 with a step of 50 it begins at 100, left of the edge. The 64-bit counter cannot
        // overflow when the last step passes the end.
        if (step > 0)
            for (int64_t t = int64_t(from) / step * step; t <= to; t += step) {
                const int32_t x = TimeToPixel(int32_t(t)) - v.ScrollX;
                c.MoveTo(x, 0);
                c.LineTo(x, h);
            }
        auto mark = [&](int32_t T, TColor Colour) {
            const int32_t x = TimeToPixel(T) - v.ScrollX;
            if (x < 0 || x >= w) return;
            c.Pen.Color = Colour;
            c.MoveTo(x, 0);
            c.LineTo(x, h);
        };
        // The events of the rows shown, a tick each (the second controller of a row in aqua).
        const tEventsList& events = EventsList();
        // Inclusive, so a row cut off at the bottom gets its ticks as well: at height 476 with
        // rows of 20, 23 rows fit and the 24th is still drawn in part.
        const int32_t last = v.FirstRow + (v.RowHeight > 0 ? h / v.RowHeight : 0);
        // The first and last entries of the list are treated as end markers and never drawn; an
        // empty list without a first entry is skipped.
        for (const tEvent* e = events.FirstEvent ? events.FirstEvent->next : nullptr; e && e != events.LastEvent;
             e = e->next) {
            if (e->Timecode < from) continue;
            // Leaving here relies on the events being in ascending time order. Those before the
            // left edge are walked over one by one.
            if (e->Timecode > to) break;
            const tRTControl* ctl = e->EventData.Controller;
            if (!ctl || ctl->AutoChannel < v.FirstRow || ctl->AutoChannel > last) continue;
            const tAutoChannelRec* r = rows.AutoChannel(ctl->AutoChannel);
            if (!r) continue;
            const int32_t x = TimeToPixel(e->Timecode) - v.ScrollX;
            const int32_t y = (ctl->AutoChannel - v.FirstRow) * v.RowHeight;
            c.Pen.Color = tAutoChannels::ControllerIndex(*r, ctl) == 2 ? clAqua : clWhite;
            // The tick fills the middle half of the row: with a height of 20 it runs from y + 5 to
            // y + 15, clear of the row lines.
            c.MoveTo(x, y + v.RowHeight / 4);
            c.LineTo(x, y + v.RowHeight * 3 / 4);
        }
        if (v.WriteToStartOn) mark(v.WriteToStartTime, clYellow);
        if (v.WriteToEndOn) mark(v.WriteToEndTime, clYellow);
        mark(TransportState().Timecode, clRed);
    }
};

} // namespace

TMixEditorForm::TMixEditorForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("MixEditorForm");
    SetBounds(Left(), Top(), FormWidth, FormHeight);
    SetTitle("Automation Editor");

    // Makes a toolbar button and ties its change event to a member function of this form; the form
    // is captured by pointer.
    auto button = [this](const std::string& Name, const std::string& Caption, int32_t X, int32_t W,
                         void (TMixEditorForm::*Handler)(TObject*)) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(Name);
        b->SetParent(this);
        b->SetBounds(X, ToolTop, W, ToolHeight);
        b->SetCaption(Caption);
        b->SetAlignment(taCenter);
        b->OnChange = [this, Handler](TObject* S) { (this->*Handler)(S); };
        return b;
    };
    auto label = [this](const std::string& Name, const std::string& Caption, int32_t X, int32_t W) {
        auto* l = Make<tPXLabel32>(this);
        l->SetName(Name);
        l->SetParent(this);
        l->SetBounds(X, ToolTop, W, ToolHeight);
        l->SetCaption(Caption);
        l->SetAlignment(taCenter);
        return l;
    };
    int32_t x = 8;
    // Hands out the current x and moves on by the width and the gap: "undo" gets 8, the next
    // control 72. Each width is given twice, here and to the control, and both must agree or the
    // controls overlap or leave holes.
    auto next = [&x](int32_t W) {
        const int32_t at = x;
        x += W + Gap;
        return at;
    };
    UndoButton = button("UndoButton", "undo", next(60), 60, &TMixEditorForm::UndoButtonChange);
    ZoomOutButton = button("ZoomOutButton", "-", next(28), 28, &TMixEditorForm::ZoomOutButtonChange);
    SpanLabel = label("SpanLabel", "", next(64), 64);
    ZoomInButton = button("ZoomInButton", "+", next(28), 28, &TMixEditorForm::ZoomInButtonChange);
    RowsZoomOutButton = button("RowsZoomOutButton", "-", next(28), 28, &TMixEditorForm::RowsZoomOutButtonChange);
    RowsZoomInButton = button("RowsZoomInButton", "+", next(28), 28, &TMixEditorForm::RowsZoomInButtonChange);
    MouseTimeLabel = label("MouseTimeLabel", "00:00:00:00", next(96), 96);
    EventsLabel = label("EventsLabel", "", next(96), 96);
    WriteToStartButton = button("WriteToStartButton", "Write to Start", next(100), 100,
                                &TMixEditorForm::WriteToStartButtonChange);
    WriteToStartButton->SetLatching(true);
    WriteToStartLabel = label("WriteToStartLabel", "", next(96), 96);
    WriteToEndButton = button("WriteToEndButton", "Write to End", next(100), 100,
                              &TMixEditorForm::WriteToEndButtonChange);
    WriteToEndButton->SetLatching(true);
    WriteToEndLabel = label("WriteToEndLabel", "", next(96), 96);
    LoopButton = button("LoopButton", "Loop", next(60), 60, &TMixEditorForm::LoopButtonChange);
    LoopButton->SetLatching(true);
    LoopButton->SetActiveColour(clLime);
    TransportButton = button("TransportButton", "Transport", next(80), 80, &TMixEditorForm::TransportButtonChange);

    GlobalLabel = Make<tPXLabel32>(this);
    GlobalLabel->SetName("GlobalLabel");
    GlobalLabel->SetParent(this);
    GlobalLabel->SetCaption("Global");
    GlobalSafeButton = Make<tSafeButton>(this);
    GlobalSafeButton->SetName("GlobalSafeButton");
    GlobalSafeButton->SetParent(this);
    // It shows the union of the headings; the headings' own buttons change them.
    GlobalSafeButton->OnTouch = [this](TObject*) { ShowRow(-1); };

    NamesPanel = Make<TPanel>(this);
    NamesPanel->SetName("NamesPanel");
    NamesPanel->BevelOuter = bvNone;
    NamesPanel->SetColor(TimelineColour);
    NamesPanel->SetParent(this);
    Timeline = Make<tMixTimeline>(this);
    Timeline->SetName("Timeline");
    Timeline->SetParent(this);
    Timeline->OnMouseMove = [this](TObject* S, TShiftState Sh, int32_t X, int32_t Y) { TimelineMouseMove(S, Sh, X, Y); };
    HScroller = Make<tHScroller32>(this);
    HScroller->SetName("HScroller");
    HScroller->SetParent(this);
    HScroller->OnChange = [this](TObject* S) { HScrollerChange(S); };
    VScroller = Make<tVScroller32>(this);
    VScroller->SetName("VScroller");
    VScroller->SetParent(this);
    VScroller->OnChange = [this](TObject* S) { VScrollerChange(S); };

    FlashTimer = Make<TTimer>(this);
    FlashTimer->SetInterval(FlashInterval);
    FlashTimer->OnTimer = [this](TObject* S) { FlashTimerTimer(S); };

    // The rows are brought up to date before the state is shown. Both subscriptions capture this
    // form, so they are released when it closes.
    FEditorChanged = MixEditorChanged().Subscribe([this] {
        SyncRows();
        ShowState();
    });
    FRowChanged = AutoRowChanged().Subscribe([this](int32_t Row) { ShowRow(Row); });
}

void TMixEditorForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    SetResizable(true);
    GetValues();
}

void TMixEditorForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The timer and the subscriptions are stopped before the base class closes the form, so no
    // tick or announcement reaches it on the way out.
    FlashTimer->SetEnabled(false);
    MixEditor().Open = false;
    FEditorChanged.Reset();
    FRowChanged.Reset();
    TTouchForm::FormClose(Sender, Action);
}

void TMixEditorForm::FormDestroy(TObject* Sender) {
    // Freed with its owner as well as closed.
    MixEditor().Open = false;
    // The comparison matters because CloseMixEditor clears the pointer first: by the time the old
    // form is destroyed, a new one may already be stored there and must be kept.
    if (EditorForm() == this) EditorForm() = nullptr;
    TTouchForm::FormDestroy(Sender);
}

void TMixEditorForm::FormResize(TObject* Sender) {
    TTouchForm::FormResize(Sender);
    // The timer is made after all the controls, so once it exists Layout can reach each of them.
    // An earlier resize is ignored.
    if (FlashTimer) Layout();
}

// The order counts: Layout measures the panels SyncRows has built, and ShowRow(-1) does nothing
// while the remembered rows differ from the list.
void TMixEditorForm::GetValues() {
    SyncRows();
    Layout();
    ShowState();
    ShowRow(-1);
}

// Pixels per scroll step, at four pixels per Zoom units of time and rounded up: a step of 100 at
// zoom 64 gives (400 + 63) / 64 = 7. The result is at least 1 because Layout divides by it.
int32_t TMixEditorForm::ScrollStepPixels() const {
    const tMixEditorView& v = MixEditorView();
    const int64_t step = ScrollStep(v.Zoom, Session().FramesPerSecond);
    const int64_t zoom = std::max<int64_t>(v.Zoom, 1);
    return int32_t(std::clamp<int64_t>((step * 4 + zoom - 1) / zoom, 1, INT32_MAX));
}

int32_t TMixEditorForm::VisibleRows() const {
    const int32_t h = MixEditorView().RowHeight;
    return h > 0 && Timeline ? Timeline->Height() / h : 0;
}

// Compares addresses only: the list, its length and each record in order. A record edited in place
// is no change; a record moved, added, removed or replaced is.
bool TMixEditorForm::RowsChanged() const {
    const tAutoChannels& rows = AutoChannels();
    if (FShownList != &rows || int32_t(FShownRows.size()) != rows.Count()) return true;
    for (int32_t i = 0; i < rows.Count(); ++i)
        if (FShownRows[size_t(i)] != rows.AutoChannel(i)) return true;
    return false;
}

void TMixEditorForm::SyncRows() {
    if (NamesPanel && RowsChanged()) RebuildRows();
}

void TMixEditorForm::RebuildRows() {
    // The old panels may be the ones whose button rebuilt the rows: they go once it returns.
    for (tAutoNamePanel* p : NamePanels) {
        // The panel lives on until it is freed later, so it lets go of its record now.
        p->AutoRec = nullptr;
        p->SetVisible(false);
        p->FreeLater();
    }
    NamePanels.clear();
    FShownRows.clear();
    tAutoChannels& rows = AutoChannels();
    FShownList = &rows;
    // The picture set depends on the row height and is handed to each panel when it is made, so a
    // vertical zoom has to rebuild the panels; Layout alone would leave the old pictures.
    const int32_t set = RowLayout(MixEditorView().RowHeight).PictureSet;
    for (int32_t i = 0; i < rows.Count(); ++i) FShownRows.push_back(rows.AutoChannel(i));
    // Panel i belongs to row i. ShowRow and Layout index the panels by row number and depend on
    // this.
    for (int32_t i = 0; i < rows.Count(); ++i) {
        auto* p = Make<tAutoNamePanel>(NamesPanel, set, 0, i);
        p->SetParent(NamesPanel);
        NamePanels.push_back(p);
    }
    Layout();
}

// Places everything from the view and writes the limited names width, first row and scroll
// position back into it, so callers may set these out of range and call this afterwards.
void TMixEditorForm::Layout() {
    if (!NamesPanel || !VScroller || !HScroller) return;
    tMixEditorView& v = MixEditorView();
    tMixEditorState& e = MixEditor();
    const tRowLayout layout = RowLayout(v.RowHeight);

    // The names column's minimum: what the widest row needs.
    int32_t need = MinNamesWidthFloor;
    for (const tAutoNamePanel* p : NamePanels) {
        // With 20-pixel buttons and an indent of 2 this is 60 + 30 + 16 = 106; a fold button makes
        // it 126.
        int32_t w = 3 * layout.ButtonSize + MinNameLabelWidth + p->Indent * 8;
        if (p->FoldButton) w += layout.ButtonSize;
        if (p->ChannelNumberLabel) w += layout.NumberWidth;
        need = std::max(need, w);
    }
    // The cap also keeps the later clamp valid, since its lower bound must not exceed
    // MaxNamesWidth.
    need = std::min(need, MaxNamesWidth);
    if (need != e.MinNamesWidth) {
        // The rescaling needs the old minimum, so it has to run before that is overwritten on the
        // next line.
        v.NamesWidth = uint16_t(RescaleNamesWidth(v.NamesWidth, e.MinNamesWidth, need));
        e.MinNamesWidth = need;
    }
    v.NamesWidth = uint16_t(std::clamp<int32_t>(v.NamesWidth, e.MinNamesWidth, MaxNamesWidth));

    const int32_t names = v.NamesWidth;
    const int32_t bottom = ClientHeight() - Gap - ScrollerSize;
    // For a client height of 600, bottom is 578 and 476 pixels remain for the rows. A window too
    // small for them gives 0, not a negative height.
    const int32_t areaH = std::max(0, bottom - RowsTop);
    const int32_t timelineW = std::max(0, ClientWidth() - names - 2 * Gap - ScrollerSize);
    GlobalLabel->SetBounds(Gap, RowsTop - 28, names - 3 * layout.ButtonSize, 24);
    GlobalSafeButton->SetBounds(Gap + names - layout.ButtonSize, RowsTop - 28, layout.ButtonSize,
                                std::min(24, layout.ButtonSize));
    NamesPanel->SetBounds(Gap, RowsTop, names, areaH);
    Timeline->SetBounds(Gap + names, RowsTop, timelineW, areaH);
    VScroller->SetBounds(Gap + names + timelineW, RowsTop, ScrollerSize, areaH);
    HScroller->SetBounds(Gap + names, bottom, timelineW, ScrollerSize);
    e.Width = timelineW;

    // Rows: whole rows, from the first shown; the first is limited to the rows that do not fit.
    const int32_t count = int32_t(NamePanels.size());
    const int32_t maxFirst = MaxFirstRow(count, v.RowHeight, areaH);
    v.FirstRow = uint16_t(std::clamp<int32_t>(v.FirstRow, 0, maxFirst));
    for (int32_t i = 0; i < count; ++i) {
        tAutoNamePanel* p = NamePanels[size_t(i)];
        const int32_t y = (i - v.FirstRow) * v.RowHeight;
        // Only whole rows show: in 476 pixels with rows of 60, the eighth would end at 480 and is
        // hidden. Taking the larger of area and row height keeps the first row visible even when
        // the area is lower than one row.
        const bool shown = i >= v.FirstRow && y + v.RowHeight <= std::max<int32_t>(areaH, v.RowHeight);
        p->SetBounds(0, y, names, v.RowHeight);
        p->SetVisible(shown);
    }
    VScroller->SetCurveMin(0);
    VScroller->SetCurveMax(float(std::max(0, count - 1)));
    VScroller->SetPageSize(std::max(1, VisibleRows()));
    VScroller->SetValue(v.FirstRow);

    // The whole day, in scroll steps.
    const int32_t stepPx = ScrollStepPixels();
    const int32_t day = DayPixels(v.Zoom);
    v.ScrollX = std::clamp<int32_t>(v.ScrollX, 0, std::max(0, day - timelineW));
    HScroller->SetCurveMin(0);
    // The last step's index, with the steps rounded up: a day of 1000 pixels in steps of 64 has 16
    // steps, so the maximum is 15.
    HScroller->SetCurveMax(float(std::max(0, (day + stepPx - 1) / stepPx - 1)));
    HScroller->SetPageSize(std::max(1, timelineW / stepPx));
    // After a zoom ScrollX can lie between two steps; the scroller then shows the step before it.
    HScroller->SetValue(v.ScrollX / stepPx);

    ZoomInButton->SetEnabled(CanZoomIn(v.Zoom));
    ZoomOutButton->SetEnabled(CanZoomOut(v.Zoom));
    RowsZoomOutButton->SetEnabled(CanRowsZoomOut(v.RowHeight));
    RowsZoomInButton->SetEnabled(v.RowHeight < RowHeights[std::size(RowHeights) - 1]);
    SpanLabel->SetCaption(SpanText(timelineW, v.Zoom));
    Timeline->Invalidate();
    NamesPanel->Invalidate();
}

// Copies the editor state and the view into the toolbar and changes neither, so it can be called
// after any change.
void TMixEditorForm::ShowState() {
    if (!UndoButton) return;
    const tMixEditorState& e = MixEditor();
    const tMixEditorView& v = MixEditorView();
    UndoButton->SetEnabled(e.UndoEnabled);
    WriteToStartButton->SetEnabled(e.WriteToStartEnabled);
    WriteToEndButton->SetEnabled(e.WriteToEndEnabled);
    WriteToStartButton->SetValue(v.WriteToStartOn);
    WriteToEndButton->SetValue(v.WriteToEndOn);
    // A negative time would become a huge number when made unsigned, so it is shown as zero.
    WriteToStartLabel->SetCaption(TimecodeText(uint32_t(std::max(0, v.WriteToStartTime)), false));
    WriteToEndLabel->SetCaption(TimecodeText(uint32_t(std::max(0, v.WriteToEndTime)), false));
    WriteToStartLabel->Font().SetColor(e.WriteToStartSilver ? clSilver : clWhite);
    WriteToEndLabel->Font().SetColor(e.WriteToEndSilver ? clSilver : clWhite);
    LoopButton->SetValue(e.LoopButton ? 1 : 0);
    EventsLabel->SetCaption(e.EventsText);
    if (Timeline) Timeline->Invalidate();
}

// A negative row refreshes every panel and the "Global" button; any other refreshes that one
// panel.
void TMixEditorForm::ShowRow(int32_t Row) {
    if (!GlobalSafeButton) return;
    if (Row < 0) {
        // A rebuilt list is shown afresh first.
        if (RowsChanged()) return;
        for (tAutoNamePanel* p : NamePanels) p->ShowRow();
        GlobalSafeButton->SetValue(AutoChannels().ConsoleSafeValue);
        return;
    }
    // While the list differs from the remembered one, the number could point at another row's
    // panel, so the update is dropped; SyncRows rebuilds the panels at the next tick at the
    // latest.
    if (Row < int32_t(NamePanels.size()) && !RowsChanged()) NamePanels[size_t(Row)]->ShowRow();
}

// ---- Handlers ----

void TMixEditorForm::ZoomInButtonChange(TObject*) {
    tMixEditorView& v = MixEditorView();
    if (!CanZoomIn(v.Zoom)) return;
    // The time at the left edge stays where it is.
    const int32_t left = PixelToTime(0);
    // A smaller value shows more detail: going from 64 to 32 doubles the distance between two
    // times. The left time had to be read before this, as it depends on the old zoom.
    v.Zoom = uint16_t(std::max(MinZoom, v.Zoom / 2));
    v.ScrollX = std::max(0, TimeToPixel(left));
    Layout();
}

void TMixEditorForm::ZoomOutButtonChange(TObject*) {
    tMixEditorView& v = MixEditorView();
    if (!CanZoomOut(v.Zoom)) return;
    const int32_t left = PixelToTime(0);
    v.Zoom = uint16_t(std::min(MaxZoom, v.Zoom * 2));
    // Near the end of the day Layout may pull this back to keep the timeline filled, and the left
    // time then moves.
    v.ScrollX = std::max(0, TimeToPixel(left));
    Layout();
}

// Takes the first table height above the present one, so 35 becomes 40 and an in-between 33
// becomes 35. At 60 nothing happens.
void TMixEditorForm::RowsZoomInButtonChange(TObject*) {
    tMixEditorView& v = MixEditorView();
    for (int32_t h : RowHeights)
        if (h > v.RowHeight) {
            v.RowHeight = uint16_t(h);
            RebuildRows();
            return;
        }
}

void TMixEditorForm::RowsZoomOutButtonChange(TObject*) {
    tMixEditorView& v = MixEditorView();
    if (!CanRowsZoomOut(v.RowHeight)) return;
    // The table ascends, so the last smaller entry wins: 35 becomes 30. Without one, the minimum
    // height is used.
    int32_t lower = MinRowHeight;
    for (int32_t h : RowHeights)
        if (h < v.RowHeight) lower = h;
    v.RowHeight = uint16_t(lower);
    RebuildRows();
}

void TMixEditorForm::HScrollerChange(TObject*) {
    // The scroller counts steps, not pixels. No panel moves sideways, so repainting the timeline
    // is enough; a vertical scroll needs the full Layout.
    MixEditorView().ScrollX = HScroller->Value() * ScrollStepPixels();
    Timeline->Invalidate();
}

void TMixEditorForm::VScrollerChange(TObject*) {
    MixEditorView().FirstRow = uint16_t(std::max(0, VScroller->Value()));
    Layout();
}

void TMixEditorForm::UndoButtonChange(TObject*) {
    // Releases the button again, as it starts an action and holds no state.
    UndoButton->SetValue(0);
    CommandList().Execute(AutomationCommandSection, AutomationUndoItem, 0, 0, true);
    ShowState();
}

void TMixEditorForm::WriteToStartButtonChange(TObject*) {
    // The view is set before the announcement, so listeners that read it find the new value.
    MixEditorView().WriteToStartOn = WriteToStartButton->Value() != 0 ? 1 : 0;
    // The master section's Rec-to-Start key shows the switch too.
    WriteTimesChanged().Announce();
    ShowState();
}

void TMixEditorForm::WriteToEndButtonChange(TObject*) {
    MixEditorView().WriteToEndOn = WriteToEndButton->Value() != 0 ? 1 : 0;
    // The master section's Rec-to-End key shows the switch too.
    WriteTimesChanged().Announce();
    ShowState();
}

void TMixEditorForm::LoopButtonChange(TObject*) {
    // The loop key of the transport; the lamp follows the transport.
    if (tController* c = TransportModule().LoopControl)
        c->SurfaceInput(TransportState().Timecode, c->NextValue == 0.0f ? 1.0f : 0.0f);
    ShowState();
}

void TMixEditorForm::TransportButtonChange(TObject*) {
    TransportButton->SetValue(0);
    CommandList().Execute(TransportCommandSection, 0, 0, -1, true);
}

void TMixEditorForm::TimelineMouseMove(TObject*, TShiftState, int32_t X, int32_t) {
    MouseTimeLabel->SetCaption(TimecodeText(uint32_t(std::max(0, PixelToTime(X))), false));
}

void TMixEditorForm::FlashTimerTimer(TObject*) {
    FFlashOn = !FFlashOn;
    // Catches a row list replaced without an announcement within one interval, and does so before
    // the flash is passed on to the rows.
    SyncRows();
    AutoChannels().Flash(FFlashOn);
}

// ---- Opening and closing ----

TMixEditorForm* MixEditorForm() { return EditorForm(); }

TMixEditorForm* ShowMixEditor() {
    TMixEditorForm*& form = EditorForm();
    if (form) {
        form->BringToFront();
        return form;
    }
    tMixEditorState& e = MixEditor();
    // Set before the form is made, because creating it already shows the editor state, the event
    // count included.
    e.Open = true;
    e.EventsText = std::to_string(EventsList().EventsCount) + " events";
    form = CreateForm<TMixEditorForm>(MainUnit().MainForm);
    form->SetVarPointer(&form);
    form->Show();
    UpdateWriteButtons();
    EnableUndoButtons();
    // Shows the values once more, now with what the two calls above left in the editor state.
    form->GetValues();
    return form;
}

void CloseMixEditor() {
    TMixEditorForm*& form = EditorForm();
    if (!form) return;
    TMixEditorForm* f = form;
    // Cleared before closing, so MixEditorForm() already returns null while the form goes down.
    form = nullptr;
    f->Close();
}

// The initialiser does the work, registering the reset at program start; the constant itself is
// not read, hence the attribute.
[[maybe_unused]] const bool MixEditorFormResetRegistered = RegisterUnitReset("MixEditorForm", &ResetEditorForm);

} // namespace zx
