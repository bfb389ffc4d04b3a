#pragma once
// What the socket detail area shows for a socket (captions, which name fields are open) and
// the names an auto-named run of sockets takes. Headless: the form asks, the console is
// changed by its caller.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zx {

class tChannel;

// The caption of the second sample-rate button: the racks that run at the double rate offer
// 96 kHz in place of 32 kHz.
std::string SecondSampleRateCaption(uint8_t RackKind);

// Whether the detail area shows the socket's control of parameter Code (128 and up): the
// switches and pads only when the socket offers them, the gain only in line check mode.
bool SocketDetailControlShown(uint16_t SocketID, uint8_t Code, bool LineCheck);
// Whether sample-rate button 0..7 shows ("system", the three rates, then "in 1,2" to
// "in 7,8", which only the sample-rate converter cards have).
bool SampleRateButtonShown(uint16_t SocketID, int32_t Button);

// Line check takes effect only on an input socket whose card is usable; "listen safe" shows
// on an input socket with a type while line check is off.
bool LineCheckInEffect(uint16_t SocketID, bool LineCheck);
bool ListenSafeShown(uint16_t SocketID, bool LineCheck);

// Whether a socket's name may be edited: never for a socket without a type, and not for the
// input side of the split and remote types, which take their names from elsewhere.
bool SocketRenamable(uint8_t SocketType, bool Input);

// The highest auto-name count for the socket at LogicalNumber (from 1) of a group of
// GroupCount sockets: the sockets from it to the end of its group; at least 1.
int32_t AutoNameMaxCount(int32_t GroupCount, int32_t LogicalNumber);

// The title without its trailing number, ending in a blank when not empty, and the first
// number of the run (the trailing number, 1 when there is none). At most nine trailing
// digits are taken as the number, so a long run of digits cannot overflow it.
struct tAutoNameBase {
    std::string Base;
    int32_t First = 1;
};
tAutoNameBase AutoNameBaseOf(const std::string& Title);

// Type of the sockets that are input and output of one connection: auto-naming names both
// sides, one number per pair of sockets.
inline constexpr uint8_t PairedSocketType = 28;

struct tAutoNameSocket {
    uint16_t SocketID = 0;
    uint8_t Type = 0;
};
struct tSocketNewName {
    uint16_t SocketID = 0;
    std::string Name;
    friend bool operator==(const tSocketNewName&, const tSocketNewName&) = default;
};

// The names of an auto-named run. Sockets are the group's sockets from the titled one to the
// end of the group. Count sockets are named (twice as many when the first is of the paired
// type); a socket without a type keeps its name but uses up its number.
std::vector<tSocketNewName> AutoNameRun(const std::string& Title, std::span<const tAutoNameSocket> Sockets,
                                        int32_t Count);

// Auto-names Count sockets of the socket channel's group from it on, by its title; each named
// socket (and partner) that has a channel takes its new name. The number of channels renamed.
int32_t AutoNameSockets(tChannel& Socket, int32_t Count);

} // namespace zx
