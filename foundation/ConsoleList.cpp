/*
 * Rolls the automation modes of a node's children up into one mode, passing each change on towards
 * the root through the Parent references.
 */
#include "foundation/ConsoleList.h"

namespace zx {

namespace {
constexpr tAutoModeTally kModeTallies[7] = {
    {0, 0},   // 0: not automatable, shown as off
    {0, 0}, {0, 1}, {3, 1}, {1, 0}, {1, 1}, {1, 3},
};
} // namespace

tAutoModeTally AutoModeTally(uint8_t Mode) { return Mode <= 6 ? kModeTallies[Mode] : kModeTallies[0]; }

void tConsoleList::ChildModeChanged(uint8_t OldMode, uint8_t NewMode) {
    if (OldMode >= 2 && OldMode <= 6 && ChildModes[OldMode - 2] > 0) --ChildModes[OldMode - 2];
    if (NewMode >= 2 && NewMode <= 6) ++ChildModes[NewMode - 2];
    uint8_t result;
    if (ChildModes[4] > 0) {
        result = 6;
    } else {
        // Merges the tallies bit by bit: children in modes 2 and 4 give record 1 and play 1, which
        // is mode 5.
        uint8_t rec = 0, play = 0;
        for (uint8_t m = 2; m <= 5; ++m)
            if (ChildModes[m - 2] > 0) {
                rec |= kModeTallies[m].Record;
                play |= kModeTallies[m].Play;
            }
        result = 1;
        for (uint8_t m = 1; m <= 5; ++m)
            if (kModeTallies[m].Record == rec && kModeTallies[m].Play == play) {
                result = m;
                break;
            }
    }
    if (result != NominalAutoMode) {
        // The parent needs the old mode to correct its counts, so it is told before the field is
        // overwritten.
        if (Parent) Parent->ChildModeChanged(NominalAutoMode, result);
        NominalAutoMode = result;
    }
}

void tConsoleList::NotifyParentOfRemoval() {
    if (NominalAutoMode > 1 && Parent) Parent->ChildModeChanged(NominalAutoMode, 1);
}

} // namespace zx
