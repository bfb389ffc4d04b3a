// The callback tables handed to the remote library, and the hand-over of a callback the library
// makes from a thread of its own to the main thread.
#include "external/RemoteCallbacks.h"

#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>

#include "external/RemoteDLLHub.h"
#include "external/RemoteDescriptions.h"
#include "external/RemoteRecords.h"
#include "foundation/ExternalCalls.h"
#include "foundation/LinkCalls.h"
#include "foundation/RTControls.h"
#include "platform/MainThread.h"

namespace zx {

namespace {

// Answers the remote library's callbacks by running the console's work for them on the main
// thread. The plain functions at the top match the entries of the callback tables; apart from a
// few that return constants or echo their argument, they wrap their work in OnMain or OnMainVoid.
// Those two go through RunRemoteCallOnMainThread, which calls directly when already on the main
// thread and otherwise posts the work and blocks the library's thread. The two threads share one
// tHandOver, whose state decides under its lock whether the work runs or is given up.
// FillRemoteCallbackTables writes the functions into the tables.
constexpr int32_t DefaultWaitMs = 2000;

// One call handed to the main thread: the main thread runs it only while the caller still
// waits, and the caller gives up only while it has not started.
struct tHandOver {
    // Waiting leads either to Running and then Done, set by the main thread, or to GivenUp, set by
    // the caller. Both ways out of Waiting are taken under Lock, so just one of them can happen.
    enum tState { Waiting, Running, Done, GivenUp };
    std::mutex Lock;
    std::condition_variable Changed;
    tState State = Waiting;
};

// The answer of Call on the main thread; Failure when it did not run there or raised.
template <class R, class F> R OnMain(R Failure, F&& Call) {
    // Holds Failure until the call has finished, so a hand-over that was refused or timed out
    // returns it without looking at the result of RunRemoteCallOnMainThread.
    R result = Failure;
    RunRemoteCallOnMainThread([&] {
        // The exception is caught inside the handed-over call, on the thread that runs it. The
        // posted work therefore still reaches Done and releases the library's thread, and the
        // exception does not travel out into the main thread's queue or the library.
        try {
            result = Call();
        } catch (const std::exception& E) {
            RemoteHubLog(4, std::string("Remote callback failed: ") + E.what());
            result = Failure;
        }
    });
    return result;
}
template <class F> void OnMainVoid(F&& Call) {
    // The 0 is a dummy that lets a call without a result share OnMain's waiting and exception
    // handling; it is thrown away.
    OnMain(0, [&] {
        Call();
        return 0;
    });
}

// A null reference becomes a default one, so the functions behind the callbacks can take it by
// const reference and treat it like a channel that cannot be found.
tRemoteChannelRef RefOf(tRemoteRef Ref) { return Ref ? *Ref : tRemoteChannelRef{}; }
tControlID CtlOf(tRemoteCtl Ctl) { return Ctl ? *Ctl : tControlID{}; }
// A text from the library: Length bytes at Text; nothing for a null pointer or a bad length.
std::string TextOf(const char* Text, int32_t Length) {
    // The length is tested before the cast, because a negative one would turn into a huge size_t.
    // The text is taken by its length and needs no closing zero.
    return Text && Length > 0 ? std::string(Text, static_cast<size_t>(Length)) : std::string();
}

// ---- Command table ----

float GetControllerValue(tRemoteRef Ref, tRemoteCtl Ctl) {
    // Minus infinity stands for "no value", since 0 is a value a controller can have. Ctl is
    // passed on even when null: RemoteGetControllerValue logs that case itself.
    return OnMain(-std::numeric_limits<float>::infinity(), [&] { return RemoteGetControllerValue(RefOf(Ref), Ctl); });
}
int32_t SetControllerValue(int32_t Surface, tRemoteRef Ref, tRemoteCtl Ctl, float Value) {
    return OnMain(0, [&] { return Ctl ? RemoteSetControllerValue(Surface, RefOf(Ref), *Ctl, Value) : 0; });
}
int32_t GetControllerText(tRemoteRef Ref, tRemoteCtl Ctl, tRemoteHandle Target) {
    return OnMain(0, [&] { return Ctl ? RemoteControllerText(RefOf(Ref), *Ctl, Target) : 0; });
}
void ExecuteCommand(int32_t ID, int32_t SubID, int32_t Index, int32_t Value) {
    OnMainVoid([&] { ExecuteRemoteCommand(ID, SubID, Index, Value); });
}
void ExecuteStringCommand(int32_t ID, int32_t SubID, int32_t Index, const char* Text, int32_t Length) {
    // Copied on the library's thread before the hand-over; the main thread then works on a string
    // this function owns until OnMainVoid returns.
    const std::string text = TextOf(Text, Length);
    OnMainVoid([&] { ExecuteRemoteStringCommand(ID, SubID, Index, text); });
}
void ProcessingButton(int32_t Surface, int32_t Button, int32_t Kind) {
    OnMainVoid([&] { RemoteProcessingButton(Surface, Button, Kind); });
}
int32_t ChannelSelect(int32_t Surface, int32_t Strip, int32_t Flag) {
    // Yes is answered as -1 and no as 0, here and in the other callbacks that turn a bool into an
    // int32_t.
    return OnMain(0, [&] { return RemoteChannelSelect(Surface, Strip, Flag != 0) ? -1 : 0; });
}
int32_t AssignStrip(int32_t Surface, int32_t Strip) {
    return OnMain(0, [&] { return RemoteAssignStrip(Surface, Strip) ? -1 : 0; });
}
int32_t ClearSoloList(int32_t List) {
    return OnMain(0, [&] { return ClearRemoteSoloList(List) ? -1 : 0; });
}
int32_t AuxSendTarget(tRemoteRef First, tRemoteRef Second, tRemoteChannelRef* Target) {
    return OnMain(0, [&] {
        // Filled first and copied to Target after success, so the library's record stays untouched
        // when the send is not found or the call raises.
        tRemoteChannelRef out;
        if (!Target || !RemoteAuxSendTarget(RefOf(First), RefOf(Second), out)) return 0;
        *Target = out;
        return -1;
    });
}
int32_t AuxSendNode(int32_t Screen, tRemoteRef First, tRemoteRef Second, int32_t Request) {
    // A failed hand-over answers 4, the number RemoteAuxSendNode also gives when there is no such
    // send or the request is unknown.
    return OnMain(4, [&] { return RemoteAuxSendNode(Screen, RefOf(First), RefOf(Second), Request); });
}
tRemoteHandle ChannelVector(int32_t Kind) {
    return OnMain(0, [&] { return BuildRemoteChannelVector(Kind); });
}
tRemoteHandle MultiMembers(int32_t Number) {
    return OnMain(0, [&] { return BuildRemoteMultiMembers(Number); });
}
int32_t MultiTopMember(int32_t Number) {
    // Here -1 is the answer for a failed call, not a yes as in the callbacks that answer a bool.
    return OnMain(-1, [&] { return RemoteMultiTopMember(Number); });
}
tRemoteHandle ControlGroupMembers(int32_t Number) {
    return OnMain(0, [&] { return BuildRemoteControlGroupMembers(Number); });
}
int32_t GroupMember(int32_t Number, int32_t Position) {
    return OnMain(-1, [&] { return RemoteGroupMember(Number, Position); });
}
tRemoteHandle GroupMembers(int32_t Number) {
    return OnMain(0, [&] { return BuildRemoteGroupMembers(Number); });
}
tRemoteHandle SoloList(int32_t List) {
    return OnMain(0, [&] { return BuildRemoteSoloList(List); });
}
int32_t Constant4() { return 4; }
int32_t StereoMode(tRemoteRef Ref) {
    // Falls back to 1, which is also what RemoteChannelStereoMode answers for a channel it does
    // not find.
    return OnMain(1, [&] { return RemoteChannelStereoMode(RefOf(Ref)); });
}
int32_t LogicalNumber(tRemoteRef Ref) {
    return OnMain(0, [&] { return RemoteChannelLogicalNumber(RefOf(Ref)); });
}
uint16_t ChannelID(tRemoteRef Ref) {
    // The type is spelled out because a bare 0 would make the result an int instead of the 16-bit
    // channel ID.
    return OnMain<uint16_t>(0, [&] { return RemoteChannelID(RefOf(Ref)); });
}
void QueueControllerMeter(tRemoteRef Ref, tRemoteCtl Ctl) {
    OnMainVoid([&] { RemoteControllerMeterRequest(RefOf(Ref), CtlOf(Ctl)); });
}
// The length comes before the text here, the other way round from ExecuteStringCommand and
// AddMapping; the order must match the library's table entry.
void LibraryLog(int32_t Level, int32_t Length, const char* Text) {
    const std::string text = TextOf(Text, Length);
    OnMainVoid([&] { RemoteLibraryLog(Level, text); });
}
void Consoles(tRemoteHandle Target) {
    OnMainVoid([&] { DescribeRemoteConsoles(Target); });
}
int32_t Settings(uint8_t* Record, int32_t Size) {
    return OnMain(0, [&] { return Record && RemoteConsoleCalls().FillSettings(Record, Size) ? -1 : 0; });
}
void RestartMeterMapping() {
    OnMainVoid([] { LinkCalls().SendRemoteDLLMeterMapping(); });
}
void ConsoleOvers() {
    OnMainVoid([] { RemoteConsoleCalls().SendConsoleOvers(); });
}
void PresetCommand200(tRemoteRef Ref, int32_t Value) {
    OnMainVoid([&] { RemotePresetCommand(RefOf(Ref), 200, Value); });
}
void PresetCommand204(tRemoteRef Ref, int32_t Value) {
    OnMainVoid([&] { RemotePresetCommand(RefOf(Ref), 204, Value); });
}
int32_t Presets() {
    return OnMain(0, [] { return DescribeRemotePresets(); });
}
int32_t ConstantMinus1() { return -1; }
int32_t ConstantFalse() { return 0; }
int32_t NetworkAdapters(tRemoteHandle Target) {
    return OnMain(0, [&] { return DescribeRemoteNetworkAdapters(Target) ? -1 : 0; });
}

// ---- Surface table ----

tRemoteHandle BankIDVector() {
    return OnMain(0, [] { return BuildRemoteBankIDVector(); });
}
tRemoteHandle Surface(int32_t Surface) {
    return OnMain(0, [&] { return BuildRemoteSurface(Surface); });
}

void BankSwitch(int32_t Surface, int32_t Layer, int32_t Bank) {
    OnMainVoid([&] { RemoteBankSwitch(Surface, Layer, Bank); });
}
void LayerSwitch(int32_t Surface, int32_t Layer) {
    OnMainVoid([&] { RemoteLayerSwitch(Surface, Layer); });
}
void BankButton(int32_t Surface, int32_t Layer, int32_t Bank, int32_t Type) {
    OnMainVoid([&] { RemoteBankButton(Surface, Layer, Bank, Type); });
}
void LayerButton(int32_t Surface, int32_t Layer, int32_t Type) {
    OnMainVoid([&] { RemoteLayerButton(Surface, Layer, Type); });
}
void TouchModeChanged(int32_t, int32_t) {
    // Neither argument is used: the layout is marked as changed whichever surface or mode the
    // library names. ViewModeChanged works the same way under its own label.
    OnMainVoid([] { ExternalCalls().MarkRemoteLayoutChanged("RemoteCallbacks.TouchModeChanged"); });
}
void ViewModeChanged(int32_t, int32_t) {
    OnMainVoid([] { ExternalCalls().MarkRemoteLayoutChanged("RemoteCallbacks.ViewModeChanged"); });
}

// ---- Socket table ----

tRemoteHandle RouteVector(tRemoteSocketRecord* Request) {
    // The request is passed by non-const reference, so the builder works on the library's own
    // record and not on a copy. A null request answers 0.
    return OnMain(0, [&] { return Request ? BuildRemoteSocketRouteVector(*Request) : 0; });
}
int32_t Details(tRemoteSocket Request, tRemoteHandle Target) {
    return OnMain(0, [&] { return Request && DescribeRemoteSocket(*Request, Target) ? -1 : 0; });
}
int32_t SocketNumber(tRemoteSocket Request) {
    return OnMain(0, [&] { return Request ? RemoteSocketNumber(*Request) : 0; });
}
// A request whose channel is missing answers false and nothing is read of it.
int32_t SocketNameCallback(tRemoteSocket Request, tRemoteHandle Target) {
    return OnMain(0, [&] { return Request && AppendRemoteSocketName(*Request, Target) ? -1 : 0; });
}
int32_t HasControl(tRemoteSocket Request, int32_t Query) {
    return OnMain(0, [&] { return Request && RemoteSocketQuery(*Request, Query) ? -1 : 0; });
}
float GainRange(tRemoteSocket Request) {
    return OnMain(0.0f, [&] { return Request ? RemoteSocketGainRange(*Request) : 0.0f; });
}
int32_t IOPorts(tRemoteHandle Target) {
    return OnMain(0, [&] { return DescribeRemoteIO(Target) ? -1 : 0; });
}
int32_t Receiver(void* Record) {
    return OnMain(0, [&] { return Record && DescribeRemoteReceiver(Record) ? -1 : 0; });
}

// ---- Video table ----

uint8_t Echo(uint8_t Value) { return Value; }
void ClearMaps() {
    OnMainVoid([] { ClearRemoteVideoMaps(); });
}
void AddMapping(int32_t Key, int32_t Kind, int32_t Index, int32_t Connected, int32_t Mapped, const char* Text,
                int32_t Length) {
    // Taken over before the hand-over for the same reason as the text in ExecuteStringCommand; a
    // null or empty path arrives as an empty string.
    const std::string path = TextOf(Text, Length);
    OnMainVoid([&] { AddRemoteVideoMapping(Key, Kind, Index, Connected != 0, Mapped != 0, path); });
}
void RefreshButtons() {
    OnMainVoid([] { RemoteConsoleCalls().RefreshVideoLinkButtons(); });
}

} // namespace

int32_t& RemoteCallbackWaitMs() {
    // Handed out by reference, so a caller can change the time limit. It is read anew for each
    // posted call and bounds the wait for the start, not the time the call takes.
    static int32_t ms = DefaultWaitMs;
    return ms;
}

// Returns true once Call has finished and false when it was not run at all, so a false result
// means that nothing was changed.
bool RunRemoteCallOnMainThread(const std::function<void()>& Call) {
    // Posting from the main thread and then waiting would block the very thread that has to run
    // the work, so the call is made in place.
    if (OnRTMainThread()) {
        Call();
        return true;
    }
    // Shared with the posted function, which may still sit in the queue after the caller has given
    // up and left; the state must outlive both.
    auto h = std::make_shared<tHandOver>();
    // A bare pointer to the caller's function is enough: it is used only after Waiting became
    // Running, and from then on the caller stays until Done.
    const std::function<void()>* call = &Call;
    const bool posted = MainThreadQueue().Post([h, call] {
        {
            std::lock_guard<std::mutex> l(h->Lock);
            // The caller gave up before the main thread came to this entry. Its function and
            // whatever that refers to may be gone, so the work is dropped untouched.
            if (h->State != tHandOver::Waiting) return;
            h->State = tHandOver::Running;
        }
        (*call)();
        {
            std::lock_guard<std::mutex> l(h->Lock);
            h->State = tHandOver::Done;
        }
        h->Changed.notify_all();
    });
    if (!posted) return false;
    std::unique_lock<std::mutex> l(h->Lock);
    // With 2000 ms, work taken after 1900 ms and lasting 500 ms is not lost: at the time limit the
    // state is tested once more, is Running, and the wait goes on below. Work still Waiting at
    // that moment is given up.
    if (!h->Changed.wait_for(l, std::chrono::milliseconds(RemoteCallbackWaitMs()),
                             [&] { return h->State != tHandOver::Waiting; })) {
        // The lock is held again when wait_for returns, so the main thread cannot start the work
        // between the test and this line.
        h->State = tHandOver::GivenUp;
        return false;
    }
    // Taken by the main thread: it finishes what it started.
    h->Changed.wait(l, [&] { return h->State == tHandOver::Done; });
    return true;
}

// Assigns entries without clearing the others, so the tables have to arrive zero-filled for an
// unanswered entry to be null.
void FillRemoteCallbackTables(tRemoteCallbackTables& Tables) {
    tRemoteCommandCallbacks& c = Tables.Commands;
    c.GetControllerValue = GetControllerValue;
    c.SetControllerValue = SetControllerValue;
    c.GetControllerText = GetControllerText;
    c.ExecuteCommand = ExecuteCommand;
    c.ExecuteStringCommand = ExecuteStringCommand;
    c.ProcessingButton = ProcessingButton;
    c.ChannelSelect = ChannelSelect;
    c.AssignStrip = AssignStrip;
    c.ClearSoloList = ClearSoloList;
    c.ChannelVector = ChannelVector;
    c.MultiMembers = MultiMembers;
    c.MultiTopMember = MultiTopMember;
    c.ControlGroupMembers = ControlGroupMembers;
    c.GroupMember = GroupMember;
    c.GroupMembers = GroupMembers;
    c.SoloList = SoloList;
    c.AuxSendTarget = AuxSendTarget;
    c.AuxSendNode = AuxSendNode;
    c.Constant4 = Constant4;
    c.StereoMode = StereoMode;
    c.LogicalNumber = LogicalNumber;
    c.ChannelID = ChannelID;
    c.QueueControllerMeter = QueueControllerMeter;
    c.LibraryLog = LibraryLog;
    c.Consoles = Consoles;
    c.Settings = Settings;
    c.RestartMeterMapping = RestartMeterMapping;
    c.ConsoleOvers = ConsoleOvers;
    c.PresetCommand200 = PresetCommand200;
    c.Presets = Presets;
    c.PresetCommand204 = PresetCommand204;
    c.ConstantMinus1 = ConstantMinus1;
    c.ConstantFalse = ConstantFalse;
    c.NetworkAdapters = NetworkAdapters;

    tRemoteSurfaceCallbacks& s = Tables.Surfaces;
    s.BankIDVector = BankIDVector;
    s.Surface = Surface;
    s.BankSwitch = BankSwitch;
    s.LayerSwitch = LayerSwitch;
    s.BankButton = BankButton;
    s.LayerButton = LayerButton;
    s.TouchModeChanged = TouchModeChanged;
    s.ViewModeChanged = ViewModeChanged;

    tRemoteSocketCallbacks& k = Tables.Sockets;
    k.RouteVector = RouteVector;
    k.Details = Details;
    k.LogicalNumber = SocketNumber;
    // Both number entries of the socket table get the same function and so give the same answer.
    k.LogicalNumber2 = SocketNumber;
    k.SocketName = SocketNameCallback;
    k.HasControl = HasControl;
    k.GainRange = GainRange;
    k.IOPorts = IOPorts;
    k.Receiver = Receiver;

    tRemoteVideoCallbacks& v = Tables.Video;
    v.Echo = Echo;
    v.ClearMaps = ClearMaps;
    v.AddMapping = AddMapping;
    v.RefreshButtons = RefreshButtons;
}

} // namespace zx
