/*
 * Maps timeline pixels to sub-frame times and back through the session's stored view, and keeps
 * one program-wide state for the editor window. Automation code calls the notifications; they
 * return at once while no editor is open, otherwise they change the state or an automation row and
 * then announce it to the listeners. The view belongs to the session and is loaded and stored with
 * it, while the window state and the listener lists are statics emptied by the unit reset. The
 * commands at the end drive the undo mix and press the transport module's controllers.
 */
#include "snapshots/MixEditor.h"

#include <algorithm>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/Controller.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/PXLists.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "snapshots/AutoChannels.h"
#include "snapshots/AutomationEvents.h"
#include "snapshots/AutomationPlay.h"
#include "snapshots/MixPasses.h"
#include "snapshots/automation/TransportModules.h"

namespace zx {

namespace {

constexpr uint16_t MixEditorObjectID = 240;

// Hangs the view on the session rather than on the window, so it can be read and stored with no
// editor open.
struct tMixEditorPart : tSessionPart {
    tMixEditorView View;
};

tMixEditorState& EditorState() {
    static tMixEditorState s;
    return s;
}

tListenerList<>& EditorChanged() {
    static tListenerList<> l("Automation editor");
    return l;
}

tListenerList<int32_t>& RowChanged() {
    static tListenerList<int32_t> l("Automation editor rows");
    return l;
}

tListenerList<>& WriteTimes() {
    static tListenerList<> l("Automation write times");
    return l;
}

// The listeners go along with the state, so whoever still wants announcements after a reset has to
// register again. The session's view is not touched.
void ResetEditor() {
    EditorState() = {};
    EditorChanged().Clear();
    RowChanged().Clear();
    WriteTimes().Clear();
}

// The open editor shows the state again.
void AnnounceEditor() {
    // A change made while the editor is closed is not queued for later.
    if (EditorState().Open && !EditorChanged().Empty()) EditorChanged().Announce();
}

// The origin of the timeline: the time at pixel 0 of an unscrolled view. It is 0 when the session
// has no events list.
int32_t StartTime() {
    const tEventsList* L = Session().FindPart<tEventsList>();
    return L ? L->StartTime : 0;
}

// The callers calculate in 64 bits; an extreme scroll and zoom then ends at the int32 limit
// instead of wrapping to the other sign.
int32_t ClampToInt(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

// ---- The view record ----

std::array<uint8_t, tMixEditorView::StoredSize> tMixEditorView::ToBytes() const {
    // Fields go to fixed offsets, low byte first. Copying the struct's memory would not do:
    // ScrollX is stored at 30, where a compiler normally aligns it to 32. The reserved fields are
    // carried along so that loading and storing a session keeps their values.
    std::array<uint8_t, StoredSize> b{};
    tPXStream::ToLE(NamesWidth, b.data() + 0);
    tPXStream::ToLE(Zoom, b.data() + 2);
    tPXStream::ToLE(RowHeight, b.data() + 4);
    b[6] = LiveRecording;
    b[7] = Reserved7;
    tPXStream::ToLE(Reserved8, b.data() + 8);
    tPXStream::ToLE(Reserved10, b.data() + 10);
    std::copy(Reserved12.begin(), Reserved12.end(), b.begin() + 12);
    b[19] = Reserved19;
    tPXStream::ToLE(WriteToStartTime, b.data() + 20);
    tPXStream::ToLE(WriteToEndTime, b.data() + 24);
    b[28] = WriteToStartOn;
    b[29] = WriteToEndOn;
    tPXStream::ToLE(ScrollX, b.data() + 30);
    tPXStream::ToLE(FirstRow, b.data() + 34);
    return b;
}

// Takes the values as stored, without range checks. A Zoom of 0 can therefore arrive here, and
// TimeToPixel raises its divisor to at least 1.
tMixEditorView tMixEditorView::FromBytes(const std::array<uint8_t, StoredSize>& b) {
    tMixEditorView v;
    v.NamesWidth = tPXStream::FromLE<uint16_t>(b.data() + 0);
    v.Zoom = tPXStream::FromLE<uint16_t>(b.data() + 2);
    v.RowHeight = tPXStream::FromLE<uint16_t>(b.data() + 4);
    v.LiveRecording = b[6];
    v.Reserved7 = b[7];
    v.Reserved8 = tPXStream::FromLE<uint16_t>(b.data() + 8);
    v.Reserved10 = tPXStream::FromLE<uint16_t>(b.data() + 10);
    std::copy(b.begin() + 12, b.begin() + 19, v.Reserved12.begin());
    v.Reserved19 = b[19];
    v.WriteToStartTime = tPXStream::FromLE<int32_t>(b.data() + 20);
    v.WriteToEndTime = tPXStream::FromLE<int32_t>(b.data() + 24);
    v.WriteToStartOn = b[28];
    v.WriteToEndOn = b[29];
    v.ScrollX = tPXStream::FromLE<int32_t>(b.data() + 30);
    v.FirstRow = tPXStream::FromLE<uint16_t>(b.data() + 34);
    return v;
}

tMixEditorView& MixEditorView() { return Session().Part<tMixEditorPart>().View; }
tMixEditorState& MixEditor() { return EditorState(); }

// Reads in the order StoreMixEditorSection writes: object ID, then the record with its length. A
// change to one needs the same change in the other.
void LoadMixEditorSection(tPXStream& S) {
    S.CheckObjectID(MixEditorObjectID, "MixEditor");
    std::array<uint8_t, tMixEditorView::StoredSize> b{};
    S.ReadLen(b.data(), static_cast<uint16_t>(b.size()));
    MixEditorView() = tMixEditorView::FromBytes(b);
}

void StoreMixEditorSection(tPXStream& S) {
    S.WriteObjectID(MixEditorObjectID);
    const auto b = MixEditorView().ToBytes();
    S.WriteLen(b.data(), static_cast<uint16_t>(b.size()));
}

// ---- Time and pixels ----

int32_t PixelToTime(int32_t X) {
    const tMixEditorView& v = MixEditorView();
    // Rounds down, and a position before the timeline's beginning counts as 0. With Zoom 64 and no
    // scroll, pixel 100 is 100 * 64 / 4 = 1600 sub-frames after the start time.
    return ClampToInt(std::max<int64_t>(0, int64_t(X) + v.ScrollX) * v.Zoom / 4 + StartTime());
}

int32_t TimeToPixel(int32_t T) {
    const int64_t zoom = std::max<int64_t>(MixEditorView().Zoom, 1);
    // Rounds up for times from the start on: at Zoom 64, 1600 sub-frames after the start give
    // pixel 100 and 1601 give 101. The result counts from the timeline's beginning; ScrollX is not
    // subtracted.
    return ClampToInt(((int64_t(T) - StartTime()) * 4 + zoom - 1) / zoom);
}

int32_t WidthToDuration(int32_t W) {
    return ClampToInt((std::max<int64_t>(W, 0) * MixEditorView().Zoom + 3) / 4 + StartTime());
}

std::string SpanText(int32_t WidthPixels, int32_t Zoom) {
    // Counts 100 sub-frames as a second. 1000 pixels at Zoom 64 are 16000 sub-frames or 160
    // seconds, shown as "2 min", since the larger units drop the remainder.
    const int64_t seconds = ((int64_t(WidthPixels) * Zoom + 3) / 4) / 100;
    if (seconds < 60) return std::to_string(seconds) + " sec";
    if (seconds < 3600) return std::to_string(seconds / 60) + " min";
    return std::to_string(seconds / 3600) + " hr";
}

int32_t ScrollStep(int32_t Zoom, int32_t FramesPerSecond) {
    // Four sub-frames make a frame, so this is one second in sub-frames.
    const int32_t second = FramesPerSecond * 4;
    if (Zoom < 16) return second;
    if (Zoom <= 32) return 5 * second;
    if (Zoom < 128) return 10 * second;
    // The division comes first on purpose of whole steps: Zoom 300 at 25 frames gives 300 / 128 =
    // 2, so 2 * 30 seconds or 6000 sub-frames. Multiplying first would give a different step.
    return Zoom / 128 * 30 * second;
}

int32_t DayPixels(int32_t Zoom) {
    const int64_t zoom = std::max<int64_t>(Zoom, 1);
    // Rounded up so that a last, partly used pixel still belongs to the day. At 25 frames and Zoom
    // 64 the day is 540000 pixels wide.
    return ClampToInt((int64_t(Session().QuarterFramesPerDay) * 4 + zoom - 1) / zoom);
}

int32_t MaxFirstRow(int32_t RowCount, int32_t RowHeight, int32_t AreaHeight) {
    // A row cut off at the bottom does not count as fitting: 400 pixels hold 11 rows of 35, so 50
    // rows can scroll to first row 39. A row height of 0 would divide by zero and counts as
    // nothing fitting.
    const int32_t fit = RowHeight > 0 ? std::max(AreaHeight, 0) / RowHeight : 0;
    return std::max(0, RowCount - fit);
}

tRowLayout RowLayout(int32_t RowHeight) {
    tRowLayout r{};
    if (RowHeight < 15) r = {5, 22, 0, 0, 0};
    else if (RowHeight == 15) r = {7, 27, 100, 0, 0};
    else if (RowHeight <= 29) r = {8, 30, 200, 0, 0};
    else if (RowHeight <= 45) r = {10, 35, 200, 0, 0};
    else r = {12, 42, 200, 0, 0};
    // The name stays one pixel lower than its row until the cap: 13 at row height 14, 24 from row
    // height 25 on.
    r.NameHeight = std::min(24, RowHeight - 1);
    r.ButtonSize = std::min(35, RowHeight);
    return r;
}

int32_t RescaleNamesWidth(int32_t Width, int32_t OldMin, int32_t NewMin) {
    // With the old minimum at or above the maximum there is no range to scale from, and the
    // division below could be by zero. The inner min keeps the lower clamp bound from exceeding
    // the upper one, which std::clamp requires.
    if (MaxNamesWidth <= OldMin) return std::clamp(Width, std::min(NewMin, MaxNamesWidth), MaxNamesWidth);
    const int32_t f = (Width - OldMin) * 256 / (MaxNamesWidth - OldMin);
    // The + 1 makes up for the truncation in f. Width 212 with an unchanged minimum of 121 gives f
    // = 154 and 151 * 155 / 256 + 121 = 212; without it the column would shrink to 211.
    const int32_t w = (MaxNamesWidth - NewMin) * (f + 1) / 256 + NewMin;
    return std::clamp(w, std::min(NewMin, MaxNamesWidth), MaxNamesWidth);
}

// ---- Notifications ----

void RefreshChannel(int32_t Row) {
    tMixEditorState& e = EditorState();
    if (!e.Open) return;
    tAutoChannelRec* rec = AutoChannels().AutoChannel(Row);
    if (!rec) return;
    // PixelToTime adds the scroll, so pixels 0 and Width are the edges of what is in view. The
    // span has to be in the record before the announcement, which carries nothing but the row
    // number.
    rec->PaintT1 = PixelToTime(0);
    rec->PaintT2 = PixelToTime(e.Width);
    rec->Erase = true;
    AnnounceAutoRowChanged(Row);
}

void NotifyRecordedEvent(tRTControl* Controller, int32_t T, uint8_t Flags) {
    if (!EditorState().Open || !Controller || !MixEditorView().LiveRecording) return;
    tAutoChannelRec* rec = AutoChannels().AutoChannel(Controller->AutoChannel);
    if (!rec) return;
    const bool reverse = TransportState().Reverse();
    // LastRT moves only in the direction of play: forward keeps the latest time, reverse the
    // earliest.
    if (reverse ? T < rec->LastRT : T > rec->LastRT) rec->LastRT = T;
    if (Flags & efStatic) RefreshChannel(Controller->AutoChannel);
}

void EnableUndoButtons() {
    if (!EditorState().Open) return;
    EditorState().UndoEnabled = AutomationUndo().Pending();
    AnnounceEditor();
}

void ResetEditState() {
    tMixEditorState& e = EditorState();
    if (!e.Open) return;
    // Has to come before EnableUndoButtons, which copies the pending state into the button.
    ClearAutomationUndo();
    EnableUndoButtons();
    e.UndoMixPresent = false;
    RepaintTimeline();
    e.EventsText = std::to_string(EventsList().EventsCount) + " events";
    AutomationPlayGlobals().SnapshotLaneChanged = false;
    // The calls above announced before the events text was set; this announcement shows it.
    AnnounceEditor();
}

void UpdateWriteButtons() {
    tMixEditorState& e = EditorState();
    if (!e.Open) return;
    // With this option both buttons stay enabled, whatever the automation mode and the current
    // time.
    if (ConsoleMapGlobals().ConsoleRec.AutomationOptions & aoWriteToStartEndOnStop) {
        e.WriteToStartEnabled = e.WriteToEndEnabled = true;
        AnnounceEditor();
        return;
    }
    const tConsole* con = Console();
    const bool recording = con && con->NominalAutoMode >= amWrite;
    const int32_t now = TransportState().Timecode;
    const tMixEditorView& v = MixEditorView();
    // Writing to the start needs a start before the current time, writing to the end an end after
    // it. A time equal to the current one disables its button.
    e.WriteToStartEnabled = recording && v.WriteToStartTime < now;
    e.WriteToEndEnabled = recording && v.WriteToEndTime > now;
    AnnounceEditor();
}

void LoopChanged(bool Looping) {
    tMixEditorState& e = EditorState();
    if (!e.Open) return;
    RepaintTimeline();
    e.LoopButton = Looping;
    const auto& points = TransportModule().LoopLocates;
    // Locates 15 and 16 stand for the write-to-start and write-to-end times. Without a running
    // loop both tests fail, which clears the silver labels.
    auto isPoint = [&](uint8_t ID) { return Looping && (points[0] == ID || points[1] == ID); };
    e.WriteToStartSilver = isPoint(15);
    e.WriteToEndSilver = isPoint(16);
    AnnounceEditor();
}

void RepaintTimeline() {
    if (!EditorState().Open) return;
    // All editor changes share one announcement; a listener recognises a repaint request by the
    // changed count.
    ++EditorState().TimelineRepaints;
    AnnounceEditor();
}

tListenerList<>& MixEditorChanged() { return EditorChanged(); }
tListenerList<>& WriteTimesChanged() { return WriteTimes(); }
tListenerList<int32_t>& AutoRowChanged() { return RowChanged(); }

void AnnounceAutoRowChanged(int32_t Row) {
    if (EditorState().Open && !RowChanged().Empty()) RowChanged().Announce(Row);
}

// ---- Commands ----

void AutomationUndoCommand(int32_t Value, bool Broadcast) {
    // Other values than 0 and 1 leave the automation alone, but still refresh the undo button and
    // are broadcast when asked.
    if (Value == 1) {
        EditorState().UndoMixPresent = false;
        // Pass number 0 is the undo mix, kept in a file ending in ".000" beside the numbered
        // passes.
        MixFileCalls().SaveMixFile(MixPassFileName(CurrentMixSessionName(), 0));
        AutomationUndo().WholeMix = true;
    } else if (Value == 0) {
        UndoAutomationEdit();
        RepaintTimeline();
    }
    EnableUndoButtons();
    if (Broadcast) LinkCalls().NetBroadcastCommand(AutomationCommandSection, AutomationUndoItem, 0, Value);
}

namespace {

// A surface press of the transport module's controller.
void PressTransport(uint8_t Parameter) {
    tModule* m = ModuleRefs().TransportModule;
    tController* c = m ? m->FindController(0, Parameter) : nullptr;
    if (!c) return;
    // Acts as a toggle: a controller at 0 gets 1, at anything else 0. Going through SurfaceInput
    // treats the command like a press on the surface.
    c->SurfaceInput(TransportState().Timecode, c->NextValue == 0.0f ? 1.0f : 0.0f);
}

} // namespace

void RegisterAutomationCommands() {
    // Has to precede CommandList(), whose result is used from here on.
    EnsureCommandList();
    tCommandList& list = CommandList();
    const uint16_t s = TransportCommandSection;
    // The transport panel lives above this library; it gives the item its handler.
    list.CreateItem(s, 0, "Transport panel", 255, [](tCommandList*, uint16_t, int32_t, int32_t, bool) {}, 0, 0);
    const char* names[] = {"Transport Stop", "Transport Play", "Transport Record", "Transport FForward",
                           "Transport Rewind"};
    // The item number is also the controller's parameter number, while the names count from 0. The
    // handler copies i, as it runs long after the loop has ended.
    for (uint8_t i = 1; i <= 5; ++i)
        list.CreateItem(s, i, names[i - 1], 255,
                        [i](tCommandList*, uint16_t, int32_t, int32_t, bool) { PressTransport(i); }, 0, 0);
    // Stored before and undone after a channel copy that includes automation.
    list.CreateHiddenItem(AutomationCommandSection, AutomationUndoItem, "Automation Undo", 0,
                          [](tCommandList*, uint16_t, int32_t, int32_t Value, bool ToNetwork) {
                              AutomationUndoCommand(Value, ToNetwork);
                          },
                          0, 1);
    RegisterAutoChannelCommands();
}

std::string SurfaceLCDCaption(const std::string& Caption) {
    std::string s = Caption.substr(0, 31);
    if (s.size() >= 9) {
        // Character 8 is the separator before the frames: "10:20:30:12" becomes "10:20:30,fr 12".
        // Shorter texts have no frames to move and stay as they are.
        s[8] = ',';
        s.insert(9, "fr ");
    }
    // The insertion can add three characters, so the limit of 31 is applied again.
    return s.substr(0, 31);
}

// Initialising this constant does the registration before main uses the unit; nothing needs to
// read it.
[[maybe_unused]] const bool MixEditorResetRegistered = RegisterUnitReset("MixEditor", &ResetEditor);

} // namespace zx
