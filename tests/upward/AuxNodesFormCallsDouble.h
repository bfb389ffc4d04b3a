/*
 * Plays the aux nodes panel for code that assigns its cells and asks about them. The cells live in
 * one set, which answers both NodeAssigned and AnyNodeAssigned, so a caller sees its own
 * assignments at once. Part of the calls add a line to Calls, while others only change a field
 * that the test reads afterwards.
 */
#pragma once
// A recording double of the aux nodes panel's side of the master form's calls (see
// tests/UpwardDoubles.h): an open panel with its set of cells on the encoder and its options.
#include <set>
#include <string>
#include <vector>

#include "expanded_forms/forms/AuxNodesFormCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

struct tAuxNodesFormCallsDouble : zx::tAuxNodesFormCalls {
    tUpwardOverride<zx::tAuxNodesFormCalls> Registered{this};
    bool Open = true;
    bool OnPanel = false;
    bool Follow = true;
    std::set<int32_t> Assigned;
    std::vector<std::string> Calls;
    zx::tChannel* LastSource = nullptr;
    zx::tChannel* LastAux = nullptr;
    bool BringToSurface = false;

    bool AuxNodesFormOpen() override { return Open; }
    bool NodeAssigned(int32_t Cell) override { return Assigned.count(Cell) != 0; }
    // Setting a cell twice or clearing one that isn't set changes nothing. No line goes to Calls,
    // so tests look at Assigned.
    void SetNodeAssigned(int32_t Cell, bool On) override {
        if (On) Assigned.insert(Cell);
        else Assigned.erase(Cell);
    }
    bool AnyNodeAssigned() override { return !Assigned.empty(); }
    // Gives up the encoder along with the cells: after AssignTouchTurn and this call,
    // TouchTurnOnPanel is false again.
    void ClearNodeAssignments() override {
        Assigned.clear();
        OnPanel = false;
        Calls.push_back("clear");
    }
    void AssignTouchTurn() override {
        OnPanel = true;
        Calls.push_back("take encoder");
    }
    bool TouchTurnOnPanel() override { return OnPanel; }
    void DisplayTouchTurn() override { Calls.push_back("display"); }
    void CheckAssignClear() override { Calls.push_back("check"); }
    bool FollowSelection() override { return Follow; }
    // Keeps the pointer alone, null included; the channel stays the caller's.
    void SetLastSourceChannel(zx::tChannel* C) override { LastSource = C; }
    void SetLastAuxBussChannel(zx::tChannel* C) override { LastAux = C; }
    void EnableBringToSurface(bool On) override { BringToSurface = On; }
    void NodalProcessingFormsChanged() override { Calls.push_back("node forms"); }
};

} // namespace testsupport
