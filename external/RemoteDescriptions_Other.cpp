// The descriptions of sockets, consoles, presets, adapters, receivers and the video routing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <string>
#include <vector>

#include "external/CorvexRemoteLib.h"
#include "external/NetAdapters.h"
#include "external/RemoteDescriptionCalls.h"
#include "external/RemoteDescriptions.h"
#include "external/RemoteDLLHub.h"
#include "external/RemoteDescriptions_p.h"
#include "external/RemoteVideo.h"
#include "surfaces/ScreenSwitching.h"
#include "external/RemoteRecords.h"
#include "external/ZurozuReceivers.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/SocketMap.h"
#include "links/NetMessages.h"
#include "modules/VideoLinkModule.h"
#include "snapshots/Presets.h"

namespace zx {

namespace {

// Finds the channel by type and logical number. Null is an ordinary result that the callers answer
// in their own way.
tChannel* RequestChannel(const tRemoteSocketRecord& R) {
    tConsole* c = Console();
    return c ? c->FindChannel(R.Type, R.Number) : nullptr;
}

uint8_t SocketTypeOfChannel(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }

// The name search takes a route, which holds the channel ID in its upper 16 bits: ID 0x1B02
// becomes 0x1B020000.
std::string SocketNameOf(const tChannel& C) {
    tConsole* c = Console();
    return c ? c->FindSocketName(static_cast<int32_t>(static_cast<uint32_t>(C.DataRec.ID) << 16)) : std::string();
}

// Blanks behind the text up to Width bytes (a longer text is cut).
std::string Padded(std::string Text, size_t Width) {
    Text.resize(Width, ' ');
    return Text;
}

// A discovered console's name as the library shows it.
std::string DiscoveredConsoleName(const std::string& Name) {
    // Only the first 31 bytes count, and blanks are dropped before the brand word is searched for,
    // so a blank inside it does not hide it.
    std::string n;
    for (char ch : Name.substr(0, 31))
        if (ch != ' ') n += ch;
    // The lower-case copy has the same length as n, so one index serves both: the search runs on
    // lower while the kept characters come from n.
    std::string lower = n;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    static const std::string brand = "solvane";
    // Each brand word shrinks to "Sv" and the result is cut to five characters: the word followed
    // by "5000X" becomes "Sv5000X" and then "Sv500".
    if (lower.find(brand) != std::string::npos) {
        std::string out;
        for (size_t i = 0; i < n.size();) {
            if (lower.compare(i, brand.size(), brand) == 0) {
                out += "Sv";
                i += brand.size();
            } else {
                out += n[i++];
            }
        }
        n = out.substr(0, 5);
    }
    // A name that was empty or all blanks still goes out as 15 blanks.
    if (n.empty()) n = std::string(15, ' ');
    return Padded(n, 15);
}

// The time of day of a stored date as "hh:nn:ss.zzz".
std::string TimeOfDayText(double Stored) {
    // The fraction is the part of the day: 0.75 is 64800000 ms and gives "18:00:00.000". floor
    // keeps it positive for negative dates too.
    const double day = Stored - std::floor(Stored);
    auto ms = static_cast<int64_t>(std::llround(day * 86400000.0));
    // Rounding can reach a full day just before midnight, which would print as 24:00:00.000; the
    // last millisecond of the day is used instead.
    if (ms >= 86400000) ms = 86399999;
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d.%03d", static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                  static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
    return b;
}


// Writes one node for each status row that has an item and a code the library takes. This console
// and the discovered ones go through different value conversions, so Host must agree with Console
// being 0.
void AddStatusNodes(int32_t Node, int32_t Console, bool Host) {
    for (const uint8_t item : RemoteDescriptionCalls().StatusItems()) {
        if (item == 0) continue;
        const int32_t code = RemoteStatusNodeCode(item);
        if (code == RemoteNodeNotSent) continue;
        const uint8_t v = RemoteDescriptionCalls().StatusValue(item, Console);
        CorvexLib().AddDiagnosticsNode(Node, code, Host ? RemoteHostStatusValue(v) : RemoteDiscoveredStatusValue(v));
    }
}

} // namespace

// Fills Target with direction, name, number and type. The result tells the library whether the
// description counts.
bool DescribeRemoteSocket(const tRemoteSocketRecord& Request, int32_t Target) {
    if (!RemoteLibLoaded()) return false;
    const auto& L = CorvexLib();
    const tChannel* ch = RequestChannel(Request);
    RemoteHubLog(RemoteLogDebug, "Recieved Socket info request for channel type: " + std::to_string(Request.Type) +
                        " number:" + std::to_string(Request.Number) + "!");
    RemoteHubLog(RemoteLogDebug, "Received socket info request for socket number :" +
                        std::to_string(ch ? ch->DataRec.nLogicalChannel : 0) +
                        " socket type :" + std::to_string(ch ? SocketTypeOfChannel(*ch) : 0));
    // Without a channel the direction can still be told from the module. An insert sets it too but
    // answers false, while input and output routing answer true.
    if (!ch) {
        switch (Request.Module) {
        case mtInput: L.SetSocketDirection(Target, 1); return true;
        case mtInsert: L.SetSocketDirection(Target, 1); return false;
        case mtOutputRouting: L.SetSocketDirection(Target, 0); return true;
        default: return false;
        }
    }
    const uint8_t t = SocketTypeOfChannel(*ch);
    L.SetSocketDirection(Target, RemoteSocketDirection(*ch, Request.Module, Request.Parameter));
    // Types below the internal socket inputs are ordinary channels: they are named by their title
    // and have type 1. Real sockets use the socket name and a code made from their socket kind.
    RemoteText(L.SetSocketName, Target, t < ctInternalSocketInputs ? ch->DataRec.Title.str() : SocketNameOf(*ch));
    L.SetSocketNumber(Target, ch->DataRec.nLogicalChannel);
    L.SetSocketType(Target, t < ctInternalSocketInputs ? 1 : RemoteSocketTypeCode(SocketType(ch->DataRec.ID)));
    return true;
}

int32_t RemoteSocketNumber(const tRemoteSocketRecord& Request) {
    const tChannel* ch = RequestChannel(Request);
    return ch ? ch->DataRec.nLogicalChannel : 0;
}

bool AppendRemoteSocketName(const tRemoteSocketRecord& Request, int32_t Target) {
    const tChannel* ch = RequestChannel(Request);
    if (!ch || !RemoteLibLoaded()) return false;
    RemoteTextAfter(CorvexLib().AppendRemoteString, Target, SocketNameOf(*ch));
    return true;
}

// A missing channel answers false, the same as a socket without the control.
bool RemoteSocketQuery(const tRemoteSocketRecord& Request, int32_t Query) {
    const tChannel* ch = RequestChannel(Request);
    return ch && RemoteSocketHasControl(*ch, Query);
}

float RemoteSocketGainRange(const tRemoteSocketRecord& Request) {
    const tChannel* ch = RequestChannel(Request);
    float gain = 0;
    // SocketGainRange writes gain only as a by-product of its answer, so the value is used just
    // when it reports success.
    if (!ch || !SocketGainRange(ch->DataRec.ID, gain)) return 0;
    return gain;
}

bool DescribeRemoteReceiver(void* Record) {
    if (!Record || !RemoteLibLoaded()) return false;
    const auto* b = static_cast<const uint8_t*>(Record);
    // Bank and number are put together from single bytes, low byte first, so Record needs no
    // alignment: bytes 0x2C and 0x01 give 300. Only the low 16 bits of each field are read.
    const auto bank = static_cast<uint16_t>(b[0] | b[1] << 8);
    const auto number = static_cast<uint16_t>(b[4] | b[5] << 8);
    const tZurozuDevice* d = FindZurozuDevice(bank, number);
    if (!d) return false;
    // Both texts go out as bare pointers without a length, so they are padded to fixed widths.
    // They are held in locals because the pointers must stay valid during the call.
    const std::string name = Padded(RemoteUtf8(d->Name()), 30);
    const std::string battery = Padded(RemoteUtf8(d->Battery()), 15);
    // The record that named the receiver is also the one handed to the library for the answer.
    CorvexLib().AddZurozuDeviceInfo(Record, name.data(), battery.data(), d->Power(), d->Mute(), d->Rec(),
                                    d->NexLinkLevel(), d->NexLinkState(), d->BatteryState(), d->QMeter());
    return true;
}

// This console goes first as console 0, followed by the network list. Names and addresses are
// padded to 15 because the calls take no length.
void DescribeRemoteConsoles(int32_t Target) {
    if (!RemoteLibLoaded()) return;
    const auto& L = CorvexLib();
    const std::string local = Padded("local", 15), any = Padded("0.0.0.0", 15);
    const int32_t host = L.AddHostConsoleInfo(Target, local.data(), any.data());
    AddStatusNodes(host, 0, true);
    // The list ends at the first null entry. Entry i is console i + 1 in StatusValue's numbering,
    // so the first peer asks for console 1.
    for (int32_t i = 0; const tNetPeer* p = NetListItem(i); ++i) {
        const std::string name = DiscoveredConsoleName(RemoteUtf8(p->Name));
        const std::string number = Padded(std::to_string(p->Address), 15);
        const int32_t node = L.AddDiscoveredConsoleInfo(Target, name.data(), number.data(), 3);
        AddStatusNodes(node, i + 1, false);
    }
}

// Works in three steps: the group names, the presets that refer to them by index, then sending and
// closing the list. Without a presets list an empty one is sent.
int32_t DescribeRemotePresets() {
    if (!RemoteLibLoaded()) return 0;
    const auto& L = CorvexLib();
    const int32_t list = L.CreatePresetsList();
    std::vector<std::string> groups;
    const tPresetsList* presets = FindPresetsList();
    // A name not in the list gives groups.size(), which the first pass uses to tell that it is
    // new. The second pass skips the same presets, so it finds each name it looks for.
    const auto groupIndex = [&groups](const std::string& g) {
        return static_cast<int32_t>(std::find(groups.begin(), groups.end(), g) - groups.begin());
    };
    // The groups of the presets that go: an effect preset's group would name no preset.
    if (presets)
        for (int32_t i = 0; i < presets->Count(); ++i) {
            const tPreset* p = presets->Items(i);
            if (p->GetChannelType() == ctFX) continue;
            // A group is added once, at its first preset, so groups keep the order of the presets.
            if (const std::string g = p->GroupName.str(); groupIndex(g) == static_cast<int32_t>(groups.size()))
                groups.push_back(g);
        }
    for (size_t g = 0; g < groups.size(); ++g)
        RemoteTextAfterIndex(L.AddPresetGroups, list, static_cast<int32_t>(g), RemoteUtf8(groups[g]));
    if (presets)
        for (int32_t i = 0; i < presets->Count(); ++i) {
            const tPreset* p = presets->Items(i);
            if (p->GetChannelType() == ctFX) continue;
            const std::string name = RemoteUtf8(p->Name.str()), notes = RemoteUtf8(p->Notes.str());
            const std::string time = TimeOfDayText(p->TimeStored);
            // The number sent is i, the place in the full presets list. Skipped effect presets
            // therefore leave gaps: with one at place 1, the presets sent are 0, 2, 3 and so on.
            L.AddPresets(list, groupIndex(p->GroupName.str()), i, name.data(), static_cast<int32_t>(name.size()),
                         notes.data(), static_cast<int32_t>(notes.size()), time.data(),
                         static_cast<int32_t>(time.size()), p->ChannelCount, p->LockFlag);
        }
    // The list has to be sent before EndPreset closes it, and the answer of EndPreset is what the
    // caller gets.
    L.SendPreset(RemoteInterfaceHandle(), list);
    return L.EndPreset(list);
}

// Answers true even when nothing could be listed.
bool DescribeRemoteNetworkAdapters(int32_t Target) {
    if (!RemoteLibLoaded()) return true;
    const tNetAdaptersList adapters;
    const bool single = ScreenSwitchState().SingleScreenMode;
    for (int32_t i = 0; i < adapters.Count(); ++i) {
        std::string friendly = adapters.FriendlyName(i);
        std::transform(friendly.begin(), friendly.end(), friendly.begin(),
                       [](unsigned char ch) { return std::tolower(ch); });
        // Outside single-screen mode only an adapter whose friendly name is "external", in any
        // letter case, is listed. It keeps its index in the full list.
        if (!single && friendly != "external") continue;
        RemoteTextAfterIndex(CorvexLib().AddNetworkAdapter, Target, i, RemoteUtf8(adapters.Adapter(i).Description));
    }
    return true;
}

// Gives each video input a container of the outputs it feeds, then sets the meter bridge address
// on the surface from the input that matches the screen source.
void SendRemoteVideoRouting(int32_t SurfaceHandle) {
    if (!RemoteLibLoaded()) return;
    const auto& L = CorvexLib();
    uint16_t source = 0;
    // The control's value is read as raw bits, not as a number; the upper 16 bits are the source's
    // channel ID, and 0 means no source.
    if (const tVideoLinkModule* m = VideoLinkModule(0); m && m->ScreenSourceRouteControl)
        source = static_cast<uint16_t>(static_cast<uint32_t>(SingleBits(m->ScreenSourceRouteControl->OutputValue)) >> 16);
    const tChannel* sourceChannel = source ? Console()->FindChannelID(source) : nullptr;
    const tVideoDataRec* remembered = nullptr;
    for (const auto& [key, in] : RemoteVideoInputMap()) {
        // Each input gets a container and a routing call even without a source; the container is
        // then empty and the input is mapped to no output.
        const int32_t container = L.CreatePortOutputsContainerInterface();
        if (sourceChannel) {
            if (in.channel_id == source) remembered = &in;
            const tChannel* ch = Console()->FindChannelID(in.channel_id);
            if (ch && ch->OutputSockets)
                for (const auto& [outKey, out] : RemoteVideoOutputMap())
                    for (int32_t k = 0; k < ch->OutputSockets->Count(); ++k)
                        if (static_cast<uint16_t>(static_cast<uint32_t>(ch->OutputSockets->Items(k)) >> 16) ==
                            out.channel_id) {
                            L.AddOutputPortMapping(container, outKey);
                            break;
                        }
        }
        L.RouteVideoPortMapping(RemoteInterfaceHandle(), key, container);
    }
    // The text is empty when no input has the source's channel ID, so the call is made in either
    // case.
    RemoteText(L.SetMeterBridgeRemoteUrl, SurfaceHandle, remembered ? remembered->RTSP_Path : std::string());
}

} // namespace zx

