/*
 * Decides which form a bridge strip gets, where it is placed and whether its bank row is the
 * visible one. Form kinds follow from the display mode and the channel type, and positions come
 * from plain arithmetic on strip, bank and scale. The row questions read the session's console
 * layout on each call, so they follow layer, bank and lock changes without being told. Surface 0
 * draws on two layouts: its own for banks 1 to 4 and side -1 for the banks above.
 */
#include "surfaces/BridgeUnit.h"

#include <cmath>

#include "foundation/Channel.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/SessionState.h"
#include "surfaces/BridgeChannel.h"

namespace zx {

namespace {

uint8_t BridgeUnitTypeOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }

// Sides outside -1..6 give null, which callers turn into "not shown" or "no bank".
const tBankLayoutRec* LayoutOf(int32_t Side) {
    if (Side < -1 || Side > 6) return nullptr;
    return &Session().ConsoleLayout.Layout(Side);
}

// One 16-bit value holds two lock codes: side -1 in the low byte, side 0 in the high byte. A code
// of 0 means not locked.
uint8_t LockCode(int32_t Side) {
    const uint16_t v = Session().ConsoleLayout.LockedMasterBridgeRow;
    return static_cast<uint8_t>(Side < 0 ? v & 0xFF : v >> 8);
}

} // namespace

int32_t BridgeDisplayCount(const tChannel* Channel, bool Unfolded) { return BridgeDisplayMode(Channel, Unfolded); }

tBridgeFormKind BridgeFullFormKind(const tChannel* Channel, bool Unfolded) {
    if (!Channel) return tBridgeFormKind::Blank;
    const int32_t n = BridgeDisplayCount(Channel, Unfolded);
    // Tested before the type, so a multi-channel with six or more members gets Full5 and only
    // smaller ones fall through to Full1.
    if (n >= 6) return tBridgeFormKind::Full5;
    const uint8_t t = BridgeUnitTypeOf(*Channel);
    if (n >= 3 || t == ctControlGroups || t == ctMultis) return tBridgeFormKind::Full1;
    return tBridgeFormKind::FullDyn;
}

tBridgeFormKind BridgeSmallFormKind(const tChannel& Channel) {
    if (BridgeUnitTypeOf(Channel) == ctControlGroups) return tBridgeFormKind::SmallC;
    return BridgeDisplayCount(&Channel, false) > 4 ? tBridgeFormKind::Small5 : tBridgeFormKind::Small;
}

// The division adds the extra pixel per group of four: strip 4 is at 255, strip 5 at 340 + 1 =
// 341.
int32_t BridgeStripOffset(int32_t Strip) { return 85 * (Strip - 1) + (Strip - 1) / 4; }

int32_t BridgeFullFormLeft(int32_t Strip, float Scale) {
    if (Strip <= 1) return 0;
    return static_cast<int32_t>(std::lround(static_cast<float>(BridgeStripOffset(Strip)) * Scale)) + 1;
}

int32_t BridgeSmallFormLeft(int32_t Strip, float Scale) {
    if (Strip <= 1) return 1;
    return static_cast<int32_t>(std::lround(static_cast<float>(BridgeStripOffset(Strip)) * Scale)) + 2;
}

int32_t BridgeFormWidth(float Scale) { return static_cast<int32_t>(std::ceil(86.0f * Scale)); }

int32_t MacroButtonsFormWidth(float Scale) { return static_cast<int32_t>(std::lround(86.0f * Scale)); }

int32_t BridgeSmallFormTop(int32_t Bank, int32_t SmallHeight, int32_t ScreenHeight) {
    // Spreads the height left over below BridgeTop evenly over the six rows. With rows of 42 on a
    // screen of 600 the gap is 291 / 6 = 48, so bank 1 starts at 58 and bank 2 at 148. The gap
    // turns negative when the rows do not fit, and they then overlap.
    const int32_t gap = (ScreenHeight - BridgeTop - FaderPanelBanks * SmallHeight) / FaderPanelBanks;
    return (gap + SmallHeight) * (Bank - 1) + BridgeTop + 1;
}

int32_t MasterBridgeFormTop(int32_t Layer, int32_t Bank) {
    if ((Layer == 0 && Bank >= 5) || Layer == 2) return BridgeTop + MasterLowerRowOffset;
    return BridgeTop;
}

bool IsBridgeRowShown(int32_t Surface, int32_t Layer, int32_t Bank) {
    const tBankLayoutRec* own = LayoutOf(Surface);
    if (!own) return false;
    // On a layer that is not current, only the row passed as bank -1 counts as shown.
    if (Layer != own->CurrentLayer) return Bank == -1;
    if (Surface != 0) return Bank == own->CurrentBank[static_cast<size_t>(own->CurrentLayer)];
    const int32_t side = Bank > 4 ? -1 : 0;
    const int32_t shift = side < 0 ? 4 : 0;
    // A lock overrides the layout's current bank. Code 3 for side -1 shows row 7, since that
    // side's banks are shifted by 4.
    if (const uint8_t code = LockCode(side)) return Bank == code + shift;
    const tBankLayoutRec& l = *LayoutOf(side);
    // Has to precede the next line, where the layer indexes CurrentBank.
    if (l.CurrentLayer >= BridgeLayers) return false;
    return Bank == l.CurrentBank[l.CurrentLayer] + shift;
}

int32_t BridgeRowBankIndex(int32_t Surface, int32_t Layer, int32_t Bank) {
    if (Layer < 0 || Layer >= BridgeLayers) return -1;
    int32_t side = Surface;
    if (Surface == 0 && Bank > 4) {
        // Row 6 of the master section becomes bank 2 of side -1, and the range check below applies
        // to this reduced bank.
        side = -1;
        Bank -= 4;
    }
    const tBankLayoutRec* l = LayoutOf(side);
    if (!l || Bank < 1 || Bank > FaderPanelBanks) return -1;
    return l->Slots[static_cast<size_t>(Layer)][static_cast<size_t>(Bank - 1)];
}

int32_t UnfoldLeadingBlanks(int32_t MemberCount) {
    if (MemberCount <= 1) return 0;
    // Blanks and members together stay within the 12 strips for up to 11 members: 1 + 11, 4 + 8 or
    // 5 + 3.
    if (MemberCount >= 9) return 1;
    return MemberCount >= 4 ? 4 : 5;
}

} // namespace zx
