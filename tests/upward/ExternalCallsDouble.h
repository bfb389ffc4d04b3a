/*
 * Hands each outgoing call to a handler of its own, so a test sets just those it wants to observe.
 * No call returns a value, which is why they all go through Call and need no fallback. The double
 * keeps no list and no state; order and arguments are known only if the handlers write them down,
 * and handlers that share one list show the order across different calls.
 */
#pragma once
// A recording double of the external calls (see tests/UpwardDoubles.h).
#include <array>
#include <functional>
#include <string>

#include "foundation/ExternalCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

struct tExternalCallsDouble : tExternalCalls {
    tUpwardOverride<tExternalCalls> Registered{this};
    std::function<void()> OnSendResendAllOSC;
    void SendResendAllOSC() override { Call(OnSendResendAllOSC); }
    std::function<void()> OnSendRemoteConsoleOvers;
    void SendRemoteConsoleOvers() override { Call(OnSendRemoteConsoleOvers); }
    // Two separate handlers of one type; setting the first leaves the second unset.
    std::function<void(int32_t)> OnRecallPluginRackSnapshot, OnRecallTransformEngineCue;
    void RecallPluginRackSnapshot(int32_t ListIndex) override { Call(OnRecallPluginRackSnapshot, ListIndex); }
    void RecallTransformEngineCue(int32_t ListIndex) override { Call(OnRecallTransformEngineCue, ListIndex); }
    // From comes before To, and both are plain numbers, so a handler that swaps them still
    // compiles. The name arrives by reference: a handler that keeps it after the call must copy
    // it.
    std::function<void(int32_t, int32_t, const std::string&)> OnMovePluginRackSnapshot;
    void MovePluginRackSnapshot(int32_t From, int32_t To, const std::string& Name) override {
        Call(OnMovePluginRackSnapshot, From, To, Name);
    }
    std::function<void(int32_t, int32_t)> OnMoveTransformEngineCue;
    void MoveTransformEngineCue(int32_t From, int32_t To) override { Call(OnMoveTransformEngineCue, From, To); }
    // The new entry's index comes first and the one it duplicates second, the reverse of the move
    // calls, where the source leads.
    std::function<void(int32_t, int32_t, const std::string&)> OnCreatePluginRackSnapshot;
    void CreatePluginRackSnapshot(int32_t ListIndex, int32_t DuplicateOf, const std::string& Name) override {
        Call(OnCreatePluginRackSnapshot, ListIndex, DuplicateOf, Name);
    }
    // The cue is exactly 16 bytes, fixed by the array type, so a handler needs no length check. It
    // is passed by reference and has to be copied to outlive the call.
    std::function<void(int32_t, const std::array<uint8_t, 16>&)> OnCreateTransformEngineCue;
    void CreateTransformEngineCue(int32_t ListIndex, const std::array<uint8_t, 16>& Cue) override {
        Call(OnCreateTransformEngineCue, ListIndex, Cue);
    }
    // Store and rename take the same arguments but have separate handlers, so a test can tell
    // which of the two was asked for.
    std::function<void(int32_t, const std::string&)> OnStorePluginRackSnapshot, OnRenamePluginRackSnapshot;
    void StorePluginRackSnapshot(int32_t ListIndex, const std::string& Name) override {
        Call(OnStorePluginRackSnapshot, ListIndex, Name);
    }
    void RenamePluginRackSnapshot(int32_t ListIndex, const std::string& Name) override {
        Call(OnRenamePluginRackSnapshot, ListIndex, Name);
    }
    std::function<void(int32_t)> OnHighlightPluginRackSnapshot;
    void HighlightPluginRackSnapshot(int32_t ListIndex) override { Call(OnHighlightPluginRackSnapshot, ListIndex); }
    std::function<void(int32_t)> OnDeletePluginRackSnapshot, OnDeleteTransformEngineCue;
    void DeletePluginRackSnapshot(int32_t ListIndex) override { Call(OnDeletePluginRackSnapshot, ListIndex); }
    void DeleteTransformEngineCue(int32_t ListIndex) override { Call(OnDeleteTransformEngineCue, ListIndex); }
    // The handler gets the caller's own controller, not a copy, and reads its value as it stands
    // at the moment of the call.
    std::function<void(tController&)> OnReportRemoteMeter;
    void ReportRemoteMeter(tController& Meter) override { Call(OnReportRemoteMeter, Meter); }
    std::function<void(uint8_t, int32_t)> OnSendLISASelection;
    void SendLISASelection(uint8_t Kind, int32_t Number) override { Call(OnSendLISASelection, Kind, Number); }
    std::function<void(int32_t)> OnRemoteSwitchActiveBank;
    void RemoteSwitchActiveBank(int32_t Surface) override { Call(OnRemoteSwitchActiveBank, Surface); }
    // The reason is free text passed through unchanged, so a test can check why the layout was
    // marked as well as that it was.
    std::function<void(const std::string&)> OnMarkRemoteLayoutChanged;
    void MarkRemoteLayoutChanged(const std::string& Reason) override { Call(OnMarkRemoteLayoutChanged, Reason); }
    std::function<void()> OnClearTransformEngineData;
    void ClearTransformEngineData() override { Call(OnClearTransformEngineData); }
};

} // namespace testsupport
