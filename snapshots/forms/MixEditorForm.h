#pragma once
// The "Automation Editor": the automation rows (names, Rec, Play and Safe buttons) beside a
// timeline, with zoom, scrolling, the span, events and mouse time readouts, undo, the write
// buttons and the loop lamp. The rows' states live in the automation rows; the window shows
// them and follows their announcements while it is open.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/Timers.h"
#include "ui/Indicators32.h"
#include "ui/Scrollers32.h"
#include "ui/TouchForms.h"

namespace zx {

struct tAutoChannelRec;
using pAutoChannelRec = tAutoChannelRec*;

// The Safe button of a row: its value 0..5 from a safe summary.
class tSafeButton : public tPXButton32 {
public:
    explicit tSafeButton(TComponent* AOwner);

    uint32_t OnColour = clYellow;     // all safe
    uint32_t OnTextColour = clBlack;  // the text of a lit, all safe button

    void SetSafe(uint8_t Flags, bool ScopeOnly);
    // The border and fill by value modulo 3; the text colour by value.
    TColor TextColour() const;
    TColor FillColour() const;
    void SetValue(int32_t aValue) override;
    void Paint() override;
    // The touch event on the first touch; the value stays as the summary says.
    void Touch(int32_t X, int32_t Y) override;
    void Release() override;
};

// A name in up to three parts: main text, then an upper and a lower small text, split by the
// characters 1 and 2.
class tAutoPanLabel : public tPXLabel32 {
public:
    explicit tAutoPanLabel(TComponent* AOwner);

    struct tParts {
        std::string Main, Upper, Lower;
    };
    static tParts SplitParts(const std::string& Text);
    void DrawCaption() override;
};

// The name part of a row: its labels and buttons.
class tAutoNamePanel : public TPanel {
public:
    // Built by the row's kind; PictureOffset is the picture set of the row height.
    tAutoNamePanel(TComponent* AOwner, int32_t PictureOffset, int32_t VerticalOffset, int32_t RowIndex);

    int32_t RowIndex = 0;
    // The row (not owned): valid while the rows are; the editor drops it when they go.
    pAutoChannelRec AutoRec = nullptr;
    bool ThickLine = false;
    uint8_t Indent = 0;
    int32_t PictureOffset = 0;
    // 0 small, 1 medium, 2 large pictures of the buttons.
    int32_t PictureSize = 0;
    tPXLabel32* AutoLabel = nullptr;          // name (a tAutoPanLabel on panner rows)
    tPXLabel32* ChannelNumberLabel = nullptr; // fader rows of numbered channels
    tPXButton32* FoldButton = nullptr;        // headings, multi-channels, stereo auxes and groups
    tPXButton32* RecButton = nullptr;
    tPXButton32* PlayButton = nullptr;
    tSafeButton* SafeButton = nullptr;

    // The name label shows the row's channel name.
    void ConnectLabel();
    // The name label's colour by the row's state.
    void AutoLabelValueChange(TObject* Sender);
    // The buttons show the row's lamps and safe value.
    void ShowRow();
    void RecButtonChange(TObject* Sender);
    void PlayButtonChange(TObject* Sender);
    void SafeButtonTouch(TObject* Sender);
    void FoldButtonChange(TObject* Sender);

protected:
    void Paint() override;
    void Resize() override;
};

class TMixEditorForm : public TTouchForm {
public:
    explicit TMixEditorForm(TComponent* AOwner);

    // Tools.
    tPXButton32* UndoButton = nullptr;           // "undo"
    tPXButton32* WriteToStartButton = nullptr;   // "Write to Start"
    tPXButton32* WriteToEndButton = nullptr;     // "Write to End"
    tPXLabel32* WriteToStartLabel = nullptr;     // the write times
    tPXLabel32* WriteToEndLabel = nullptr;
    tPXButton32* LoopButton = nullptr;           // "Loop"
    tPXButton32* TransportButton = nullptr;      // "Transport"
    tPXLabel32* EventsLabel = nullptr;           // "<n> events"
    tPXLabel32* MouseTimeLabel = nullptr;        // "00:00:00:00"
    tPXLabel32* SpanLabel = nullptr;             // "<n> sec"
    // Zoom: time ("-", "+") and rows ("-", "+").
    tPXButton32* ZoomOutButton = nullptr;
    tPXButton32* ZoomInButton = nullptr;
    tPXButton32* RowsZoomOutButton = nullptr;
    tPXButton32* RowsZoomInButton = nullptr;
    // The console's Safe button ("Global").
    tPXLabel32* GlobalLabel = nullptr;
    tSafeButton* GlobalSafeButton = nullptr;

    TPanel* NamesPanel = nullptr;     // the names column
    TPanel* Timeline = nullptr;       // the rows' time lines
    tHScroller32* HScroller = nullptr;
    tVScroller32* VScroller = nullptr;
    TTimer* FlashTimer = nullptr;
    // One per row shown.
    std::vector<tAutoNamePanel*> NamePanels;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormDestroy(TObject* Sender) override;
    void FormResize(TObject* Sender) override;
    void GetValues() override;

    // Rebuilds the name panels when the rows are not the ones shown.
    void SyncRows();
    // Places the columns and rows by the view state.
    void Layout();
    void ShowRow(int32_t Row);

    void ZoomInButtonChange(TObject* Sender);
    void ZoomOutButtonChange(TObject* Sender);
    void RowsZoomInButtonChange(TObject* Sender);
    void RowsZoomOutButtonChange(TObject* Sender);
    void HScrollerChange(TObject* Sender);
    void VScrollerChange(TObject* Sender);
    void UndoButtonChange(TObject* Sender);
    void WriteToStartButtonChange(TObject* Sender);
    void WriteToEndButtonChange(TObject* Sender);
    void LoopButtonChange(TObject* Sender);
    void TransportButtonChange(TObject* Sender);
    void TimelineMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
    void FlashTimerTimer(TObject* Sender);

    // Pixels of one horizontal scroll step at the present zoom.
    int32_t ScrollStepPixels() const;
    int32_t VisibleRows() const;

private:
    void RebuildRows();
    bool RowsChanged() const;
    void ShowState();
    std::vector<tAutoChannelRec*> FShownRows;
    const void* FShownList = nullptr;
    bool FFlashOn = false;
    tSubscription FEditorChanged, FRowChanged;
};

// Opens the editor (or brings it to the front) and closes it; the open editor or null.
TMixEditorForm* ShowMixEditor();
void CloseMixEditor();
TMixEditorForm* MixEditorForm();

} // namespace zx
