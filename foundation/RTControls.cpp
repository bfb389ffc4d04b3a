/*
 * Carries changes of console controls to the main thread, works out each control's value under its
 * automation mode and hands the result to the tallies and the automation output. On the main
 * thread an input notes the new value or mode in the control and queues it; on another thread it
 * becomes a record that ProcessInputQueue applies later. ProcessInput then settles first the mode
 * and then the values. Auto-null and crossfade ramps are step tables made in advance, which Play
 * feeds back through the same inputs. The queues and lists sit in one state object behind
 * RTControls() and hold plain pointers, so a control must leave them before it is freed: by its
 * own destructor, or in bulk through ForgetControls or ForgetListedControlsIf.
 */
#include "foundation/RTControls.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/LogFile.h"
#include "foundation/SharedState.h"
#include "foundation/Utils.h"
#include "foundation/SessionState.h"
#include "platform/Exceptions.h"
#include "platform/LongJob.h"
#include "platform/MainThread.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// False before the unit's state exists and after it is gone at program end, so that
// controls freed later leave the queues alone.
bool gRTAlive = false;

// Ties gRTAlive to the lifetime of the state. The flag drops before the state is destroyed, so a
// control freed during or after the teardown does not reach into queues that are going away.
struct tRTHolder {
    std::unique_ptr<tRTControlsGlobals> P;
    explicit tRTHolder(std::unique_ptr<tRTControlsGlobals> p) : P(std::move(p)) { gRTAlive = true; }
    ~tRTHolder() {
        gRTAlive = false;
        P.reset();
    }
};

// Built on the first call. Nothing run by the tRTControlsGlobals constructor may call
// RTControls(), because that would enter this static's initialisation a second time.
tRTHolder& Holder() {
    static tRTHolder holder(std::make_unique<tRTControlsGlobals>());
    return holder;
}

// Takes the state as a parameter because the constructor of the state calls it, before Holder()
// can return anything. The next-mode tables are indexed by mode minus 1. With RelativeTrim on and
// OptionB6 off, nulling is followed by amReady; with both on, or RelativeTrim off, by amPlay.
void ApplyOptionsTo(tRTControlsGlobals& g, uint16_t Period, uint16_t Options) {
    g.AutoNullPeriod = Period;
    g.Options.AutoNullOnMode = (Options & aoAutoNullOnMode) != 0;
    g.Options.RelativeTrim = (Options & aoRelativeTrim) != 0;
    g.Options.OptionB6 = (Options & aoOptionB6) != 0;
    g.Options.AutoNullOnRelease = (Options & aoAutoNullOnRelease) != 0;
    g.Options.ReverseRecording = (Options & aoReverseRecording) != 0;
    g.AutoButtonNextMode[abRecord][amPlay - 1] = g.Options.RelativeTrim ? amReady : amRecord;
    g.AutoButtonNextMode[abPlay][amNulling - 1] = (g.Options.RelativeTrim && !g.Options.OptionB6) ? amReady : amPlay;
}

// Synchronous message to the main window; false when no handler is registered.
bool SendToMainWindow(uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
    auto& g = RTControls();
    if (g.SendMessage) {
        TRTSendMessage send = g.SendMessage;   // the handler may replace itself
        send(Msg, WParam, LParam);
        return true;
    }
    // Logged once for a missing handler, not for each message; SetRTSendMessage clears the flag,
    // so a later gap is reported again.
    if (!g.SendUnregisteredLogged) {
        g.SendUnregisteredLogged = true;
        WriteLogLine(FormatText("Main window message %u not sent: no handler registered", static_cast<unsigned>(Msg)));
    }
    return false;
}

// Stores a link-thread input. A full queue asks the main thread to drain it and is tried
// again a bounded number of times; an input that still finds no room is logged as lost.
bool PostInputRecord(const tInputRecord& R) {
    auto& g = RTControls();
    // Marked before the record is stored: the destructor filters the queues only for marked
    // controls, so a record stored ahead of its mark could outlive its control.
    R.Control->NoteQueued();
    // A LinkRetryLimit of 3 gives four tries to store and three waits between them. The calling
    // thread is blocked for the length of those waits.
    for (int32_t attempt = 0;; ++attempt) {
        if (g.InputRecords.Store(R)) return true;
        PostMessageOnce(rqInputQueueFull, static_cast<intptr_t>(R.Control->ID.ID32()));
        if (attempt >= g.LinkRetryLimit) break;
        std::this_thread::sleep_for(g.LinkRetryWait);
    }
    g.LostInputs.fetch_add(1);
    WriteLogLine(FormatText("Controller input queue full: input for %.8X lost",
                            static_cast<unsigned>(R.Control->ID.ID32())));
    return false;
}

// Fills only what the value inputs share; the callers set Mode, LocalOnly and UpdateInput
// themselves where the kind needs them.
tInputRecord MakeRecord(tRTControl* Control, tInputKind Kind, int32_t Timecode = 0, float aValue = 0.0f) {
    tInputRecord r;
    r.Control = Control;
    r.Kind = Kind;
    r.Timecode = Timecode;
    r.Value = aValue;
    return r;
}

// Must run on the main thread. The methods called here test the thread themselves, and on any
// other they would put the input straight back into the record queue.
void ApplyRecord(const tInputRecord& R) {
    tRTControl& c = *R.Control;
    switch (R.Kind) {
        case tInputKind::Store: c.StoreInput(); break;
        case tInputKind::Mode: c.ModeInput(R.Mode); break;
        case tInputKind::Surface: c.SurfaceInput(R.Timecode, R.Value); break;
        case tInputKind::NonSurface: c.NonSurfaceInput(R.Timecode, R.Value); break;
        case tInputKind::Direct: c.DirectInput(R.Timecode, R.Value); break;
        case tInputKind::DB: c.DBInput(R.Timecode, R.Value); break;
        case tInputKind::Tally: c.StoreTallyOutput(R.LocalOnly); break;
        case tInputKind::SetOutput: c.SetOutputValue(R.UpdateInput, R.LocalOnly, R.Value); break;
    }
}

// Runs until the queue is empty, including controls queued meanwhile: ProcessInput queues its own
// control again when nulling ends, and that mode change is handled in this same loop.
void ProcessQueuedControls(tRTControlsGlobals& g) {
    tRTControl* c = nullptr;
    while (g.InputQueue.Retrieve(c)) {
        c->ProcessInput();
        KeepWindowsAlive();
    }
}

