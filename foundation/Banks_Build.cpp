/*
 * Builds a session's channel banks from the console's groups and gives them positions on the bank
 * layouts. BuildBanks starts a new bank list, and tBankFiller cuts each group into banks of up to
 * 12 strips while its bank and strip counters run on from group to group. A tCursor then walks
 * layouts, rows and positions and writes bank indexes into the session's layout slots, where -1
 * means an empty position. Which groups come first and which layouts they land on depends on the
 * console type. CheckClearedBanks is the later clean-up, which empties banks whose channels are
 * gone and takes their indexes off the layouts.
 */
#include <algorithm>

#include "foundation/Banks.h"
#include "foundation/ConsoleMap.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/LCDPalette.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"

namespace zx {

namespace {

// Bank layout positions: layout L (-1..6), row r (0..6), position p (1..6).
struct tCursor {
    // The caller maps s to a layout, so s is not always the layout number itself; r counts from 0,
    // s and p from 1.
    int32_t s = 1, r = 0, p = 1;
};

// Returns a reference into the session's layout, so assigning to the result moves a bank.
// Positions start at 1 and the slots at 0, hence p - 1.
int16_t& LayoutPosition(int32_t L, int32_t r, int32_t p) {
    return Session().ConsoleLayout.Layout(L).Slots[static_cast<size_t>(r)][static_cast<size_t>(p - 1)];
}

// One step of the walk over m layouts with P positions per row.
void Advance(tCursor& c, bool Vertical, int32_t m, int32_t P) {
    // With m = 2 and P = 4 the vertical walk fills positions 1 to 4 of layout 1, then those of
    // layout 2, then the next row. The other walk goes layout 1 position 1, layout 2 position 1,
    // layout 1 position 2. Neither limits r, so the caller must check the row.
    if (Vertical) {
        if (++c.p > P) {
            c.p = 1;
            if (++c.s > m) {
                c.s = 1;
                ++c.r;
            }
        }
    } else {
        if (++c.s > m) {
            c.s = 1;
            if (++c.p > P) {
                c.p = 1;
                ++c.r;
            }
        }
    }
}

// Counts used strips, not the place of the last one: ten channels in strips 1 to 10 and one in
// strip 12 give 11.
int32_t ChannelsIn(const tChannelBankRec& b) {
    return static_cast<int32_t>(std::count_if(b.ChannelIDs.begin(), b.ChannelIDs.end(), [](uint16_t id) { return id != 0; }));
}

// Creates the banks of groups in turn: the current bank c and the next strip s carry over
// from one group to the next.
class tBankFiller {
public:
    tBankFiller(tChannelBanks& Banks, uint8_t ConsoleType) : FBanks(Banks), FType(ConsoleType) {
        // Without an overview form the area is 1536 × 2048.
        int32_t w = 0, h = 0;
        if (FormCalls().BankOverviewArea(w, h)) {
            FWidth = w;
            FHeight = h;
        }
        // A filler made on a list that already has banks begins behind them.
        c = Banks.Count();
    }

    // Either the index of the bank being filled or, when that bank has still to be created, the
    // list's count.
    int32_t c = 0;      // current bank
    // Becomes 13 when a bank is full and stays so until NewBank sets it back to 1.
    int32_t s = 1;      // next strip
    int32_t X = 1, Y = 2;

