/*
 * Decodes a reverb program's byte block into records kept in key order, so that a value is found
 * by searching for one integer. The constructor passes each decoded entry to AddParameter, and
 * both KeyOf and FindParameter build their keys with ReverbParameterKey, which keeps insertion and
 * search in agreement.
 */
#include "effects/ReverbParameters.h"

#include <memory>

namespace zx {

namespace {

int CompareReverbKeys(const int32_t& a, const int32_t& b) { return a < b ? -1 : (a > b ? 1 : 0); }

} // namespace

int32_t ReverbParameterKey(uint8_t Signal, uint8_t Parameter, uint8_t Band) {
    // Band weighs most, then parameter, then signal: signal 1, parameter 5, band 2 gives 1 + 1280
    // + 131072 = 132353.
    return int32_t(Signal) + 256 * int32_t(Parameter) + 65536 * int32_t(Band);
}

tReverbParameterList::tReverbParameterList(std::span<const uint8_t> Block)
    : tSortedList(64, "ReverbParamList", CompareReverbKeys) {
    for (size_t at = 0; at + 8 <= Block.size(); at += 8) {
        const uint32_t key = tPXStream::FromLE<uint32_t>(&Block[at]);
        if (key == 0) break;
        tReverbParameterRec rec;
        // The block's key word is laid out differently from ReverbParameterKey: 0x01020005 is
        // parameter 5, band 2, signal 1.
        rec.Parameter = uint8_t(key & 0xFF);
        rec.Band = uint8_t((key >> 16) & 0xFF);
        const uint8_t signal = uint8_t((key >> 24) & 0x0F);
        rec.Signal = signal > 1 ? 0 : signal;
        rec.IntValue = tPXStream::FromLE<int32_t>(&Block[at + 4]);
        AddParameter(rec);
    }
}

int32_t tReverbParameterList::KeyOf(const tReverbParameterRec& anItem) const {
    return ReverbParameterKey(anItem.Signal, anItem.Parameter, anItem.Band);
}

void tReverbParameterList::AddParameter(const tReverbParameterRec& Rec) {
    auto copy = std::make_unique<tReverbParameterRec>(Rec);
    copy->filler = 0;
    Add(std::move(copy));
}

pReverbParameterRec tReverbParameterList::Parameter(int Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return Items(Index);
}

pReverbParameterRec tReverbParameterList::FindParameter(uint8_t Signal, uint8_t Parameter, uint8_t Band) const {
    int index = 0;
    if (!Search(ReverbParameterKey(Signal, Parameter, Band), index)) return nullptr;
    return Items(index);
}

} // namespace zx