// The points of the digital line from (x0, y0) towards (x1, y1), the end point excluded.
template <class F>
void WalkLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, F&& Point) {
    // Steps along the longer axis and moves the other one when the error turns positive. From
    // (1,10) to (5,12) the points are (1,10), (2,10), (3,11) and (4,11). On a steep line several
    // points share one x, and equal start and end points give none. The error is kept in 64 bits
    // because it holds doubled distances.
    const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int32_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    int32_t x = x0, y = y0;
    if (dx > dy) {
        int64_t err = 2 * int64_t(dy) - dx;
        for (int32_t i = 0; i < dx; ++i) {
            Point(x, y);
            if (err > 0) {
                y += sy;
                err += 2 * int64_t(dy) - 2 * int64_t(dx);
            } else {
                err += 2 * int64_t(dy);
            }
            x += sx;
        }
    } else {
        int64_t err = 2 * int64_t(dx) - dy;
        for (int32_t i = 0; i < dy; ++i) {
            Point(x, y);
            if (err > 0) {
                x += sx;
                err += 2 * int64_t(dx) - 2 * int64_t(dy);
            } else {
                err += 2 * int64_t(dx);
            }
            y += sy;
        }
    }
}

// Time arithmetic wraps like the 32-bit counters it works on.
int32_t AddTime(int32_t a, int64_t b) {
    // The sum is made in unsigned arithmetic, where wrapping is defined; a signed overflow would
    // not be.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t FramesPerSecond() {
    // The fallback also keeps Generate_CrossFade, which divides by this, away from a zero or
    // negative rate.
    return Session().FramesPerSecond > 0 ? Session().FramesPerSecond : 25;
}

