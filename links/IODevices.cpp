/*
 * Keeps two device lists: one in a resettable static for what the engine reports, and one inside
 * the session, made on first use, which a registered section owner reads from and writes to the
 * session file.
 */
#include "links/IODevices.h"

#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "session/Filing.h"

namespace zx {

namespace {

std::unique_ptr<tIODeviceList>& Discovered() {
    static std::unique_ptr<tIODeviceList> list = std::make_unique<tIODeviceList>();
    return list;
}

void ResetIODevices() { Discovered() = std::make_unique<tIODeviceList>(); }

[[maybe_unused]] const bool IODevicesResetRegistered = RegisterUnitReset("IODevices", &ResetIODevices);

} // namespace

tIODeviceList& DiscoveredIODeviceList() { return *Discovered(); }

tIODeviceList& SessionIODeviceList() {
    auto& list = Session().IODevices;
    if (!list) list = std::make_unique<tIODeviceList>();
    return *list;
}

void LoadIODeviceListSection(tPXStream& S) {
    S.CheckObjectID(IODeviceListObjectID, "IODeviceList");
    // The section replaces the whole list, so device pointers taken from the earlier list must not
    // be used after a load.
    Session().IODevices = std::make_unique<tIODeviceList>(S);
}

void StoreIODeviceListSection(tPXStream& S) {
    S.WriteObjectID(IODeviceListObjectID);
    SessionIODeviceList().Store(S);
}

void RegisterIODeviceSectionOwner() {
    RegisterSectionOwner(static_cast<uint8_t>(IODeviceListObjectID),
                         {&LoadIODeviceListSection, &StoreIODeviceListSection, nullptr});
}

} // namespace zx