namespace zx {

namespace {

// Single channel IDs that are not listed among the I/O sockets. Their high bytes are types 27 and
// 77: 6918 is 0x1B06 and 19712 is 0x4D00.
bool IsSkippedSocketChannel(uint16_t ID) {
    return ID == 6912 || ID == 6913 || ID == 6918 || ID == 6919 || ID == 19712 || ID == 19713;
}

// Rack kinds whose kind 6 and 8 sockets stay at the high sample rates.
bool HighRateRackKind(uint8_t Kind) { return Kind == 8 || Kind == 9 || (Kind >= 40 && Kind <= 58) || Kind == 79; }

// Turns a port type into a rack number by taking off the first local type of its direction. A port
// outside the rack table gives kind 0, which is not a high-rate kind.
uint8_t RackKindOfPort(uint8_t Port, bool Inputs) {
    const int32_t n = Port - (Inputs ? ctLocalSocketInputs : ctLocalSocketOutputs);
    return n >= 0 && n < RackCount ? Rack(n).Kind : 0;
}

// The socket groups of List (from entry First) described under port Port.
std::vector<int32_t> PortSocketGroups(const tSocketGroupList& List, int32_t First, uint8_t Port, bool Inputs) {
    const uint8_t internal = Inputs ? ctInternalSocketInputs : ctInternalSocketOutputs;
    // The range of port types of this direction that follow the internal one.
    const uint8_t low = internal + 1, high = Inputs ? ctInternalSocketOutputs - 1 : 126;
    const bool highRate = ConsoleMapGlobals().ConsoleRec.SampleFrequency >= 96000;
    std::vector<int32_t> out;
    for (int32_t i = First; i < List.Count(); ++i) {
        // The low 16 bits of the list entry are a socket ID, and the high byte of that is its
        // port.
        const auto socket = static_cast<uint16_t>(List.Objects(i) & 0xFFFF);
        const auto port = static_cast<uint8_t>(socket >> 8);
        if (Port == internal) {
            // The internal port takes the groups that belong to no other port of this direction,
            // apart from the listed channel types. Names and socket kinds are not checked here.
            if ((port >= low && port <= high) || (port >= 1 && port <= 6) || port == 11 || port == 16) continue;
        } else {
            // Other ports take only their own groups, and only those with a name.
            if (port != Port || List.Strings(i).empty()) continue;
            const uint8_t kind = SocketType(socket);
            if (kind == 0 || kind == 27) continue;
            // From 96 kHz up, kinds 6 and 8 are dropped unless the rack's kind keeps them at high
            // rates.
            if (highRate && (kind == 6 || kind == 8) && !HighRateRackKind(RackKindOfPort(port, Inputs))) continue;
        }
        // The list index is kept rather than the socket, as it also serves as the device number
        // and as the channels' SocketGroupIndex.
        out.push_back(i);
    }
    return out;
}

// Adds the group's sockets to the card described last, so it must follow that card's
// AddIODeviceCard call.
void DescribeGroupSockets(int32_t Target, const tSocketGroupList& List, int32_t Index, bool Inputs) {
    const auto socket = static_cast<uint16_t>(List.Objects(Index) & 0xFFFF);
    const tGroup* g = Console()->FindGroup(static_cast<uint8_t>(socket >> 8));
    if (!g) return;
    for (int32_t k = 0; k < g->Count(); ++k) {
        const tChannel* ch = g->Items(k);
        if (ch->DataRec.SocketGroupIndex != Index || IsSkippedSocketChannel(ch->DataRec.ID)) continue;
        tRemoteSocketRecord r{};
        r.Band = 0;
        // An input socket is described as a source, with output routing and parameter 254; an
        // output socket as a destination, with the input module and parameter 0.
        r.Module = Inputs ? mtOutputRouting : mtInput;
        r.Parameter = Inputs ? 254 : 0;
        r.Number = ch->DataRec.nLogicalChannel;
        r.Type = SocketTypeOfChannel(*ch);
        // One record goes out per leg, all alike, so a stereo socket appears twice under one
        // number. A solo channel counts once while the broadcast flag is set.
        const int32_t legs = SocketTypeOfChannel(*ch) == ctSolo && ConsoleMapGlobals().BroadcastFlag ? 1 : ch->DataRec.StereoMode;
        for (int32_t leg = 0; leg < legs; ++leg) CorvexLib().AddIOCardSocket(Target, &r);
    }
}

void DescribePorts(int32_t Target, bool Inputs) {
    tConsole* c = Console();
    const tSocketGroupList& list = Inputs ? InputSocketGroups() : OutputSocketGroups();
    // Entry 0 of the output list is left out; the input list is used from its start.
    const int32_t first = Inputs ? 0 : 1;
    const int32_t from = Inputs ? ctInternalSocketInputs : ctInternalSocketOutputs;
    // Fifty port types are tried in each direction, from the internal one on; those without
    // channels are passed over.
    for (int32_t pt = from; pt <= from + 49; ++pt) {
        const tGroup* g = c->FindGroup(static_cast<uint8_t>(pt));
        if (!g || g->Count() == 0) continue;
        const std::string name = RemoteUtf8(c->GetRackNumberName(pt - (Inputs ? ctLocalSocketInputs : ctLocalSocketOutputs)));
        CorvexLib().AddIOPort(Target, pt, 0, name.data(), static_cast<int32_t>(name.size()));
        std::vector<int32_t> groups = PortSocketGroups(list, first, static_cast<uint8_t>(pt), Inputs);
        // A port describes at most 16 groups; later ones are dropped.
        if (groups.size() > 16) groups.resize(16);
        for (const int32_t i : groups) {
            const std::string text = RemoteUtf8(list.Strings(i));
            // Device and card share index and text, so each device has exactly one card. Device,
            // card and sockets must follow in this order.
            CorvexLib().AddIODevice(Target, i, 0, text.data(), static_cast<int32_t>(text.size()));
            CorvexLib().AddIODeviceCard(Target, i, 0, text.data(), static_cast<int32_t>(text.size()));
            DescribeGroupSockets(Target, list, i, Inputs);
        }
    }
}

} // namespace

bool DescribeRemoteIO(int32_t Target) {
    // Leaving here keeps IOChanged as it was, since the library has been told nothing yet.
    if (!RemoteLibLoaded() || !Console()) return true;
    DescribePorts(Target, true);
    DescribePorts(Target, false);
    // The library has the I/O as it is now.
    RemoteHubState().IOChanged = 0;
    return true;
}

} // namespace zx

