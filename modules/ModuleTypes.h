#pragma once
// Which modules each channel type holds, the lookup from (module type, variant) to a
// definition, the two definitions built at run time (group send, talkback trim) and the
// export of the channel type definitions as JSON files.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/ModuleLibrary.h"
#include "platform/ShortString.h"

namespace zx {

// ---- Module types of the channel types ----

// The module types of a channel of ChannelType in creation order, one byte each; empty for
// a channel type without modules. With branded processing on, the branded modules 26..30
// follow on channel types 1..7, 11 and 16. (Inside a tModuleFactory subclass call it as
// zx::ChannelModuleTypes: the factory's own member hides it.)
void ChannelModuleTypes(int32_t ChannelType, tShortString<31>& List);

// The names of the channel types as the export files use them ("Input Channels" for 1..4);
// empty for a channel type without a name.
std::string ChannelTypeName(int32_t ChannelType);

// ---- Definitions ----

// The definition of (module type, variant): the static tables, the run-time group send (3,
// variants 0 and 1) and talkback trim (33), and for type 21 the effect program's own
// definition from the effects; null for a pair that has none. Foundation's
// ModuleTypeDefinition answers through this once RegisterModuleTypeDefinitions has run.
tModuleLibrary* FindModuleTypeDefinition(uint8_t ModuleType, uint8_t Variant);


// The controller definition of a module control ID: the definition of the ID's module in the
// variant the module base chooses, then its first controller whose ControllerID is the ID's
// Parameter; null when there is none.
tControllerLibrary* ModuleDefinitionOf(const tControlID& ID);

// The "fader" controller of the fader module (type 12, ID 33), used to show stored fader
// values as text.
tControllerLibrary* FaderControllerDefinition();

// ---- Run-time definitions ----
// They belong to the running session state: each console has its own, and the records of
// an earlier build stay until that state goes, so no controller is left pointing at freed
// records.

// Rebuilds both group-send definitions for the group busses with these channel IDs:
// variant 1 with a "group" switch and a send level per group, variant 0 with the switches
// only.
void BuildGroupSendDefinition(const std::vector<uint16_t>& GroupIDs);

// Rebuilds the talkback-trim definition: one talk switch per aux, then per group, then per
// matrix output.
void BuildTalkbackTrimDefinition(const std::vector<uint16_t>& AuxIDs, const std::vector<uint16_t>& GroupIDs,
                                 const std::vector<uint16_t>& MatrixIDs);

// ---- Start-up ----

// The console record a program starts with; after a session start, with that session's sample
// frequency and bussing mode.
tConsoleRec DefaultConsoleRec();
// A session start: the default record takes the started console's rate and bussing mode.
void TakeDefaultConsoleRecValues(const tConsoleRec& Running);
// Fills the global console record with the default one; called once when the program starts.
void SetDefaultConsoleRec();

// Registers the definition lookup and the console tree's calls for definitions (group-send
// and talkback-trim builders, response tables). Called by RegisterProcessingModules.
void RegisterModuleTypeDefinitions();

// Unregisters what RegisterModuleTypeDefinitions registered
// and drops the running session's run-time definitions (used by tests).
void ResetModuleTypes();

// ---- Export ----

// Writes one JSON file per channel type into the current folder (channel type 1 in its mono
// form, then 4 to 20), reports "Exported %d channel type definitions" and returns the count.
// Raises EInOutError when a file cannot be created; files written before stay.
int32_t ExportChannelTypeDefinitions();
// Writes the file of one channel type.
void ExportChannelTypeDefinition(int32_t ChannelType);
// The definition as compact JSON text.
std::string ModuleDefinitionToJSON(const tModuleLibrary& Definition);

} // namespace zx
