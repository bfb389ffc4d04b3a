#include "external/ExternalModules.h"

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

uint16_t Word(const tDataItem& Item, size_t At) { return tPXStream::FromLE<uint16_t>(Item.Block() + At); }

uint8_t MainTypeOf(const tChannel& Channel) { return MainChannelType(Channel.DataRec.ID); }

bool PointsAt(const tDataItem& Item, const tChannel& Channel) {
    return tExternalChannelList::ChannelType(Item) == MainTypeOf(Channel) &&
           tExternalChannelList::ChannelNumber(Item) == Channel.DataRec.nLogicalChannel;
}

void ResetExternalChannels() { ExternalChannels().Clear(); }

} // namespace

tExternalChannelList::tExternalChannelList() : tDataList(128, "ExtChannelList") {}

uint16_t tExternalChannelList::Area(const tDataItem& Item) { return Word(Item, 4); }
uint16_t tExternalChannelList::ChannelType(const tDataItem& Item) { return Word(Item, 6); }
uint16_t tExternalChannelList::ChannelNumber(const tDataItem& Item) { return Word(Item, 8); }
bool tExternalChannelList::RightLeg(const tDataItem& Item) { return Item.Block()[10] != 0; }

int tExternalChannelList::FindChannelIndex(uint16_t Key, const tChannel& Channel) const {
    int i = 0;
    if (!Search(Key, i)) return -1;
    for (; i < Count() && Items(i)->Key() == Key; ++i)
        if (PointsAt(*Items(i), Channel)) return i;
    return -1;
}

bool tExternalChannelList::ContainsChannel(uint8_t aChannelType, uint16_t aChannelNumber) const {
    for (const tDataItem* e : *this)
        if (ChannelType(*e) == aChannelType && ChannelNumber(*e) == aChannelNumber) return true;
    return false;
}

bool tExternalChannelList::CheckForExtChannelInList(uint16_t Key) const {
    int i = 0;
    return Search(Key, i);
}

tChannel* tExternalChannelList::ReturnChannelOfExtChannel(uint16_t Key) const {
    int i = 0;
    if (!Search(Key, i)) return nullptr;
    while (i + 1 < Count() && Items(i + 1)->Key() == Key) ++i;
    const tConsole* console = Console();
    return console ? console->FindChannel(ChannelType(*Items(i)), ChannelNumber(*Items(i))) : nullptr;
}

void tExternalChannelList::AddChannel(uint16_t Key, uint16_t aArea, const tChannel& Channel, bool aRightLeg) {
    const int known = FindChannelIndex(Key, Channel);
    tDataItem* e = known >= 0 ? Items(known) : CreateItem(ItemSize, Key);
    tPXStream::ToLE(aArea, e->Block() + 4);
    if (known >= 0) return;
    tPXStream::ToLE<uint16_t>(MainTypeOf(Channel), e->Block() + 6);
    tPXStream::ToLE<uint16_t>(Channel.DataRec.nLogicalChannel, e->Block() + 8);
    e->Block()[10] = aRightLeg ? 1 : 0;
}

void tExternalChannelList::RemoveChannel(uint16_t Key, const tChannel& Channel) {
    const int i = FindChannelIndex(Key, Channel);
    if (i >= 0) Delete(i);
}

tExternalChannelList& ExternalChannels() {
    // Lives for the whole run, as the console front end keeps it.
    static tExternalChannelList list;
    return list;
}

void RemoveAllExternalChannels() { ExternalChannels().RemoveAllChannels(); }

[[maybe_unused]] const bool ExternalChannelsResetRegistered =
    RegisterUnitReset("ExternalModules", &ResetExternalChannels);

} // namespace zx
