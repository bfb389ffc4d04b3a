#pragma once
// The automatic mic mixer cards (KPX cards, rack kind 53) as the AMM panel works them: which
// rack a command means, the card channels' weights, groups and safes, the weights assigned to
// the touch-turn encoder and moved together, and the group masters' weight reset.
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>

namespace zx {

class tChannel;
class tController;

inline constexpr uint16_t AMMCommandSection = 2030;
inline constexpr uint16_t AMMControlSubID = 0;
inline constexpr uint16_t AMMDisplaySubID = 1;
inline constexpr uint8_t AMMRackKind = 53;
inline constexpr int32_t MaxAMMChannels = 64;
inline constexpr float AMMMinWeight = -100, AMMMaxWeight = 20;
// Card channel controllers (input socket module) and group master controllers (output sockets 0, 1).
inline constexpr uint8_t ammWeight = 170, ammGroup = 171, ammShareMeter = 172, ammSafe = 240;
inline constexpr uint8_t ammFloor = 175, ammGroupActive = 179;

struct tAMMGlobals {
    // Card channels (zero-based) assigned to the touch-turn encoder; only 0..63 are used.
    std::bitset<256> WeightAssignments;
    int32_t LastRack = 0;
};
tAMMGlobals& AMMGlobals();

bool IsAMMRack(int32_t nRack);
// The rack a command means: rack 0 is the last rack used when that is an AMM card, else the
// first AMM card of racks 0..49. -1 when there is none (or the rack is no AMM card).
int32_t ResolveAMMRack(int32_t nRack);
// The AMM card on KPX port 1 (Port 0) or 2 (Port 1), -1 when none.
int32_t AMMRackOnKPXPort(int32_t Port);
// 0 for a card on KPX port 1, 1 on KPX port 2, -1 otherwise.
int32_t AMMKPXPort(int32_t nRack);
bool AMMOnline(int32_t nRack);

// Card channel Index of the rack (its return socket), or null.
tChannel* AMMChannel(int32_t nRack, int32_t Index);
int32_t AMMChannelCount(int32_t nRack);
// Master 0 (A) or 1 (B): output socket 0 or 1 of the rack.
tChannel* AMMMaster(int32_t nRack, int32_t Master);
tController* AMMControl(tChannel* Channel, uint8_t Parameter);

// Moves every assigned weight by dPos places of its response table; weights the console lock
// refuses keep their values. nWS is the screen asking.
void AMMWeightControl(int32_t nRack, int32_t dPos, int32_t nWS);
// The encoder's switch: the first assigned channel's group + 1 (2 wraps to 0) for every
// assigned channel.
void AMMGroupCycle(int32_t nRack, int32_t nWS);
// A or B pressed on channel Index: the group to every assigned channel when Index is assigned,
// else to Index alone.
void AMMSetGroup(int32_t nRack, int32_t Index, int32_t Group, int32_t nWS);
// A typed weight: a number clamped to -100..20 (not-a-number -100); empty when no number.
std::optional<float> ParseAMMWeight(const std::string& Text);
// Every assigned channel's weight.
void AMMSetAssignedWeights(int32_t nRack, float Weight, int32_t nWS);
void AMMSetAllSafes(int32_t nRack, bool Safe);
bool AMMAllSafe(int32_t nRack);
// Every card channel in the master's group (1 A, 2 B) gets weight 0 dB.
void AMMResetWeights(int32_t nRack, int32_t Group);

} // namespace zx
