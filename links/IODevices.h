#pragma once
// The I/O devices on the engine's ports: the session's device list (its section of the
// session file) and the devices the engine reports as present.
#include "foundation/IOServices.h"

namespace zx {

// The devices the engine reports; made empty at start-up and never stored.
tIODeviceList& DiscoveredIODeviceList();
// The devices the session expects (created empty when missing).
tIODeviceList& SessionIODeviceList();

// The session file's device list section.
void LoadIODeviceListSection(tPXStream& S);
void StoreIODeviceListSection(tPXStream& S);
void RegisterIODeviceSectionOwner();

} // namespace zx
