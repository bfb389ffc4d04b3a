/*
 * Replaces the surfaces for the code beneath them: three interfaces meet in one object, and each
 * call is passed to a std::function hook that the test may set. Questions carry a fallback answer
 * chosen to mean nothing is there: false, null, -1 or an empty list. No call changes what another
 * one answers, so a test that wants a spill to be visible afterwards must share a variable between
 * its hooks.
 */
#pragma once
// A recording double of the surface calls (see tests/UpwardDoubles.h).
#include <functional>
#include <vector>

#include "foundation/SurfaceCalls.h"
#include "modules/ModuleSurfaceCalls.h"
#include "snapshots/SnapshotSurfaceCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

// The surfaces as every library below them asks them, all in one.
struct tSurfaceCallsDouble : tSurfaceCalls, tModuleSurfaceCalls, tSnapshotSurfaceCalls {
    // The three registrations each take the same object as a different base. They stand before the
    // hooks, so they are constructed first and destroyed last.
    tUpwardOverride<tSurfaceCalls> Registered{this};
    tUpwardOverride<tModuleSurfaceCalls> ModulesRegistered{this};
    tUpwardOverride<tSnapshotSurfaceCalls> SnapshotsRegistered{this};
    std::function<void(tSurfaceTallyObject&, tRTControl&, float)> OnProcessControllerTally;
    std::function<tChannel*(int32_t)> OnSelectedStripChannel;
    // Two independent hooks: setting the nodal one does not make the Klang call answer true.
    std::function<bool(int32_t, uint16_t)> OnDisplayNodalProcessing, OnDisplayKlangProcessing;
    std::function<void(int32_t)> OnCloseNodeViews, OnAssignSurfaceChannelSwitches, OnSpillControlGroup;
    std::function<int32_t()> OnCGSpilled;
    std::function<void()> OnAssignMasterSurfaceControls;

