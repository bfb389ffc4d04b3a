/*
 * Hands the 64 matrix inputs out to the legs of audio sources and turns each change into engine
 * messages. A connected leg is recorded twice, as AssignedInput in the leg and as a pointer in
 * InputFeeds, and the two must change together. Connecting a source routes its inputs but sends no
 * node gains, so SendMatrixNodes has to follow before a gain reaches the outputs. Disconnecting
 * sends messages to undo the routes and nodes, while ForgetSource and the destructor only tidy the
 * records.
 */
#include "foundation/MonitorMatrix.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"

namespace zx {

namespace {

constexpr uint8_t MatrixModule = 8;
constexpr uint8_t OutputGainModule = 16;
constexpr uint8_t OutputDelayModule = 19;
constexpr uint8_t OutputSelector = 3;
// A solo buss feeds the matrix from its pre-output point.
constexpr uint8_t SoloSourceParameter = 203;

// Per output stereo mode 1..8, the output legs that take a source folded to mono.
constexpr std::array<uint8_t, 8> MonoFoldMask = {0x01, 0x03, 0x05, 0x05, 0x05, 0x05, 0x11, 0x11};

// The lower bound is included and the upper one is not, so the test relies on the numeric order of
// the channel type constants.
bool IsInputSocketType(uint8_t ChannelType) {
    return ChannelType >= ctInternalSocketInputs && ChannelType < ctInternalSocketOutputs;
}

// Inputs count from 1 here and from 0 in the header: input 64 goes out as 63. Callers check the
// range first, because input 0 would wrap to 65535.
tEngineHeader InputRouteHeader(int32_t nInput) {
    tEngineHeader h;
    InitEngineHeaderBytes(mmpInputRoute, MatrixModule, 0, h, 0, static_cast<uint16_t>(nInput - 1));
    return h;
}

// Only the input is shifted to count from 0; the output number is passed as it is and so must
// already count from 0.
tEngineHeader NodeHeader(uint8_t Parameter, int32_t nInput, int32_t nOutput) {
    tEngineHeader h;
    InitEngineHeaderBytes(Parameter, MatrixModule, static_cast<uint16_t>(nOutput), h, 0,
                          static_cast<uint16_t>(nInput - 1));
    return h;
}

// A node takes two messages, the off switch and then the gain. Only a gain of exactly 0 switches
// the node off; a very small one leaves it on.
void SendNode(int32_t nInput, int32_t nOutput, float Gain) {
    SendEngineMessage(NodeHeader(mmpNodeOff, nInput, nOutput), Gain == 0.0f ? 1u : 0u);
    SendEngineMessageFloat(NodeHeader(mmpNodeGain, nInput, nOutput), Gain);
}

// Rejects 0 as well, which stands both for a leg without an input and for a full matrix in
// FirstFreeInput.
bool ValidInput(int32_t nInput) { return nInput >= 1 && nInput <= MonitorMatrixInputs; }

} // namespace

tMonitorMatrix* MonitorMatrix() { return Session().Monitoring.Matrix; }

tMonitorMatrix::tMonitorMatrix(tModule* anOwner) : OwningModule(anOwner) { Session().Monitoring.Matrix = this; }

tMonitorMatrix::~tMonitorMatrix() {
    // A source that outlives the matrix must not keep inputs it no longer holds.
    for (tAudioSource* s : AudioSources) {
        // Resetting the number matters for later use: ConnectFeed keeps a nonzero AssignedInput,
        // so a stale one would claim that input in another matrix without looking for a free one.
        for (tFeedMatrix* f : *s) f->AssignedInput = 0;
        if (s->ConnectedMatrix == this) s->ConnectedMatrix = nullptr;
    }
    // A matrix of a session that is no longer the running one leaves the running one's alone.
    if (Session().Monitoring.Matrix == this) Session().Monitoring.Matrix = nullptr;
}

// Counts by stereo mode, not by occupied entries of InputFeeds, so it is right only while a source
// has as many legs as its StereoMode says. With a 2-leg and an 8-leg source connected, 54 inputs
// are left.
int32_t tMonitorMatrix::UnusedInputs() const {
    int32_t used = 0;
    for (const tAudioSource* s : AudioSources) used += s->StereoMode;
    return MonitorMatrixInputs - used;
}

// Takes the lowest free number, so inputs given back are used again first; the legs of one source
// need not be on adjacent inputs.
int32_t tMonitorMatrix::FirstFreeInput() const {
    for (int32_t n = 1; n <= MonitorMatrixInputs; ++n)
        if (!InputFeeds[static_cast<size_t>(n)]) return n;
    return 0;
}

// ---- Sources

void tMonitorMatrix::ConnectSource(tAudioSource& AudioSource, bool Connect) {
    if (Connect) {
        // Connecting twice would count its legs twice and leave a copy behind on disconnect.
        if (AudioSources.IndexOf(&AudioSource) >= 0) return;
        // Checked before the first leg is touched, so that a source is not left with some legs
        // connected and others without an input.
        if (UnusedInputs() < AudioSource.StereoMode) return;
        for (tFeedMatrix* f : AudioSource) ConnectFeed(*f);
        AudioSources.Add(&AudioSource);
        AudioSource.ConnectedMatrix = this;
        return;
    }
    // Legs without an input are passed over by DisconnectFeed, so a source that holds no inputs
    // causes no messages here.
    for (tFeedMatrix* f : AudioSource) DisconnectFeed(*f);
    AudioSources.Extract(&AudioSource);
    if (AudioSource.ConnectedMatrix == this) AudioSource.ConnectedMatrix = nullptr;
}

void tMonitorMatrix::ForgetSource(tAudioSource& AudioSource) {
    for (tFeedMatrix* f : AudioSource) {
        const int32_t n = f->AssignedInput;
        // The entry is emptied only if it still points to this leg; another leg may have taken the
        // input, and its record must stay.
        if (ValidInput(n) && InputFeeds[static_cast<size_t>(n)] == f) InputFeeds[static_cast<size_t>(n)] = nullptr;
        f->AssignedInput = 0;
    }
    AudioSources.Extract(&AudioSource);
    if (AudioSource.ConnectedMatrix == this) AudioSource.ConnectedMatrix = nullptr;
}

void tMonitorMatrix::ConnectFeed(tFeedMatrix& Feed) {
    // A leg that already has a number keeps it, and whatever InputFeeds held there is replaced.
    // With no input free the number stays 0 and the next check ends the call.
    if (Feed.AssignedInput == 0) Feed.AssignedInput = static_cast<uint8_t>(FirstFreeInput());
    const int32_t n = Feed.AssignedInput;
    if (!ValidInput(n)) return;
    InputFeeds[static_cast<size_t>(n)] = &Feed;
    RouteInput(n, Feed.SignalID);
}

void tMonitorMatrix::DisconnectFeed(tFeedMatrix& Feed) {
    const int32_t n = Feed.AssignedInput;
    if (n == 0) return;
    if (ValidInput(n)) {
        // The socket to mark free is looked up from SignalID, so the leg must still hold the
        // signal its input was routed to. AssignedInput is reset last because the steps before it
        // work on that input.
        UnrouteInput(n, Feed.SignalID);
        if (InputFeeds[static_cast<size_t>(n)] == &Feed) InputFeeds[static_cast<size_t>(n)] = nullptr;
        ClearMatrixNodes(n);
    }
    Feed.AssignedInput = 0;
}

// ---- Engine routes

namespace {

// The channel a signal ID names, looked up in the owner's console.
tChannel* SignalChannel(const tModule* Owner, int32_t SignalID) {
    // Climbs the Parent links to the root, which is used if it is a console; otherwise, or without
    // an owner, the running console is asked. The upper 16 bits of the signal ID are the channel
    // ID: 0x12340200 looks up channel 0x1234.
    const tConsoleList* node = Owner;
    while (node && node->Parent) node = node->Parent;
    const tConsole* console = node ? dynamic_cast<const tConsole*>(node) : nullptr;
    if (!console) console = Console();
    return console ? console->FindChannelID(static_cast<uint16_t>(static_cast<uint32_t>(SignalID) >> 16)) : nullptr;
}

} // namespace

void tMonitorMatrix::RouteInput(int32_t nInput, int32_t SignalID) {
    tEngineHeader source;
    if (tChannel* ch = SignalChannel(OwningModule, SignalID)) {
        source = ResultSignalID(*ch);
        if (ch->ChannelGroup() == ctSolo && !EngineHeaderEmpty(source)) source.Parameter = SoloSourceParameter;
        // The channel type is the high byte of its ID. The socket's first item is told who uses
        // it, and UnrouteInput makes the matching call with false.
        if (IsInputSocketType(static_cast<uint8_t>(ch->DataRec.ID >> 8)) && OwningModule && ch->Count() > 0)
            ch->Items(0)->SetSocketUse(*OwningModule, true, false);
    }
    // Bits 8 to 15 of the signal ID select a leg within the channel: 0x12340200 adds 2 to the
    // source's Channel. A header that names no source gets no offset, but the route message is
    // still sent.
    if (!EngineHeaderEmpty(source))
        source.Channel = static_cast<uint16_t>(source.Channel + ((static_cast<uint32_t>(SignalID) >> 8) & 0xFF));
    SendEngineMessage8(InputRouteHeader(nInput), source.IDbytes());
}

void tMonitorMatrix::UnrouteInput(int32_t nInput, int32_t SignalID) {
    // Without an owner the console is going: there is no socket left to tell.
    if (OwningModule)
        if (tChannel* ch = SignalChannel(OwningModule, SignalID))
            if (IsInputSocketType(static_cast<uint8_t>(ch->DataRec.ID >> 8)) && ch->Count() > 0)
                ch->Items(0)->SetSocketUse(*OwningModule, false, false);
    SendEngineMessage8(InputRouteHeader(nInput), {});
}

// ---- Nodes and outputs

void tMonitorMatrix::SendMatrixNodes(int32_t nInput, int32_t nOutputStart, int32_t OutputStereoMode, bool ForceMono) {
    if (!ValidInput(nInput)) return;
    // Limits the mode to the range of MonoFoldMask; a mode of 0 or less sends nothing, and the
    // mask is then not indexed.
    const int32_t mode = std::clamp(OutputStereoMode, 0, 8);
    const tFeedMatrix* feed = InputFeeds[static_cast<size_t>(nInput)];
    for (int32_t s = 0; s < mode; ++s) {
        float gain = 0.0f;
        if (feed) {
            // In a mono fold only the legs set in the mask get the feed's mono gain, and the rest
            // get 0. Mode 6 has mask 0x05, so legs 0 and 2 carry the signal. A free input sends 0
            // to all legs, which switches its nodes off.
            if (!ForceMono) gain = feed->GetNodeGain(static_cast<uint8_t>(mode), static_cast<uint8_t>(s));
            else if ((MonoFoldMask[static_cast<size_t>(mode - 1)] >> s) & 1) gain = feed->GetNodeGain(1, 0);
        }
        SendNode(nInput, nOutputStart + s, gain);
    }
}

void tMonitorMatrix::ClearMatrixNodes(int32_t nInput) {
    if (!ValidInput(nInput)) return;
    // Covers all 16 outputs, since no record is kept of which nodes were opened; that makes 32
    // messages for each input.
    for (int32_t out = 0; out < MonitorMatrixNodeOutputs; ++out) SendNode(nInput, out, 0.0f);
}

// Ends because disconnecting takes the source out of AudioSources; the list shrinks during the
// loop, so it must not be walked with an iterator.
void tMonitorMatrix::ClearMatrix() {
    while (AudioSources.Count() > 0) ConnectSource(*AudioSources.First(), false);
}

// Each output gets its own message with the same gain. Output numbers go into the header
// unshifted, unlike input numbers, and a count of 0 sends nothing.
void tMonitorMatrix::SendOutputGains(int32_t nOutput, int32_t OutputCount, float Gain) {
    for (int32_t k = 0; k < OutputCount; ++k) {
        tEngineHeader h;
        InitEngineHeaderBytes(mmpOutputGain, OutputGainModule, 0, h, OutputSelector, static_cast<uint16_t>(nOutput + k));
        SendEngineMessageFloat(h, Gain);
    }
}

void tMonitorMatrix::SendOutputDelays(int32_t nOutput, int32_t OutputCount, float DelayTime) {
    for (int32_t k = 0; k < OutputCount; ++k) {
        tEngineHeader h;
        InitEngineHeaderBytes(mmpOutputDelay, OutputDelayModule, 0, h, OutputSelector,
                              static_cast<uint16_t>(nOutput + k));
        SendEngineMessageFloat(h, DelayTime);
    }
}

} // namespace zx
