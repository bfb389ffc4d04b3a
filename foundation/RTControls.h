#pragma once
// The real-time control base under every console control: inputs from surfaces, screens,
// engine and automation; the queues between threads; automation modes, auto-null and
// crossfade; tallies.
//
// Threads: the main thread owns the controls. An input operation called on any other
// thread (a link thread) never touches the control: it becomes a (control, input) record
// in a locked queue that ProcessInputQueue replays on the main thread, in order.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/FiFo.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/PXLists.h"
#include "foundation/ResponseCurves.h"

namespace zx {

class tRTControl;
struct tAutoNullRec;
struct tConsoleRec;

// Controls about to be freed together (a whole console), as the queues and lists ask about
// them: while the set lives each of them carries a mark, so that a question costs one look at
// the control asked about, however many controls go and however long the queues are (every
// pointer a queue or list holds is a live control: a freed one takes itself out). One set at
// a time, on the main thread.
class tControlSet {
public:
    explicit tControlSet(std::span<tRTControl* const> Controls);
    ~tControlSet();
    tControlSet(const tControlSet&) = delete;
    tControlSet& operator=(const tControlSet&) = delete;
    bool contains(const tRTControl* C) const;

private:
    std::span<tRTControl* const> FControls;
};

// ---- Automation modes ----

inline constexpr uint8_t amPermanent = 0;   // not automatable
inline constexpr uint8_t amOff = 1;
inline constexpr uint8_t amPlay = 2;
inline constexpr uint8_t amReady = 3;
inline constexpr uint8_t amWrite = 4;
inline constexpr uint8_t amRecord = 5;
inline constexpr uint8_t amNulling = 6;     // moving back to the automation value

// Bits of tRTControl::States (bits 4 and 5 are the control base's own, bits 6 and 7 the
// OSC meter request and the rack tallying).
inline constexpr uint8_t rsTouched = 0x01;
inline constexpr uint8_t rsAutoSafe = 0x02;
inline constexpr uint8_t rsRelTrim = 0x04;
inline constexpr uint8_t rsAutoNull = 0x08;

// Bits of tRTControl::Changes.
inline constexpr uint16_t chValue = 0x0001;       // value changed
inline constexpr uint16_t chDBValue = 0x0002;     // automation value changed
inline constexpr uint16_t chMode = 0x0004;        // automation mode change pending
inline constexpr uint16_t chExternal = 0x0008;    // external control input; cleared by SetOutputValue
inline constexpr uint16_t chEdited4 = 0x0010;     // counts as a value change when recording
inline constexpr uint16_t chNetwork = 0x0100;     // came from a console-network peer
inline constexpr uint16_t chStepped = 0x0200;     // set by an auto-null or crossfade step
inline constexpr uint16_t chEdited10 = 0x0400;    // counts as a value change when recording
inline constexpr uint16_t chLocalOnly = 0x0800;   // not mirrored, not passed to the macro editors

// Bits of AutomationOptions in the console record.
inline constexpr uint16_t aoReverseRecording = 0x0020;
inline constexpr uint16_t aoOptionB6 = 0x0040;
inline constexpr uint16_t aoRelativeTrim = 0x0080;
inline constexpr uint16_t aoAutoNullOnRelease = 0x0100;
inline constexpr uint16_t aoAutoNullOnMode = 0x0200;

// Messages to the main window.
inline constexpr uint32_t umRequest = 1297;        // WParam: the request code
inline constexpr uint32_t umDebugText = 2279;      // LParam: a tShortString<255>*
inline constexpr uint8_t rqInputQueueFull = 129;
inline constexpr uint8_t rqTallyQueueFull = 130;
inline constexpr uint8_t rqAutomationQueueFull = 131;

// Automation buttons.
inline constexpr int abRecord = 0;
inline constexpr int abPlay = 1;
// Lamp states.
inline constexpr uint8_t lampOff = 0;
inline constexpr uint8_t lampLit = 1;
inline constexpr uint8_t lampFlashing = 3;

// ---- Tallies ----

inline constexpr uint8_t tkObject = 0;     // an on-screen or surface object
inline constexpr uint8_t tkHardware = 1;   // a hardware object known by its IDs

struct tTallyItem {
    uint8_t Kind = tkObject;
    tTallyObject* Object = nullptr;   // kind 0; not owned
    uint8_t ObjectID = 0;             // kind 1
    uint8_t ObjectType = 0;
    uint8_t Surface = 0;
};

// Everything that shows a control.
class tTallyList : public tPXList<tTallyItem> {
public:
    tTallyList();

