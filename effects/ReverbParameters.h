#pragma once
// The engine parameters of a reverb program (early-reflection taps, their levels and filters,
// tank taps and more) as a list sorted by band, parameter and signal, read from the program's
// resource block so that the reverb graph can look a value up.
#include <bit>
#include <cstdint>
#include <span>
#include <string>

#include "foundation/PXLists.h"

namespace zx {

struct tReverbParameterRec {
    uint8_t Signal = 0;     // channel leg: 0 or 1
    uint8_t Parameter = 0;  // engine parameter number
    uint8_t Band = 0;       // tap number or filter band
    uint8_t filler = 0;
    int32_t IntValue = 0;   // the 32 value bits; FloatValue reads them as a single

    float FloatValue() const { return std::bit_cast<float>(IntValue); }
    void SetFloatValue(float Value) { IntValue = std::bit_cast<int32_t>(Value); }
};
static_assert(sizeof(tReverbParameterRec) == 8, "a reverb parameter record is 8 bytes");
using pReverbParameterRec = tReverbParameterRec*;

// The first four bytes of a record as a little-endian signed 32-bit integer.
int32_t ReverbParameterKey(uint8_t Signal, uint8_t Parameter, uint8_t Band);

class tReverbParameterList : public tSortedList<tReverbParameterRec, int32_t> {
public:
    // An empty list, then one parameter per 8-byte entry of the block (key word, value word,
    // little-endian) up to the first zero key; a block without one ends at its last whole entry.
    explicit tReverbParameterList(std::span<const uint8_t> Block = {});

    int32_t KeyOf(const tReverbParameterRec& anItem) const override;
    // A copy of the record, filler cleared, at its sorted place.
    void AddParameter(const tReverbParameterRec& Rec);
    // The record at Index; none outside the list.
    pReverbParameterRec Parameter(int Index) const;
    // The first record of that signal, parameter and band; none when there is none.
    pReverbParameterRec FindParameter(uint8_t Signal, uint8_t Parameter, uint8_t Band) const;
    std::string ClassName() const override { return "tReverbParameterList"; }
};

} // namespace zx