    // Fills one group; returns the index of its first bank, -1 when the group is empty.
    int32_t Fill(const tGroup* g, bool Visible) {
        // An empty group leaves c and s untouched, so the next group continues as if this one had
        // not been asked for.
        if (!g || g->Count() == 0) return -1;
        const bool wide = FType == 16 || FType == 18;
        const tChannelBankRec* current = FBanks.Bank(c);
        const int32_t held = current ? ChannelsIn(*current) : 0;
        // On types 16 and 18 the talkback input goes into strip 12 of the bank before it when that
        // bank's filling stopped short of strip 12. Any other group steps past a part-filled bank
        // and starts its own; after a full bank c has already moved on and current is null.
        if (wide && g->ID == ctTalkbackInput && s < 12 && current) {
            s = 12;
        } else if (c > 0 && current && held < 12 && (!wide || held >= 1)) {
            ++c;
        }
        int32_t first = -1;
        const int32_t n = g->Count();
        for (int32_t i = 0; i < n; ++i) {
            if (FBanks.Count() == c) NewBank(*g, i, Visible);
            if (first < 0) first = c;
            tChannelBankRec& b = *FBanks.Bank(c);
            g->SetBankDefaultRotaries(b, s);
            b.ChannelIDs[static_cast<size_t>(s - 1)] = g->Items(i)->DataRec.ID;
            FLastBank = c;
            // Only c moves on here. The next channel, of this group or a later one, finds c equal
            // to the count and has NewBank create the bank, so no empty bank is left behind a
            // group of exactly 12.
            if (++s > BankStrips) ++c;
        }
        const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
        // Without a master group there is no buss to show.
        if (wide && g->ID == ctControlGroups && s < 12 && FBanks.Bank(c) && rec.MasterGroupID != 255) {
            // The master group buss closes the control-group bank.
            FBanks.Bank(c)->ChannelIDs[11] = static_cast<uint16_t>(1536 + rec.MasterGroupID);
            // With s at 12 the talkback test at the top of Fill fails, so the talkback input opens
            // a bank of its own instead of overwriting the master group.
            s = 12;
        }
        if (FType == 27 && g->ID == ctMatrixOutputs) {
            tChannelBankRec& b = *FBanks.Bank(FLastBank);
            b.ChannelIDs[11] = 3072;
            b.Name = "Matrix /TB";
            // Needed when 11 matrix outputs and this strip make the bank full: c would still point
            // at it with s at 12, and Fill steps on only from banks holding fewer than 12
            // channels, so the next group would overwrite strip 12.
            c = std::max(c, FLastBank + 1);
        }
        // Leaves the rest of a row unused once the inputs have passed X = 1024, so that a
        // following view starts at the left edge.
        if (g->ID == ctInputs && X > 1024) {
            X = 1;
            Y += 250;
        }
        return first;
    }

private:
    // Appends the bank that starts with channel i of the group and names it after the channels it
    // will hold. With 25 channels and the prefix "Ch" the names are "Ch 1-12", "Ch 13-24" and "Ch
    // 25"; a group of one channel gets the prefix alone.
    void NewBank(const tGroup& g, int32_t i, bool Visible) {
        tChannelBankRec& b = *FBanks.CreateBank(nullptr);
        s = 1;
        const int32_t n = g.Count();
        const int32_t number = i + 1;
        const std::string shortName = ChannelTypeConsts(g.ID).DefaultPrefix;
        std::string name = shortName;
        // Above 88 the blank goes, so that "Ch89-100" still fits an 8-character display.
        // gcc 12 at -O3 loses the length of the short texts std::string's inlined copy joins and warns of a copy
        // beyond any object; the texts are a few characters.
#include "platform/GccFalseCopyWarningsBegin.h"
        if (n > 1) name += (number > 88 ? "" : " ") + std::to_string(number);
        if (i != n - 1) name += "-" + std::to_string(std::min(number + 11, n));
#include "platform/GccFalseWarningsEnd.h"
        b.Name = name;
        b.SubName = g.Name.str();
        b.LCDColour = DefaultBankColour(g.ID);
        if ((FType == 16 || FType == 18) && g.ID == ctControlGroups && n < 12 && !ConsoleMapGlobals().TheatreFlag) {
            b.Name = "CGs/Mast";
            b.SubName = "";
        }
        // Hidden banks take no place in the overview: X and Y move on only for shown ones.
        b.OverviewVisible = Y < FHeight && Visible ? 1 : 0;
        if (b.OverviewVisible) {
            b.OverviewX = X;
            b.OverviewY = Y;
            // In a width of 1536 nine views fit a row, at X = 1, 171 and so on to 1361; the next
            // start, 1531, would end at 1701 and wraps.
            X += 170;
            // The next view must fit the area.
            if (X + 170 > FWidth) {
                X = 1;
                Y += 250;
            }
        }
    }