    // Adds an object item unless the object is listed already.
    void AddObject(tTallyObject* anObject);
    // Removes the first object item of the object.
    void RemoveObject(const tTallyObject* anObject);
    // Appends a hardware item (no duplicate check).
    void AddHardware(uint8_t nWS, uint8_t aType, uint8_t anID);
    // Removes the first hardware item with these three bytes.
    void RemoveHardware(uint8_t nWS, uint8_t aType, uint8_t anID);
    bool HasSurfaceFader() const;

private:
    // Counts the lists alive (copies too).
    struct tAlive {
        tAlive() noexcept;
        tAlive(const tAlive&) noexcept;
        tAlive& operator=(const tAlive&) noexcept { return *this; }
        ~tAlive();
    } FAlive;
};

// Tally lists alive in the process: while none is, no control holds one, and a walk freeing
// millions of controls need not look at each one's (their second cache line).
int64_t TallyListsAlive() noexcept;

// A control's tally list, made on its first use: most controls are never shown anywhere,
// and a whole console holds millions of them. An unmade list counts as empty.
class tTallyListRef {
public:
    tTallyList* operator->() const { return &List(); }
    tTallyList& operator*() const { return List(); }
    tTallyList& List() const {
        if (!FList) FList = std::make_unique<tTallyList>();
        return *FList;
    }
    // True once the list is made.
    explicit operator bool() const { return FList != nullptr; }
    void reset() { FList.reset(); }

private:
    mutable std::unique_ptr<tTallyList> FList;
};

// ---- The control ----

class tRTControl {
public:
    explicit tRTControl(tControllerLibrary* aLibrary);
    // The same with the end-nulling mode read once by a caller that makes many controls.
    tRTControl(tControllerLibrary* aLibrary, uint8_t aEndNullingMode);
    virtual ~tRTControl();
    tRTControl(const tRTControl&) = delete;
    tRTControl& operator=(const tRTControl&) = delete;

    // The fields are ordered so that none leaves a hole and the last one ends 4 bytes past
    // a pointer: a controller's own fields fill the rest of its 128 bytes (Controller.h).
    // The first cache line holds all that the walks over every controller read (a snapshot
    // taken or recalled, the user's values, the marks of a console that goes): the ID, the
    // definition, the modes, States and the queued mark, the auto-null record and the values.
    // The rest, read when a controller changes, shares the second with the controller's own.
    tControlID ID;
    uint8_t TouchedAutoMode = amOff;
    uint16_t Changes = 0;
    tControllerLibrary* Lib = nullptr;   // not owned
    uint8_t AutoMode = amOff, NextAutoMode = amOff, PrevAutoMode = 0, EndNullingMode = amPlay;
    uint8_t DisplayStyle = 0, FlashLevel = 0;
    uint8_t States = 0;

private:
    // Declared here to fill the first line's last byte (see MaybeQueued).
    std::atomic<bool> FMaybeQueued{false};

public:
    tAutoNullRec* AutoNullRec = nullptr;   // owned by the auto-null list
    float Value = 0, NextValue = 0, DBValue = 0, NextDBValue = 0, PrevOutputValue = 0, OutputValue = 0;
    tTallyListRef Tallys;
    pResponseSeed CurrentResponseSeed = nullptr;
    pResponseLUT CurrentResponseLUT = nullptr;
    int16_t AutoChannel = -1;
    int16_t EventIndex = -1;
    float NullPoint = 0;
    int32_t InputTime = 0;

