#pragma once
// A console built from a record alone: default channel IDs, modes and names; and the module
// factory of the tests that build consoles without the processing modules.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Module.h"

namespace testsupport {

// A console record by its channel counts: inputs, auxes and groups by stereo mode (index 0
// mono, 1 stereo, ...); no master group chosen, 48 kHz.
struct tRecCounts {
    std::vector<uint16_t> Inputs{}, Auxes{}, Groups{};
    uint8_t ControlGroups = 0, MatrixOutputs = 0, MatrixInputs = 0, GraphicEQs = 0, MultiGroups = 0,
            SoftChannels = 0;
};

inline zx::tConsoleRec ConsoleRecOf(const tRecCounts& C) {
    zx::tConsoleRec r;
    for (size_t i = 0; i < C.Inputs.size() && i < r.nInputs.size(); ++i) r.nInputs[i] = C.Inputs[i];
    for (size_t i = 0; i < C.Auxes.size() && i < r.nAuxes.size(); ++i) r.nAuxes[i] = C.Auxes[i];
    for (size_t i = 0; i < C.Groups.size() && i < r.nGroups.size(); ++i) r.nGroups[i] = C.Groups[i];
    r.MasterGroupID = 255;
    r.nControlGroups = C.ControlGroups;
    r.nMatrixOutputs = C.MatrixOutputs;
    r.nMatrixInputs = C.MatrixInputs;
    r.nGraphicEQs = C.GraphicEQs;
    r.nMultiGroups = C.MultiGroups;
    r.nSoftChannels = C.SoftChannels;
    r.SampleFrequency = 48000;
    return r;
}

inline std::unique_ptr<zx::tConsole> NewConsole(const zx::tConsoleRec& Rec) {
    return std::make_unique<zx::tConsole>(Rec, std::vector<uint16_t>{}, std::vector<uint16_t>{},
                                          std::vector<uint16_t>{}, std::vector<uint16_t>{}, "", "", "", "");
}

// Module types per channel type, as the test sets them; every module an M (by default a
// plain base-class module).
template <class M = zx::tModule> class tTypesFactory : public zx::tModuleFactory {
public:
    std::map<uint8_t, std::string> Types;
    std::string ChannelModuleTypes(uint8_t ChannelType) override {
        auto it = Types.find(ChannelType);
        return it == Types.end() ? std::string() : it->second;
    }
    std::unique_ptr<zx::tModule> CreateModule(zx::tChannel& Channel, const zx::tControlID& ID) override {
        return std::make_unique<M>(&Channel, ID);
    }
};

} // namespace testsupport
