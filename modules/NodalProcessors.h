#pragma once
// The nodal processor pool: node channels (channel type 20, IDs 5120 + i) that sit in one
// aux send each and give it its own EQ and dynamics. Node channels are made on demand and
// reused; a bound node holds a run of engine channels of resource pool 4. The group itself
// (tNodalProcessors) is the console tree's; these are its operations.
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace zx {

class tAuxSendModule;
class tChannel;
class tCommandList;
class tNodalProcessors;

inline constexpr uint16_t FirstNodalProcessorID = 0x1400;   // 5120
inline constexpr int32_t NodalResourcePool = 4;
inline constexpr uint16_t NodalCommandSection = 450;
inline constexpr uint16_t AddNodalProcessorCommand = 1;
inline constexpr uint16_t RemoveNodalProcessorCommand = 9;

// Entry i: the input route of node channel 5120 + i (0 = free). Snapshots store it.
using tNodalProcessorAllocation = std::vector<int32_t>;
// Indexed by channel type - 1: the channel numbers whose aux sends a recall covers.
using tChannelAuxSendScope = std::vector<std::bitset<256>>;

// The console's nodal processor group; null while there is none.
tNodalProcessors* NodalProcessors();

// The route value of an aux send: source channel ID in bits 16..31, its band (the aux
// number) in byte 1, its module type in byte 0.
int32_t NodalRoute(const tAuxSendModule& Aux);

// The start of a free run in pool 4 for the aux send's signals; -1 when there is none or
// its aux output is missing. Also used to test availability.
int32_t ObtainProcessing(const tAuxSendModule& ForAuxSendModule);
void AddProcessor(tAuxSendModule& anAuxSendModule);
void RemoveProcessor(tAuxSendModule& anAuxSendModule);
// The node channel ID now serving the aux send; 0 when none could be had.
uint16_t CreateProcessor(tAuxSendModule& anAuxSendModule);
// Binds the node to the aux send; false when no run of engine channels was free (the node
// stays free).
bool AllocateProcessor(tChannel& NodeChannel, tAuxSendModule& anAuxSendModule);
void DeAllocateProcessor(tChannel& NodeChannel);
tChannel* FindProcessor(uint16_t aNodalID);

tNodalProcessorAllocation GetAllocation();
// The snapshot recall of the whole binding map.
void SetAllocation(const tNodalProcessorAllocation& AllocationMap, const tChannelAuxSendScope& ChannelAuxSendScope);
// Binds node i to the aux send of entry i wherever that send still exists, whatever the recall
// scopes and safes say (the restructure's own allocation carried across the rebuild).
void RestoreAllocation(const tNodalProcessorAllocation& AllocationMap);

std::string GetProcessorName(const tAuxSendModule& anAuxSendModule);
void UpdateNameFromChannel(tChannel& aChannel);
void RemoveAllProcessors(uint8_t aChannelType);

// Commands 450/1 and 450/9: Index = aux number - 1, Value = the source channel ID.
void AddNodalProcessor(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue, bool ToNetwork);
void RemoveNodalProcessor(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue, bool ToNetwork);
// Registers both commands (once) with the command list.
void RegisterNodalProcessorCommands();

} // namespace zx