    // Virtual operations in their original order. The input operations (StoreInput to
    // DBInput), StoreTallyOutput and SetOutputValue may be called on any thread: off the
    // main thread they only queue a record, replayed later through the same virtual call
    // on the main thread. An override of one of them must pass an off-main-thread call
    // straight to the base and touch nothing itself (see OnRTMainThread). The rest run on
    // the main thread only.
    virtual void StoreInput();
    virtual void ModeInput(uint8_t NewMode);
    virtual void SurfaceInput(int32_t Timecode, float aValue);
    virtual void NonSurfaceInput(int32_t Timecode, float aValue);
    virtual void DirectInput(int32_t Timecode, float aValue);
    virtual void DBInput(int32_t Timecode, float aValue);
    virtual void ProcessInput();
    virtual void ChangeMode(uint8_t NewMode);
    virtual void ProcessOutput();
    virtual void StoreTallyOutput(bool LocalOnly);
    virtual void StoreDBOutput(int32_t aTime, uint8_t Flag, float aValue);
    virtual void SetOutputValue(bool UpdateInput, bool LocalOnly, float aValue);

    // Nearest position 0..255 of aValue in the current table (useCurrent) or the
    // definition's; 0 without a table or when its first and last entries are equal.
    int32_t ResponseLUTIndex(bool useCurrent, float aValue) const;

    bool Touched() const { return States & rsTouched; }
    bool AutoSafe() const { return States & rsAutoSafe; }
    bool RelTrim() const { return States & rsRelTrim; }
    void SwitchAutoSafe(bool IsSafe);

    // A non-zero level puts the control into the flashing list.
    void SetFlashLevel(uint8_t Level);
    void SetFlashing(bool On);

    // Whether the control may still sit in one of the unit's queues: set before every
    // store (from any thread), cleared only when ForgetControls (or ForgetListedControlsIf)
    // has filtered the queues, or the caller knows none to hold it (ClearQueueMarks).
    // A control that is surely in none is freed without a walk through the queues.
    bool MaybeQueued() const { return FMaybeQueued.load(std::memory_order_acquire); }
    void NoteQueued() { FMaybeQueued.store(true, std::memory_order_release); }

private:
    void QueueTallies();

    // Two bits of States the other bits' users never touch; like them, set and cleared on
    // the main thread only.
    static constexpr uint8_t rsFlashListed = 0x10;    // in "FlashControlsList"
    static constexpr uint8_t rsInControlSet = 0x20;   // a member of the living tControlSet
    bool FlashListed() const { return States & rsFlashListed; }
    bool InControlSet() const { return States & rsInControlSet; }
    void SetFlashListed(bool On) { SetStateBit(rsFlashListed, On); }
    void SetInControlSet(bool On) { SetStateBit(rsInControlSet, On); }
    void SetStateBit(uint8_t Bit, bool On) { States = On ? uint8_t(States | Bit) : uint8_t(States & ~Bit); }

    friend class tControlSet;

