/*
 * Lets a test stand in for the engine, the racks, the local I/O and the networked consoles, with
 * one settable handler for each call. Commands go through Call and questions through Answer with a
 * fallback, apart from EngineOutputLoad, which tests its handler itself. The fallbacks are zero or
 * false, so by default there are no ports or relays, no mirroring and nothing to send on.
 * RecordPassedOn fills two of the broadcast handlers at once for tests that just compare what went
 * out as text.
 */
#pragma once
// A recording double of the link calls (see tests/UpwardDoubles.h).
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/LinkCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

// The members are public so that a test can set or replace a handler at any point between calls;
// the next call uses the new one.
struct tLinkCallsDouble : tLinkCalls {
    tUpwardOverride<tLinkCalls> Registered{this};
    std::function<bool(tRTControl&)> OnNetShouldSendChange;
    std::function<void(int32_t, int32_t, int32_t, int32_t)> OnSendRemoteCommand;
    std::function<void(int32_t)> OnRackNotify;

    // With the fallback false, code that asks first is told not to send. A test that expects a
    // controller change on the network has to return true here and also set
    // OnNetSendControllerChange to see it.
    bool NetShouldSendChange(tRTControl& c) override { return Answer(OnNetShouldSendChange, false, c); }
    void SendRemoteCommand(int32_t a, int32_t b, int32_t c, int32_t d) override {
        Call(OnSendRemoteCommand, a, b, c, d);
    }
    void RackNotify(int32_t n) override { Call(OnRackNotify, n); }
    std::function<void(int32_t, int32_t, int32_t, const std::string&)> OnSendRemoteStringCommand;
    void SendRemoteStringCommand(int32_t Command, int32_t SubID, int32_t Index, const std::string& Text) override {
        Call(OnSendRemoteStringCommand, Command, SubID, Index, Text);
    }
    std::function<void(uint32_t)> OnLocalIOSetRelays;
    void LocalIOSetRelays(uint32_t Bits) override { Call(OnLocalIOSetRelays, Bits); }
    std::function<int32_t()> OnLocalIORelayCount;
    // A fallback count of 0 means there are no relays, so a loop over them does not run until a
    // test gives a count.
    int32_t LocalIORelayCount() override { return Answer<int32_t>(OnLocalIORelayCount, 0); }
    std::function<bool()> OnConsoleMirroring;
    bool ConsoleMirroring() override { return Answer(OnConsoleMirroring, false); }
    std::function<void(tRTControl&, int32_t)> OnNetSendControllerChange;
    void NetSendControllerChange(tRTControl& c, int32_t Flag) override { Call(OnNetSendControllerChange, c, Flag); }
    std::function<void(uint8_t)> OnNetSendRoutingNotice;
    void NetSendRoutingNotice(uint8_t Value) override { Call(OnNetSendRoutingNotice, Value); }
    // Answers in two ways: the result says whether there is a sequence, and the reference carries
    // it. A handler that returns true should therefore also write Sequence; the fallback path here
    // writes nothing to it.
    std::function<bool(uint16_t&)> OnEngineHostSequence;
    bool EngineHostSequence(uint16_t& Sequence) override { return Answer(OnEngineHostSequence, false, Sequence); }
    std::function<float()> OnEngineSampleRate;
    // The fallback 0 is not a usable rate, so a test whose code computes times or divides by the
    // rate has to supply one, such as 48000.0f.
    float EngineSampleRate() override { return Answer<float>(OnEngineSampleRate, 0.0f); }
    std::function<uint32_t(int32_t, bool)> OnRackRateSetting;
    uint32_t RackRateSetting(int32_t nRack, bool Doubled) override {
        return Answer<uint32_t>(OnRackRateSetting, 0u, nRack, Doubled);
    }
    std::function<void(int32_t, int32_t)> OnSetupClockInput;
    void SetupClockInput(int32_t nRack, int32_t Channel) override { Call(OnSetupClockInput, nRack, Channel); }
    std::function<void(int32_t, bool)> OnSendRackClock;
    void SendRackClock(int32_t nRack, bool Flag) override { Call(OnSendRackClock, nRack, Flag); }
    std::function<uint8_t()> OnEngineOutputLoad;
    // The handler is tested first because calling an empty std::function throws
    // std::bad_function_call; without one the load is 0.
    uint8_t EngineOutputLoad() override { return OnEngineOutputLoad ? OnEngineOutputLoad() : 0; }
    std::function<void(uint32_t)> OnWaitEngineAcknowledgeAny;
    void WaitEngineAcknowledgeAny(uint32_t Milliseconds) override { Call(OnWaitEngineAcknowledgeAny, Milliseconds); }
    std::function<void(uint16_t, uint16_t, int32_t, int32_t)> OnNetBroadcastCommand;
    void NetBroadcastCommand(uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value) override {
        Call(OnNetBroadcastCommand, Section, SubID, Index, Value);
    }
    // The span only points at the sender's bytes. A handler that wants to compare them after the
    // call has to copy them, for example into a std::vector, as the memory may be gone by then.
    std::function<void(uint16_t, uint16_t, int32_t, std::span<const uint8_t>)> OnNetBroadcastCommandData;
    void NetBroadcastCommandData(uint16_t Section, uint16_t SubID, int32_t Index,
                                 std::span<const uint8_t> Data) override {
        Call(OnNetBroadcastCommandData, Section, SubID, Index, Data);
    }
    std::function<void(uint16_t, uint16_t, int32_t, const std::string&)> OnNetBroadcastCommandText;
    void NetBroadcastCommandText(uint16_t Section, uint16_t SubID, int32_t Index, const std::string& Text) override {
        Call(OnNetBroadcastCommandText, Section, SubID, Index, Text);
    }
    // Kept apart from OnNetBroadcastCommand because of the extra AlsoInMode1 flag, which stands
    // before Value. Commands sent this way do not reach the list filled by RecordPassedOn.
    std::function<void(uint16_t, uint16_t, int32_t, bool, int32_t)> OnNetBroadcastMirrorCommand;
    void NetBroadcastMirrorCommand(uint16_t Section, uint16_t SubID, int32_t Index, bool AlsoInMode1,
                                   int32_t Value) override {
        Call(OnNetBroadcastMirrorCommand, Section, SubID, Index, AlsoInMode1, Value);
    }
    std::function<int32_t()> OnLocalIOMIDIPortCount;
    int32_t LocalIOMIDIPortCount() override { return Answer<int32_t>(OnLocalIOMIDIPortCount, 0); }
    // The bytes travel in a std::string, which may contain zeros, so a handler should go by size()
    // and not treat the text as ending at the first zero.
    std::function<void(int32_t, const std::string&)> OnLocalIOSendMIDI;
    void LocalIOSendMIDI(int32_t Port, const std::string& Bytes) override { Call(OnLocalIOSendMIDI, Port, Bytes); }
    std::function<void(uint8_t)> OnLocalIOSendTransportCommand;
    void LocalIOSendTransportCommand(uint8_t Command) override { Call(OnLocalIOSendTransportCommand, Command); }
    // The four bytes arrive by reference to the caller's array; copy the array to keep it.
    std::function<void(const std::array<uint8_t, 4>&)> OnLocalIOSendTransportState;
    void LocalIOSendTransportState(const std::array<uint8_t, 4>& Time) override {
        Call(OnLocalIOSendTransportState, Time);
    }
    std::function<void(uint8_t)> OnLocalIOSetTimecodeMode;
    void LocalIOSetTimecodeMode(uint8_t Source) override { Call(OnLocalIOSetTimecodeMode, Source); }
    std::function<void(uint8_t, bool)> OnLocalIOSetFrameRate;
    void LocalIOSetFrameRate(uint8_t FramesPerSecond, bool DropFrame) override {
        Call(OnLocalIOSetFrameRate, FramesPerSecond, DropFrame);
    }
    std::function<void(uint8_t, bool)> OnLocalIOSetControlLineA;
    void LocalIOSetControlLineA(uint8_t Line, bool On) override { Call(OnLocalIOSetControlLineA, Line, On); }
    std::function<void(uint8_t, bool)> OnLocalIOSetControlLineB;
    void LocalIOSetControlLineB(uint8_t Line, bool On) override { Call(OnLocalIOSetControlLineB, Line, On); }
    std::function<bool()> OnPeersHoldMacros;
    bool PeersHoldMacros() override { return Answer<bool>(OnPeersHoldMacros, false); }

    // What is passed on to the networked consoles, as "section/sub index value" (a text value
    // in quotes).
    void RecordPassedOn(std::vector<std::string>& Into) {
        // Replaces a handler set earlier, and one set later replaces this. Into is captured by
        // reference, so the vector must live as long as calls can still arrive. Section 660, sub
        // 2, index 1 and value 3 give "660/2 1 3".
        OnNetBroadcastCommand = [&Into](uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value) {
            Into.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                           std::to_string(Value));
        };
        // Writes to the same vector, so numbers and texts stay in the order they were sent. The
        // quotes keep the text "3" apart from the number 3; quotes within the text are not
        // escaped.
        OnNetBroadcastCommandText = [&Into](uint16_t Section, uint16_t SubID, int32_t Index, const std::string& T) {
            Into.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " \"" +
                           T + "\"");
        };
    }
};

} // namespace testsupport
