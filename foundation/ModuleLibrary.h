#pragma once
// Static definition records of module types and their controllers, and the lookup from
// (module type, variant) to a definition. The tables themselves live with the processing
// modules, which register their lookup at start-up.
#include <cstdint>
#include <vector>

#include "foundation/ResponseCurves.h"
#include "platform/ShortString.h"

namespace zx {

using TColor = uint32_t;

struct tControllerLibrary {
    uint8_t DataType = 0;          // 0 int, 1 float, 2 route, 3 meter, 4 string
    float DefaultValue = 0.0f;
    uint8_t BandID = 0;
    uint8_t ControllerID = 0;      // the parameter number
    tShortString<30> Name;
    tShortString<2> Units;
    uint8_t AutoFlags = 0;
    uint8_t SnapshotType = 0;
    uint8_t GangFlag = 0;
    uint8_t MacroFlag = 0;
    TColor Colour = 0;
    pResponseSeed ResponseSeed = nullptr;
    pResponseLUT ResponseLUT = nullptr;   // filled by the first controller made from the entry
    uint8_t DataFlags = 0;
};
using pControllerLibrary = tControllerLibrary*;

struct tModuleLibrary {
    uint8_t TypeID = 0;
    tShortString<15> Name;
    uint16_t nControllers = 0;
    // Non-owning: the records live in the static definition tables.
    std::vector<tControllerLibrary*> Controllers;
};
using pModuleLibrary = tModuleLibrary*;

// Export and listing names of the controller data types 0..4.
inline constexpr const char* DataTypeNames[5] = {"int", "float", "route", "meter", "string"};
inline const char* DataTypeName(uint8_t DataType) { return DataType < 5 ? DataTypeNames[DataType] : ""; }

// The definition of (module type, variant), or null when there is none: asked of the module
// definitions through their interface.
tModuleLibrary* ModuleTypeDefinition(uint8_t ModuleType, uint8_t Variant);

} // namespace zx