    tChannelBanks& FBanks;
    uint8_t FType;
    int32_t FWidth = 1536, FHeight = 2048;
    // The bank that received the latest channel; c may already be one further.
    int32_t FLastBank = 0;
};

bool HasChannels(const tGroup* g) { return g && g->Count() > 0; }

} // namespace

// Clears stored channel IDs the console cannot find, which without a console means all of them,
// and frees banks left with none. A freed record keeps its place in the list, so the indexes of
// the other banks on the layouts stay valid.
void tChannelBanks::CheckClearedBanks() {
    tConsole* console = Console();
    for (int32_t i = 0; i < Count(); ++i) {
        tChannelBankRec& b = *Items(i);
        if (b.BankLocked == BankFree) continue;
        for (uint16_t& id : b.ChannelIDs)
            if (id != 0 && !(console && console->FindChannelID(id))) id = 0;
        if (!BankEmpty(i)) continue;
        ClearBank(i);
        for (int32_t L = -1; L <= 6; ++L)
            for (int32_t r = 0; r < BankLayoutRows; ++r)
                for (int32_t p = 1; p <= BankLayoutPositions; ++p)
                    if (LayoutPosition(L, r, p) == i) LayoutPosition(L, r, p) = -1;
    }
}

// Runs in a fixed order: the list and layouts are emptied, the fixed banks created, then placed,
// then copied or joined by a second set. Later steps rely on the index ranges the earlier ones
// leave behind, so inserting banks in between would shift them.
void tConsole::BuildBanks() {
    const uint8_t type = Session().ConsoleType;
    const int32_t P = std::clamp(Session().BankRowCount, 1, BankLayoutPositions);
    int32_t R = std::clamp(Session().HighestFixedBankRow, 0, BankLayoutRows - 1);
    const bool vertical = SessionServices().RebuildBanksVertical;
    // Surfaces are bank layouts 1..6.
    const int32_t N = std::clamp<int32_t>(Session().nSurfaces, 1, BankLayoutCount - 2);
    const bool theatre = ConsoleMapGlobals().TheatreFlag;
    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;

    // 1. A fresh list and empty bank layouts.
    tChannelBanks& banks = RecreateChannelBanks();
    tConsoleLayoutRec& layout = Session().ConsoleLayout;
    // The slots hold indexes into the list just replaced, so each one has to go before new banks
    // are placed.
    for (auto& l : layout.BankLayouts) {
        for (auto& row : l.Slots) row.fill(-1);
        l.CurrentBank.fill(1);
        l.CurrentLayer = 0;
        l.BridgeLayerMode.fill(0);
    }
    layout.MasterFlipped = false;
    layout.LockedMasterBridgeRow = 0;
    uint8_t freeRows = 0;
    // One bit per row above the fixed ones: R = 2 sets bits 3 to 7, which is 248.
    for (int32_t r = R + 1; r <= 7; ++r) freeRows |= static_cast<uint8_t>(1u << r);
    if (type == 21 || type == 26) freeRows = 0;
    Session().FreeRows.fill(freeRows);

    // 2. The fixed banks.
    tBankFiller filler(banks, type);
    int32_t firstAux = -1, firstGroupOut = -1, firstCG = -1, firstMatrix = -1;
    filler.Fill(FindGroup(ctInputs), true);
    // Input banks are 0 to firstNonInput - 1; the placement below treats them apart from the rest.
    const int32_t firstNonInput = banks.Count();
    if (HasChannels(FindGroup(ctMultis))) filler.Fill(FindGroup(ctMultis), false);
    if (type == 16 || type == 18) {
        firstGroupOut = filler.Fill(FindGroup(ctGroupOutputs), false);
        // On type 16 with 12 aux outputs and 13 or more group outputs (12 or more on a theatre
        // console) the matrix banks come before the aux banks, and soft channels get no bank.
        if (type == 16 && ChannelCount(ctAuxOutputs) == 12 && ChannelCount(ctGroupOutputs) > (theatre ? 11 : 12)) {
            firstMatrix = filler.Fill(FindGroup(ctMatrixOutputs), false);
            firstAux = filler.Fill(FindGroup(ctAuxOutputs), false);
            firstCG = filler.Fill(FindGroup(ctControlGroups), false);
        } else {
            firstAux = filler.Fill(FindGroup(ctAuxOutputs), false);
            firstMatrix = filler.Fill(FindGroup(ctMatrixOutputs), false);
            firstCG = filler.Fill(FindGroup(ctControlGroups), false);
            if (HasChannels(FindGroup(ctSoftChannels))) filler.Fill(FindGroup(ctSoftChannels), false);
        }
    } else {
        if (type == 26) firstCG = filler.Fill(FindGroup(ctControlGroups), false);
        firstAux = filler.Fill(FindGroup(ctAuxOutputs), false);
        firstGroupOut = filler.Fill(FindGroup(ctGroupOutputs), false);
        firstMatrix = filler.Fill(FindGroup(ctMatrixOutputs), false);
        if (type != 26) firstCG = filler.Fill(FindGroup(ctControlGroups), false);
        if (HasChannels(FindGroup(ctSoftChannels))) filler.Fill(FindGroup(ctSoftChannels), false);
    }
    // Comes last because on types 16 and 18 it may share the bank filled just before it.
    filler.Fill(FindGroup(ctTalkbackInput), false);

    // 3.
    banks.LastFixedBankIndex = banks.Count() - 1;
    const int32_t fixedCount = banks.Count();

    // 4. Placement. A position another bank holds is passed over.
    auto placeFree = [&](tCursor& c, int32_t bank, auto layoutOf, auto advance) -> bool {
        while (c.r <= R && LayoutPosition(layoutOf(c.s), c.r, c.p) >= 0) advance(c);
        // Row R is the last for fixed banks. Callers stop at the first false, and the banks left
        // over stay in the list without a position.
        if (c.r > R) return false;
        LayoutPosition(layoutOf(c.s), c.r, c.p) = static_cast<int16_t>(bank);
        advance(c);
        return true;
    };
    auto walk = [&](int32_t m, int32_t positions) {
        // m and positions are captured by value because they are parameters of walk and are gone
        // when the returned lambda runs.
        return [&, m, positions](tCursor& c) { Advance(c, vertical, m, positions); };
    };
    // Rows of up to Positions banks on one layout.
    auto fillRows = [&](int32_t L, int32_t First, int32_t Last, int32_t Positions, tCursor c) {
        auto step = [Positions](tCursor& k) {
            if (++k.p > Positions) {
                k.p = 1;
                ++k.r;
            }
        };
        for (int32_t b = First; b <= Last; ++b)
            if (!placeFree(c, b, [L](int32_t) { return L; }, step)) break;
    };

    // The lowest index among the aux, group, control-group and matrix banks; -1, which matches no
    // bank, when none of them exists.
    const int32_t firstSpecial = [&] {
        int32_t f = -1;
        for (int32_t v : {firstAux, firstGroupOut, firstCG, firstMatrix})
            if (v >= 0 && (f < 0 || v < f)) f = v;
        return f;
    }();

    if (type == 14 || type == 21) {
        tCursor c;
        auto identity = [](int32_t s) { return s; };
        for (int32_t b = 0; b < fixedCount; ++b) {
            // Starts the output banks on row 1 when the inputs end within row 0. Two input banks
            // on two surfaces leave the cursor at position 2 of row 0, and the next bank goes to
            // layout 1, row 1, position 1 instead.
            if (!vertical && b == firstSpecial && c.r == 0) c = tCursor{1, 1, 1};
            if (!placeFree(c, b, identity, walk(N, P))) break;
        }
    } else if (type == 18 || type == 27) {
        tCursor c;
        // With console variant 0 the last fixed bank is created but gets no position.
        const int32_t last = Session().ConsoleVariant == 0 ? fixedCount - 2 : fixedCount - 1;
        int32_t b = 0;
        for (; b <= last && b < firstNonInput; ++b)
            if (!placeFree(c, b, [](int32_t) { return 1; }, [](tCursor& k) {
                    if (++k.p > 4) {
                        k.p = 1;
                        ++k.r;
                    }
                }))
                break;
        if (c.r == 0 && c.p > 1 && R > 0 && last - firstNonInput + 1 <= 8 * R) c = tCursor{1, 1, 1};
        fillRows(1, b, last, 4, c);
    } else {
        const bool straight = type == 19 || type == 20 || type == 23 || type == 24 || type == 26;
        // On the types that are not straight the first input bank goes to layout 2 and the second
        // to layout 1.
        auto inputLayout = [straight](int32_t s) { return straight ? s : 3 - s; };
        tCursor c;
        int32_t b = 0;
        for (; b < firstNonInput && b < fixedCount; ++b)
            if (!placeFree(c, b, inputLayout, walk(2, P))) break;
        // Input banks the walk could not reach stay off the layouts.
        b = firstNonInput;
        if (type == 16 || type == 22 || type == 25) {
            // Moves to a fresh row only if everything left fits below: a row holds 8 banks, four
            // on each of two layouts. With R = 2 and the inputs ending in row 0, 16 banks start on
            // row 1 while 17 carry on from the cursor.
            if (b < fixedCount && c.p > 1 && c.r < R && fixedCount - b <= 8 * (R - c.r)) c = tCursor{1, c.r + 1, 1};
            auto identity = [](int32_t s) { return s; };
            for (; b < fixedCount; ++b)
                if (!placeFree(c, b, identity, walk(2, 4))) break;
        } else {
            fillRows(3, b, fixedCount - 1, type == 26 ? P : 4, tCursor{1, 0, 1});
        }
    }

    // Copies on the master layouts.
    auto runOf = [&](int32_t first) {
        std::vector<int32_t> run;
        if (first < 0) return run;
        const uint16_t kind = banks.Bank(first)->ChannelIDs[0] >> 8;
        for (int32_t b = first; b < fixedCount && (banks.Bank(b)->ChannelIDs[0] >> 8) == kind; ++b) run.push_back(b);
        return run;
    };
    // Stays -1 when no matrix bank is copied, also when earlier groups use up the four positions
    // of the row.
    int32_t matrixCopy = -1;
    auto copyRow = [&](int32_t L, std::initializer_list<int32_t> firsts) {
        int32_t p = 1;
        for (int32_t first : firsts) {
            if (p > 4) break;
            for (int32_t b : runOf(first)) {
                if (p > 4) break;
                // Layout slots take list indexes, so the index of the new record is looked up. The
                // copy is a bank of its own, and the original keeps its position.
                const int32_t copy = banks.IndexOf(banks.CreateBank(banks.Bank(b)));
                if (b == firstMatrix && matrixCopy < 0) matrixCopy = copy;
                LayoutPosition(L, 0, p++) = static_cast<int16_t>(copy);
            }
        }
    };
    if (type == 14 || type == 21) {
        copyRow(0, {firstGroupOut, firstAux});
        copyRow(-1, {firstCG, firstMatrix});
    } else if (type == 26) {
        copyRow(0, {firstGroupOut, firstAux, firstMatrix, firstCG});
    }

    // Master faders.
    if (type == 14 || type == 21 || type == 26) {
        const bool assign = rec.MasterGroupID != 255 && !Globals().DontAssignMasterFader;
        if (assign) {
            const uint16_t master = static_cast<uint16_t>(1536 + rec.MasterGroupID);
            // Channel IDs carry the type in the high byte, so master group 3 gives 1536 + 3 =
            // 1539. If the console has no such channel, both entries keep their former values.
            if (FindChannelID(master)) layout.MasterFaderChannelIDs[0] = layout.MasterFaderChannelIDs[1] = master;
        } else {
            layout.MasterFaderChannelIDs[0] = layout.MasterFaderChannelIDs[1] = 0;
        }
        if (!Globals().DontAssignMasterFader && matrixCopy >= 0) {
            layout.MasterFaderChannelIDs[2] = banks.Bank(matrixCopy)->ChannelIDs[0];
            layout.MasterFaderChannelIDs[3] = banks.Bank(matrixCopy)->ChannelIDs[1];
        }
    } else {
        SetMasterBussID(layout);
    }

    // 5. The second set of banks.
    if (type == 19 || type == 20 || type == 24) {
        tCursor c = vertical && LayoutPosition(2, 0, 1) < 0 ? tCursor{2, 0, 1} : tCursor{1, 1, 1};
        // Stops on the row's last position even when that is held; placeFree then passes over it
        // into the next row.
        while (LayoutPosition(c.s, c.r, c.p) >= 0) {
            tCursor next = c;
            Advance(next, vertical, 2, P);
            if (next.r != c.r) break;
            c = next;
        }
        // Leaves the whole method, so steps added below are skipped too. On these types only input
        // banks have been placed on layouts 1 and 2: with 5 positions a row, rows 0 and 1 take 20
        // banks, so more than 240 inputs reach row 2 and no second set is made.
        if (LayoutPosition(1, 2, 1) > 0) return;
        const int32_t first = banks.Count();
        tBankFiller second(banks, type);
        second.X = filler.X;
        second.Y = filler.Y;
        for (uint8_t t : {ctAuxOutputs, ctGroupOutputs, ctMatrixOutputs, ctControlGroups, ctTalkbackInput})
            second.Fill(FindGroup(t), false);
        auto identity = [](int32_t s) { return s; };
        for (int32_t b = first; b < banks.Count(); ++b)
            if (!placeFree(c, b, identity, walk(2, P))) break;
    }
}

} // namespace zx
