// Export of the channel type definitions as JSON files, one per channel type.
#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Module.h"
#include "modules/ModuleTypes.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/MessageProc.h"

namespace zx {

namespace {

using tJSON = nlohmann::ordered_json;

constexpr const char* kCurveNames[] = {"cv_Int", "cv_Lin",    "cv_Log10",  "cv_RevLog10", "cv_Sqr",
                                       "cv_RevSqr", "cv_Log2", "cv_Custom", "cv_Sine",     "cv_Spread"};

// The float as its shortest decimal text read back as a double, so that -150 stays -150
// and 0.005 does not turn into 0.004999999888241291.
double ExportNumber(float v) {
    std::array<char, 32> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    double d = v;
    std::from_chars(buf.data(), r.ptr, d);
    return d;
}

tJSON SeedToJSON(const tResponseSeed& Seed) {
    tJSON j;
    j["curveID"] = static_cast<int>(Seed.CurveType);
    j["curveType"] = Seed.CurveType < std::size(kCurveNames) ? kCurveNames[Seed.CurveType] : "";
    j["units"] = Seed.UnitDesc.str(); // the whole text, NULs included
    tJSON points = tJSON::array();
    for (uint16_t i = 0; i < Seed.nPoints && Seed.ResponsePoints; ++i)
        points.push_back({{"pos", Seed.ResponsePoints[i].Posn}, {"val", ExportNumber(Seed.ResponsePoints[i].Value)}});
    j["responsePoints"] = std::move(points);
    return j;
}

tJSON ControllerToJSON(const tControllerLibrary& C) {
    tJSON j;
    j["id"] = C.ControllerID;
    j["name"] = C.Name.str();
    j["band"] = C.BandID;
    j["type"] = DataTypeName(C.DataType);
    j["defaultValue"] = ExportNumber(C.DefaultValue);
    if (!C.Units.empty()) j["units"] = C.Units.str();
    j["visible"] = C.MacroFlag != 0;
    if (C.ResponseSeed) j["responseSeed"] = SeedToJSON(*C.ResponseSeed);
    return j;
}

// 8-bit texts beyond ASCII are not valid UTF-8; they are written as replacement characters
// instead of failing the export.
std::string Compact(const tJSON& j) { return j.dump(-1, ' ', false, tJSON::error_handler_t::replace); }

// The variant a module of the channel type gets at creation: the module base's choice, with
// the band counting the modules of one type in list order.
uint8_t ExportVariant(int32_t ChannelType, uint8_t ModuleType, uint8_t Band) {
    tControlID id;
    id.ChannelType = static_cast<uint8_t>(ChannelType);
    id.Module = ModuleType;
    id.Band = Band;
    return ModuleVariant(nullptr, id);
}

} // namespace

std::string ModuleDefinitionToJSON(const tModuleLibrary& Definition) {
    tJSON j;
    j["name"] = Definition.Name.str();
    j["id"] = Definition.TypeID;
    j["length"] = Definition.nControllers;
    tJSON list = tJSON::array();
    const size_t n = std::min<size_t>(Definition.nControllers, Definition.Controllers.size());
    for (size_t i = 0; i < n; ++i)
        if (const tControllerLibrary* c = Definition.Controllers[i]) list.push_back(ControllerToJSON(*c));
    j["controllers"] = std::move(list);
    return Compact(j);
}

void ExportChannelTypeDefinition(int32_t ChannelType) {
    std::string prefix;
    tShortString<31> types;
    ChannelModuleTypes(ChannelType, types);
    // Each module in the variant a channel of the type gets. The input file describes the
    // channels of the first input bank; channel type 1 is written as the same file in its
    // mono form.
    const bool mono = ChannelType == 1;
    if (mono) {
        prefix = "Mono ";
        ChannelType = 4;
    }
    const int32_t variantsOf = ChannelType == 4 ? 1 : ChannelType;

    // An indented array whose items are the compact definitions.
    std::string text = "[";
    bool first = true;
    std::array<uint8_t, 256> bands{};
    for (size_t i = 0; i < types.size(); ++i) {
        const uint8_t m = static_cast<uint8_t>(types[i]);
        const uint8_t variant = (mono && i == 0) ? 1 : ExportVariant(variantsOf, m, bands[m]);
        ++bands[m];
        const tModuleLibrary* d = FindModuleTypeDefinition(m, variant);
        if (!d) continue;
        text += first ? "\n  " : ",\n  ";
        text += ModuleDefinitionToJSON(*d);
        first = false;
    }
    text += first ? "]" : "\n]";

    const std::string name = prefix + ChannelTypeName(ChannelType) + ".json";
    const std::string path = (std::filesystem::current_path() / name).string();
    WriteFileAtomic(path, text.data(), text.size());
}

int32_t ExportChannelTypeDefinitions() {
    int32_t count = 0;
    ExportChannelTypeDefinition(1);
    ++count;
    for (int32_t t = 4; t <= 20; ++t) {
        ExportChannelTypeDefinition(t);
        ++count;
    }
    CallMessageProc(FormatText("Exported %d channel type definitions", count));
    return count;
}

} // namespace zx
