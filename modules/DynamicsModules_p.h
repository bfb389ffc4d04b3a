#pragma once
// Helpers shared by the source files of the dynamics modules.
#include <cstdint>

#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"

namespace zx::dynamics {

// Changes bits read and set here.
inline constexpr uint16_t chAutoGain = 0x0010;      // bit 4: a make-up gain set by the automatic gain
inline constexpr uint16_t chModuleCopy = 0x0040;    // bit 6: the forms copy one module onto another
inline constexpr uint16_t chFromNetwork = 0x0100;   // bit 8
inline constexpr uint16_t chRecall = 0x0200;        // bit 9: a change by a recall
inline constexpr uint16_t chFollowUp = 0x0800;      // bit 11: a change made by another controller
inline constexpr uint16_t chUpdateOption = 0x4000;  // bit 14

inline bool On(const tController* c) { return c && c->OutputValue != 0; }
inline bool FromRecall(const tController& c) { return (c.Changes & chRecall) != 0; }

// The top byte of a route word: the channel type of its source.
inline uint8_t RouteType(int32_t Route) { return static_cast<uint8_t>(static_cast<uint32_t>(Route) >> 24); }

// A follow-up change of Target made by Trigger, processed at once: from a recall as a recall,
// otherwise from the surface with the trigger's update-option bit. Mark is added to the
// target's change bits first.
void SetFollowing(tController& Target, float Value, const tController& Trigger, uint16_t Mark);
// The follow-up change marked as such (bit 11), only when the target's next value differs.
void SetIfChanged(tController* Target, float Value, const tController& Trigger);
// What the module base sends for the controller under one signal's header.
void SendAsModuleBase(const tController& Controller, const tEngineHeader& Header);
// Moves the controller Steps positions along its current response table (held at both ends).
void MoveBySteps(tController* Target, int32_t Steps, const tController& Trigger);
// The centre and width readouts of a pair of frequencies: the mean of their table positions
// and the distance between them, both held to 0..255, as output values only.
void SetCentreAndWidth(tController* Centre, tController* Width, const tController* Low, const tController* High);
// Steps of a de-esser or key centre change (the change rounded) and of a width change (half
// the change rounded, at least one step in the direction of the change).
int32_t CentreSteps(const tController& Controller);
int32_t WidthSteps(const tController& Controller);
// The controller's curve becomes Seed's (a definition seed keeps its definition's table).
void UseResponseSeed(tController* Controller, pResponseSeed Seed);

} // namespace zx::dynamics
