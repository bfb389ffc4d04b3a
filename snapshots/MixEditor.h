#pragma once
// The automation editor's side of the automation: its stored view state (section 240), the
// mapping between time and pixels, the row layout, the notifications automation sends while
// an editor is open, the automation undo command and the transport commands.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"

namespace zx {

class tRTControl;
class tPXStream;

// The view state, 36 bytes stored raw.
struct tMixEditorView {
    uint16_t NamesWidth = 212;     // names column, pixels
    uint16_t Zoom = 64;            // sub-frames per 4 pixels
    uint16_t RowHeight = 35;
    uint8_t LiveRecording = 1;     // recorded events update their row while recording
    uint8_t Reserved7 = 1;
    uint16_t Reserved8 = 844;
    uint16_t Reserved10 = 0;
    std::array<uint8_t, 7> Reserved12{6, 4, 2, 2, 2, 0, 6};
    uint8_t Reserved19 = 0;
    int32_t WriteToStartTime = 0;
    int32_t WriteToEndTime = 0;
    uint8_t WriteToStartOn = 0;
    uint8_t WriteToEndOn = 0;
    int32_t ScrollX = 0;           // pixels
    uint16_t FirstRow = 0;

    static constexpr size_t StoredSize = 36;
    std::array<uint8_t, StoredSize> ToBytes() const;
    static tMixEditorView FromBytes(const std::array<uint8_t, StoredSize>& b);
};

// Console automation option "write to Start/End_on STOP": the write times and switches go to
// the surface master section.
inline constexpr uint16_t aoWriteToStartEndOnStop = 0x0008;

inline constexpr int32_t MaxNamesWidth = 272;
inline constexpr int32_t MinNamesWidthFloor = 121;

// The running session's view state.
tMixEditorView& MixEditorView();

// The editor window's state while it exists (program-wide).
struct tMixEditorState {
    bool Open = false;
    int32_t Width = 0;             // the timeline's width in pixels
    int32_t MinNamesWidth = MinNamesWidthFloor;
    // The undo mix (pass file 0) holds the automation before the last edit.
    bool UndoMixPresent = false;
    bool UndoEnabled = false;
    bool WriteToStartEnabled = false, WriteToEndEnabled = false;
    bool LoopButton = false;
    // The write time labels show silver while their locate is a point of the running loop.
    bool WriteToStartSilver = false, WriteToEndSilver = false;
    std::string EventsText;        // "<count> events"
    int32_t TimelineRepaints = 0;
};
tMixEditorState& MixEditor();

// ---- Time and pixels ----
int32_t PixelToTime(int32_t X);
int32_t TimeToPixel(int32_t T);
int32_t WidthToDuration(int32_t W);
// The visible span as "<n> sec", "<n> min" or "<n> hr".
std::string SpanText(int32_t WidthPixels, int32_t Zoom);
// One horizontal scroll step in sub-frames at a zoom.
int32_t ScrollStep(int32_t Zoom, int32_t FramesPerSecond);

// ---- Limits of the view ----
inline constexpr int32_t MinZoom = 1, MaxZoom = 16384;
inline constexpr int32_t MinRowHeight = 14;
inline bool CanZoomIn(int32_t Zoom) { return Zoom > MinZoom; }
inline bool CanZoomOut(int32_t Zoom) { return Zoom < MaxZoom; }
inline bool CanRowsZoomOut(int32_t RowHeight) { return RowHeight > MinRowHeight; }
// The whole day in pixels at a zoom.
int32_t DayPixels(int32_t Zoom);
// The first row shown is limited to the rows that do not fit.
int32_t MaxFirstRow(int32_t RowCount, int32_t RowHeight, int32_t AreaHeight);

// ---- Row layout by row height ----
struct tRowLayout {
    int32_t FontSize;
    int32_t NumberWidth;
    int32_t PictureSet;
    int32_t NameHeight;     // at most 24
    int32_t ButtonSize;     // at most 35
};
tRowLayout RowLayout(int32_t RowHeight);
// The names column width kept in its relative place when its minimum changes.
int32_t RescaleNamesWidth(int32_t Width, int32_t OldMin, int32_t NewMin);

// ---- Notifications (nothing while no editor is open) ----
void RefreshChannel(int32_t Row);
void NotifyRecordedEvent(tRTControl* Controller, int32_t T, uint8_t Flags);
void ResetEditState();
void EnableUndoButtons();
void UpdateWriteButtons();
void LoopChanged(bool Looping);
void RepaintTimeline();

// The open editor follows these. The editor's state changed (buttons, texts, timeline):
tListenerList<>& MixEditorChanged();
// A row's buttons changed (its index; -1 every row and the console's Safe button).
tListenerList<int32_t>& AutoRowChanged();
// Announced only while an editor is open and listens.
void AnnounceAutoRowChanged(int32_t Row);
// The write-to-start or write-to-end switch changed: the master sections show the write times
// and switches again.
tListenerList<>& WriteTimesChanged();

// ---- Commands ----
// Console command 1100 of the editor: Value 1 stores the undo mix, 0 undoes.
void AutomationUndoCommand(int32_t Value, bool Broadcast);
// The transport commands of section 255 and the automation commands 1100/219 and 1100/902
// (registered at start-up).
void RegisterAutomationCommands();
inline constexpr uint16_t TransportCommandSection = 255;

// A time code text laid out for a two-line surface LCD: the frames on the second line.
std::string SurfaceLCDCaption(const std::string& Caption);

// Section 240: object ID and the view record.
void LoadMixEditorSection(tPXStream& S);
void StoreMixEditorSection(tPXStream& S);

} // namespace zx
