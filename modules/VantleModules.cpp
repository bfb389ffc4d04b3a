#include "modules/VantleModules.h"

namespace zx {

namespace {

constexpr uint8_t VantleFiltersType = 27;
constexpr uint8_t OnParameter = 2;
constexpr uint8_t FilterInParameter = 3;

} // namespace

tVantleModule::tVantleModule(tChannel* Parent, const tControlID& ID) : tModule(Parent, ID) {
    if (ID.Module != VantleFiltersType) OnControl = FindController(0, OnParameter);
}

bool tVantleModule::ProcessingActive() const { return OnControl && OnControl->NextValue != 0; }

bool tVantleFiltersModule::ProcessingActive() const {
    for (int32_t i = 0; i < Count(); ++i) {
        const tController* c = Items(i);
        if (c && c->ID.Parameter == FilterInParameter && c->NextValue != 0) return true;
    }
    return false;
}

} // namespace zx