namespace zx {

namespace {

// A route holds the channel ID in its upper half: 0x1B020001 gives 0x1B02.
uint16_t RouteChannelID(int32_t Route) { return static_cast<uint16_t>(static_cast<uint32_t>(Route) >> 16); }
// Routes are kept as the raw bits of the control's value. A missing control reads as 0, which
// means no route.
int32_t RouteOf(const tController* C) { return C ? SingleBits(C->OutputValue) : 0; }

// Whether the socket is among Route and the routes that follow it for Legs legs.
bool RouteHolds(int32_t Route, int32_t Legs, uint16_t Socket) {
    const tConsole* c = Console();
    // The first leg tests the route itself, later legs the ones after it; a route of 0 ends the
    // chain early. With two legs a socket on the right side of a stereo pair is found as well.
    for (int32_t leg = 0; leg < Legs && Route != 0; ++leg) {
        if (RouteChannelID(Route) == Socket) return true;
        Route = c->FindNextSocketRoute(Route);
    }
    return false;
}

// Where a channel uses a socket, in the terms of a control ID. The other fields mean something
// only when Found is set.
struct tRouteMatch {
    bool Found = false;
    uint8_t Module = 0, Band = 0, Parameter = 0;
};

// Tests the channel's main input, second input, dynamics route and two inserts against the socket
// and names the control that uses it.
tRouteMatch SocketUseOf(const tChannel& Ch, uint16_t Socket) {
    const uint8_t t = SocketTypeOfChannel(Ch);
    // Input types and solo are followed over all their legs; for other types only the first route
    // is compared.
    const int32_t legs = (t >= ctInputs && t <= ctInputs + 3) || t == ctSolo ? Ch.DataRec.StereoMode : 1;
    tRouteMatch m;
    // The main input of a solo channel is not considered, though its other controls are.
    const tController* input = t == ctSolo ? nullptr : Ch.FindController(mtInput, 0, 0);
    const tController* alt = Ch.FindController(mtInput, 1, 0);
    const tController* key = Ch.FindController(mtDynamics, 0, 22);
    // These three exclude each other, so the main input wins over the second one and that over the
    // dynamics route. The dynamics route is compared by its first leg only.
    if (input && RouteHolds(RouteOf(input), legs, Socket))
        m = {true, mtInput, 0, 0};
    else if (alt && alt->ID.Band == 1 && RouteHolds(RouteOf(alt), legs, Socket))
        m = {true, mtInput, 1, 0};
    else if (key && RouteChannelID(RouteOf(key)) == Socket)
        m = {true, mtDynamics, key->ID.Band, 22};
    // The inserts are tested afterwards and overwrite an earlier match, the second insert
    // overwriting the first. The band checks make sure the control found is the insert asked for.
    if (const tController* insert0 = Ch.FindController(mtInsert, 0, 0); insert0 && insert0->ID.Band == 0) {
        if (RouteHolds(RouteOf(insert0), legs, Socket)) m = {true, mtInsert, 0, 0};
        if (const tController* insert1 = Ch.FindController(mtInsert, 1, 0);
            insert1 && insert1->ID.Band == 1 && RouteHolds(RouteOf(insert1), legs, Socket))
            m = {true, mtInsert, 1, 0};
    }
    return m;
}

// Rewrites Request to name the control that uses the socket. The search does not stop at a match,
// so with several users the last one in console order stays; with none Request is left as it came.
void FindSocketUser(tRemoteSocketRecord& Request, const tChannel& Socket) {
    for (const tGroup* g : *Console()) {
        const uint8_t t = g->ID;
        // Only these channel types are searched as users of a socket.
        if (!((t >= 1 && t <= 7) || t == 11 || t == 12 || t == 15 || t == 16)) continue;
        for (const tChannel* ch : *g)
            if (const tRouteMatch m = SocketUseOf(*ch, Socket.DataRec.ID); m.Found) {
                Request.Band = m.Band;
                Request.Module = m.Module;
                Request.Parameter = m.Parameter;
                Request.Number = ch->DataRec.nLogicalChannel;
                Request.Type = SocketTypeOfChannel(*ch);
            }
    }
}

// The module a socket of the type is addressed by from the channel side.
uint8_t SocketSideModule(uint8_t Type) {
    // Chosen by range: ordinary channels come below the internal inputs, then the input sockets,
    // then the output sockets.
    return Type < ctInternalSocketInputs ? mtInput : Type < ctInternalSocketOutputs ? mtInputSocket : mtOutputSocket;
}

void AddRoute(int32_t Vector, const tChannel& Socket, int32_t Leg, uint8_t Module, uint8_t Parameter) {
    tRemoteSocketRecord r{};
    r.Band = 0;
    r.Module = Module;
    r.Parameter = Parameter;
    // Later legs are numbered on from the first socket: socket 5 gives 5 for leg 0 and 6 for leg
    // 1.
    r.Number = static_cast<uint16_t>(Socket.DataRec.nLogicalChannel + Leg);
    r.Type = SocketTypeOfChannel(Socket);
    CorvexLib().AddSocketRouteToVector(Vector, &r);
}

// Turns one control of a channel into socket records. The control's route names the first socket,
// and the module and parameter decide how many records follow and how they are addressed.
void AddControlRoutes(int32_t Vector, const tChannel& Ch, const tController& C) {
    const uint8_t module = C.ID.Module, parameter = C.ID.Parameter;
    // Controls of other modules have no socket route to tell; they are logged and the vector stays
    // empty.
    if (!(module == mtOutputRouting || module == mtSolo || module == mtInput || module == mtDynamics ||
          module == mtTamblorDyn2 || module == mtInsert)) {
        RemoteHubLog(RemoteLogWarn, module > 0 ? "Socket Vector fill not implemented yet for module request != am_input OR am_output "
                                     "OR am_inser OR am_dynamics"
                                   : "Socket Vector fill not correct Module is not a valid number");
        return;
    }
    const tChannel* socket = Console()->FindChannelID(RouteChannelID(RouteOf(&C)));
    // An empty route ends here too, as its channel ID is 0. The control is logged and skipped, and
    // the caller still returns its vector.
    if (!socket) {
        char b[200];
        // The text is cut to the buffer, so a long title cannot overrun it.
        std::snprintf(b, sizeof b, "Invalid socket channel for %s %d ctrl %s (P%d/M%d/B%d), skipping",
                      Ch.DataRec.Title.str().c_str(), Ch.DataRec.nLogicalChannel,
                      C.Lib ? C.Lib->Name.str().c_str() : "", parameter, module, C.ID.Band);
        RemoteHubLog(RemoteLogWarn, b);
        return;
    }
    const uint8_t st = SocketTypeOfChannel(*socket);
    const uint8_t side = SocketSideModule(st);
    const int32_t legs = Ch.DataRec.StereoMode;
    if (module == mtOutputRouting) {
        // The count comes from the channel's output sockets and the numbers run on from the routed
        // one: three sockets from 10 on give 10, 11 and 12.
        const int32_t n = Ch.OutputSockets ? Ch.OutputSockets->Count() : 0;
        for (int32_t k = 0; k < n; ++k) AddRoute(Vector, *socket, k, side, 0);
    } else if (module == mtSolo && parameter == 19) {
        // This solo control has a single route whatever the stereo mode.
        AddRoute(Vector, *socket, 0, side, 0);
    } else if (module == mtInsert && parameter == 254) {
        // Parameter 254 of the insert module is the send side, so the socket keeps its own side's
        // module; the returns are handled below.
        for (int32_t leg = 0; leg < legs; ++leg) AddRoute(Vector, *socket, leg, side, 0);
    } else {
        // The input, dynamics and solo routes and the insert returns read from sockets.
        for (int32_t leg = 0; leg < legs; ++leg)
            if (st < ctInternalSocketInputs)
                AddRoute(Vector, *socket, leg, mtOutputRouting, 254);
            else
                AddRoute(Vector, *socket, leg, side, 0);
    }
}

} // namespace

// The vector is created before the channel is looked up, so a missing channel or control is
// answered with an empty vector. Only an unloaded library gives 0.
int32_t BuildRemoteSocketRouteVector(tRemoteSocketRecord& Request) {
    if (!RemoteLibLoaded()) return 0;
    const int32_t v = CorvexLib().CreateRemoteSocketRouteVector();
    tChannel* ch = RequestChannel(Request);
    if (!ch) return v;
    // For a socket the question is turned round: the answer is the user written into Request, not
    // the vector.
    if (SocketTypeOfChannel(*ch) >= ctInternalSocketInputs) {
        FindSocketUser(Request, *ch);
        return v;
    }
    // An ordinary channel leaves Request unchanged and answers through the vector.
    if (const tController* c = ch->FindController(Request.Module, Request.Band, Request.Parameter))
        AddControlRoutes(v, *ch, *c);
    return v;
}

} // namespace zx
