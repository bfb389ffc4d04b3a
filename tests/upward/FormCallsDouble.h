/*
 * Turns calls on the forms into calls of std::function members, so a test decides what a form does
 * or answers. Commands hand their handler and arguments to Call; questions go to Answer, which
 * also receives a fallback result. Nothing is stored here apart from the handlers, so a test that
 * wants to check a call has to save its arguments inside the handler. The handlers are independent
 * of each other: a show command does not change what the matching question answers.
 */
#pragma once
// A recording double of the form calls (see tests/UpwardDoubles.h).
#include <functional>
#include <string>

#include "foundation/FormCalls.h"
#include "modules/ModuleFormCalls.h"
#include "session/PlayerCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

// The forms and the players list as the libraries below them ask them, all in one.
struct tFormCallsDouble : tFormCalls, tModuleFormCalls, tPlayerCalls {
    // Each registration covers one interface type, so the three bases need three of them. All are
    // given the same object, which lets one set of handlers serve callers of any of the three
    // interfaces.
    tUpwardOverride<tFormCalls> Registered{this};
    tUpwardOverride<tModuleFormCalls> ModulesRegistered{this};
    tUpwardOverride<tPlayerCalls> PlayersRegistered{this};
    std::function<void(tChannel&, bool)> OnShowExternalFrames;
    void ShowExternalFrames(tChannel& Channel, bool Visible) override { Call(OnShowExternalFrames, Channel, Visible); }
    std::function<void(tDrawnControl&, tController&)> OnChangeSocketLabel;
    std::function<bool()> OnShowsSpillSets, OnShowsGroupJoins, OnShowsChannelSelection;

    void ChangeSocketLabel(tDrawnControl& d, tController& c) override { Call(OnChangeSocketLabel, d, c); }
    bool ShowsSpillSets() override { return Answer(OnShowsSpillSets, false); }
    bool ShowsGroupJoins() override { return Answer(OnShowsGroupJoins, false); }
    bool ShowsChannelSelection() override { return Answer(OnShowsChannelSelection, false); }
    std::function<void(tChannel&)> OnShowChannelAuxNodes;
    void ShowChannelAuxNodes(tChannel& Channel) override { Call(OnShowChannelAuxNodes, Channel); }
    // The channel comes as a pointer here, not as a reference as in the calls above, so a handler
    // has to allow for null before it reads the channel.
    std::function<void(tChannel*)> OnSetSnapshotChannel;
    void SetSnapshotChannel(tChannel* Channel) override { Call(OnSetSnapshotChannel, Channel); }
    std::function<void(const std::string&, int32_t)> OnShowInformation;
    void ShowInformation(const std::string& Message, int32_t Screen) override {
        Call(OnShowInformation, Message, Screen);
    }
    // Answers the pop-up's number (true counts as 1); 0 when none shows.
    std::function<int32_t(int32_t, const std::string&)> OnShowWarning;
    int32_t ShowWarning(int32_t PositionIndex, const std::string& Text) override {
        return Answer<int32_t>(OnShowWarning, 0, PositionIndex, Text);
    }
    std::function<bool()> OnShowsMultiSetup;
    bool ShowsMultiSetup() override { return Answer<bool>(OnShowsMultiSetup, false); }
    std::function<void(int32_t, bool)> OnShowAMMConnected;
    void ShowAMMConnected(int32_t nRack, bool Connected) override { Call(OnShowAMMConnected, nRack, Connected); }
    std::function<bool()> OnShowsSignalOvers;
    bool ShowsSignalOvers() override { return Answer<bool>(OnShowsSignalOvers, false); }
    // Differs by one letter from the question above. To imitate a window that opens, let this
    // handler set a flag and let OnShowsSignalOvers return it.
    std::function<void()> OnShowSignalOvers;
    void ShowSignalOvers() override { Call(OnShowSignalOvers); }
    std::function<void(tChannel&)> OnUpdateSignalOver;
    void UpdateSignalOver(tChannel& Socket) override { Call(OnUpdateSignalOver, Socket); }
    std::function<bool(int32_t, int32_t)> OnStripShowsMembers;
    bool StripShowsMembers(int32_t BankIndex, int32_t Strip) override {
        return Answer<bool>(OnStripShowsMembers, false, BankIndex, Strip);
    }
    std::function<bool(const std::string&)> OnConfirm;
    // The fallback false reads as a refusal, so a test of what follows a yes has to set OnConfirm.
    bool Confirm(const std::string& Question) override { return Answer<bool>(OnConfirm, false, Question); }
    std::function<void(int32_t)> OnCloseBankOverview;
    void CloseBankOverview(int32_t BankIndex) override { Call(OnCloseBankOverview, BankIndex); }
    std::function<void(int32_t)> OnCloseBankStrips;
    void CloseBankStrips(int32_t BankIndex) override { Call(OnCloseBankStrips, BankIndex); }
    // Both parameters are non-const references: a handler returns true and also writes the width
    // and height. With the fallback false this class writes neither, so the caller's variables get
    // no size from here.
    std::function<bool(int32_t&, int32_t&)> OnBankOverviewArea;
    bool BankOverviewArea(int32_t& Width, int32_t& Height) override {
        return Answer<bool>(OnBankOverviewArea, false, Width, Height);
    }
    std::function<bool()> OnShowsChannelCopy;
    bool ShowsChannelCopy() override { return Answer<bool>(OnShowsChannelCopy, false); }
    std::function<void(tChannel&, bool)> OnSelectChannelToCopy;
    void SelectChannelToCopy(tChannel& Channel, bool Second) override { Call(OnSelectChannelToCopy, Channel, Second); }
};

} // namespace testsupport