    friend void ForgetControls(std::span<tRTControl* const> Controls);
    friend void ForgetListedControlsIf(const std::function<bool(const tRTControl&)>& Goes);
    friend void ClearQueueMarks(std::span<tRTControl* const> Controls) noexcept;
};

// Defined here so that a module making its controllers builds each without a call for it (a
// console makes millions); the definition's table is fetched once per definition.
inline tRTControl::tRTControl(tControllerLibrary* aLibrary, uint8_t aEndNullingMode) : Lib(aLibrary) {
    EndNullingMode = aEndNullingMode;
    TouchedAutoMode = amOff;
    if (!Lib) return;
    if (Lib->ResponseSeed) {
        if (!Lib->ResponseLUT) Lib->ResponseLUT = ResponseLUTManager().GetResponseLUT(*Lib->ResponseSeed);
        CurrentResponseSeed = Lib->ResponseSeed;
        CurrentResponseLUT = Lib->ResponseLUT;
    }
    // Worked out from the definition alone and written once: a new control's lines are mostly
    // not in the cache yet, and reading a field back waits for them.
    const float v = Lib->DefaultValue;
    const uint8_t flags = Lib->AutoFlags;
    Value = NextValue = DBValue = NextDBValue = PrevOutputValue = OutputValue = v;
    NullPoint = (flags & 0x20) ? -10.0f : v;
    AutoMode = NextAutoMode = (flags & 0x01) ? amPermanent : amOff;
    States = static_cast<uint8_t>(((flags & 0x20) ? rsRelTrim : 0) | ((flags & 0x40) ? rsAutoNull : 0));
}

// ---- Auto-null and crossfade ----

// One step: the level (a position in the control's response table) and the time to the
// next step in frames. Gaps of more than 255 frames are kept whole.
struct tAutoNullStep {
    int32_t Delta = 0;
    uint8_t Level = 0;
};

struct tAutoNullRec {
    static constexpr int32_t MaxSteps = 257;

    tRTControl* Control = nullptr;   // not owned
    int32_t NextStepTime = 0;
    bool CrossFading = false;
    uint8_t filler = 0;
    uint16_t nSteps = 0;
    uint16_t iStep = 0;
    std::array<tAutoNullStep, MaxSteps> Steps{};
};

// The running auto-null and crossfade records; owns them.
class tAutoNulls : public tPXList<tAutoNullRec> {
public:
    tAutoNulls();

    // Removes and frees the record and clears its control's reference to it.
    void FreeItem(tAutoNullRec* Item) override;

    // A record for aControl from level lev1 to lev2 over xsteps frames (at least one),
    // appended and made the control's record (a record it had before is freed).
    tAutoNullRec* Generated(tRTControl* aControl, uint8_t lev1, int32_t xsteps, uint8_t lev2);
    // Moves the control back to its automation value between time codes t1 and t2.
    void Generate_AutoNull(tRTControl* aControl, int32_t t1, int32_t t2);
    // Moves the control to aValue2 in FadeTime after WaitTime (quarter frames).
    void Generate_CrossFade(tRTControl* aControl, int32_t WaitTime, float aValue2, int32_t FadeTime);
    // One step of every record (the automation clock).
    void Play();
    // Every crossfade jumps to its end; auto-nulls stay.
    void CancelCrossfade();
    // Frees the records of the controls in one pass.
    void FreeRecordsOf(const tControlSet& Controls);

