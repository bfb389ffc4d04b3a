#include "foundation/MonitorSources.h"

#include <algorithm>

#include "foundation/SessionState.h"

namespace zx {

// ---- tSourcesList

tAudioSource* tSourcesList::AudioSource(int32_t anIndex) const {
    return anIndex >= 0 && anIndex < Count() ? Items(anIndex) : nullptr;
}

// ---- tSpeakers

tSpeakers::tSpeakers(uint8_t aStereoMode)
    : StereoMode(aStereoMode),
      ID(++SpeakerSets().LastAssignedID),
      SpeakerData(aStereoMode),
      SpeakerDelays(aStereoMode, 0.0f),
      PreOutputRoutes(aStereoMode, 0) {}

bool tSpeakers::UsingOutput(int32_t aRoute) const {
    for (size_t n = 0; n < SpeakerData.size(); ++n) {
        const tSpeakerRec& r = SpeakerData[n];
        if (r.SendRoute == aRoute || r.OutputRoute == aRoute) return true;
        if (n < PreOutputRoutes.size() && PreOutputRoutes[n] == aRoute) return true;
    }
    return false;
}

bool tSpeakers::InsertValid() const {
    return std::all_of(SpeakerData.begin(), SpeakerData.end(),
                       [](const tSpeakerRec& r) { return r.SendRoute != 0 && r.ReturnRoute != 0; });
}

// ---- tSpeakersList

tSpeakers* tSpeakersList::Speakers(int32_t anIndex) const {
    return anIndex >= 0 && anIndex < Count() ? Items(anIndex) : nullptr;
}

tSpeakers* tSpeakersList::FindSpeakers(uint16_t anID) const {
    for (tSpeakers* s : *this)
        if (s->ID == anID) return s;
    return nullptr;
}

tSpeakers* tSpeakersList::FindAssignedSpeakers(int32_t nSpeakerButton) const {
    if (nSpeakerButton < 1 || nSpeakerButton > 3) return nullptr;
    for (tSpeakers* s : *this)
        if (s->AssignedButton == nSpeakerButton) return s;
    return nullptr;
}

bool tSpeakersList::UsingInsertReturn(int32_t aRoute) const {
    for (const tSpeakers* s : *this)
        for (const tSpeakerRec& r : s->SpeakerData)
            if (r.ReturnRoute == aRoute) return true;
    return false;
}

// ---- The session's monitoring

tSourcesList& MonitorSources() { return Session().Monitoring.Sources; }
tSpeakersList& SpeakerSets() { return Session().Monitoring.SpeakerSets; }
tMonitorToggleTable& MonitorToggleTable() { return Session().Monitoring.Toggles; }

} // namespace zx
