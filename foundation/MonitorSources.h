#pragma once
// The monitoring set-up the control room works from: the monitor sources that its source
// buttons select, the speaker sets behind its speaker buttons A, B and C, and the table of
// its five monitor toggles. One of each per session (the session state holds them).
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/ChannelServices.h"
#include "foundation/PXLists.h"
#include "platform/ShortString.h"

namespace zx {

class tMonitorMatrix;

// ---- Monitor sources ----

inline constexpr uint16_t SourcesListObjectID = 232;
inline constexpr uint16_t SpeakersObjectID = 233;
inline constexpr uint16_t SpeakersListObjectID = 234;

// Raises the named load error unless the source just read has a stereo mode 1..8, one leg
// per signal of it and every leg's default row inside the node table (Position: where it
// began; Description: what the message calls it).
void CheckLoadedAudioSource(const tAudioSource& Source, int64_t Position, const std::string& Description);

class tSourcesList : public tPXList<tAudioSource> {
public:
    tSourcesList() : tPXList(16, "SourcesList") {}

    // Fills an empty list with the stored sources (the list header and its items).
    void LoadSources(tPXStream& S);

    // Null when out of range.
    tAudioSource* AudioSource(int32_t anIndex) const;
    // Every leg fed from a channel the console does not hold is unrouted.
    void CheckRoutes();
    // Every leg fed from the channel or socket aSocketID is unrouted through the source route
    // command of the I/O calls (not passed on); true when any leg was.
    bool ClearRoutes(uint16_t aSocketID);
    std::unique_ptr<tAudioSource> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tAudioSource& Item) const override;
    std::string ClassName() const override { return "tSourcesList"; }
};

// ---- Speaker sets ----

// One leg of a speaker set (18 bytes when stored).
struct tSpeakerRec {
    static constexpr size_t StoredSize = 18;

    int32_t OutputRoute = 0;     // the speaker output, after the insert
    int32_t SendRoute = 0;       // insert send
    int32_t ReturnRoute = 0;     // insert return
    float TrimLevel = 0;         // dB
    uint8_t SendSwitches = 0;    // kept as stored
    uint8_t ReturnSwitches = 0;
};

// Bits of tSpeakers::OnFlags.
inline constexpr uint8_t sfCalibrationMask = 0x03;   // 1 or 2: that calibration preset is active
inline constexpr uint8_t sfDelayOn = 0x40;
inline constexpr uint8_t sfInsertOn = 0x80;

class tSpeakers {
public:
    // Takes the next ID of the session's speaker sets; every leg starts unrouted.
    explicit tSpeakers(uint8_t aStereoMode);
    // Reads a set whose object ID the caller has checked: the arrays as the file's version
    // has them, routes to channels or sockets the console no longer holds dropped.
    explicit tSpeakers(tPXStream& S);
    void Store(tPXStream& S) const;

    // The stored header before the per-leg arrays.
    static constexpr size_t HeaderSize = 61;

    tShortString<15> Name;
    uint8_t StereoMode = 1;
    uint16_t ID = 0;
    uint8_t OnFlags = 0;
    std::array<tShortString<15>, 2> CalibratedLabel;
    std::array<float, 2> CalibratedLevel{-40.0f, -40.0f};
    uint8_t AssignedButton = 0;              // 0 none, 1..3 speaker A..C
    std::vector<tSpeakerRec> SpeakerData;    // one per leg
    std::vector<float> SpeakerDelays;        // seconds, one per leg
    std::vector<int32_t> PreOutputRoutes;    // the output before the insert, one per leg

    // Whether a leg's pre-insert output, insert send or output is the route.
    bool UsingOutput(int32_t aRoute) const;
    // Every leg has an insert send and return (a set without legs has).
    bool InsertValid() const;
};

class tSpeakersList : public tPXList<tSpeakers> {
public:
    tSpeakersList() : tPXList(8, "SpeakersList") {}

    // The last speaker-set ID handed out.
    uint16_t LastAssignedID = 0;

    // Fills an empty list with the stored sets, then reads LastAssignedID.
    void LoadSpeakers(tPXStream& S);
    void Store(tPXStream& S) const override;
    std::unique_ptr<tSpeakers> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tSpeakers& Item) const override;

    // Null when out of range.
    tSpeakers* Speakers(int32_t anIndex) const;
    tSpeakers* FindSpeakers(uint16_t anID) const;
    // The set on speaker button 1..3; null for any other button or when none is assigned.
    tSpeakers* FindAssignedSpeakers(int32_t nSpeakerButton) const;
    bool UsingInsertReturn(int32_t aRoute) const;
    // Every send, return, output and pre-insert output route to the channel or socket
    // aSocketID, leg by leg, is cleared through the speaker route commands of the I/O calls
    // (not passed on); true when any was.
    bool ClearRoutes(uint16_t aSocketID);
    std::string ClassName() const override { return "tSpeakersList"; }
};

// ---- Monitor toggles ----

// Per toggle button 1..5 the action on each entry: entry 0 the speaker insert, 1..12 the
// source buttons, 13 the speaker delay. 0 none, 1 on, 2 off, 3 and 4 alternate.
inline constexpr int32_t MonitorToggleCount = 5;
inline constexpr int32_t MonitorToggleEntries = 14;
using tMonitorToggleTable = std::array<std::array<uint8_t, MonitorToggleEntries>, MonitorToggleCount>;

// ---- The session's monitoring ----

struct tMonitoring {
    tSourcesList Sources;
    tSpeakersList SpeakerSets;
    tMonitorToggleTable Toggles{};
    // The monitor matrix of the session's control room (owned by that module); null while
    // there is none.
    tMonitorMatrix* Matrix = nullptr;
};

tSourcesList& MonitorSources();
tSpeakersList& SpeakerSets();
tMonitorToggleTable& MonitorToggleTable();

} // namespace zx