    std::string ClassName() const override { return "tAutoNulls"; }

private:
    // The records now, for walks during which records may go.
    std::vector<tAutoNullRec*> Records() const;
};

// ---- Link-thread input records ----

enum class tInputKind : uint8_t { Store, Mode, Surface, NonSurface, Direct, DB, Tally, SetOutput };

// One input made off the main thread, replayed on it.
struct tInputRecord {
    tRTControl* Control = nullptr;
    int32_t Timecode = 0;
    float Value = 0.0f;
    tInputKind Kind = tInputKind::Store;
    uint8_t Mode = 0;           // ModeInput
    bool UpdateInput = false;   // SetOutputValue
    bool LocalOnly = false;     // SetOutputValue, StoreTallyOutput
    uint8_t Reserved[12]{};
};
static_assert(sizeof(tInputRecord) == 32, "input records fill a power-of-two slot");

#pragma GCC diagnostic push
// The typed Store hides the untyped one on purpose, as in the queues of FiFo.h.
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
// Input records under the queue's lock; a freed control's records are skipped.
class tInputRecordFiFo : public tFiFo {
public:
    explicit tInputRecordFiFo(int32_t Entries);
    bool Store(const tInputRecord& R) { return tFiFo::Store(&R); }
    bool Retrieve(tInputRecord& R) { return Retrieve(static_cast<void*>(&R)); }
    bool Retrieve(void* E) override;
    void FilterOut(const tRTControl* P);
    void FilterOut(const tControlSet& Controls);
};
#pragma GCC diagnostic pop

// A queue of controls; a whole set of them can be nulled in one pass.
class tControlFiFo : public tPointerFiFo<tRTControl> {
public:
    using tPointerFiFo<tRTControl>::tPointerFiFo;
    using tPointerFiFo<tRTControl>::FilterOut;
    void FilterOut(const tControlSet& Controls);
};

// The flashing controls (not owned).
class tFlashControlsList : public tPXList<tRTControl, tRTControl*> {
public:
    tFlashControlsList() : tPXList<tRTControl, tRTControl*>(256, "FlashControlsList") {}
    // Takes the controls out in one pass.
    void Remove(const tControlSet& Controls);
};

// ---- Automation output ----

// A value or mode change for the automation recorder: the time code and the event.
struct tAutomationOutputRec {
    int32_t Timecode = 0;
    tEventData EventData;
    uint8_t Reserved[8]{};
};
static_assert(sizeof(tAutomationOutputRec) == 32, "automation records fill a power-of-two slot");

#pragma GCC diagnostic push
// The typed Store hides the untyped one on purpose, as in the queues of FiFo.h.
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
class tAutomationOutputFiFo : public tFiFo {
public:
    explicit tAutomationOutputFiFo(int32_t Entries);
    bool Store(const tAutomationOutputRec& R) { return tFiFo::Store(&R); }
    bool Retrieve(tAutomationOutputRec& R) { return Retrieve(static_cast<void*>(&R)); }
    bool Retrieve(void* E) override;
    // A freed control's records are dropped, so the recorder never sees a dead control.
    void FilterOut(const tRTControl* P);
    void FilterOut(const tControlSet& Controls);
};
#pragma GCC diagnostic pop

// ---- Unit state ----

// Synchronous message to the main window (its handler runs before the call returns).
using TRTSendMessage = std::function<void(uint32_t Msg, uintptr_t WParam, intptr_t LParam)>;

struct tRTQueueSizes {
    int32_t Input = 262144;             // controls with unprocessed input
    int32_t InputRecords = 65536;       // inputs made off the main thread
    int32_t FaderTally = 1024;
    int32_t Tally = 65536;
    int32_t AutomationOutput = 16384;   // records
    bool operator==(const tRTQueueSizes&) const = default;
};

struct tAutomationOptions {
    std::atomic<bool> RelativeTrim{false};
    std::atomic<bool> OptionB6{false};
    std::atomic<bool> AutoNullOnRelease{false};
    std::atomic<bool> AutoNullOnMode{false};
    std::atomic<bool> ReverseRecording{false};
    // Switched by the automation recorder.
    std::atomic<bool> RecordingOn{true};
};

struct tRTControlsGlobals {
    explicit tRTControlsGlobals(const tRTQueueSizes& Sizes = {});
    ~tRTControlsGlobals();
    // Takes over Old's queue buffers and sizes, emptied, in exchange for its own.
    void TakeQueues(tRTControlsGlobals& Old);

    tRTQueueSizes QueueSizes;

    tControlFiFo InputQueue;
    tInputRecordFiFo InputRecords;
    tControlFiFo FaderTallyQueue;
    tControlFiFo TallyQueue;   // read by the controller change processing
    tAutomationOutputFiFo AutomationOutputQueue;
    tFlashControlsList FlashControlsList;
    tAutoNulls AutoNulls;

    int32_t AutoNullPeriod = 0;   // quarter frames
    tAutomationOptions Options;

    // Next mode by button (record, play) and current mode 1..6.
    std::array<std::array<uint8_t, 6>, 2> AutoButtonNextMode{{{amWrite, amRecord, amRecord, amOff, amWrite, amRecord},
                                                              {amPlay, amOff, amPlay, amPlay, amNulling, amPlay}}};
    // Lamps (record, play) by mode 1..6.
    std::array<std::array<uint8_t, 2>, 6> AutoButtonLamps{{{lampOff, lampOff},
                                                           {lampOff, lampLit},
                                                           {lampFlashing, lampLit},
                                                           {lampLit, lampOff},
                                                           {lampLit, lampLit},
                                                           {lampLit, lampFlashing}}};

