/*
 * Turns calls into short texts, so that a test can compare a whole sequence with a list of
 * strings. CallText builds the texts that have arguments, and each double appends them to its own
 * Calls in the order they arrive. The two lists are separate, so they don't show how surface calls
 * and remote calls interleave. Nothing is carried out: a bank switch leaves its line and no other
 * trace.
 */
#pragma once
// Recording doubles of the surface windows' calls and the remote clients
// (see tests/UpwardDoubles.h): every call is written to Calls as "Name(arguments)".
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "links/MeterRemoteCalls.h"
#include "surfaces/FaderBankCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

// Joins the arguments with commas and no spaces: "SwitchSurfaceBank" with 1 and 4 gives
// "SwitchSurfaceBank(1,4)", and an empty list gives "()". Expected texts in tests must match this
// to the character. Being inline, it can be included by several test files without a duplicate
// definition.
inline std::string CallText(const std::string& Name, std::initializer_list<int32_t> Args) {
    std::string s = Name + "(";
    bool first = true;
    for (int32_t a : Args) {
        s.append(first ? "" : ",").append(std::to_string(a));
        first = false;
    }
    return s + ")";
}

struct tFaderBankCallsDouble : tFaderBankCalls {
    tUpwardOverride<tFaderBankCalls> Registered{this};
    std::vector<std::string> Calls;
    void SwitchSurfaceBank(int32_t S, int32_t N) override { Calls.push_back(CallText("SwitchSurfaceBank", {S, N})); }
    void SwitchSurfaceLayer(int32_t S, int32_t L) override { Calls.push_back(CallText("SwitchSurfaceLayer", {S, L})); }
    void DisplayLayerAndBankLCDs(int32_t S) override { Calls.push_back(CallText("DisplayLayerAndBankLCDs", {S})); }
    void RebuildBridgeBank(int32_t S, int32_t L, int32_t B) override {
        Calls.push_back(CallText("RebuildBridgeBank", {S, L, B}));
    }
    void UnassignSurfaceStrip(int32_t S, int32_t Strip) override {
        Calls.push_back(CallText("UnassignSurfaceStrip", {S, Strip}));
    }
    void UnassignSurfaceProcessing(int32_t S) override { Calls.push_back(CallText("UnassignSurfaceProcessing", {S})); }
    void CloseExpandedForms(int32_t S) override { Calls.push_back(CallText("CloseExpandedForms", {S})); }
    void ReleaseSurfaceFaderOverrides(int32_t S) override {
        Calls.push_back(CallText("ReleaseSurfaceFaderOverrides", {S}));
    }
    void RefreshStripRowSwitches(int32_t S) override { Calls.push_back(CallText("RefreshStripRowSwitches", {S})); }
    void CloseStripForm(int32_t B, int32_t Strip) override { Calls.push_back(CallText("CloseStripForm", {B, Strip})); }
    // Flags are written as 1 or 0 after the numbers: surface 0, layer 2, bank 3, strip 7 and true
    // give "RenewStripForm(0,2,3,7,1)".
    void RenewStripForm(int32_t S, int32_t L, int32_t B, int32_t Strip, bool Current) override {
        Calls.push_back(CallText("RenewStripForm", {S, L, B, Strip, Current ? 1 : 0}));
    }
    void SwitchStripProcessingView(int32_t S, int32_t L, int32_t B, int32_t Index, int32_t Strip, bool View) override {
        Calls.push_back(CallText("SwitchStripProcessingView", {S, L, B, Index, Strip, View ? 1 : 0}));
    }
    // Channels appear by their ID, main before member, since an address would differ from run to
    // run.
    void SwitchMemberProcessingView(zx::tChannel& Main, zx::tChannel& Member, bool View) override {
        Calls.push_back(CallText("SwitchMemberProcessingView", {Main.DataRec.ID, Member.DataRec.ID, View ? 1 : 0}));
    }
    void RebuildBankOverview(int32_t B) override { Calls.push_back(CallText("RebuildBankOverview", {B})); }
    void ShowBankOverview(int32_t B) override { Calls.push_back(CallText("ShowBankOverview", {B})); }
    void AssignMasterFaders(int32_t Side) override { Calls.push_back(CallText("AssignMasterFaders", {Side})); }
    void UnassignMasterFader(int32_t Side, int32_t Strip) override {
        Calls.push_back(CallText("UnassignMasterFader", {Side, Strip}));
    }
    void SwitchMasterFadersBank(int32_t S, int32_t N) override {
        Calls.push_back(CallText("SwitchMasterFadersBank", {S, N}));
    }
    void DisplaySurfaceBankLCDs(int32_t S) override { Calls.push_back(CallText("DisplaySurfaceBankLCDs", {S})); }
    void RefreshMasterFaders() override { Calls.push_back("RefreshMasterFaders()"); }
    void RefreshFaderBanksEditor() override { Calls.push_back("RefreshFaderBanksEditor()"); }
    void HighlightActiveBanks() override { Calls.push_back("HighlightActiveBanks()"); }
    void UpdateLayerDetails() override { Calls.push_back("UpdateLayerDetails()"); }
    // The pointer is left out of the text, so a test sees that the call was made but not what it
    // was given.
    void ShowBridgeLocks(const void*) override { Calls.push_back("ShowBridgeLocks()"); }
};

// Starts with no remote clients; a test sets Exist to let code that asks first go on to send. The
// question itself leaves no line in Calls.
struct tRemoteClientCallsDouble : tRemoteClientCalls {
    tUpwardOverride<tRemoteClientCalls> Registered{this};
    bool Exist = false;
    std::vector<std::string> Calls;
    std::string Text;
    bool RemoteClientsExist() override { return Exist; }
    void RemoteSendControlMessage(uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value) override {
        Calls.push_back(CallText("RemoteSendControlMessage", {Section, SubID, Index, Value}));
    }
    void RemoteSendText(uint16_t Section, uint16_t SubID, const std::string& Utf8, int32_t Index) override {
        // The text is logged by its length in bytes, placed before the index although the index is
        // the last parameter: section 2, sub ID 5, "abc" and index 0 give
        // "RemoteSendText(2,5,3,0)". A letter outside ASCII counts as two bytes or more. The cast
        // is required, because a braced list refuses to narrow a size to int32_t.
        Calls.push_back(CallText("RemoteSendText", {Section, SubID, static_cast<int32_t>(Utf8.size()), Index}));
        // Holds the latest text only; an earlier one survives just as its length in Calls.
        Text = Utf8;
    }
};

} // namespace testsupport