    // Both objects go on by reference, so a hook works on the caller's own tally object and
    // control, not on copies.
    void ProcessControllerTally(tSurfaceTallyObject& o, tRTControl& c, float v) override {
        Call(OnProcessControllerTally, o, c, v);
    }
    // The answer type is named because a bare nullptr has the type std::nullptr_t and not
    // tChannel*. A caller under test therefore meets the case of no selected channel unless the
    // hook is set.
    tChannel* SelectedStripChannel(int32_t s) override { return Answer<tChannel*>(OnSelectedStripChannel, nullptr, s); }
    bool DisplayNodalProcessing(int32_t s, uint16_t a) override {
        return Answer(OnDisplayNodalProcessing, false, s, a);
    }
    bool DisplayKlangProcessing(int32_t s, uint16_t a) override {
        return Answer(OnDisplayKlangProcessing, false, s, a);
    }
    void CloseNodeViews(int32_t s) override { Call(OnCloseNodeViews, s); }
    void AssignSurfaceChannelSwitches(int32_t s) override { Call(OnAssignSurfaceChannelSwitches, s); }
    // Group 0 could be a real answer, so the fallback for nothing spilled is -1.
    int32_t CGSpilled() override { return Answer<int32_t>(OnCGSpilled, -1); }
    void SpillControlGroup(int32_t g) override { Call(OnSpillControlGroup, g); }
    std::function<int32_t()> OnSetSpilled;
    std::function<void(int32_t)> OnSpillSet;
    std::function<void()> OnClearSpill;
    // A question despite its name: it takes no argument and returns an index, -1 by fallback.
    // SpillSet below is the command, and it does not alter this answer.
    int32_t SetSpilled() override { return Answer<int32_t>(OnSetSpilled, -1); }
    void SpillSet(int32_t Set) override { Call(OnSpillSet, Set); }
    void ClearSpill() override { Call(OnClearSpill); }
    void AssignMasterSurfaceControls() override { Call(OnAssignMasterSurfaceControls); }
    std::function<void(tChannel&)> OnFoldChannelViews;
    void FoldChannelViews(tChannel& Channel) override { Call(OnFoldChannelViews, Channel); }
    std::function<void(tChannel*)> OnSetAuxSendDisplaySource;
    // The channel is a pointer and goes to the hook unchecked, so a hook that dereferences it must
    // allow for null if the code under test can pass it. The display aux call works alike.
    void SetAuxSendDisplaySource(tChannel* Channel) override { Call(OnSetAuxSendDisplaySource, Channel); }
    std::function<void(tChannel*)> OnSetAuxSendDisplayAux;
    void SetAuxSendDisplayAux(tChannel* Channel) override { Call(OnSetAuxSendDisplayAux, Channel); }
    std::function<bool(const tModule&)> OnHasAutoSoloList;
    bool HasAutoSoloList(const tModule& SoloModule) override {
        return Answer<bool>(OnHasAutoSoloList, false, SoloModule);
    }
    std::function<void(tModule&, tChannel&, bool)> OnSetAutoSoloListed;
    // Only tells the hook. HasAutoSoloList and AutoSoloListChannels keep answering from their own
    // hooks, so a test of listing and reading back needs all three to use the same data.
    void SetAutoSoloListed(tModule& SoloModule, tChannel& Channel, bool Listed) override {
        Call(OnSetAutoSoloListed, SoloModule, Channel, Listed);
    }
    std::function<std::vector<tChannel*>(const tModule&)> OnAutoSoloListChannels;
    std::vector<tChannel*> AutoSoloListChannels(const tModule& SoloModule) override {
        // The braces stand for an empty vector and have no type of their own, so the answer type
        // must be written out. The vector is returned by value, but the channels in it remain
        // owned elsewhere.
        return Answer<std::vector<tChannel*>>(OnAutoSoloListChannels, {}, SoloModule);
    }
    std::function<void()> OnSwitchSurfacesToJoin;
    void SwitchSurfacesToJoin() override { Call(OnSwitchSurfacesToJoin); }
    std::function<void(bool)> OnRestoreSurfaceFaderFunctions;
    // The flag is passed on as it came, so a hook can tell the call made while groups remain from
    // the one made when none do.
    void RestoreSurfaceFaderFunctions(bool GroupsRemain) override {
        Call(OnRestoreSurfaceFaderFunctions, GroupsRemain);
    }
    std::function<void()> OnSwitchFadersToControlGroupJoin, OnRestoreFadersFromControlGroupJoin;
    void SwitchFadersToControlGroupJoin() override { Call(OnSwitchFadersToControlGroupJoin); }
    void RestoreFadersFromControlGroupJoin() override { Call(OnRestoreFadersFromControlGroupJoin); }
    std::function<bool()> OnScreenUpdateOptionOn;
    bool ScreenUpdateOptionOn() override { return Answer<bool>(OnScreenUpdateOptionOn, false); }
    std::function<void(bool)> OnAssignAutomationMacroKeys;
    void AssignAutomationMacroKeys(bool On) override { Call(OnAssignAutomationMacroKeys, On); }
    std::function<bool(int32_t)> OnScreenOptionOn;
    bool ScreenOptionOn(int32_t Screen) override { return Answer<bool>(OnScreenOptionOn, false, Screen); }
    std::function<void(int32_t)> OnDisableFaderInput;
    void DisableFaderInput(int32_t SurfaceNumber) override { Call(OnDisableFaderInput, SurfaceNumber); }
    // Separate from OnClearSpill: a test that watches for spills being cleared must set both hooks
    // to see both calls.
    std::function<void()> OnClearActiveSpill;
    void ClearActiveSpill() override { Call(OnClearActiveSpill); }
    std::function<void(const tConsoleLayoutRec&)> OnApplyRecalledLayout;
    // The layout is a reference to the caller's record, so a hook that needs it after the call
    // must copy it.
    void ApplyRecalledLayout(const tConsoleLayoutRec& Layout) override { Call(OnApplyRecalledLayout, Layout); }
};

} // namespace testsupport