    // Switched by the diagnostics.
    bool DebugFlag = false;
    // 1 while a new session is being built.
    uint8_t NewSessionFlag = 0;

    // The thread that owns the controls.
    std::atomic<std::thread::id> MainThread;
    // A link thread waits this often, this long each, for room in the input records.
    int32_t LinkRetryLimit = 1000;
    std::chrono::microseconds LinkRetryWait{1000};
    // The main thread asks the main window this often to drain a full tally queue.
    int32_t TallyRetryLimit = 8;
    // Inputs and tallies given up after the retries (each also logged).
    std::atomic<uint32_t> LostInputs{0};
    std::atomic<uint32_t> LostTallies{0};
    bool TallyLossLogged = false;

    TRTSendMessage SendMessage;
    bool SendUnregisteredLogged = false;
};

tRTControlsGlobals& RTControls();
// Fresh queues, lists and start-up options; the calling thread becomes the main thread. Queues of
// the sizes they had keep their buffers, emptied.
void ResetRTControls(const tRTQueueSizes& Sizes = {});

// The main window's synchronous message handler (null: messages are dropped, logged once).
// Returns the handler before.
TRTSendMessage SetRTSendMessage(TRTSendMessage Handler);
// The calling thread owns the controls from now on.
void SetRTMainThread();
bool OnRTMainThread();

// Takes the controls out of every queue and list of the unit, one pass over each, so that
// freeing them afterwards walks none of them (a whole console goes in linear time); when none
// of them may be queued, listed or auto-nulled, nothing is walked. A control queued again
// after this is filtered out by its own destructor as usual.
void ForgetControls(std::span<tRTControl* const> Controls);

// What the unit's queues, flashing list and auto-null records were given: two equal stamps
// mean no control was listed anywhere in between (one taken off a list may change it too).
struct tListingsStamp {
    std::array<uint64_t, 7> Parts{};
    bool operator==(const tListingsStamp&) const = default;
};
tListingsStamp ListingsNow();

// Every control that a queue, the flashing list or an auto-null record holds and that Goes
// answers for leaves them all, its marks cleared: the lists' entries are read, once each, not
// the controls that go (far more of them than are listed).
void ForgetListedControlsIf(const std::function<bool(const tRTControl&)>& Goes);

// Clears the controls' queued and flashing marks without a walk, so that their destructors
// walk no list: for controls the caller knows to be on none, or takes off them itself next
// (ForgetListedControlsIf).
void ClearQueueMarks(std::span<tRTControl* const> Controls) noexcept;

// Replays the records of link-thread inputs and processes every control of the input
// queue (main thread; the main window on request 129 and the automation clock).
void ProcessInputQueue();

// Thread-safe entries for the link threads: always go through the input records.
bool QueueSurfaceInput(tRTControl& Control, int32_t Timecode, float aValue);
bool QueueNonSurfaceInput(tRTControl& Control, int32_t Timecode, float aValue);
bool QueueDBInput(tRTControl& Control, int32_t Timecode, float aValue);
bool QueueModeInput(tRTControl& Control, uint8_t NewMode);

// Message 2279 with the text (cut to 255 characters) for display and logging.
void SendDebugText(const std::string& Text);
void SetNewSessionFlag(uint8_t Flag);

// Copies the console record's auto-null period and automation options into the unit.
void ApplyAutomationOptions(uint16_t AutoNullPeriod, uint16_t AutomationOptions);
void ApplyAutomationOptions(const tConsoleRec& Rec);
// From the running console record.
void ApplyAutomationOptions();
// The mode every new control ends nulling with.
uint8_t DefaultEndNullingMode();

} // namespace zx
