#include "platform/UnitState.h"

namespace zx {

namespace {

struct tUnit {
    std::string Name;
    tUnitReset Reset;
    tResetPhase Phase;
};

// Made on first use: units register while the program's statics are initialised, in no
// fixed order.
std::vector<tUnit>& Units() {
    static std::vector<tUnit> units;
    return units;
}

} // namespace

bool RegisterUnitReset(const char* Unit, tUnitReset Reset, tResetPhase Phase) {
    Units().push_back({Unit, Reset, Phase});
    return true;
}

void ResetAllUnits() {
    // By index: a reset may register a unit that it uses for the first time.
    for (tResetPhase phase : {tResetPhase::Windows, tResetPhase::Objects, tResetPhase::Values})
        for (size_t i = 0; i < Units().size(); ++i)
            if (Units()[i].Phase == phase) Units()[i].Reset();
}

std::vector<std::string> RegisteredUnits() {
    std::vector<std::string> names;
    for (const tUnit& u : Units()) names.push_back(u.Name);
    return names;
}

} // namespace zx
