/*
 * Routes effect calls to handlers set by the test, with a fixed fallback for the calls that return
 * something. The graphic EQ gang is the exception: it is plain state, written by one call and read
 * back by the other. Handlers receive groups, modules and channels by reference, so they can
 * change the caller's objects as well as note them.
 */
#pragma once
// A recording double of the effect calls (see tests/UpwardDoubles.h).
#include <functional>
#include <optional>

#include "foundation/EffectCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

struct tEffectCallsDouble : tEffectCalls {
    tUpwardOverride<tEffectCalls> Registered{this};
    std::function<int32_t(uint16_t)> OnEffectDSP;
    // The second argument is dropped, so a handler sees the effect type alone: EffectDSP(5, 2) and
    // EffectDSP(5, 3) ask it the same question. The fallback is -1, which keeps it apart from 0.
    int32_t EffectDSP(uint16_t EffectType, int32_t) override { return Answer<int32_t>(OnEffectDSP, -1, EffectType); }
    std::function<std::optional<TColor>(uint8_t, uint8_t)> OnCargoRackBandColour;
    std::optional<TColor> CargoRackBandColour(uint8_t RackType, uint8_t Band) override {
        // The fallback is an empty optional, which differs from a colour whose value is 0.
        return Answer<std::optional<TColor>>(OnCargoRackBandColour, std::nullopt, RackType, Band);
    }
    std::function<void(tGroup&, bool)> OnCreateFactoryFXPresets;
    void CreateFactoryFXPresets(tGroup& Group, bool OnCreation) override {
        Call(OnCreateFactoryFXPresets, Group, OnCreation);
    }
    std::function<void(tModule&)> OnReprocessOtherInputs;
    void ReprocessOtherInputs(tModule& FXModule) override { Call(OnReprocessOtherInputs, FXModule); }
    std::function<void(tChannel&, uint8_t, uint8_t)> OnRecallCargoRack;
    void RecallCargoRack(tChannel& Channel, uint8_t Source, uint8_t RackCode) override {
        Call(OnRecallCargoRack, Channel, Source, RackCode);
    }
    std::function<void(tGroup&)> OnUpdateFactoryRackPresets;
    void UpdateFactoryRackPresets(tGroup& Group) override { Call(OnUpdateFactoryRackPresets, Group); }
    std::function<tModuleLibrary*(uint8_t)> OnFXTypeDefinition;
    tModuleLibrary* FXTypeDefinition(uint8_t ProgramNumber) override {
        // Null stands for no definition, so callers under test must cope with it unless a handler
        // is set.
        return Answer<tModuleLibrary*>(OnFXTypeDefinition, nullptr, ProgramNumber);
    }
    // The gang the graphic EQ form is building, kept as set.
    uint8_t GEQGang = 0;
    uint8_t GEQGangBuilding() override { return GEQGang; }
    void SetGEQGangBuilding(uint8_t Gang) override { GEQGang = Gang; }
};

} // namespace testsupport
