/*
 * Writes a line of text for each command to the outside integrations, so a test can compare a
 * whole session load, save or new session with an expected list. The journal belongs to the test
 * and can be shared with other doubles, which shows the order of calls between them. Questions
 * leave no line and are all answered from one flag.
 */
#pragma once
// A recording double of the session cycle's outside integrations (see tests/UpwardDoubles.h): each call goes
// into the journal the test gives, in the order it came.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "session/SessionExternalCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

// Shared by the doubles of one test, in call order.
using tJournal = std::vector<std::string>;

// The journal is held by reference, so it has to be created before this object and outlive it.
struct tSessionExternalCallsDouble : zx::tSessionExternalCalls {
    tUpwardOverride<zx::tSessionExternalCalls> Registered{this};
    tJournal& J;
    // Both the plug-in rack and the transform.engine link.
    bool Active = true;
    // Explicit, so a journal is not silently converted into a double.
    explicit tSessionExternalCallsDouble(tJournal& Journal) : J(Journal) {}
    bool PluginRackActive() override { return Active; }
    void Waves_LoadSession(const std::string& f) override { J.push_back("plug-in rack load " + f); }
    void Waves_SaveSession(const std::string& f) override { J.push_back("plug-in rack save " + f); }
    void RemoteSessionLoadStarts() override { J.push_back("remote load starts"); }
    void RemoteNewSessionStarts() override { J.push_back("remote new session starts"); }
    // The argument is ignored: the answer is Active either way. Setting Active to false changes
    // the answers but does not stop commands from being written down.
    bool FourierConnected(bool) override { return Active; }
    void FourierLoadShow(const std::string& f) override { J.push_back("show loaded " + f); }
    void FourierSaveShow(const std::string& f) override { J.push_back("show saved " + f); }
    void StartExternalControl() override { J.push_back("start external control"); }
    void StartKlang() override { J.push_back("start KLANG"); }
    void SendPendingRemoteSessionEvent() override { J.push_back("remote session event"); }
    void SetPluginRackAudioState() override { J.push_back("plug-in rack audio"); }
    void PluginRackAudioOff() override { J.push_back("plug-in rack audio off"); }
    void UnrouteWavesRack() override { J.push_back("plug-in rack unrouted"); }
    // Just the size of the span is used, so the snapshots are never read. Three pointers give
    // "plug-in rack snapshots deleted 3", and an empty span still leaves a line, ending in 0.
    void Waves_DeleteSnapshots(std::span<zx::tConsoleSnapshot* const> s) override {
        J.push_back("plug-in rack snapshots deleted " + std::to_string(s.size()));
    }
    void Waves_NewSession() override { J.push_back("plug-in rack new session"); }
    bool FourierPresent() override { return Active; }
    // The flag is part of the text, so an expected list also checks whether the caller asked to
    // clear.
    void FourierNewSession(bool Clear) override { J.push_back(Clear ? "show new session 1" : "show new session 0"); }
    void FourierSetSyncState(bool On) override { J.push_back(On ? "show sync 1" : "show sync 0"); }
    void FourierResyncSnapshots(bool Clear) override { J.push_back(Clear ? "show resync 1" : "show resync 0"); }
};

} // namespace testsupport
