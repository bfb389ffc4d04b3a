/*
 * Decides which controls and name fields a socket's detail area shows, and numbers a run of
 * sockets from one title. The display questions are separate tests on socket, type and mode, and
 * keep no state. For auto-naming, AutoNameSockets gathers the group's sockets from the titled one
 * on, AutoNameRun turns title and types into a list of names, with AutoNameBaseOf splitting off
 * the start number, and only then are channels renamed.
 */
#include "io/SocketNaming.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "foundation/SocketMap.h"
#include "io/IOKinds.h"

namespace zx {

std::string SecondSampleRateCaption(uint8_t RackKind) {
    constexpr tCodeSet DoubleRateKinds{2, 5, 6, 10};
    return DoubleRateKinds.Has(RackKind) ? "96 kHz" : "32 kHz";
}

bool SocketDetailControlShown(uint16_t SocketID, uint8_t Code, bool LineCheck) {
    constexpr tCodeSet SwitchCodes{{129, 138}, {140, 146}, {148, 151}};
    constexpr uint8_t GainCode = 134;
    if (!SwitchCodes.Has(Code)) return false;
    // Gain is in the code set too, so line check comes on top of the test that the socket has the
    // control.
    if (Code == GainCode && !LineCheck) return false;
    return SocketHasControl(SocketID, Code);
}

bool SampleRateButtonShown(uint16_t SocketID, int32_t Button) {
    constexpr uint8_t SampleRateCode = 147;
    constexpr uint8_t ConverterCardType = 7;
    if (Button < 0 || Button > 7 || !SocketHasControl(SocketID, SampleRateCode)) return false;
    return Button < 4 || SocketType(SocketID) == ConverterCardType;
}

bool LineCheckInEffect(uint16_t SocketID, bool LineCheck) {
    return LineCheck && !IsOutputSocketID(SocketID) && SocketType(SocketID) != 0 && SocketUsable(SocketID);
}

bool ListenSafeShown(uint16_t SocketID, bool LineCheck) {
    return !LineCheck && !IsOutputSocketID(SocketID) && SocketType(SocketID) != 0;
}

bool SocketRenamable(uint8_t SocketType, bool Input) {
    if (SocketType == 0) return false;
    return !(Input && (SocketType == PairedSocketType || SocketType == 34));
}

int32_t AutoNameMaxCount(int32_t GroupCount, int32_t LogicalNumber) {
    // The socket itself counts: number 3 of 8 gives 8 - 3 + 1 = 6. A number past the end gives 0
    // or less and is raised to 1.
    return std::max(1, GroupCount - LogicalNumber + 1);
}

tAutoNameBase AutoNameBaseOf(const std::string& Title) {
    size_t digits = 0;
    while (digits < 9 && digits < Title.size() && Title[Title.size() - 1 - digits] >= '0' &&
           Title[Title.size() - 1 - digits] <= '9')
        ++digits;
    tAutoNameBase r;
    // "Mic12" gives "Mic " and 12, "Mic" gives "Mic " and 1, "12" gives an empty base and 12.
    // Leading zeros are lost: "Mic 07" starts at 7.
    r.Base = Title.substr(0, Title.size() - digits);
    if (digits > 0) r.First = std::stoi(Title.substr(Title.size() - digits));
    if (!r.Base.empty() && r.Base.back() != ' ') r.Base += ' ';
    return r;
}

std::vector<tSocketNewName> AutoNameRun(const std::string& Title, std::span<const tAutoNameSocket> Sockets,
                                        int32_t Count) {
    std::vector<tSocketNewName> names;
    if (Sockets.empty() || Count < 1) return names;
    const tAutoNameBase base = AutoNameBaseOf(Title);
    const bool paired = Sockets.front().Type == PairedSocketType;
    // The first socket's type alone decides the doubling; the end of the group caps the run.
    const size_t n = std::min(Sockets.size(), static_cast<size_t>(paired ? 2 * Count : Count));
    int64_t number = base.First;
    for (size_t i = 0; i < n; ++i) {
        const tAutoNameSocket& s = Sockets[i];
        const std::string name = base.Base + std::to_string(number);
        if (s.Type != 0) names.push_back({s.SocketID, name});
        if (s.Type == PairedSocketType) {
            const uint16_t partner = IsOutputSocketID(s.SocketID) ? s.SocketID - PairedSocketDistance
                                                                   : s.SocketID + PairedSocketDistance;
            names.push_back({partner, name});
            // The number moves on after an odd ID only, so an even ID and the odd one after it
            // share it: with Count 2 and start 5, IDs 0 to 3 take 5, 5, 6, 6, and so do their
            // partners.
            if (s.SocketID & 1) ++number;
        } else {
            ++number;
        }
    }
    return names;
}

int32_t AutoNameSockets(tChannel& Socket, int32_t Count) {
    tGroup* group = Socket.Group();
    tConsole* console = Console();
    if (!group || !console) return 0;
    const int32_t first = group->FindChannelIndex(Socket.DataRec.ID);
    if (first < 0) return 0;
    std::vector<tAutoNameSocket> sockets;
    for (int32_t i = first; i < group->Count(); ++i) {
        const uint16_t id = group->Items(i)->DataRec.ID;
        sockets.push_back({id, SocketType(id)});
    }
    int32_t renamed = 0;
    // The title is read once: the first socket's own new name must not change the base.
    for (const tSocketNewName& n : AutoNameRun(Socket.DataRec.Title.str(), sockets, Count))
        if (tChannel* ch = console->FindChannelID(n.SocketID)) {
            SetChannelName(*ch, n.Name);
            // Partners count too, so the result can exceed Count.
            ++renamed;
        }
    return renamed;
}

} // namespace zx
