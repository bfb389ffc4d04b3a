#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/Upward.h"

namespace zx {

class tChannel;
class tGroup;
class tModule;
struct tModuleLibrary;
struct tControlID;

using TColor = uint32_t;

// Effects, graphic EQs and insert racks.
class tEffectCalls {
public:
    virtual ~tEffectCalls() = default;
    // The gang number the graphic EQ form's "build gang" is building, 0 when none.
    virtual uint8_t GEQGangBuilding() {
        NoteUnregisteredCall("Effects.GEQGangBuilding");
        return 0;
    }
    virtual void SetGEQGangBuilding(uint8_t Gang) {
        (void)Gang;
        NoteUnregisteredCall("Effects.SetGEQGangBuilding");
    }

    // Which DSP can hold the effect program on Count engine channels: 0 the first, 1 the
    // second, -1 neither.
    virtual int32_t EffectDSP(uint16_t /*EffectType*/, int32_t /*Count*/ = 1) {
        NoteUnregisteredCall("Effects.EffectDSP");
        return -1;
    }
    // The colour of a band of an insert-rack type; none: the definition's colour.
    virtual std::optional<TColor> CargoRackBandColour(uint8_t /*RackType*/, uint8_t /*Band*/) {
        NoteUnregisteredCall("Effects.CargoRackBandColour");
        return std::nullopt;
    }
    // Factory effect presets for the FX group; OnCreation: only while the preset list is empty.
    virtual void CreateFactoryFXPresets(tGroup& /*Group*/, bool /*OnCreation*/) {
        NoteUnregisteredCall("Effects.CreateFactoryFXPresets");
    }
    // A new FX module re-routes the console inputs that depend on it.
    virtual void ReprocessOtherInputs(tModule& /*FXModule*/) { NoteUnregisteredCall("Effects.ReprocessOtherInputs"); }
    // An insert-rack channel recalled from a snapshot gets engine channels for the rack code
    // (rack type, plus 128 for a stereo rack), its name and its open rack form.
    virtual void RecallCargoRack(tChannel& /*Channel*/, uint8_t /*Source*/, uint8_t /*RackCode*/) {
        NoteUnregisteredCall("Effects.RecallCargoRack");
    }
    // Merges the factory insert-rack presets for the insert-rack group.
    virtual void UpdateFactoryRackPresets(tGroup& /*Group*/) {
        NoteUnregisteredCall("Effects.UpdateFactoryRackPresets");
    }
    // The effect module of an FX channel (module type 21, the program number in the ID's
    // Band); null while effects are not registered: the factory then makes a plain module.
    virtual std::unique_ptr<tModule> CreateFXModule(tChannel& Channel, const tControlID& ID);
    // The effects' module definition of an effect program; null when it has none.
    virtual tModuleLibrary* FXTypeDefinition(uint8_t /*ProgramNumber*/) {
        NoteUnregisteredCall("Effects.FXTypeDefinition");
        return nullptr;
    }
};
inline tEffectCalls& EffectCalls() { return tUpward<tEffectCalls>::Get(); }

} // namespace zx
