// The groups of device kinds and card types, the socket ID arithmetic of rack cards and the
// choice of a free engine port for a new rack.
#include <gtest/gtest.h>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/IOKinds.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_IOKindsTest {

namespace {

// The Out codes sit beside or between the In codes, so a range stretched by one is caught: in the
// Optocore loop 24 and 31 must be members while 25 and 33 must not. Codes in neither list are not
// checked, so a kind added to a group needs a row entry here to be covered.
TEST(IOKinds, TheGroupsHoldTheirCodesAndNoNeighbours) {
    const struct {
        const char* Name;
        const tCodeSet& Set;
        std::vector<int32_t> In, Out;
    } cases[] = {
        {"stage racks", StageRackKinds, {1, 4, 7, 11}, {0, 8, 10, 12}},
        {"two-part boxes", TwoPartBoxKinds, {8, 9, 31, 32, 37, 38}, {7, 10, 33, 36, 39}},
        {"Optocore loop", OptocoreLoopKinds, {23, 24, 31, 32, 35, 38}, {22, 25, 33, 34, 39}},
        {"KPX cards", KPXCardKinds, {40, 51, 57, 79}, {39, 58, 78, 80}},
        {"panel kinds", RackPanelKinds, {1, 2, 7, 8, 9, 13, 20, 23, 24, 30, 31, 32, 35, 36, 37, 38},
         {0, 3, 4, 5, 6, 10, 11, 14, 25, 29, 33, 34, 39}},
        {"selectable", CardSelectableKinds, {1, 10, 13, 20, 23, 24, 29, 30, 35, 36, 51, 79},
         {0, 11, 12, 14, 25, 31, 37, 47, 52, 80}},
        {"split cards", SplitCardTypes, {5, 6, 7, 9, 11, 12, 14, 25, 26, 27, 28, 33}, {4, 8, 10, 13, 22, 29, 32, 34}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (int32_t code : c.In) EXPECT_TRUE(c.Set.Has(code)) << code;
        for (int32_t code : c.Out) EXPECT_FALSE(c.Set.Has(code)) << code;
        // -1 and 256 lie just outside one byte. Has must answer false for them rather than wrap
        // them to 255 and 0.
        EXPECT_FALSE(c.Set.Has(-1));
        EXPECT_FALSE(c.Set.Has(256));
    }
}

// The high byte of an ID is the port: rack + 28 for input cards 1-8, rack + 78 for output cards
// 9-16. The low byte is the card index within its group of eight, times 8, plus the socket. Rack
// 3, card 2, socket 5 gives port 31 (0x1F) and 1 * 8 + 5 = 13 (0x0D). CardSlotOfSocketID has to
// undo this, telling card 2 from card 10 by the port alone.
TEST(IOKinds, SocketIDsOfCardsAndTheirSlots) {
    const struct {
        int32_t Rack, Card, Socket;
        uint16_t ID;
        bool Output;
    } cases[] = {
        {3, 2, 5, 0x1F0D, false},    // (3 + 28) << 8, card index 1
        {3, 10, 5, 0x510D, true},    // (3 + 78) << 8, card index 1
        {0, 1, 0, 0x1C00, false},    // the local inputs
        {0, 9, 0, 0x4E00, true},     // the local outputs
        {48, 8, 7, 0x4C3F, false},   // the last input socket of the last rack with sockets
        {48, 16, 7, 0x7E3F, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Rack << "/" << c.Card << "/" << c.Socket);
        EXPECT_EQ(RackCardSocketID(c.Rack, c.Card, c.Socket), c.ID);
        EXPECT_EQ(IsOutputSocketID(c.ID), c.Output);
        EXPECT_EQ(CardSlotOfSocketID(c.ID), c.Card);
        // An input and the output eight cards further on differ by 50 ports and share the low
        // byte: 0x1F0D + 0x3200 = 0x510D. Output rows are left out because their card + 8 would
        // pass 16.
        if (!c.Output) { EXPECT_EQ(RackCardSocketID(c.Rack, c.Card + 8, c.Socket), c.ID + PairedSocketDistance); }
    }
    // The internal outputs (port 77) are outputs, but of no rack card.
    EXPECT_TRUE(IsOutputSocketID(0x4D40));
    // The last ID of port 76, directly below the internal outputs, pins the exact border between
    // inputs and outputs.
    EXPECT_FALSE(IsOutputSocketID(0x4CFF));
}

// A rack on the port, of kind 1, with the given flags.
void Occupy(int32_t nRack, uint8_t Port, uint8_t Flags = 0) {
    Rack(nRack).Kind = 1;
    Rack(nRack).PortCode = Port;
    Rack(nRack).StreamCode = 57;
    // The flags become the whole State byte; the rows for a redundant link pass 0x40.
    Rack(nRack).State = Flags;
}

// An answer of 0 means that no port is available for the kind. Rows give only the members that
// differ from the defaults, in declaration order, so a new member belongs at the end of tCase.
TEST(IOKinds, AFreeEnginePortForEachKindOfRack) {
    struct tCase {
        const char* What;
        uint8_t Kind;
        int32_t Expected;
        std::vector<std::pair<uint8_t, uint8_t>> Used{};   // port, flags
        float Rate = 48000;
        bool Optocore = false;
        uint16_t Version = 221;
        bool Loop1 = true, Loop2 = false;
        uint8_t Integration = 0;
    };
    // Kind 1 may also use ports 32 and 33, so these have to be occupied along with 1-8 before the
    // answer becomes 0.
    const std::vector<std::pair<uint8_t, uint8_t>> allRackPorts = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0},
                                                                   {6, 0}, {7, 0}, {8, 0}, {32, 0}, {33, 0}};
    // With ports 1 and 2 used and the 0x40 flag on port 2, the answer is 3; it would be 4 if an
    // even port claimed its neighbour as well. Opto Rcv with 128 taken skips the odd 129 and gets
    // 130.
    const tCase cases[] = {
        {"the lowest rack port", 1, 1},
        {"the next one", 1, 2, {{1, 0}}},
        {"a rack on port 1 also takes port 2 at 96 kHz", 1, 3, {{1, 0}}, 96000},
        {"and with a redundant link", 1, 3, {{1, 0x40}}},
        {"an even port takes only itself", 1, 3, {{1, 0}, {2, 0x40}}},
        {"SkeaRacks only on KPX ports", 6, 32},
        {"all rack and KPX ports used", 1, 0, allRackPorts},
        {"an Optocore device without Optocore", 23, 0},
        {"an Optocore device on loop 1", 23, 138, {}, 48000, true},
        {"on loop 2 only", 23, 202, {}, 48000, true, 221, false, true},
        {"a CorvRack is no Optocore device", 1, 0, allRackPorts, 48000, true},
        {"Opto Send", 29, 128, {}, 48000, true},
        {"Opto Rcv on the even ports", 30, 130, {{128, 0}}, 48000, true},
        {"the older Optocore numbering", 23, 48, {}, 48000, true, 220},
        {"Fourier Interface in Waves mode", 14, 0, {}, 48000, false, 221, true, false, 1},
        {"Fourier Interface in its mode", 14, 15, {}, 48000, false, 221, true, false, 2},
        {"Waves in its mode", 28, 15, {}, 48000, false, 221, true, false, 1},
        {"Waves without", 28, 0},
        {"USB", 39, 20},
        {"a KPX card", 47, 32},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Racks left from the previous row would still hold their ports, so they are emptied
        // first. Used ports then go to racks 1, 2 and so on.
        for (int32_t r = 1; r < RackCount; ++r) Rack(r) = {};
        int32_t n = 1;
        for (const auto& [port, flags] : c.Used) Occupy(n++, port, flags);
        // FindFreeEnginePort is passed only the kind and takes the other conditions from shared
        // state. All six are assigned for each row, defaults included, so that no row depends on
        // the one before it.
        ConsoleMapGlobals().ConsoleRec.SampleFrequency = c.Rate;
        IOServices().OptocoreLoop = c.Optocore;
        IOServices().OptocoreUsesLoop1 = c.Loop1;
        IOServices().OptocoreUsesLoop2 = c.Loop2;
        IOServices().IntegrationMode = c.Integration;
        Globals().OptocoreVersion = c.Version;
        EXPECT_EQ(FindFreeEnginePort(c.Kind), c.Expected);
    }
}

} // namespace

}  // namespace zx::test_IOKindsTest
