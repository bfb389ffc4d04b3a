/*
 * Loads, checks, stores and searches the audio sources and speaker sets of the session's
 * monitoring. A route is a 32-bit value with the channel ID in its upper half, and 0 means
 * unrouted. Routes read from a file are compared with the console, so it must hold its channels by
 * then: CheckRoutes drops routes it cannot find, and the stream constructor of tSpeakers does so
 * while reading. The ClearRoutes methods change nothing themselves; they issue commands through
 * IOCalls and then look at the route again to see whether it went.
 */
#include "foundation/MonitorSources.h"

#include <algorithm>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/IOCalls.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "foundation/ConsoleMap.h"

namespace zx {

namespace {

// Keeps the low 32 bits so that the text has eight digits: position 4660 gives 00001234.
std::string PositionText(int64_t Position) { return FormatText("%.8X", static_cast<unsigned>(Position & 0xFFFFFFFF)); }

// The stored channel type of a route as it is since version 900.
int32_t UpgradeRoute(int32_t Route) {
    // Only the top byte, the channel type, is converted; the lower 24 bits are carried over
    // unchanged.
    const uint32_t u = static_cast<uint32_t>(Route);
    const uint8_t type = UpgradeChannelType(static_cast<uint8_t>(u >> 24));
    return static_cast<int32_t>((static_cast<uint32_t>(type) << 24) | (u & 0x00FFFFFF));
}

// The ID keeps the channel type in its own high byte: route 0x12340200 gives channel 0x1234.
uint16_t MonitorSourcesRouteChannel(int32_t Route) { return static_cast<uint16_t>(static_cast<uint32_t>(Route) >> 16); }

// A route survives a load when it is empty or names a channel the console holds; a socket
// must also have a type.
int32_t CheckedRoute(const tConsole& C, int32_t Route) {
    // A zero channel ID counts as empty and the route comes back as it was, low bits included.
    // Types below 27 need only exist in the console; from 27 up SocketType must also be nonzero,
    // or the route becomes 0.
    const uint16_t id = static_cast<uint16_t>(static_cast<uint32_t>(Route) >> 16);
    if (id == 0) return Route;
    if (!C.FindChannelID(id)) return 0;
    if ((id >> 8) < 27 || SocketType(id) != 0) return Route;
    return 0;
}

} // namespace

// Throws unless the mode is 1 to 8, there is one leg per channel of the mode, and each leg's
// DefaultSignal lies below its DefaultMode, so mode 2 allows signals 0 and 1. The matrix depends
// on the leg count: it reserves inputs by StereoMode but connects the legs themselves.
void CheckLoadedAudioSource(const tAudioSource& Source, int64_t Position, const std::string& Description) {
    bool sound = Source.StereoMode >= 1 && Source.StereoMode <= 8 && Source.Count() == Source.StereoMode;
    for (int32_t i = 0; sound && i < Source.Count(); ++i) {
        const tFeedMatrix& f = *Source.Items(i);
        sound = f.DefaultMode >= 1 && f.DefaultMode <= 8 && f.DefaultSignal < f.DefaultMode;
    }
    if (!sound)
        throw EInOutError("Invalid " + Description + " object: stereo mode " + std::to_string(Source.StereoMode) +
                              " with " + std::to_string(Source.Count()) + " legs at position " + PositionText(Position),
                          AudioSourceObjectID + 1000);
}

// ---- tSourcesList

void tSourcesList::LoadSources(tPXStream& S) {
    Load(S);
    Description = "SourcesList";
}

// An index outside the list, negative ones included, gives null instead of reaching Items.
tAudioSource* tSourcesList::AudioSource(int32_t anIndex) const {
    return anIndex >= 0 && anIndex < Count() ? Items(anIndex) : nullptr;
}

void tSourcesList::CheckRoutes() {
    // Without a console no channel can be confirmed, so all routes are cleared; calling this
    // before the console exists would lose them.
    const tConsole* c = Console();
    for (tAudioSource* s : *this)
        for (tFeedMatrix* f : *s) {
            const uint16_t id = static_cast<uint16_t>(static_cast<uint32_t>(f->SignalID) >> 16);
            if (f->SignalID != 0 && (!c || !c->FindChannelID(id))) f->SignalID = 0;
        }
}

// Returns true if at least one leg left the channel, not that all of them did.
bool tSourcesList::ClearRoutes(uint16_t aSocketID) {
    bool cleared = false;
    if (aSocketID == 0) return false;   // an unrouted leg names no channel
    for (int32_t i = 0; i < Count(); ++i) {
        const tAudioSource& s = *Items(i);
        for (int32_t leg = 0; leg < s.Count(); ++leg) {
            const tFeedMatrix& f = *s.Items(leg);
            if (MonitorSourcesRouteChannel(f.SignalID) != aSocketID) continue;
            // Source index and leg share one number, the index in the upper half: leg 1 of source
            // 2 is 131073. The index is the position in this list, so the command must be issued
            // against the same order.
            IOCalls().SourceRouteCommand(i * 65536 + leg, 0, false);
            // The reference reads the leg again after the command, so a command that left the
            // route in place is not counted as a clearing.
            if (MonitorSourcesRouteChannel(f.SignalID) != aSocketID) cleared = true;
        }
    }
    return cleared;
}

std::unique_ptr<tAudioSource> tSourcesList::LoadItem(tPXStream& S) {
    S.CheckObjectID(AudioSourceObjectID, "AudioSource");
    // Taken after the object ID has been read, so an error reports where the source's own data
    // begins.
    const int64_t at = S.Position();
    auto source = std::make_unique<tAudioSource>(S);
    CheckLoadedAudioSource(*source, at, "AudioSource");
    return source;
}

// The object ID has to come first, since LoadItem checks it before it reads the source.
void tSourcesList::StoreItem(tPXStream& S, const tAudioSource& Item) const {
    S.WriteObjectID(AudioSourceObjectID);
    Item.Store(S);
}

// ---- tSpeakers

tSpeakers::tSpeakers(uint8_t aStereoMode)
    : StereoMode(aStereoMode),
      ID(++SpeakerSets().LastAssignedID),
      SpeakerData(aStereoMode),
      SpeakerDelays(aStereoMode, 0.0f),
      PreOutputRoutes(aStereoMode, 0) {}

// Reads a fixed header, one record per leg, then delays and pre-output routes where the file
// version has them. The order and offsets must match Store. The ID comes from the file, so unlike
// the other constructor this one does not advance LastAssignedID.
tSpeakers::tSpeakers(tPXStream& S) {
    const int64_t at = S.Position();
    uint8_t h[HeaderSize];
    S.ReadBytes(h, HeaderSize);
    Name.FromBytes(h);
    StereoMode = h[16];
    // The leg count sizes every array that follows: refused before anything is allocated.
    if (StereoMode < 1 || StereoMode > 8)
        throw EInOutError("Invalid Speakers object: stereo mode " + std::to_string(StereoMode) + " at position " +
                              PositionText(at),
                          SpeakersObjectID + 1000);
    ID = tPXStream::FromLE<uint16_t>(h + 17);
    OnFlags = h[19];
    CalibratedLabel[0].FromBytes(h + 20);
    CalibratedLabel[1].FromBytes(h + 36);
    CalibratedLevel[0] = tPXStream::FromLE<float>(h + 52);
    CalibratedLevel[1] = tPXStream::FromLE<float>(h + 56);
    AssignedButton = h[60];

    const size_t n = StereoMode;
    SpeakerData.resize(n);
    for (tSpeakerRec& r : SpeakerData) {
        uint8_t b[tSpeakerRec::StoredSize];
        // Fields are taken one by one from little-endian bytes, so the stored form does not depend
        // on how the compiler lays out tSpeakerRec.
        S.ReadBytes(b, sizeof b);
        r.OutputRoute = tPXStream::FromLE<int32_t>(b);
        r.SendRoute = tPXStream::FromLE<int32_t>(b + 4);
        r.ReturnRoute = tPXStream::FromLE<int32_t>(b + 8);
        r.TrimLevel = tPXStream::FromLE<float>(b + 12);
        r.SendSwitches = b[16];
        r.ReturnSwitches = b[17];
    }
    const uint16_t V = S.Context.FileVersion;
    // Both arrays are filled with zeros first, so they have one entry per leg even when the file
    // lacks them. Version 700, for example, has delays but no pre-output routes.
    SpeakerDelays.assign(n, 0.0f);
    if (V >= 604)
        for (float& d : SpeakerDelays) d = S.ReadValue<float>();
    PreOutputRoutes.assign(n, 0);
    if (V >= 706)
        for (int32_t& r : PreOutputRoutes) r = S.ReadValue<int32_t>();

    const tConsole* c = Console();
    // With no console to check against, the routes stay exactly as stored, and those from before
    // version 900 are not upgraded either.
    if (!c) return;
    for (size_t i = 0; i < n; ++i) {
        tSpeakerRec& r = SpeakerData[i];
        for (int32_t* route : {&r.OutputRoute, &r.SendRoute, &r.ReturnRoute, &PreOutputRoutes[i]}) {
            // The upgrade must come before the check, because the console is searched by the
            // channel ID that includes the new type.
            if (V < 900) *route = UpgradeRoute(*route);
            *route = CheckedRoute(*c, *route);
        }
    }
}

// Delays and pre-output routes are written whatever the version, which matches the reading
// constructor for versions from 706 on.
void tSpeakers::Store(tPXStream& S) const {
    // Zero-filled so that header bytes no field covers are written as 0.
    uint8_t h[HeaderSize]{};
    Name.ToBytes(h);
    h[16] = StereoMode;
    tPXStream::ToLE<uint16_t>(ID, h + 17);
    h[19] = OnFlags;
    CalibratedLabel[0].ToBytes(h + 20);
    CalibratedLabel[1].ToBytes(h + 36);
    tPXStream::ToLE<float>(CalibratedLevel[0], h + 52);
    tPXStream::ToLE<float>(CalibratedLevel[1], h + 56);
    h[60] = AssignedButton;
    S.WriteBytes(h, HeaderSize);
    // Every array has one entry per leg of the stereo mode, whatever was done to them.
    const size_t n = StereoMode;
    for (size_t i = 0; i < n; ++i) {
        // A missing entry is written as a default record and surplus ones are dropped, since the
        // reader takes exactly StereoMode records.
        const tSpeakerRec r = i < SpeakerData.size() ? SpeakerData[i] : tSpeakerRec{};
        uint8_t b[tSpeakerRec::StoredSize];
        tPXStream::ToLE<int32_t>(r.OutputRoute, b);
        tPXStream::ToLE<int32_t>(r.SendRoute, b + 4);
        tPXStream::ToLE<int32_t>(r.ReturnRoute, b + 8);
        tPXStream::ToLE<float>(r.TrimLevel, b + 12);
        b[16] = r.SendSwitches;
        b[17] = r.ReturnSwitches;
        S.WriteBytes(b, sizeof b);
    }
    for (size_t i = 0; i < n; ++i) S.WriteValue<float>(i < SpeakerDelays.size() ? SpeakerDelays[i] : 0.0f);
    for (size_t i = 0; i < n; ++i) S.WriteValue<int32_t>(i < PreOutputRoutes.size() ? PreOutputRoutes[i] : 0);
}

// Compares the whole route, not just its channel, so another leg of the same channel does not
// match. Asking for 0 matches a leg with an unrouted output. Insert returns are left out;
// UsingInsertReturn looks at those.
bool tSpeakers::UsingOutput(int32_t aRoute) const {
    for (size_t n = 0; n < SpeakerData.size(); ++n) {
        const tSpeakerRec& r = SpeakerData[n];
        if (r.SendRoute == aRoute || r.OutputRoute == aRoute) return true;
        if (n < PreOutputRoutes.size() && PreOutputRoutes[n] == aRoute) return true;
    }
    return false;
}

// One leg without a send or a return makes the insert invalid for the whole set. A set with no
// legs counts as valid.
bool tSpeakers::InsertValid() const {
    return std::all_of(SpeakerData.begin(), SpeakerData.end(),
                       [](const tSpeakerRec& r) { return r.SendRoute != 0 && r.ReturnRoute != 0; });
}

// ---- tSpeakersList

void tSpeakersList::LoadSpeakers(tPXStream& S) {
    Load(S);
    Description = "SpeakersList";
    uint8_t id[2];
    // The counter follows the sets in the stream, as Store writes it. The next new set gets the
    // number after it: a stored 7 leads to ID 8, which keeps new IDs apart from those already
    // given out.
    S.ReadLen(id, sizeof id);
    LastAssignedID = tPXStream::FromLE<uint16_t>(id);
}

void tSpeakersList::Store(tPXStream& S) const {
    tPXList::Store(S);
    uint8_t id[2];
    tPXStream::ToLE<uint16_t>(LastAssignedID, id);
    S.WriteLen(id, sizeof id);
}

std::unique_ptr<tSpeakers> tSpeakersList::LoadItem(tPXStream& S) {
    S.CheckObjectID(SpeakersObjectID, "Speakers");
    // The constructor checks the stereo mode itself while reading, so no separate check follows
    // here as it does for audio sources.
    return std::make_unique<tSpeakers>(S);
}

void tSpeakersList::StoreItem(tPXStream& S, const tSpeakers& Item) const {
    S.WriteObjectID(SpeakersObjectID);
    Item.Store(S);
}

tSpeakers* tSpeakersList::Speakers(int32_t anIndex) const {
    return anIndex >= 0 && anIndex < Count() ? Items(anIndex) : nullptr;
}

// The first match in list order wins if two sets carry the same ID.
tSpeakers* tSpeakersList::FindSpeakers(uint16_t anID) const {
    for (tSpeakers* s : *this)
        if (s->ID == anID) return s;
    return nullptr;
}

tSpeakers* tSpeakersList::FindAssignedSpeakers(int32_t nSpeakerButton) const {
    // Button 0 is refused here, so asking for it cannot return a set whose AssignedButton is 0.
    if (nSpeakerButton < 1 || nSpeakerButton > 3) return nullptr;
    for (tSpeakers* s : *this)
        if (s->AssignedButton == nSpeakerButton) return s;
    return nullptr;
}

// Compares whole routes; 0 would match any leg that has no insert return.
bool tSpeakersList::UsingInsertReturn(int32_t aRoute) const {
    for (const tSpeakers* s : *this)
        for (const tSpeakerRec& r : s->SpeakerData)
            if (r.ReturnRoute == aRoute) return true;
    return false;
}

bool tSpeakersList::ClearRoutes(uint16_t aSocketID) {
    bool cleared = false;
    if (aSocketID == 0) return false;
    // Per leg in this order: insert send, insert return, output, pre-insert output.
    constexpr uint16_t kinds[] = {4, 5, 6, 15};
    for (int32_t i = 0; i < Count(); ++i) {
        tSpeakers& s = *Items(i);
        for (size_t leg = 0; leg < s.SpeakerData.size(); ++leg)
            for (uint16_t kind : kinds) {
                // Reads the route afresh at each call, before and after the command, because the
                // command may have changed it. A missing pre-output entry reads as 0, which cannot
                // match since aSocketID is not 0 here.
                const auto route = [&]() -> int32_t {
                    const tSpeakerRec& r = s.SpeakerData[leg];
                    switch (kind) {
                        case 4: return r.SendRoute;
                        case 5: return r.ReturnRoute;
                        case 6: return r.OutputRoute;
                        default: return leg < s.PreOutputRoutes.size() ? s.PreOutputRoutes[leg] : 0;
                    }
                };
                if (MonitorSourcesRouteChannel(route()) != aSocketID) continue;
                // One command goes out per matching route, so a leg that uses the channel both as
                // send and as output causes two. Set index and leg are packed as for sources: leg
                // 0 of set 1 is 65536.
                IOCalls().SpeakerRouteCommand(kind, i * 65536 + static_cast<int32_t>(leg), 0, false);
                if (MonitorSourcesRouteChannel(route()) != aSocketID) cleared = true;
            }
    }
    return cleared;
}

// ---- The session's monitoring

tSourcesList& MonitorSources() { return Session().Monitoring.Sources; }
// New speaker sets also draw their IDs from this list, so they are numbered by the running
// session.
tSpeakersList& SpeakerSets() { return Session().Monitoring.SpeakerSets; }
tMonitorToggleTable& MonitorToggleTable() { return Session().Monitoring.Toggles; }

} // namespace zx
