/*
 * Passes calls from the channel code to whichever subsystem is registered in its tUpward slot,
 * looked up afresh on each call. With nothing registered, most hooks note the call through
 * NoteUnregisteredCall and give a neutral result, while the list lookups stay silent and report no
 * list. The rest works on the session's tChannelAllocation: a set of taken busses, a table of
 * first busses for aux and group outputs, and engine-channel markers. AllocateBusses marks busses
 * in the set but leaves the table to its caller.
 */
#include "foundation/ChannelServices.h"

#include <array>
#include <utility>

#include "foundation/Channel.h"
#include "foundation/Group.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/Upward.h"
#include "platform/MessageProc.h"

namespace zx {

namespace {

tModuleFactory* Factory() { return tUpward<tModuleFactory>::Current(); }
tCargoRackServices* CargoRack() { return tUpward<tCargoRackServices>::Current(); }
tVantleServices* Vantle() { return tUpward<tVantleServices>::Current(); }

} // namespace

// ---- Module factory

std::string ChannelModuleTypes(uint8_t ChannelType) {
    if (!Factory()) {
        NoteUnregisteredCall("module factory");
        return {};
    }
    return Factory()->ChannelModuleTypes(ChannelType);
}

std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) {
    if (!Factory()) {
        NoteUnregisteredCall("module factory");
        return nullptr;
    }
    return Factory()->CreateModule(Channel, ID);
}

// ---- Insert racks, branded processing

std::string CargoRackTypeName(uint8_t RackType) {
    if (CargoRack()) return CargoRack()->RackTypeName(RackType);
    NoteUnregisteredCall("insert-rack services");
    return {};
}

std::span<const tCargoRackTypeRec> CargoRackTypeTable() {
    if (CargoRack()) return CargoRack()->RackTypes();
    NoteUnregisteredCall("insert-rack services");
    return {};
}

int32_t CargoRackObtainEngineChannels(tChannel& Channel, bool Stereo, uint8_t RackType) {
    if (CargoRack()) return CargoRack()->ObtainEngineChannels(Channel, Stereo, RackType);
    NoteUnregisteredCall("insert-rack services");
    return -1;
}

void CargoRackAssignEngineChannel(tChannel& Channel, int32_t EngineChannel) {
    if (CargoRack()) CargoRack()->AssignEngineChannel(Channel, EngineChannel);
    else NoteUnregisteredCall("insert-rack services");
}

void CargoRackUnAssignEngineChannels(tChannel& Channel) {
    if (CargoRack()) {
        CargoRack()->UnAssignEngineChannels(Channel);
        return;
    }
    NoteUnregisteredCall("insert-rack services");
    Channel.nAudioChannel = -1;
}

// A value set in the session wins even when it is false; the console type decides only while none
// is set. Type 22 lies between the accepted types and gives false.
bool VantleProcessingEnabled() {
    if (Session().VantleProcessing) return *Session().VantleProcessing;
    const uint8_t ct = Session().ConsoleType;
    return ct == 21 || (ct >= 23 && ct <= 27);
}

void VantleAssignChannel(tChannel& Channel, int32_t VantleChannel, int32_t Width) {
    if (Vantle()) Vantle()->AssignChannel(Channel, VantleChannel, Width);
    else NoteUnregisteredCall("branded-processing allocator");
}

void VantleSetChannelsAvailable(int32_t n) {
    if (Vantle()) Vantle()->SetChannelsAvailable(n);
    else NoteUnregisteredCall("branded-processing allocator");
}

// ---- Lists

namespace {

// The list's own slot is asked first and the general one only when that slot is empty, so the
// result can still be null. A list whose own service answers that it does not exist is not looked
// for in the general service.
tListServices* ListServicesOf(tRefList List) {
    tListServices* own = nullptr;
    switch (List) {
    case tRefList::Presets: own = tListServicesOf<tRefList::Presets>::Current(); break;
    case tRefList::Players: own = tListServicesOf<tRefList::Players>::Current(); break;
    case tRefList::Macros: own = tListServicesOf<tRefList::Macros>::Current(); break;
    case tRefList::Encoders: own = tListServicesOf<tRefList::Encoders>::Current(); break;
    case tRefList::ChannelMacros: own = tListServicesOf<tRefList::ChannelMacros>::Current(); break;
    }
    return own ? own : tUpward<tListServices>::Current();
}

} // namespace

bool RefListExists(tRefList List) {
    tListServices* s = ListServicesOf(List);
    return s && s->Exists(List);
}

// RefListExists also proves that the service is not null, which is why this and the two lookups
// below may use ListServicesOf without a check of their own.
int32_t RefListCount(tRefList List) { return RefListExists(List) ? ListServicesOf(List)->Count(List) : 0; }

tListItem* RefListItem(tRefList List, int32_t Index) {
    return RefListExists(List) ? ListServicesOf(List)->Item(List, Index) : nullptr;
}

int32_t RefListIndexOf(tRefList List, const tListItem* Item) {
    return RefListExists(List) ? ListServicesOf(List)->IndexOf(List, Item) : -1;
}

// ---- Presets

std::unique_ptr<tChannelPreset> TakeChannelPreset(tChannel& Channel) {
    if (tUpward<tPresetServices>::Current()) return tUpward<tPresetServices>::Current()->TakePreset(Channel);
    NoteUnregisteredCall("preset services");
    return nullptr;
}

// ---- Channel allocation state

tChannelAllocation::tChannelAllocation() { ResetBussTable(); }
// Defined here because OwnedBussGroup can only be destroyed where tGroup is a complete type; the
// header merely declares it.
tChannelAllocation::~tChannelAllocation() = default;

void tChannelAllocation::ResetBussTable() {
    for (auto& row : BussIndexTable) row.fill(255);
    AllocatedBusses.reset();
    // With 0 to 7 taken, the first AllocateBusses(2) after a reset returns 8 and the next one 10.
    for (int i = 0; i < 8; ++i) AllocatedBusses.set(static_cast<size_t>(i));
    BussTableSeeded = false;
}

void tChannelAllocation::ResetAudioMarkers() {
    AuxEngineStart = -1;
    FirstMatrixEngineChannel = -1;
}

std::array<uint8_t, 256>* tChannelAllocation::BussRow(uint8_t ChannelType) {
    if (ChannelType == ctAuxOutputs) return &BussIndexTable[0];
    if (ChannelType == ctGroupOutputs) return &BussIndexTable[1];
    return nullptr;
}

tChannelAllocation& ChannelAllocation() { return Session().ChannelAllocation; }

int32_t AllocateBusses(int32_t n) {
    auto& A = ChannelAllocation();
    // Without this check a count of 0 would pass as a free run at index 0 and be returned as a
    // success.
    if (n >= 1) {
        // The last buss of the run must not pass 255: for n = 2 the last start tried is 254, and
        // for n above 256 the loop never runs and the call fails.
        for (int32_t i = 0; i + n - 1 <= 255; ++i) {
            bool free = true;
            for (int32_t k = 0; k < n && free; ++k) free = !A.AllocatedBusses.test(static_cast<size_t>(i + k));
            if (!free) continue;
            // The run is marked only once all of it is known to be free, so a failed search leaves
            // the set unchanged.
            for (int32_t k = 0; k < n; ++k) A.AllocatedBusses.set(static_cast<size_t>(i + k));
            return i;
        }
    }
    CallMessageProc("Buss Allocation Failure");
    return -1;
}

} // namespace zx
