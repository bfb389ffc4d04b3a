/*
 * Answers questions about the current console: it finds groups, channels and controllers, counts
 * them, builds display names, follows socket routes and remembers which channels were assigned
 * last. Most lookups rest on FindGroup and FindChannelID, where the high byte of a channel ID
 * leads to the group and the whole ID to the channel. A route carries a channel ID in its upper 16
 * bits and a leg in the byte below. The last assigned channels are kept as plain pointers, so
 * ClearLastAssignedChannel has to drop them before such a channel is freed.
 */
#include "foundation/ConsoleMap.h"

#include <cmath>
#include <vector>

#include "foundation/ChannelQueries.h"
#include "foundation/Controller.h"
#include "foundation/ExternalCalls.h"
#include "foundation/FormCalls.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/IOCalls.h"
#include "foundation/IOServices.h"
#include "foundation/LinkCalls.h"
#include "foundation/MacroCalls.h"
#include "foundation/Module.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "foundation/SurfaceCalls.h"
#include "platform/Exceptions.h"
#include "platform/ShortString.h"

namespace zx {

namespace {

// An ID is type * 256 + number, so 7685 (30 * 256 + 5) gives type 30.
uint8_t ConsoleQueriesTypeOf(uint16_t ChannelID) { return static_cast<uint8_t>(ChannelID >> 8); }

// A negative route names the same socket as its magnitude.
uint32_t Magnitude(int32_t Route) {
    // Subtracting as unsigned keeps the lowest int32_t defined: it gives 2147483648, where a
    // signed negation would overflow.
    return Route < 0 ? 0u - static_cast<uint32_t>(Route) : static_cast<uint32_t>(Route);
}

std::string Cut31(const std::string& s) { return tShortString<31>(s).str(); }

// Bit 10 lies in byte 1 as bit 2.
void SetBit(tByteSet256& Set, uint8_t n) { Set[n / 8] |= static_cast<uint8_t>(1u << (n % 8)); }

} // namespace

// Lookups walk the console's groups in list order; none allocates or raises.

tGroup* tConsole::FindGroup(uint8_t acType) const {
    // If two groups had the same ID, the first in list order would hide the other from every
    // lookup built on this one.
    for (tGroup* g : *this)
        if (g->ID == acType) return g;
    return nullptr;
}

tChannel* tConsole::FindChannelID(uint16_t ChannelID) const {
    // MainChannelType comes first because a group may hold channels whose own type byte differs
    // from the group's ID.
    const tGroup* g = FindGroup(MainChannelType(ChannelID));
    if (!g) return nullptr;
    const int32_t i = g->FindChannelIndex(ChannelID);
    return i >= 0 ? g->Items(i) : nullptr;
}

tChannel* tConsole::FindChannel(uint16_t acType, uint16_t nChannel) const {
    // This searches by logical number, not by ID. The type is shifted into the high byte because
    // MainChannelType takes a channel ID.
    const tGroup* g = FindGroup(MainChannelType(static_cast<uint16_t>(acType * 256)));
    if (!g) return nullptr;
    for (tChannel* ch : *g)
        if (ch->DataRec.nLogicalChannel == nChannel) return ch;
    return nullptr;
}

tController* tConsole::FindController(const tControlID& ID) const {
    // The channel is the one the control ID names. (Matching the zero-based channel index
    // against the one-based logical numbers would give the neighbouring channel.)
    tChannel* ch = FindChannelID(ID.IDhi());
    return ch ? ch->FindController(ID) : nullptr;
}

// The walk runs over the live lists, so Proc must not add or remove groups, channels or modules.
void tConsole::ForEachModule(const std::function<void(tModule&)>& Proc) const {
    for (tGroup* g : *this)
        for (tChannel* ch : *g)
            for (tModule* m : *ch) Proc(*m);
}

int32_t tConsole::ChannelCount(uint8_t acType) const {
    // The type is taken as the group ID itself, without MainChannelType, so a type that has no
    // group of its own counts 0.
    const tGroup* g = FindGroup(acType);
    return g ? g->Count() : 0;
}

uint8_t tConsole::MaxSurroundMode() const {
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    // The widest mode in use wins: with nGroups[3] and nGroups[5] both non-zero the result is 6.
    // The floor is 2, even when no entry is set.
    for (uint8_t m = 8; m >= 3; --m)
        if (rec.nGroups[m - 1] != 0) return m;
    return 2;
}

tController* tConsole::FindControllerID(const tControlID& ID) const {
    // Channel type 255 belongs to no channel in the list; such an ID is resolved by band and
    // parameter in the transport module. FindController has no such case.
    if (ID.ChannelType == 255) {
        const tModule* transport = ModuleRefs().TransportModule;
        return transport ? transport->FindController(ID.Band, ID.Parameter) : nullptr;
    }
    tChannel* ch = FindChannelID(ID.IDhi());
    return ch ? ch->FindController(ID) : nullptr;
}

// ---- Counts and sets ----

int32_t tConsole::GetChannelStereoModeCount(uint8_t acType) const {
    // A channel wider than stereo (mode 3 and up) is counted neither here nor in
    // GetChannelMonoModeCount, so the two need not add up to ChannelCount.
    int32_t n = 0;
    if (const tGroup* g = FindGroup(acType))
        for (const tChannel* ch : *g) n += ch->DataRec.StereoMode == 2;
    return n;
}

int32_t tConsole::GetChannelMonoModeCount(uint8_t acType) const {
    int32_t n = 0;
    if (const tGroup* g = FindGroup(acType))
        for (const tChannel* ch : *g) n += ch->DataRec.StereoMode == 1;
    return n;
}

tByteSet256 tConsole::GetUsedIDs(uint8_t acType) const {
    // The group may hold several types whose low bytes overlap, so only channels with exactly this
    // type byte mark their number as used.
    tByteSet256 used{};
    if (const tGroup* g = FindGroup(MainChannelType(static_cast<uint16_t>(acType * 256))))
        for (const tChannel* ch : *g)
            if (ConsoleQueriesTypeOf(ch->DataRec.ID) == acType) SetBit(used, static_cast<uint8_t>(ch->DataRec.ID & 0xFF));
    return used;
}

uint16_t tConsole::GetNewMultiID() const {
    constexpr uint16_t First = ctMultis * 256;
    const tGroup* g = FindGroup(ctMultis);
    if (!g) return First;
    std::array<bool, 256> used{};
    for (const tChannel* ch : *g)
        if (ConsoleQueriesTypeOf(ch->DataRec.ID) == ctMultis) used[ch->DataRec.ID & 0xFF] = true;
    // The lowest free number wins: with 0, 1 and 3 taken the result is First + 2. Number 255 is
    // never handed out, and 0 tells the caller that the other 255 are taken.
    for (uint16_t i = 0; i <= 254; ++i)
        if (!used[i]) return static_cast<uint16_t>(First + i);
    return 0;
}

tByteSet256 tConsole::GetMultiChannelLinksUsed() const {
    tByteSet256 links{};
    const tGroup* g = FindGroup(ctMultis);
    if (!g) return links;
    for (const tChannel* multi : *g) {
        // The multi's own link counts as well as those of its members. The value 0 is filed like
        // the others, as bit 0.
        SetBit(links, multi->DataRec.MultiLinked);
        const int32_t n = GetMultiCount(*multi);
        for (int32_t i = 0; i < n; ++i)
            if (const tChannel* member = GetMultiMember(*multi, i)) SetBit(links, member->DataRec.MultiLinked);
    }
    return links;
}

bool tConsole::ChannelSafeValid(uint16_t ChannelID, uint8_t ncSafe) const {
    if (ncSafe < 241 || ncSafe > 250) return false;
    uint8_t kind = MainChannelType(ChannelID);
    // A buss is judged by the kind of output its BussID names. A buss that is not found gets kind
    // 0 and falls through to false.
    if (kind == ctBusses) {
        const tChannel* ch = FindChannelID(ChannelID);
        kind = ch ? MainChannelType(ch->DataRec.BussID) : 0;
    }
    switch (kind) {
        case ctInputs: return true;
        case ctAuxOutputs: return ncSafe != 243 && ncSafe != 247 && ncSafe != 250;
        case ctGroupOutputs: return ncSafe != 247;
        case ctMatrixOutputs: return ncSafe != 242 && ncSafe != 243 && ncSafe != 247 && ncSafe != 250;
        case ctNodal: return ncSafe == 244 || ncSafe == 245;
        default: return false;
    }
}

// ---- Names ----

std::string tConsole::FindSocketName(int32_t aRoute) const {
    // The upper half of the route holds the engine number plus one: 65536 gives "Opto1 eng 0" and
    // 262144 gives "Opto1 eng 3". In the second range bit 4 of that half is set as well, so
    // 1114112 (17 << 16) gives "Opto2 eng 0". The tests use the signed route, so a negative one
    // goes on to the channel lookup.
    if (aRoute >= 65536 && aRoute <= 262144) return Cut31("Opto1 eng " + std::to_string((aRoute >> 16) - 1));
    if (aRoute >= 1114112 && aRoute <= 1310720)
        return Cut31("Opto2 eng " + std::to_string(((aRoute >> 16) & 15) - 1));
    const uint32_t a = Magnitude(aRoute);
    const tChannel* ch = FindChannelID(static_cast<uint16_t>(a >> 16));
    if (!ch) return {};
    std::string name = ch->DataRec.Title.str();
    const uint8_t t = ConsoleQueriesTypeOf(ch->DataRec.ID);
    if (t > ctInternalSocketInputs && SocketType(ch->DataRec.ID) == 27) name = GetRackNumberName(t - 28);
    const uint8_t mode = ch->DataRec.StereoMode;
    // From stereo up, the low four bits of the leg byte choose the leg name that is appended; a
    // mono socket gets none.
    if (mode >= 2) name += " " + ShortLegName(mode, static_cast<uint8_t>((a >> 8) & 0x0F));
    return Cut31(name);
}

std::string tConsole::GetRackNumberName(int32_t nRack) const {
    // Rack 3 is looked for at port 31 and then at port 81. The range check stops a large rack
    // number from wrapping in the cast and finding some other group.
    auto groupOf = [this](int32_t Port) { return Port >= 0 && Port <= 255 ? FindGroup(static_cast<uint8_t>(Port)) : nullptr; };
    const tGroup* g = groupOf(nRack + 28);
    if (!g) g = groupOf(nRack + 78);
    const std::string number = std::to_string(nRack) + ":";
    if (!g) return Cut31(number);
    const std::string name = g->Name.str();
    if (Session().ConsoleType == 18 && !GlobalTables().ConsoleNetworkActive) return Cut31(name);
    // A number already at the front is not doubled: in rack 2 both "Stage" and "2:Stage" come out
    // as "2:Stage". Rack 0 shows its name without a number.
    if (nRack > 0 && name.compare(0, number.size(), number) != 0) return Cut31(number + name);
    return Cut31(name);
}

std::string tConsole::GetControlGroupNames(const std::array<uint8_t, 8>& Groups) const {
    std::string names;
    if (const tGroup* g = FindGroup(ctControlGroups))
        for (const tChannel* ch : *g) {
            const int32_t n = ch->DataRec.nLogicalChannel;
            // Logical numbers start at 1, so channel 10 tests bit 1 of byte 1. Numbers outside 1
            // to 48 are skipped before they can index the array.
            if (n < 1 || n > 48 || !((Groups[(n - 1) / 8] >> ((n - 1) % 8)) & 1)) continue;
            if (!names.empty()) names += ", ";
            names += ch->DataRec.Title.str();
        }
    return tShortString<255>(names).str();
}

void tConsole::ResetDefaultNames(uint8_t acType) {
    const tGroup* g = FindGroup(MainChannelType(static_cast<uint16_t>(acType * 256)));
    if (!g) return;
    const std::string prefix = std::string(ChannelTypeConsts(acType).DefaultPrefix) + " ";
    // Channels are collected first and renamed afterwards, so SetChannelName never runs inside the
    // walk over the group.
    std::vector<tChannel*> renamed;
    for (tChannel* ch : *g) {
        const std::string title = ch->DataRec.Title.str();
        if (title.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = title.substr(prefix.size());
        // Only the prefix followed by nothing but digits counts as a default name; one trailing
        // letter protects the title. The digits are compared as a number, so "007" on logical
        // channel 7 is left alone, while "7" on channel 9 becomes "9".
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        // Numbers too long to be a logical number always differ from it.
        const bool same = digits.size() <= 9 && std::stol(digits) == ch->DataRec.nLogicalChannel;
        if (!same) renamed.push_back(ch);
    }
    for (tChannel* ch : renamed)
        SetChannelName(*ch, std::string(ChannelTypeConsts(acType).DefaultPrefix) + " " +
                                std::to_string(ch->DataRec.nLogicalChannel));
}

std::string tConsole::GetAudioSyncDescription() const {
    const auto& G = ConsoleMapGlobals();
    // Offline the rate comes from the console record, otherwise from the engine. A rate of 44100
    // is shown as "44.1kHz ".
    const float rate = IOServices().OfflineMode ? G.ConsoleRec.SampleFrequency : LinkCalls().EngineSampleRate();
    const std::string name = IOCalls().SyncSourceName(SyncSource());
    return FormatText("%04.1fkHz ", static_cast<double>(rate) / 1000.0) + name;
}

uint16_t tConsole::SyncSource() const {
    const tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
    return o.AudioSyncToBackup ? o.BackupSyncSource : o.PrimarySyncSource;
}

// ---- Routes ----

int32_t tConsole::FindNextSocketRoute(int32_t aRoute) const {
    // Steps to the next leg of the same socket, and after the last leg to the first leg of the
    // next usable socket. The result is positive even for a negative route, and 0 means the walk
    // is over.
    if (aRoute == 0) return 0;
    const uint32_t a = Magnitude(aRoute);
    if ((a >> 24) == ctInternalSocketInputs) {
        // Internal inputs have rules of their own: number 0 moves on by one in the low byte,
        // numbers 2 to 5 return the same route again, the rest end the walk. Callers therefore
        // need their own limit on steps.
        const uint32_t n = (a >> 16) & 0xFF;
        if (n == 0) return static_cast<int32_t>(a + 1);
        if (n >= 2 && n <= 5) return static_cast<int32_t>(a);
        return 0;
    }
    const tChannel* ch = FindChannelID(static_cast<uint16_t>(a >> 16));
    const tGroup* g = ch ? ch->Group() : nullptr;
    if (!g) return 0;
    int32_t i = g->IndexOf(const_cast<tChannel*>(ch));
    if (i < 0) return 0;

    const uint8_t mode = ch->DataRec.StereoMode;
    const uint8_t legByte = static_cast<uint8_t>((a >> 8) & 0xFF);
    int32_t k = legByte;
    if (mode > 3) {
        k = mode;   // a leg the order does not walk is taken as the last one
        for (uint8_t p = 0; p < 8; ++p)
            if (LegOrder(mode, p) == legByte) {
                k = p;
                break;
            }
    }
    // Up to mode 3 the legs are numbered in order, so a stereo route 0x20050000 goes to
    // 0x20050100. Wider modes take the next leg from LegOrder and replace just the leg byte.
    if (k < mode - 1) {
        if (mode <= 3) return static_cast<int32_t>(a + 0x100);
        const uint32_t next = LegOrder(mode, static_cast<uint8_t>(k + 1));
        return static_cast<int32_t>((a & 0xFFFF00FFu) | (next << 8));
    }

    const uint32_t low = a & 0xFF;
    const uint8_t routeType = static_cast<uint8_t>(a >> 24);
    // Input sockets never lead on to outputs, nor outputs past the last rack.
    const int32_t lastType = routeType <= 76 ? 76 : 126;
    for (++i;; ++i) {
        while (i >= g->Count()) {
            // A route type below 28 stays within its own group; from 28 on the walk may enter the
            // group with the next higher ID, passing over empty ones.
            if (routeType < 28) return 0;
            const tGroup* next = nullptr;
            for (int32_t t = g->ID + 1; !next; ++t) {
                if (t > lastType) return 0;
                next = FindGroup(static_cast<uint8_t>(t));
                // A missing group at 49 or 99 ends the search, so it does not run on from one
                // block of fifty types into the next.
                if (!next && t % 50 == 49) return 0;
            }
            g = next;
            i = 0;
        }
        const uint16_t id = g->Items(i)->DataRec.ID;
        if (g->ID > ctInternalSocketInputs) {
            const uint8_t st = SocketType(id);
            if (st == 0 || st == 27) continue;
        }
        // The new route starts at leg 0 and keeps the old low byte.
        if (SocketUsable(id)) return static_cast<int32_t>((static_cast<uint32_t>(id) << 16) | low);
    }
}

int32_t tConsole::OutputSocketUser(int32_t aRoute, int32_t nSignals) const {
    int32_t r = aRoute;
    for (int32_t s = 0; s < nSignals && r != 0; ++s) {
        const uint32_t a = Magnitude(r);
        const tChannel* ch = FindChannelID(static_cast<uint16_t>(a >> 16));
        // A route that is not an output socket ends the whole search, even if later signals would
        // have a user.
        if (!ch || ch->Count() == 0 || ch->Items(0)->ID.Module != 18) return 0;
        const tModule* m = ch->Items(0);
        // Leg 0 is fed through band 0 and the other legs through band 1.
        const tController* feeder = (a & 0xFFFF) < 256 ? m->FindController(0, 0) : m->FindController(1, 0);
        if (feeder) {
            const float v = feeder->OutputValue;
            // The float carries the feeding route as raw bits, hence SingleBits and not a
            // conversion. Zero and negative values let the search go on to the next signal; NaN
            // fails the comparison too, so it needs its own test to stop.
            if (v > 0) return SingleBits(v);
            if (std::isnan(v)) return 0;
        }
        r = FindNextSocketRoute(r);
    }
    return 0;
}

uint8_t tConsole::InputSocketUser(int32_t aRoute, int32_t nSignals) const {
    int32_t r = aRoute;
    for (int32_t s = 0; s < nSignals && r != 0; ++s) {
        const uint32_t u = static_cast<uint32_t>(r);
        const uint32_t top = u >> 24;
        // The route is used here without Magnitude: a negative one has a top byte of 128 or more
        // and is turned away by this test.
        if (top < ctInternalSocketInputs || top > 76) return 0;
        const tChannel* ch = FindChannelID(static_cast<uint16_t>(u >> 16));
        if (ch && ch->Count() > 0) {
            const tModule* m = ch->Items(0);
            // Unlike in OutputSocketUser, a socket without a matching module or without users does
            // not stop the search.
            if (m->ID.Module == 17 && m->GetUserCount() > 0) {
                const std::vector<tModule*> users = m->GetTallyModules();
                return users.empty() || !users[0] ? 0 : users[0]->ID.Module;
            }
        }
        r = FindNextSocketRoute(r);
    }
    return 0;
}

// ---- Last assigned channels ----

void tConsole::SetLastAssignedChannel(tChannel* aChannel, int32_t nWS) {
    // A null channel is allowed: it gives group 0, clears the selection and is still passed on to
    // most of the displays below.
    const uint8_t g = aChannel ? aChannel->ChannelGroup() : 0;
    tChannel* onTop = nullptr;
    if (g == ctMultis) onTop = GetMultiMember(*aChannel, aChannel->DataRec.OnTopIndex);

    switch (g) {
        case ctInputs:
        case ctGroupOutputs:
            if (g == ctInputs) LastInputChannelAssigned = aChannel;
            else LastGroupChannelAssigned = aChannel;
            LastAuxSendChannelAssigned = aChannel;
            LastAuxSendChannelSurface = nWS;
            // The message counts channels from zero, hence the subtraction from the logical
            // number.
            if (aChannel->DataRec.ExternalControllers & 0x04)
                ExternalCalls().SendLISASelection(g == ctGroupOutputs ? uint8_t{6} : uint8_t{5},
                                                  static_cast<int32_t>(aChannel->DataRec.nLogicalChannel) - 1);
            break;
        case ctBusses:
            if (ConsoleQueriesTypeOf(aChannel->DataRec.BussID) == ctAuxOutputs) LastAuxChannelAssigned = aChannel;
            else if (ConsoleQueriesTypeOf(aChannel->DataRec.BussID) == ctGroupOutputs) LastGroupChannelAssigned = aChannel;
            break;
        case ctAuxOutputs: LastAuxChannelAssigned = aChannel; break;
        case ctMatrixOutputs: LastMatrixChannelAssigned = aChannel; break;
        case ctMultis: LastMultiChannelAssigned = aChannel; break;
        // A matrix input returns here, so it neither becomes the selected channel nor sets off the
        // notices below.
        case ctMatrixInputs: return;
        default: break;
    }

    // The selected channel is the one commands without a channel act on.
    LastChannelSelected = aChannel;
    if (g == ctInputs || g == ctAuxOutputs || g == ctGroupOutputs)
        FormCalls().ShowChannelAuxNodes(*aChannel);
    else if (g == ctMultis && onTop)
        FormCalls().ShowChannelAuxNodes(*onTop);

    if (g != ctControlGroups) FormCalls().SetSnapshotChannel(aChannel);
    SurfaceEncodersChanged().Announce(nWS);
    if (g != ctFX) {
        MacroCalls().SetEncoderChannel(aChannel);
        MacroCalls().SetChannelMacroChannel(aChannel ? aChannel->DataRec.ID : uint16_t{0});
    }

    if (g == ctInputs || g == ctGroupOutputs)
        SurfaceCalls().SetAuxSendDisplaySource(aChannel);
    else if (g == ctAuxOutputs)
        SurfaceCalls().SetAuxSendDisplayAux(aChannel);
    else if (g == ctMultis && onTop)
        SurfaceCalls().SetAuxSendDisplaySource(onTop);
}

void tConsole::ClearLastAssignedChannel(uint8_t acType) {
    // This reads the remembered channel, so busses have to be cleared while the channel still
    // exists.
    auto isBuss = [](const tChannel* c) { return c && c->ChannelGroup() == ctBusses; };
    switch (acType) {
        case ctInputs:
            // The aux send pointer is shared by inputs and groups. It is compared before the input
            // pointer is nulled, so a group held there survives.
            if (LastAuxSendChannelAssigned == LastInputChannelAssigned) LastAuxSendChannelAssigned = nullptr;
            LastInputChannelAssigned = nullptr;
            break;
        case ctAuxOutputs: LastAuxChannelAssigned = nullptr; break;
        case ctGroupOutputs:
            if (LastAuxSendChannelAssigned == LastGroupChannelAssigned) LastAuxSendChannelAssigned = nullptr;
            LastGroupChannelAssigned = nullptr;
            break;
        case ctBusses:
            if (isBuss(LastAuxChannelAssigned)) LastAuxChannelAssigned = nullptr;
            if (isBuss(LastGroupChannelAssigned)) LastGroupChannelAssigned = nullptr;
            break;
        case ctMatrixOutputs: LastMatrixChannelAssigned = nullptr; break;
        case ctMultis: LastMultiChannelAssigned = nullptr; break;
        default: break;
    }
}

tChannel* tConsole::GetLastAssignedChannel(uint8_t acType) const {
    switch (acType) {
        // Type 0 stands for the channel whose aux sends are shown, which may be an input or a
        // group.
        case 0: return LastAuxSendChannelAssigned;
        case ctInputs: return LastInputChannelAssigned;
        case ctAuxOutputs: return LastAuxChannelAssigned;
        case ctGroupOutputs: return LastGroupChannelAssigned;
        case ctMatrixOutputs: return LastMatrixChannelAssigned;
        case ctMultis: return LastMultiChannelAssigned;
        default: return nullptr;
    }
}

// ---- Option flags of the console record ----

bool tConsole::IsKlangEnabled() const { return ConsoleMapGlobals().ConsoleRec.ExternalOptions & 0x0008; }
// Each option is a separate bit of one word, so bypass can be reported while the enable bit is
// off.
bool tConsole::IsKlangBypassed() const { return ConsoleMapGlobals().ConsoleRec.ExternalOptions & 0x1000; }
bool tConsole::IsKlangCopiedToAux() const { return ConsoleMapGlobals().ConsoleRec.ExternalOptions & 0x0800; }
bool tConsole::IsAuxCopiedToKlang() const { return ConsoleMapGlobals().ConsoleRec.ExternalOptions & 0x0400; }

} // namespace zx