// Round to nearest, halves to even.
int32_t RoundTime(double v) {
    // Clamped before the cast, since converting a double outside the range of int32_t is
    // undefined.
    return static_cast<int32_t>(std::clamp(std::nearbyint(v), double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

// ---- Tally list ----

namespace {
std::atomic<int64_t> gTallyListsAlive{0};
} // namespace

tTallyList::tAlive::tAlive() noexcept { gTallyListsAlive.fetch_add(1, std::memory_order_relaxed); }
// A copy counts as one more, because its destructor will subtract one as well; without this the
// total would fall too low after each copy.
tTallyList::tAlive::tAlive(const tAlive&) noexcept { gTallyListsAlive.fetch_add(1, std::memory_order_relaxed); }
tTallyList::tAlive::~tAlive() { gTallyListsAlive.fetch_sub(1, std::memory_order_relaxed); }

int64_t TallyListsAlive() noexcept { return gTallyListsAlive.load(std::memory_order_relaxed); }

tTallyList::tTallyList() : tPXList<tTallyItem>(4, "Tallys") {}

// An object is listed once at most, so RemoveObject can stop at its first match.
void tTallyList::AddObject(tTallyObject* anObject) {
    for (tTallyItem* item : *this)
        if (item->Kind == tkObject && item->Object == anObject) return;
    auto item = std::make_unique<tTallyItem>();
    item->Kind = tkObject;
    item->Object = anObject;
    Add(std::move(item));
}

void tTallyList::RemoveObject(const tTallyObject* anObject) {
    for (tTallyItem* item : *this)
        if (item->Kind == tkObject && item->Object == anObject) {
            // Erasing invalidates the iterators of the loop, so the method must return right after
            // it.
            FreeItem(item);
            return;
        }
}

// Unlike AddObject this does not look for an equal entry: hardware added twice is listed twice and
// takes two RemoveHardware calls to disappear.
void tTallyList::AddHardware(uint8_t nWS, uint8_t aType, uint8_t anID) {
    auto item = std::make_unique<tTallyItem>();
    item->Kind = tkHardware;
    item->ObjectID = anID;
    item->ObjectType = aType;
    item->Surface = nWS;
    Add(std::move(item));
}

void tTallyList::RemoveHardware(uint8_t nWS, uint8_t aType, uint8_t anID) {
    for (tTallyItem* item : *this)
        if (item->Kind == tkHardware && item->ObjectID == anID && item->ObjectType == aType && item->Surface == nWS) {
            FreeItem(item);
            return;
        }
}

// QueueTallies asks this to decide whether the control also goes into the separate fader queue. An
// entry without an object passes as no match, since the cast of a null pointer gives null.
bool tTallyList::HasSurfaceFader() const {
    for (tTallyItem* item : *this) {
        auto* object = item->Kind == tkObject ? dynamic_cast<tSurfaceTallyObject*>(item->Object) : nullptr;
        if (object && object->FaderTally()) return true;
    }
    return false;
}

// ---- The control ----

tRTControl::tRTControl(tControllerLibrary* aLibrary) : tRTControl(aLibrary, DefaultEndNullingMode()) {}

// Undoes each reference the shared state may hold before the memory goes. The order matters at the
// end too: the tally objects are told while the control and its tally list still exist.
tRTControl::~tRTControl() {
    if (gRTAlive) {
        auto& g = RTControls();
        // A control has at most one record: making a new one frees the old.
        if (AutoNullRec) g.AutoNulls.FreeItem(AutoNullRec);
        // Out of the flashing list whatever its level, so the list never holds a dead control.
        if (FlashListed())
            while (g.FlashControlsList.IndexOf(this) >= 0) g.FlashControlsList.Extract(this);
        // Each filter takes a lock and walks a queue, so only controls that were ever marked since
        // their last clearing pay for it. The mark does not tell which queue was used, hence all
        // five.
        if (MaybeQueued()) {
            g.InputQueue.FilterOut(this);
            g.FaderTallyQueue.FilterOut(this);
            g.TallyQueue.FilterOut(this);
            g.InputRecords.FilterOut(this);
            g.AutomationOutputQueue.FilterOut(this);
        }
    }
    if (Tallys) {
        // Collected first: an object may take itself out of the list when told.
        std::vector<tTallyObject*> objects;
        for (tTallyItem* item : *Tallys)
            if (item->Kind == tkObject && item->Object) objects.push_back(item->Object);
        for (tTallyObject* o : objects) o->ControlDestroyed(*this);
        // Freed only after the calls above, which may still change the list.
        Tallys.reset();
    }
}

// Main-thread entry to the input queue; every queued input except DirectInput ends here. When the
// queue is full only a drain is asked for, and the pending value stays in the control's Next
// fields and change bits, to be used when it is next processed.
void tRTControl::StoreInput() {
    if (!OnRTMainThread()) {
        PostInputRecord(MakeRecord(this, tInputKind::Store));
        return;
    }
    // Stamped with the transport's time at this moment, replacing whatever time came with the
    // input; for a record from another thread that is the time when the main thread applies it.
    InputTime = TransportState().Timecode;
    NoteQueued();
    if (!RTControls().InputQueue.Store(this)) PostMessageOnce(rqInputQueueFull, static_cast<intptr_t>(ID.ID32()));
}

void tRTControl::ModeInput(uint8_t NewMode) {
    if (!OnRTMainThread()) {
        tInputRecord r = MakeRecord(this, tInputKind::Mode);
        r.Mode = NewMode;
        PostInputRecord(r);
        return;
    }
    // Only noted here. ChangeMode does the work when ProcessInput runs, and a second mode that
    // arrives before then replaces the first.
    NextAutoMode = NewMode;
    Changes |= chMode;
    StoreInput();
}

void tRTControl::SurfaceInput(int32_t Timecode, float aValue) {
    if (!OnRTMainThread()) {
        PostInputRecord(MakeRecord(this, tInputKind::Surface, Timecode, aValue));
        return;
    }
    // Compared with the pending value, not with the processed one. If 0.5 is waiting, another 0.5
    // is dropped, while 0.6 takes its place and only 0.6 is processed.
    if (aValue == NextValue) return;
    NextValue = aValue;
    Changes |= chValue;
    StoreInput();
}

void tRTControl::NonSurfaceInput(int32_t Timecode, float aValue) {
    if (!OnRTMainThread()) {
        PostInputRecord(MakeRecord(this, tInputKind::NonSurface, Timecode, aValue));
        return;
    }
    if (aValue == NextValue) return;
    NextValue = aValue;
    Changes |= chValue;
    StoreInput();
}

// Bypasses the queue: the value is processed before the method returns, with the caller's Timecode
// as InputTime. Change bits already waiting on the control are handled in the same go.
void tRTControl::DirectInput(int32_t Timecode, float aValue) {
    if (!OnRTMainThread()) {
        PostInputRecord(MakeRecord(this, tInputKind::Direct, Timecode, aValue));
        return;
    }
    // Stored even when the output already has this value, so that a later input is compared with
    // the right pending value.
    NextValue = aValue;
    if (NextValue == OutputValue) return;
    Changes |= chValue;
    InputTime = Timecode;
    ProcessInput();
}

void tRTControl::DBInput(int32_t Timecode, float aValue) {
    if (!OnRTMainThread()) {
        PostInputRecord(MakeRecord(this, tInputKind::DB, Timecode, aValue));
        return;
    }
    // Not compared with the earlier automation value, so a repeated one is queued as well. Only
    // chDBValue is set, which lets ProcessInput tell it from an edit by hand.
    NextDBValue = aValue;
    Changes |= chDBValue;
    StoreInput();
}

void tRTControl::ProcessInput() {
    auto& g = RTControls();
    if (g.DebugFlag) {
        SendDebugText(FormatText("RT in: ID=%u %.8X  \"%s\"  Value=%.8X (%.4f)   Touch=%u Changes=%s",
                                 static_cast<unsigned>(ID.ChannelType), static_cast<unsigned>(ID.ID32()),
                                 Lib ? Lib->Name.str().c_str() : "", std::bit_cast<uint32_t>(NextValue),
                                 static_cast<double>(NextValue), Touched() ? 1u : 0u,
                                 WordToBinaryText(Changes).c_str()));
    }
    // The mode comes first because ChangeMode may replace NextValue and NextDBValue and set
    // further change bits, all of which the steps below use. If it leaves no bit set, there is
    // nothing to output.
    if (Changes & chMode) {
        ChangeMode(NextAutoMode);
        Changes &= static_cast<uint16_t>(~chMode);
    }
    if (Changes == 0) return;

    Value = NextValue;
    // Kept for the crossing test at the end. With an automation value of 0.5, a move of the output
    // from 0.4 to 0.6 ends nulling although 0.5 itself was never hit.
    PrevOutputValue = OutputValue;
    const bool Edited = (Changes & (chValue | chEdited4 | chEdited10)) != 0;
    switch (AutoMode) {
        case amPlay:
            DBValue = NextDBValue;
            // In play the automation value overrides the input: a value that came in by hand is
            // overwritten, in NextValue as well, so it cannot come back on the next pass.
            OutputValue = Value = NextValue = DBValue;
            break;
        case amReady:
            DBValue = NextDBValue;
            OutputValue = DBValue;
            // With relative trim Value keeps the control's own position while the output follows
            // the automation; otherwise both follow it.
            if (!(g.Options.RelativeTrim && RelTrim())) Value = DBValue;
            break;
        case amWrite:
            DBValue = Value;
            // Without an edit the output stays as it is, and no value is recorded below either.
            if (Edited) OutputValue = Value;
            break;
        case amPermanent:
        case amOff:
        case amRecord:
        case amNulling:
            DBValue = NextDBValue;
            // In these modes the automation value is only remembered. If it was the sole change,
            // nothing audible or visible follows, so the bits are cleared and neither tallies nor
            // recording run.
            if (AutoMode <= amOff && Changes == chDBValue) {
                Changes = 0;
                return;
            }
            OutputValue = Value;
            break;
        default:
            break;
    }

    ProcessOutput();
    StoreTallyOutput(false);
    if (AutoMode == amRecord || AutoMode == amNulling || (AutoMode == amWrite && Edited))
        StoreDBOutput(InputTime, 0, OutputValue);
    // Nulling ends when the moving value reaches or crosses the automation value.
    if (AutoMode == amNulling &&
        (DBValue == OutputValue || (DBValue < PrevOutputValue) != (DBValue < OutputValue)))
        ModeInput(EndNullingMode);
}

// Moves the control to NewMode and prepares the Next values so that the output does not jump;
// ProcessInput, its caller, applies them straight afterwards. A control in amPermanent is not
// changed here.
void tRTControl::ChangeMode(uint8_t NewMode) {
    auto& g = RTControls();
    if (AutoMode == amPermanent) return;
    if (NewMode == amNulling) {
        if (AutoMode < amWrite) return;
        // Nulling with nothing to travel, or from record without the rsAutoNull state, goes
        // directly to the mode that would have followed it.
        if ((!(States & rsAutoNull) && AutoMode == amRecord) || DBValue == OutputValue) NewMode = EndNullingMode;
    }
    // Tested after the redirection above, since a request for nulling may just have become another
    // mode, and then a running ramp has to stop as well.
    if (AutoNullRec && NewMode != amNulling) g.AutoNulls.FreeItem(AutoNullRec);

    const bool relTrim = g.Options.RelativeTrim && RelTrim();
    if (NewMode == amOff || NewMode == amWrite) {
        if (AutoMode == amReady || AutoMode >= amRecord) {
            // Leaving ready, record or nulling holds what is being output now. Only chDBValue is
            // set, so ProcessInput takes the held value into Value without treating it as an edit.
            NextValue = OutputValue;
            Changes |= chDBValue;
        } else if (NewMode == amWrite) {
            // An input already waiting wins over the held output; otherwise a move made together
            // with the mode change would be lost.
            if (!(Changes & chValue)) {
                NextValue = OutputValue;
                Changes |= chValue;
            }
            if (AutoMode == amOff) NextDBValue = OutputValue;
        }
    } else if (NewMode == amPlay || NewMode == amReady) {
        Changes |= chDBValue;
        // The last of play and ready that was chosen is the mode in which a later nulling ends.
        EndNullingMode = NewMode;
        if (relTrim) {
            if (!Touched()) NullPoint = -10.0f;
            if (NewMode == amReady) NextValue = NullPoint;
        }
        if (AutoMode >= amWrite) {
            // The value left behind becomes the automation value, so the output stays put until
            // the next one arrives. After recording or nulling with relative trim OutputValue is
            // taken, as Value may be the trim position instead.
            NextDBValue = ((AutoMode == amRecord || AutoMode == amNulling) && relTrim) ? OutputValue : Value;
            StoreDBOutput(InputTime, AutoMode == amNulling ? 0 : 3, NextDBValue);
        }
    } else if (NewMode == amNulling) {
        if ((g.Options.AutoNullOnMode || (g.Options.AutoNullOnRelease && TouchedAutoMode == amNulling)) &&
            !AutoNullRec) {
            const auto& t = TransportState();
            const int32_t t1 = t.Timecode;
            int32_t t2 = t1;
            // While the transport plays, the ramp ends AutoNullPeriod later, or earlier when it
            // runs in reverse. At a standstill t2 stays equal to t1, which tells Generate_AutoNull
            // to use the period itself as the length.
            if (t.Playing) t2 = t.Reverse() ? AddTime(t1, -int64_t(g.AutoNullPeriod)) : AddTime(t1, g.AutoNullPeriod);
            g.AutoNulls.Generate_AutoNull(this, t1, t2);
        }
    }

    const uint8_t prev = AutoMode;
    PrevAutoMode = prev;
    AutoMode = NewMode;
    // A mode event carries both modes in its value: new mode 3 after old mode 5 gives 3 + 256 * 5
    // = 1283. The largest possible value, 65535, still fits a float exactly. Flag 2 lets the event
    // through even when recording is off.
    StoreDBOutput(InputTime, 2, static_cast<float>(NewMode + 256 * prev));
}

void tRTControl::ProcessOutput() {}

void tRTControl::StoreTallyOutput(bool LocalOnly) {
    if (!OnRTMainThread()) {
        tInputRecord r = MakeRecord(this, tInputKind::Tally);
        r.LocalOnly = LocalOnly;
        PostInputRecord(r);
        return;
    }
    Changes |= chValue;
    // The bit is only added, not removed, by a later call with LocalOnly false; Play clears it
    // before it sends a ramp value.
    if (LocalOnly) Changes |= chLocalOnly;
    QueueTallies();
}

void tRTControl::QueueTallies() {
    auto& g = RTControls();
    const auto id32 = static_cast<intptr_t>(ID.ID32());
    NoteQueued();
    // A full fader queue gets one request and one more try. The tally queue below is the one whose
    // failures are retried up to the limit and counted.
    if (Tallys && Tallys->HasSurfaceFader() && !g.FaderTallyQueue.Store(this)) {
        SendToMainWindow(umRequest, rqTallyQueueFull, id32);
        g.FaderTallyQueue.Store(this);
    }
    // The main window drains the tally queue while handling the request; it is asked a
    // bounded number of times, so a window that cannot drain never hangs the main thread.
    for (int32_t attempt = 0; !g.TallyQueue.Store(this); ++attempt) {
        // With a TallyRetryLimit of 3 the store is tried four times with three requests in
        // between. It ends at once when no handler is registered, as nobody would make room.
        if (attempt >= g.TallyRetryLimit || !SendToMainWindow(umRequest, rqTallyQueueFull, id32)) {
            g.LostTallies.fetch_add(1);
            if (!g.TallyLossLogged) {
                g.TallyLossLogged = true;
                WriteLogLine(FormatText("Tally queue full: change of %.8X not shown", static_cast<unsigned>(ID.ID32())));
            }
            return;
        }
    }
    // A successful store ends the bad spell, so the next loss is logged again, while LostTallies
    // counts each one.
    g.TallyLossLogged = false;
}

void tRTControl::StoreDBOutput(int32_t aTime, uint8_t Flag, float aValue) {
    auto& g = RTControls();
    const bool reverse = TransportState().Reverse();
    // Values are recorded only with recording on, and in reverse only if ReverseRecording allows
    // it. Mode events, Flag 2, pass regardless.
    if (!((g.Options.RecordingOn && (!reverse || g.Options.ReverseRecording)) || Flag == 2)) return;
    tAutomationOutputRec r;
    r.Timecode = aTime;
    r.EventData.Controller = this;
    // Flag is a bit number, and bit 0x20 marks reverse running: Flag 2 gives 0x04 forwards and
    // 0x24 in reverse, Flag 3 gives 0x08 forwards.
    r.EventData.Flags = static_cast<uint8_t>((1u << (Flag & 7)) | (reverse ? 0x20u : 0u));
    r.EventData.Value = aValue;
    NoteQueued();
    if (!g.AutomationOutputQueue.Store(r))
        PostMessageOnce(rqAutomationQueueFull, static_cast<intptr_t>(ID.ID32()));
}

// Sets the output directly, past the automation mode: nothing is recorded and ProcessInput is not
// involved, only the tallies are queued.
void tRTControl::SetOutputValue(bool UpdateInput, bool LocalOnly, float aValue) {
    if (!OnRTMainThread()) {
        tInputRecord r = MakeRecord(this, tInputKind::SetOutput, 0, aValue);
        r.UpdateInput = UpdateInput;
        r.LocalOnly = LocalOnly;
        PostInputRecord(r);
        return;
    }
    Value = OutputValue = aValue;
    // Without this the pending value stays the old one, and the next ProcessInput starts from it
    // again instead of from aValue.
    if (UpdateInput) NextValue = aValue;
    StoreTallyOutput(LocalOnly);
    Changes &= static_cast<uint16_t>(~chExternal);
}

int32_t tRTControl::ResponseLUTIndex(bool useCurrent, float aValue) const {
    const tResponseLUT* table = useCurrent ? CurrentResponseLUT : (Lib ? Lib->ResponseLUT : nullptr);
    if (!table) return 0;
    // The qualifier is needed because the member function hides the free function of the same
    // name.
    return zx::ResponseLUTIndex(*table, 255, aValue);
}

void tRTControl::SwitchAutoSafe(bool IsSafe) {
    if (IsSafe) States |= rsAutoSafe;
    else States &= static_cast<uint8_t>(~rsAutoSafe);
}

void tRTControl::SetFlashLevel(uint8_t Level) {
    // Level 0 does not take the control out of the list here; the search below keeps one that is
    // still listed from being added twice.
    FlashLevel = Level;
    auto& list = RTControls().FlashControlsList;
    if (Level != 0 && list.IndexOf(this) < 0) {
        list.Add(this);
        SetFlashListed(true);
    }
}

void tRTControl::SetFlashing(bool On) { SetFlashLevel(On ? 16 : 0); }

// ---- Auto-null and crossfade ----

tAutoNulls::tAutoNulls() : tPXList<tAutoNullRec>(16, "AutoNulls") {}

void tAutoNulls::FreeRecordsOf(const tControlSet& Controls) {
    std::erase_if(FItems, [&Controls](const std::unique_ptr<tAutoNullRec>& rec) {
        if (!Controls.contains(rec->Control)) return false;
        // The control's link is cleared before the record is freed, as in FreeItem, but one pass
        // serves the whole set of controls.
        if (rec->Control->AutoNullRec == rec.get()) rec->Control->AutoNullRec = nullptr;
        return true;
    });
}

// Frees a record and breaks the control's link to it, so that no control points to a freed record.
// The link is cleared only if it still names this record. Null is accepted and ignored.
void tAutoNulls::FreeItem(tAutoNullRec* Item) {
    if (!Item) return;
    if (Item->Control && Item->Control->AutoNullRec == Item) Item->Control->AutoNullRec = nullptr;
    tPXList<tAutoNullRec>::FreeItem(Item);
}

// Builds the step table of a ramp from lev1 to lev2 over xsteps, in units of four ticks or time
// code counts, and replaces the control's earlier record. Each change of level closes the current
// step with its length. With the counters starting at 0, levels 10 to 12 over 5 give step 0 as
// level 10 for 3 units and step 1 as level 12, the end level replacing the 11 reached on the way.
tAutoNullRec* tAutoNulls::Generated(tRTControl* aControl, uint8_t lev1, int32_t xsteps, uint8_t lev2) {
    if (aControl->AutoNullRec) FreeItem(aControl->AutoNullRec);
    auto rec = std::make_unique<tAutoNullRec>();
    rec->Control = aControl;
    rec->Steps[0] = {0, lev1};
    // A ramp of no length still takes one frame; walked backwards it would give a
    // negative first gap.
    xsteps = std::max<int32_t>(xsteps, 1);
    tAutoNullRec& r = *rec;
    // While walking, NextStepTime serves as the x of the last change; both callers set it to a
    // real time afterwards. The bound on nSteps keeps index nSteps + 1, written below, under
    // MaxSteps; a ramp that reaches it covers the rest in one step.
    WalkLine(1, lev1, xsteps, lev2, [&r](int32_t x, int32_t y) {
        if (y == r.Steps[r.nSteps].Level || r.nSteps + 2 >= tAutoNullRec::MaxSteps) return;
        r.Steps[r.nSteps].Delta = x - r.NextStepTime;
        r.NextStepTime = x;
        ++r.nSteps;
        r.Steps[r.nSteps].Level = static_cast<uint8_t>(y);
    });
    r.Steps[r.nSteps] = {0, lev2};
    // One entry past the last step, because Play advances iStep to nSteps + 1 and then still reads
    // a level there.
    r.Steps[r.nSteps + 1].Level = lev2;
    tAutoNullRec* result = rec.get();
    Add(std::move(rec));
    aControl->AutoNullRec = result;
    return result;
}

// Makes the ramp from the control's Value to where the automation will be at t2, or to NullPoint
// with relative trim. A control without a response table gets no ramp.
void tAutoNulls::Generate_AutoNull(tRTControl* aControl, int32_t t1, int32_t t2) {
    if (!aControl || !aControl->Lib || !aControl->Lib->ResponseLUT) return;
    auto& g = RTControls();
    const auto lev1 = static_cast<uint8_t>(aControl->ResponseLUTIndex(false, aControl->Value));
    uint8_t target;
    if (g.Options.RelativeTrim && aControl->RelTrim()) {
        target = static_cast<uint8_t>(aControl->ResponseLUTIndex(false, aControl->NullPoint));
    } else {
        target = static_cast<uint8_t>(aControl->ResponseLUTIndex(false, aControl->DBValue));
        // The automation value the control will have at t2.
        auto take = [&](const tEvent* e) {
            if (!(e->EventData.Flags & efModeEvent) && e->EventData.Controller == aControl)
                target = static_cast<uint8_t>(aControl->ResponseLUTIndex(false, e->EventData.Value));
        };
        // Starts from the automation value of now and lets each later event of this control up to
        // t2 overwrite it, so the last one counts. Mode events are passed over, since their value
        // holds modes. When t1 equals t2 neither loop runs.
        const tEvent* e = AutomationServices().Events.NextEvent;
        if (t2 > t1) {
            for (; e && e->Timecode <= t2; e = e->next) take(e);
        } else if (t2 < t1) {
            for (; e && e->Timecode >= t2; e = e->prev) take(e);
        }
    }
    const int64_t span = t1 == t2 ? int64_t(g.AutoNullPeriod) : std::llabs(int64_t(t2) - int64_t(t1));
    // One unit of the ramp is 4 time counts, and Play multiplies back: a period of 100 gives 25
    // units.
    const auto xsteps = static_cast<int32_t>(std::min<int64_t>(span / 4, INT32_MAX));
    tAutoNullRec* rec = Generated(aControl, lev1, xsteps, target);
    // From here on this is the time at which the next step is due, so the first one is due
    // immediately.
    rec->NextStepTime = t1;
}

void tAutoNulls::Generate_CrossFade(tRTControl* aControl, int32_t WaitTime, float aValue2, int32_t FadeTime) {
    if (!aControl || !aControl->Lib || !aControl->Lib->ResponseLUT) return;
    if (aControl->AutoNullRec) FreeItem(aControl->AutoNullRec);
    const double fps = FramesPerSecond();
    const auto lev2 = static_cast<uint8_t>(aControl->ResponseLUTIndex(false, aValue2));
    // Converts frames to a scale of 25 per second and then to units of four, rounding down: 60
    // frames at 30 per second become 50, then 12. A result of 0 is raised to 1 by Generated.
    const int32_t xsteps = RoundTime(std::max(FadeTime, 4) * 25.0 / fps) / 4;
    tAutoNullRec* rec =
        Generated(aControl, static_cast<uint8_t>(aControl->ResponseLUTIndex(false, aControl->Value)), xsteps, lev2);
    // Play's tick branch advances to the next step before it sends a level, so the first due time
    // must include the length of step 0: a wait of 50 and a Delta of 3 start the fade 62 ticks
    // from now. The sum is made in 64 bits and then wrapped to the width of NextStepTime.
    const int64_t start = int64_t(RoundTime(WaitTime * 25.0 / fps)) + Shared().ConsoleTickCounter.load() +
                          int64_t(rec->Steps[0].Delta) * 4;
    rec->NextStepTime = static_cast<int32_t>(static_cast<uint32_t>(start));
    rec->CrossFading = true;
}

std::vector<tAutoNullRec*> tAutoNulls::Records() const {
    std::vector<tAutoNullRec*> records;
    for (tAutoNullRec* rec : *this) records.push_back(rec);
    return records;
}

// Sends the steps that have become due and afterwards ends the finished ramps. A control in
// nulling follows the time code while the transport plays; otherwise its record follows the tick
// counter, as a crossfade does.
void tAutoNulls::Play() {
    const auto& t = TransportState();
    const int64_t tick = Shared().ConsoleTickCounter.load();
    const int32_t timecode = t.Timecode;
    const bool playing = t.Playing;
    const bool reverse = t.Reverse();

    // Records are neither added nor removed by the inputs below, but a copy keeps the
    // walk safe whatever a control's input does.
    const std::vector<tAutoNullRec*> records = Records();
    for (tAutoNullRec* rec : records) {
        // An input sent for an earlier record may have freed this one. The pointer is only
        // compared here, so the test works on a record that is gone.
        if (IndexOf(rec) < 0) continue;
        tRTControl* c = rec->Control;
        const tResponseLUT& table = *c->Lib->ResponseLUT;
        if (c->AutoMode == amNulling && playing) {
            // Follows the time code.
            while (rec->iStep <= rec->nSteps &&
                   (reverse ? rec->NextStepTime >= timecode : rec->NextStepTime <= timecode)) {
                // After a jump in the time code the loop catches up, sending each passed step with
                // its own time; in reverse the due times run downwards.
                const tAutoNullStep& s = rec->Steps[rec->iStep];
                c->NonSurfaceInput(rec->NextStepTime, table[s.Level]);
                rec->NextStepTime = AddTime(rec->NextStepTime, (reverse ? -4 : 4) * int64_t(s.Delta));
                ++rec->iStep;
            }
        } else if (int64_t(rec->NextStepTime) <= tick) {
            // Follows the tick count.
            while (rec->iStep <= rec->nSteps && int64_t(rec->NextStepTime) <= tick) {
                // Here the steps missed since the last call are skipped, and only the level
                // finally reached is sent, once. This may read the extra entry behind the last
                // step.
                ++rec->iStep;
                rec->NextStepTime = AddTime(rec->NextStepTime, 4 * int64_t(rec->Steps[rec->iStep].Delta));
            }
            c->Changes &= static_cast<uint16_t>(~chLocalOnly);
            c->NonSurfaceInput(timecode, table[rec->Steps[rec->iStep].Level]);
            if (rec->CrossFading) c->Changes |= chStepped;
        }
    }

    for (tAutoNullRec* rec : records) {
        if (IndexOf(rec) < 0 || rec->iStep <= rec->nSteps) continue;
        tRTControl* c = rec->Control;
        if (c->AutoMode == amNulling) {
            c->ModeInput(c->EndNullingMode);
            // ModeInput has only noted the new mode. When ChangeMode runs for it, it takes Value
            // as the new automation value unless relative trim applies, so Value is set to the
            // exact end of the ramp first.
            c->Value = (*c->Lib->ResponseLUT)[rec->Steps[rec->nSteps].Level];
        }
        FreeItem(rec);
    }
}

// Ends each crossfade at once by sending its final level, so the control lands where the fade was
// heading; auto-null records carry on.
void tAutoNulls::CancelCrossfade() {
    const int32_t timecode = TransportState().Timecode;
    const std::vector<tAutoNullRec*> records = Records();
    for (tAutoNullRec* rec : records) {
        if (!rec->CrossFading || IndexOf(rec) < 0) continue;
        tRTControl* c = rec->Control;
        c->NonSurfaceInput(timecode, (*c->Lib->ResponseLUT)[rec->Steps[rec->nSteps].Level]);
        c->Changes |= chStepped;
        FreeItem(rec);
    }
}

// ---- Record queues ----

namespace {

// The control of a queued record.
const tRTControl* RecordControl(const uint8_t* E) {
    // The queue hands out raw bytes, so the record is copied into a proper object instead of being
    // read through a cast pointer.
    tInputRecord r;
    std::memcpy(&r, E, sizeof r);
    return r.Control;
}
const tRTControl* OutputControl(const uint8_t* E) {
    tAutomationOutputRec r;
    std::memcpy(&r, E, sizeof r);
    return r.EventData.Controller;
}

} // namespace

tInputRecordFiFo::tInputRecordFiFo(int32_t Entries)
    : tFiFo(sizeof(tInputRecord), FiFoBufferSize(Entries, sizeof(tInputRecord))) {}

// Entries without a control are passed over. E must have room for a whole tInputRecord and is left
// untouched when the result is false.
bool tInputRecordFiFo::Retrieve(void* E) {
    std::lock_guard guard(Lock);
    tInputRecord r;
    while (RetrieveLocked(&r))
        if (r.Control) {
            std::memcpy(E, &r, sizeof r);
            return true;
        }
    return false;
}

void tInputRecordFiFo::FilterOut(const tRTControl* P) {
    std::lock_guard guard(Lock);
    RemoveLocked([P](const uint8_t* E) { return RecordControl(E) == P; });
}

// Membership is a mark on each control, which makes contains() a single test however many controls
// there are. Two sets alive at once must not share a control, as the end of one would unmark it
// for the other. The span is not copied: the array and the controls must outlive the set. A
// control listed twice does no harm.
tControlSet::tControlSet(std::span<tRTControl* const> Controls) : FControls(Controls) {
    for (tRTControl* c : FControls) c->SetInControlSet(true);
}

tControlSet::~tControlSet() {
    for (tRTControl* c : FControls) c->SetInControlSet(false);
}

bool tControlSet::contains(const tRTControl* C) const { return C && C->InControlSet(); }

// One locked pass serves all controls of the set, where the version above needs a pass for each
// control.
void tInputRecordFiFo::FilterOut(const tControlSet& Controls) {
    std::lock_guard guard(Lock);
    RemoveLocked([&Controls](const uint8_t* E) {
        const tRTControl* c = RecordControl(E);
        return c && Controls.contains(c);
    });
}

void tControlFiFo::FilterOut(const tControlSet& Controls) {
    std::lock_guard guard(Lock);
    RemoveLocked([&Controls](const uint8_t* E) {
        tRTControl* c = Entry(E);
        return c && Controls.contains(c);
    });
}

void tFlashControlsList::Remove(const tControlSet& Controls) {
    std::erase_if(FItems, [&Controls](tRTControl* c) { return Controls.contains(c); });
}

tAutomationOutputFiFo::tAutomationOutputFiFo(int32_t Entries)
    : tFiFo(sizeof(tAutomationOutputRec), FiFoBufferSize(Entries, sizeof(tAutomationOutputRec))) {}

bool tAutomationOutputFiFo::Retrieve(void* E) {
    std::lock_guard guard(Lock);
    tAutomationOutputRec r;
    while (RetrieveLocked(&r))
        if (r.EventData.Controller) {
            std::memcpy(E, &r, sizeof r);
            return true;
        }
    return false;
}

void tAutomationOutputFiFo::FilterOut(const tRTControl* P) {
    std::lock_guard guard(Lock);
    RemoveLocked([P](const uint8_t* E) { return OutputControl(E) == P; });
}

void tAutomationOutputFiFo::FilterOut(const tControlSet& Controls) {
    std::lock_guard guard(Lock);
    RemoveLocked([&Controls](const uint8_t* E) {
        const tRTControl* c = OutputControl(E);
        return c && Controls.contains(c);
    });
}

// Takes many controls out of the queues and lists together, ahead of freeing them. Their
// destructors then find no marks and no auto-null record, and each is spared its own pass over the
// queues. The controls must still be alive.
void ForgetControls(std::span<tRTControl* const> Controls) {
    if (!gRTAlive || Controls.empty()) return;
    auto& g = RTControls();
    // The marks go first: a control queued from now on (from any thread) is marked again
    // and filtered by its own destructor.
    // The controls lie apart in the store: each is asked for ahead, and one without a mark is
    // only read (a write to every control, or a set of all of them to mark and clear, costs a
    // pass over them all; a locked exchange on each would wait for each in turn). The few that
    // carried a mark are the ones a queue or the flashing list can hold: the lists are filtered
    // with them.
    constexpr size_t Ahead = 64;
    constexpr size_t FewMarked = 4096;
    std::array<tRTControl*, FewMarked> marked;
    size_t nMarked = 0;
    bool queued = false, flashing = false;
    for (size_t i = 0; i < Controls.size(); ++i) {
        if (i + Ahead < Controls.size()) __builtin_prefetch(&Controls[i + Ahead]->FMaybeQueued, 1);
        tRTControl* c = Controls[i];
        const bool wasQueued = c->FMaybeQueued.load(std::memory_order_relaxed) && c->FMaybeQueued.exchange(false);
        const bool wasFlashing = c->FlashListed();
        if (!wasQueued && !wasFlashing) continue;
        c->SetFlashListed(false);
        queued = queued || wasQueued;
        flashing = flashing || wasFlashing;
        if (nMarked < FewMarked) marked[nMarked] = c;
        // Counts on beyond the array on purpose: with 5000 marked only 4096 are kept, and the
        // larger count makes the set below fall back to all controls.
        ++nMarked;
    }
    // The auto-null records are found by their controls, marked or not: while any runs, and
    // where more were marked than are kept aside, the set holds every control.
    const bool every = nMarked > FewMarked || g.AutoNulls.Count() > 0;
    if (!every && nMarked == 0) return;
    const tControlSet set(every ? Controls : std::span<tRTControl* const>(marked.data(), nMarked));
    if (g.AutoNulls.Count() > 0) g.AutoNulls.FreeRecordsOf(set);
    if (flashing) g.FlashControlsList.Remove(set);
    if (queued) {
        g.InputQueue.FilterOut(set);
        g.FaderTallyQueue.FilterOut(set);
        g.TallyQueue.FilterOut(set);
        g.InputRecords.FilterOut(set);
        g.AutomationOutputQueue.FilterOut(set);
    }
}

// Takes one number from each of five queues and two lists that can refer to a control, so that two
// results can be compared. Outside the lifetime of the state it returns an empty stamp.
tListingsStamp ListingsNow() {
    if (!gRTAlive) return {};
    const auto& g = RTControls();
    return {{g.InputQueue.Stores(), g.FaderTallyQueue.Stores(), g.TallyQueue.Stores(), g.InputRecords.Stores(),
             g.AutomationOutputQueue.Stores(), g.FlashControlsList.ChangeStamp(), g.AutoNulls.ChangeStamp()}};
}

// Goes the opposite way to ForgetControls: it starts from what is listed and asks Goes about each
// entry, so the cost follows the length of the queues and not the number of controls. A control
// may be asked about, and collected, more than once; marking it twice changes nothing. Goes
// receives the control itself, so listed controls must still be alive.
void ForgetListedControlsIf(const std::function<bool(const tRTControl&)>& Goes) {
    if (!gRTAlive) return;
    auto& g = RTControls();
    std::vector<tRTControl*> going;
    auto take = [&](const tRTControl* C) {
        if (C && Goes(*C)) going.push_back(const_cast<tRTControl*>(C));
    };
    auto pointer = [&](const uint8_t* E) {
        const tRTControl* c;
        std::memcpy(&c, E, sizeof c);
        take(c);
    };
    g.InputQueue.ForEachElement(pointer);
    g.FaderTallyQueue.ForEachElement(pointer);
    g.TallyQueue.ForEachElement(pointer);
    g.InputRecords.ForEachElement([&](const uint8_t* E) { take(RecordControl(E)); });
    g.AutomationOutputQueue.ForEachElement([&](const uint8_t* E) { take(OutputControl(E)); });
    for (const tRTControl* c : g.FlashControlsList) take(c);
    for (const tAutoNullRec* rec : g.AutoNulls) take(rec->Control);
    if (going.empty()) return;
    // The marks go first, as in ForgetControls: one queued from now on is marked again.
    for (tRTControl* c : going) {
        c->FMaybeQueued.store(false, std::memory_order_release);
        c->SetFlashListed(false);
    }
    const tControlSet set(going);
    if (g.AutoNulls.Count() > 0) g.AutoNulls.FreeRecordsOf(set);
    g.FlashControlsList.Remove(set);
    g.InputQueue.FilterOut(set);
    g.FaderTallyQueue.FilterOut(set);
    g.TallyQueue.FilterOut(set);
    g.InputRecords.FilterOut(set);
    g.AutomationOutputQueue.FilterOut(set);
}

// Clears the marks without looking into the queues. The caller must know that none of these
// controls is listed anywhere, because their destructors will then skip the filtering and a
// remaining entry would point to freed memory.
void ClearQueueMarks(std::span<tRTControl* const> Controls) noexcept {
    if (!gRTAlive) return;
    for (tRTControl* c : Controls) {
        if (c->FMaybeQueued.load(std::memory_order_relaxed)) c->FMaybeQueued.exchange(false);
        if (c->FlashListed()) c->SetFlashListed(false);
    }
}

// ---- Unit state ----

tRTControlsGlobals::tRTControlsGlobals(const tRTQueueSizes& Sizes)
    : QueueSizes(Sizes),
      InputQueue(Sizes.Input),
      InputRecords(Sizes.InputRecords),
      FaderTallyQueue(Sizes.FaderTally),
      TallyQueue(Sizes.Tally),
      AutomationOutputQueue(Sizes.AutomationOutput),
      MainThread(std::this_thread::get_id()) {
    FlashControlsList.AutoFree = false;
    // Start-up: the console record is still empty.
    ApplyOptionsTo(*this, 0, 0);
}

// Clear goes through FreeItem, which resets each control's AutoNullRec; the list's own destructor
// frees the records without that, leaving controls that live longer with a link to freed memory.
tRTControlsGlobals::~tRTControlsGlobals() { AutoNulls.Clear(); }

// Swaps the large buffers in and empties them, as entries of the old state must not reach the new
// one. The sizes are swapped along, so that the next reset compares against what this state really
// holds.
void tRTControlsGlobals::TakeQueues(tRTControlsGlobals& Old) {
    std::swap(QueueSizes, Old.QueueSizes);
    InputQueue.Swap(Old.InputQueue);
    InputRecords.Swap(Old.InputRecords);
    FaderTallyQueue.Swap(Old.FaderTallyQueue);
    TallyQueue.Swap(Old.TallyQueue);
    AutomationOutputQueue.Swap(Old.AutomationOutputQueue);
    for (tFiFo* q : std::initializer_list<tFiFo*>{&InputQueue, &InputRecords, &FaderTallyQueue, &TallyQueue,
                                                  &AutomationOutputQueue})
        q->Clear();
}

tRTControlsGlobals& RTControls() { return *Holder().P; }

void ResetRTControls(const tRTQueueSizes& Sizes) {
    // Every test resets the unit: allocating and clearing megabytes of queues each time would
    // cost more than many a test.
    tRTControlsGlobals& old = *Holder().P;
    // With unchanged sizes the new state is made with queues of one entry, which then change
    // places with the old large ones.
    const bool keep = old.QueueSizes == Sizes;
    auto fresh = std::make_unique<tRTControlsGlobals>(
        keep ? tRTQueueSizes{.Input = 1, .InputRecords = 1, .FaderTally = 1, .Tally = 1, .AutomationOutput = 1} : Sizes);
    if (keep) fresh->TakeQueues(old);
    // The new state is in place before the old one is destroyed, so code run by that destruction
    // finds a valid state through RTControls(). The thread that resets becomes the main thread, as
    // the constructor records it.
    Holder().P.swap(fresh);
    fresh.reset();
}

// Returns the previous handler, so that a caller can put it back later.
TRTSendMessage SetRTSendMessage(TRTSendMessage Handler) {
    std::swap(RTControls().SendMessage, Handler);
    RTControls().SendUnregisteredLogged = false;
    return Handler;
}

void SetRTMainThread() { RTControls().MainThread = std::this_thread::get_id(); }

bool OnRTMainThread() { return RTControls().MainThread.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

// Drains both ways in. Called from another thread it only asks the main thread to do so.
void ProcessInputQueue() {
    if (!OnRTMainThread()) {
        PostMessageOnce(rqInputQueueFull, 0);
        return;
    }
    auto& g = RTControls();
    // A drain is under way: a queue that fills from now on may ask again.
    ClearMessageOnce(rqInputQueueFull);
    ProcessQueuedControls(g);
    // Only the records there now, so that busy link threads cannot keep the main thread here.
    for (int32_t n = g.InputRecords.Count(); n > 0; --n) {
        tInputRecord r;
        // Fewer records than counted may come out, since Retrieve passes over entries without a
        // control.
        if (!g.InputRecords.Retrieve(r)) break;
        ApplyRecord(r);
        // Done after each record, not once at the end: two values for the same control would
        // otherwise overwrite each other in NextValue, and only the second would be processed and
        // recorded.
        ProcessQueuedControls(g);
    }
}

// Does the same as the control's own SurfaceInput but reports whether the input found room: false
// means that it was counted and logged as lost after the retries.
bool QueueSurfaceInput(tRTControl& Control, int32_t Timecode, float aValue) {
    if (OnRTMainThread()) {
        Control.SurfaceInput(Timecode, aValue);
        return true;
    }
    return PostInputRecord(MakeRecord(&Control, tInputKind::Surface, Timecode, aValue));
}

bool QueueNonSurfaceInput(tRTControl& Control, int32_t Timecode, float aValue) {
    if (OnRTMainThread()) {
        Control.NonSurfaceInput(Timecode, aValue);
        return true;
    }
    return PostInputRecord(MakeRecord(&Control, tInputKind::NonSurface, Timecode, aValue));
}

bool QueueDBInput(tRTControl& Control, int32_t Timecode, float aValue) {
    if (OnRTMainThread()) {
        Control.DBInput(Timecode, aValue);
        return true;
    }
    return PostInputRecord(MakeRecord(&Control, tInputKind::DB, Timecode, aValue));
}

bool QueueModeInput(tRTControl& Control, uint8_t NewMode) {
    if (OnRTMainThread()) {
        Control.ModeInput(NewMode);
        return true;
    }
    tInputRecord r = MakeRecord(&Control, tInputKind::Mode);
    r.Mode = NewMode;
    return PostInputRecord(r);
}

void SendDebugText(const std::string& Text) {
    if (OnRTMainThread()) {
        // The message carries the address of this local text. That works because the send returns
        // only after the handler has run; a handler that needs the text later must copy it.
        tShortString<255> s(Text);
        SendToMainWindow(umDebugText, 0, reinterpret_cast<intptr_t>(&s));
        return;
    }
    // The text is captured by value, as the caller's string may be gone when the main thread runs
    // this; there the call takes the branch above.
    MainThreadQueue().Post([Text] { SendDebugText(Text); });
}

void SetNewSessionFlag(uint8_t Flag) { RTControls().NewSessionFlag = Flag; }

void ApplyAutomationOptions(uint16_t AutoNullPeriod, uint16_t AutomationOptions) {
    ApplyOptionsTo(RTControls(), AutoNullPeriod, AutomationOptions);
}

void ApplyAutomationOptions(const tConsoleRec& Rec) { ApplyAutomationOptions(Rec.AutoNullPeriod, Rec.AutomationOptions); }

void ApplyAutomationOptions() { ApplyAutomationOptions(ConsoleMapGlobals().ConsoleRec); }

// Reads the entry that ApplyOptionsTo sets from the trim options. New controls start with it as
// their EndNullingMode until a change to play or ready replaces it.
uint8_t DefaultEndNullingMode() { return RTControls().AutoButtonNextMode[abPlay][amNulling - 1]; }

// Exists for its initialiser, which registers the reset during program start; nothing needs to
// read the value.
[[maybe_unused]] const bool RTControlsResetRegistered = RegisterUnitReset("RTControls", [] { ResetRTControls(); });

} // namespace zx
