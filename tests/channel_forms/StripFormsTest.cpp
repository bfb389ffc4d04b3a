// The bank strips' forms, wired as the program is, on a loaded session's channels and a surface
// emulator on 127.0.0.1 (channel surface 1, port 1): a bank switch binds the strips' faders and
// mute lamps to their channels, the surface's fader and the on-screen mute button reach the
// channels' controllers, and strips without a channel send and change nothing.
#include <gtest/gtest.h>

#include <array>

#include <map>

#include "channel_forms/forms/StripForms.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/SessionState.h"
#include "foundation/SurfaceCalls.h"
#include "foundation/Module.h"
#include "modules/FaderModule.h"
#include "platform/widgets/Input.h"
#include "platform/MainThread.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceBankLCDs.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/LCDMenus.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/StripFormCalls.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/SurfaceLayerUnit.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "ui/FaderFrame.h"
#include "ui/Sliders32.h"

namespace zx::test_StripFormsTest {

using namespace zx::mainunittest;
using namespace zx::stripformstest;

namespace {

// Under the LCD menu (the surface's function 0) the strip LCDs 0..11 let go: border colour 0,
// context 18 and an empty sub text (slot 4).
const std::array<std::string, 12> StripLCDCleared = {
    "06 78 00 00 00 00 7e 04 7e 00 12 94 05 80 00 04 01 8a",
    "06 78 01 00 00 00 7f 04 7e 01 12 95 05 80 01 04 01 8b",
    "06 78 02 00 00 00 80 04 7e 02 12 96 05 80 02 04 01 8c",
    "06 78 03 00 00 00 81 04 7e 03 12 97 05 80 03 04 01 8d",
    "06 78 04 00 00 00 82 04 7e 04 12 98 05 80 04 04 01 8e",
    "06 78 05 00 00 00 83 04 7e 05 12 99 05 80 05 04 01 8f",
    "06 78 06 00 00 00 84 04 7e 06 12 9a 05 80 06 04 01 90",
    "06 78 07 00 00 00 85 04 7e 07 12 9b 05 80 07 04 01 91",
    "06 78 08 00 00 00 86 04 7e 08 12 9c 05 80 08 04 01 92",
    "06 78 09 00 00 00 87 04 7e 09 12 9d 05 80 09 04 01 93",
    "06 78 0a 00 00 00 88 04 7e 0a 12 9e 05 80 0a 04 01 94",
    "06 78 0b 00 00 00 89 04 7e 0b 12 9f 05 80 0b 04 01 95",
};
const std::string StripLCDsCleared = [] {
    std::string all;
    for (const std::string& s : StripLCDCleared) all += s + " ";
    return all;
}();
// Without a row control bound on any strip the two aux-row LCDs (23 and 24) are cleared: border
// colour 0 and context 18.
const std::string AuxRowsCleared = "06 78 17 00 00 00 95 04 7e 17 12 ab 06 78 18 00 00 00 96 04 7e 18 12 ac";
// An input strip binds aux rows 1 and 2 of its strip to its first two send rows: the rotaries
// (keys 0x10 - strip and 0x1c - strip) take the send knob's colour (none: full white, levels
// 0f 0f 0f); a strip that loses its input lets them go dark.
const std::string RingsLit1 = "07 37 00 0f 0f 0f 0f 7a 07 37 00 1b 0f 0f 0f 86 ";
const std::string RingsLit2 = "07 37 00 0e 0f 0f 0f 79 07 37 00 1a 0f 0f 0f 85 ";
const std::string RingsLit3 = "07 37 00 0d 0f 0f 0f 78 07 37 00 19 0f 0f 0f 84 ";
const std::string RingsDark1 = "07 37 00 0f 00 00 00 4d 07 37 00 1b 00 00 00 59 ";
const std::string RingsDark2 = "07 37 00 0e 00 00 00 4c 07 37 00 1a 00 00 00 58 ";
const std::string RingsDark3 = "07 37 00 0d 00 00 00 4b 07 37 00 19 00 00 00 57 ";
// The aux-row LCDs then name the first input strip's sends: context 5, controller type 9 (a send
// level), border colour 19 (7a 00 c8), the aux's title, "LEVEL", "ON/OFF" and an empty slot 12.
const std::string RowLCDsNameAux1And2 =
    "04 7e 17 05 9e 04 8e 17 09 b2 06 78 17 7a 00 c8 d7 0a 80 17 06 01 41 75 78 20 31 27 "
    "0a 80 17 07 06 4c 45 56 45 4c 26 0b 80 17 09 01 4f 4e 2f 4f 46 46 53 05 80 17 0c 01 a9 "
    "04 7e 18 05 9f 04 8e 18 09 b3 06 78 18 7a 00 c8 d8 0a 80 18 06 01 41 75 78 20 32 29 "
    "0a 80 18 07 06 4c 45 56 45 4c 27 0b 80 18 09 01 4f 4e 2f 4f 46 46 54 05 80 18 0c 01 aa";
// A blank strip's channel LCD cleared (border colour 0, context 18): channel LCDs 0..11 are the
// strips 1..12.
const std::string LCD00Cleared = "06 78 00 00 00 00 7e 04 7e 00 12 94", LCD01Cleared = "06 78 01 00 00 00 7f 04 7e 01 12 95",
                  LCD02Cleared = "06 78 02 00 00 00 80 04 7e 02 12 96", LCD03Cleared = "06 78 03 00 00 00 81 04 7e 03 12 97";
// Strips 5..12 blank: their LCDs (4..11) cleared.
const std::string LCD04To0bCleared = "06 78 04 00 00 00 82 04 7e 04 12 98 06 78 05 00 00 00 83 04 7e 05 12 99 "
                                     "06 78 06 00 00 00 84 04 7e 06 12 9a 06 78 07 00 00 00 85 04 7e 07 12 9b "
                                     "06 78 08 00 00 00 86 04 7e 08 12 9c 06 78 09 00 00 00 87 04 7e 09 12 9d "
                                     "06 78 0a 00 00 00 88 04 7e 0a 12 9e 06 78 0b 00 00 00 89 04 7e 0b 12 9f";
const std::string LCD07To0bCleared = "06 78 07 00 00 00 85 04 7e 07 12 9b 06 78 08 00 00 00 86 04 7e 08 12 9c "
                                     "06 78 09 00 00 00 87 04 7e 09 12 9d 06 78 0a 00 00 00 88 04 7e 0a 12 9e "
                                     "06 78 0b 00 00 00 89 04 7e 0b 12 9f";
// Bank A's blank strips (2 and 5..12) show nothing on their LCDs.
const std::string BankABlankLCDs = LCD01Cleared + " " + LCD04To0bCleared;
// The two-leg output of strip 4 unfolded. The surface enters solo first: the bank's strips draw
// their LCDs (strip 1 input "Ch 1" and strip 3 "Ch 2" in colour 20 with PFL1 on their keys, strip 4
// the folded aux strip "A5" tagged "St", "Aux 5"; empty strips cleared twice, by the release and by
// the drawing). Then the unfold: strips 1, 3 and 4 go down (blank, cleared; the aux strip's row
// knobs, rotaries 12 and 24, let go), the unfold strip 5 (its LCD in colour 25, "St", "A5",
// "Aux 5") and leg 1 on strip 6 show
// the output's fader (0x30), leg 2 on strip 7 its own (0x31), each with its LCD; strips 8..12 are
// down already. The inputs of strips 1 and 3 let their aux rows go (rings dark); the legs are
// outputs, so the aux-row LCDs stay cleared.
const std::string UnfoldBytes =
    "04 7e 00 00 82 07 80 00 01 00 4d 6f 44 08 80 00 00 00 31 20 20 f9 09 80 00 02 06 43 68 20 31 8d 09 80 00 0c 00 50 46 4c 31 a8 06 78 00 c6 cd ff 10 06 7a 00 00 00 00 80 06 78 00 c6 cd ff 10 05 80 00 04 01 8a "
    "06 78 01 00 00 00 7f 04 7e 01 12 95 06 78 01 00 00 00 7f 04 7e 01 12 95 05 80 01 04 01 8b "
    "04 7e 02 00 84 07 80 02 01 00 4d 6f 46 08 80 02 00 00 32 20 20 fc 09 80 02 02 06 43 68 20 32 90 09 80 02 0c 00 50 46 4c 31 aa 06 78 02 c6 cd ff 12 06 7a 02 00 00 00 82 06 78 02 c6 cd ff 12 05 80 02 04 01 8c "
    "04 7e 03 00 85 07 80 03 01 00 53 74 52 09 80 03 00 00 41 35 20 20 42 0a 80 03 02 06 41 75 78 20 35 18 09 80 03 0c 00 50 46 4c 31 ab 06 78 03 7a 00 c8 c3 06 7a 03 00 00 00 83 06 78 03 7a 00 c8 c3 05 80 03 04 01 8d "
    "06 78 04 00 00 00 82 04 7e 04 12 98 06 78 04 00 00 00 82 04 7e 04 12 98 05 80 04 04 01 8e "
    "06 78 05 00 00 00 83 04 7e 05 12 99 06 78 05 00 00 00 83 04 7e 05 12 99 05 80 05 04 01 8f "
    "06 78 06 00 00 00 84 04 7e 06 12 9a 06 78 06 00 00 00 84 04 7e 06 12 9a 05 80 06 04 01 90 "
    "06 78 07 00 00 00 85 04 7e 07 12 9b 06 78 07 00 00 00 85 04 7e 07 12 9b 05 80 07 04 01 91 "
    "06 78 08 00 00 00 86 04 7e 08 12 9c 06 78 08 00 00 00 86 04 7e 08 12 9c 05 80 08 04 01 92 "
    "06 78 09 00 00 00 87 04 7e 09 12 9d 06 78 09 00 00 00 87 04 7e 09 12 9d 05 80 09 04 01 93 "
    "06 78 0a 00 00 00 88 04 7e 0a 12 9e 06 78 0a 00 00 00 88 04 7e 0a 12 9e 05 80 0a 04 01 94 "
    "06 78 0b 00 00 00 89 04 7e 0b 12 9f 06 78 0b 00 00 00 89 04 7e 0b 12 9f 05 80 0b 04 01 95 "
    "04 32 00 00 36 06 78 00 00 00 00 7e 04 7e 00 12 94 06 78 00 00 00 00 7e 04 7e 00 12 94 05 80 00 04 01 8a " +
    RingsDark1 +
    "06 78 01 00 00 00 7f 04 7e 01 12 95 06 78 01 00 00 00 7f 04 7e 01 12 95 05 80 01 04 01 8b "
    "04 32 02 00 38 06 78 02 00 00 00 80 04 7e 02 12 96 06 78 02 00 00 00 80 04 7e 02 12 96 05 80 02 04 01 8c " +
    RingsDark3 +
    "04 32 03 00 39 06 78 03 00 00 00 81 04 7e 03 12 97 06 78 03 00 00 00 81 04 7e 03 12 97 05 80 03 04 01 8d "
    "07 37 00 0c 00 00 00 4a 07 37 00 18 00 00 00 56 "
    "04 32 04 30 6a 04 7e 04 00 86 07 80 04 01 00 53 74 53 09 80 04 00 00 41 35 20 20 43 0a 80 04 02 06 41 75 78 20 35 19 09 80 04 0c 00 50 46 4c 31 ac 06 78 04 80 80 80 02 06 7a 04 00 00 00 84 06 78 04 80 80 80 02 05 80 04 04 01 8e "
    "04 32 05 30 6b 04 7e 05 00 87 06 80 05 01 00 4c d8 0f 80 05 00 00 41 35 20 20 53 74 20 2d 2d 20 ab 0c 80 05 02 06 41 75 78 20 35 20 4c 88 09 80 05 0c 00 50 46 4c 31 ad 06 78 05 7a 00 c8 c5 06 7a 05 00 00 00 85 06 78 05 7a 00 c8 c5 05 80 05 04 01 8f "
    "04 32 06 31 6d 04 7e 06 00 88 08 80 06 01 00 52 49 47 71 0f 80 06 00 00 41 31 20 20 53 74 20 2d 2d 20 a8 0c 80 06 02 06 41 75 78 20 35 20 52 8f 09 80 06 0c 00 50 46 4c 31 ae 06 78 06 7a 00 c8 c6 06 7a 06 00 00 00 86 06 78 06 7a 00 c8 c6 05 80 06 04 01 90 "
    "06 78 07 00 00 00 85 04 7e 07 12 9b 06 78 07 00 00 00 85 04 7e 07 12 9b 05 80 07 04 01 91 "
    "06 78 08 00 00 00 86 04 7e 08 12 9c 06 78 08 00 00 00 86 04 7e 08 12 9c 05 80 08 04 01 92 "
    "06 78 09 00 00 00 87 04 7e 09 12 9d 06 78 09 00 00 00 87 04 7e 09 12 9d 05 80 09 04 01 93 "
    "06 78 0a 00 00 00 88 04 7e 0a 12 9e 06 78 0a 00 00 00 88 04 7e 0a 12 9e 05 80 0a 04 01 94 "
    "06 78 0b 00 00 00 89 04 7e 0b 12 9f 06 78 0b 00 00 00 89 04 7e 0b 12 9f 05 80 0b 04 01 95 "
    "06 78 17 00 00 00 95 04 7e 17 12 ab "
    "06 78 18 00 00 00 96 04 7e 18 12 ac ";
// Folded: the unfold's processing lets go (the dynamics LCD cleared), bank A's strips come back
// (the output on strip 4 where the linked legs took it, 0x43), strips 5..7 go down; the bank's
// strips draw their LCDs again, the inputs of strips 1 and 3 with their aux rows lit and the
// aux-row LCDs naming strip 1's sends (the row LCDs show the first strip's rows, so the aux strip
// only lights its row knobs 12 and 24 with their thresholds' full rings). The processing section
// the selected input (strip 3) held
// before the unfold lets go first: input trim (rotary 4f) and the two dynamics thresholds (3d,
// 43) go dark. Strip 3 is selected again: the three light again and the dynamics LCD (36) shows
// it (context 33, border in the inputs' colour 20 (c6 cd ff), meter types 0/1/2, "Ch 2" in slot 2,
// the compressor's "comp" in slot 7 with text colour 0 and the gate's "gate" in slot 9); then the
// encoder LCD's context 30.
// The four default encoders' names in the encoder LCD's (37) slots 6, 7, 9 and 10: shown again
// when the processing section lets go and after every bank switch.
const std::string EncoderNames = "0a 80 25 06 01 41 75 78 20 31 35 0a 80 25 07 01 41 75 78 20 32 37 "
                                 "0a 80 25 09 01 41 75 78 20 33 3a 0a 80 25 0a 01 41 75 78 20 34 3c ";
const std::string ProcessingRingsDark = "07 37 00 4f 00 00 00 8d 07 37 00 3d 00 00 00 7b 07 37 00 43 00 00 00 81 ";
const std::string ProcessingRingsLit = "07 37 00 4f 0f 0f 0f ba 07 37 00 3d 0f 0f 0f a8 07 37 00 43 0f 0f 0f ae ";
const std::string FoldBytes =
    ProcessingRingsDark + EncoderNames +
    "06 78 24 00 00 00 a2 06 7a 24 00 00 00 a4 04 7e 24 12 b8 "
    "04 32 00 c8 fe "
    "04 32 02 07 3f "
    "04 32 03 43 7c "
    "04 32 04 00 3a "
    "04 32 05 00 3b "
    "04 32 06 00 3c 04 7e 00 00 82 07 80 00 01 00 4d 6f 44 08 80 00 00 00 31 20 20 f9 09 80 00 02 06 43 68 20 31 8d 09 80 00 0c 00 50 46 4c 31 a8 06 78 00 c6 cd ff 10 06 7a 00 00 00 00 80 06 78 00 c6 cd ff 10 05 80 00 04 01 8a " +
    RingsLit1 +
    "06 78 01 00 00 00 7f 04 7e 01 12 95 06 78 01 00 00 00 7f 04 7e 01 12 95 05 80 01 04 01 8b "
    "04 7e 02 00 84 07 80 02 01 00 4d 6f 46 08 80 02 00 00 32 20 20 fc 09 80 02 02 06 43 68 20 32 90 09 80 02 0c 00 50 46 4c 31 aa 06 78 02 c6 cd ff 12 06 7a 02 00 00 00 82 06 78 02 c6 cd ff 12 05 80 02 04 01 8c " +
    RingsLit3 +
    "04 7e 03 00 85 07 80 03 01 00 53 74 52 09 80 03 00 00 41 35 20 20 42 0a 80 03 02 06 41 75 78 20 35 18 09 80 03 0c 00 50 46 4c 31 ab 06 78 03 7a 00 c8 c3 06 7a 03 00 00 00 83 06 78 03 7a 00 c8 c3 05 80 03 04 01 8d "
    "07 37 00 0c 0f 0f 0f 77 07 37 00 18 0f 0f 0f 83 "
    "06 78 04 00 00 00 82 04 7e 04 12 98 06 78 04 00 00 00 82 04 7e 04 12 98 05 80 04 04 01 8e "
    "06 78 05 00 00 00 83 04 7e 05 12 99 06 78 05 00 00 00 83 04 7e 05 12 99 05 80 05 04 01 8f "
    "06 78 06 00 00 00 84 04 7e 06 12 9a 06 78 06 00 00 00 84 04 7e 06 12 9a 05 80 06 04 01 90 "
    "06 78 07 00 00 00 85 04 7e 07 12 9b 06 78 07 00 00 00 85 04 7e 07 12 9b 05 80 07 04 01 91 "
    "06 78 08 00 00 00 86 04 7e 08 12 9c 06 78 08 00 00 00 86 04 7e 08 12 9c 05 80 08 04 01 92 "
    "06 78 09 00 00 00 87 04 7e 09 12 9d 06 78 09 00 00 00 87 04 7e 09 12 9d 05 80 09 04 01 93 "
    "06 78 0a 00 00 00 88 04 7e 0a 12 9e 06 78 0a 00 00 00 88 04 7e 0a 12 9e 05 80 0a 04 01 94 "
    "06 78 0b 00 00 00 89 04 7e 0b 12 9f 06 78 0b 00 00 00 89 04 7e 0b 12 9f 05 80 0b 04 01 95 " +
    RowLCDsNameAux1And2 + " " + ProcessingRingsLit +
    "04 7e 24 21 c7 06 78 24 c6 cd ff 34 06 96 24 00 01 02 c3 09 80 24 02 06 43 68 20 32 b2 "
    "09 80 24 07 00 63 6f 6d 70 63 07 7f 24 07 00 00 00 b1 09 80 24 09 00 67 61 74 65 57 "
    "04 7e 25 1e c5 " + EncoderNames;

// Bank 2 of layer 0 on the master side: bank LCD 19 (key 1, no bank) cleared (border 0,
// context 18); LCD 20 (key 2, the current bank "Drums") in context 1, border colour 21
// (yellow, ce bd 00), "Drums" in slot 8 (style 7), an empty bottom text in slot 5, and the border
// once more for the highlight; LCDs 21 and 22 cleared; then strip 1's fader to 200.
const std::string MasterSideBytes = "06 78 13 00 00 00 91 04 7e 13 12 a7 "
                                    "04 7e 14 01 97 06 78 14 ce bd 00 1d 0a 80 14 08 07 44 72 75 6d 73 b8 "
                                    "05 80 14 05 01 9f 06 78 14 ce bd 00 1d "
                                    "06 78 15 00 00 00 93 04 7e 15 12 a9 06 78 16 00 00 00 94 04 7e 16 12 aa "
                                    "04 32 00 c8 fe";

// No strip is selected: the encoders are shown again, the dynamics LCD (36) is cleared (border,
// background, context 18) and the encoder LCD (37) takes context 30 and the names once more.
const std::string ProcessingLetGo =
    EncoderNames + "06 78 24 00 00 00 a2 06 7a 24 00 00 00 a4 04 7e 24 12 b8 04 7e 25 1e c5 " +
    EncoderNames.substr(0, EncoderNames.size() - 1);

TEST_F(StripForms, ABankSwitchSendsTheFadersOfItsChannelsForATableOfBanks) {
    auto ClearedFrom = [](size_t First) {
        std::string rest;
        for (size_t i = First; i < StripLCDCleared.size(); ++i) rest += StripLCDCleared[i] + " ";
        return rest;
    };
    const std::string BankAStrips = StripLCDCleared[0] + " " + RingsLit1 + StripLCDCleared[1] + " " +
                                    StripLCDCleared[2] + " " + RingsLit3 + ClearedFrom(3);
    struct tCase {
        const char* Name;
        int32_t Layer, Bank;
        std::string Bytes;
    };
    const tCase cases[] = {
        // Strip 1 (fader 0) to 200, strip 3 (fader 2) to 7.
        // The inputs on strips 1 and 3 light their rows' rings; the row LCDs name strip 1's sends.
        {"bank A", 0, 1, "04 32 00 c8 fe 04 32 02 07 3f " + BankAStrips + RowLCDsNameAux1And2 + " " + ProcessingLetGo},
        // Strip 1 has no channel now: its fader goes down; 0101 moves to strip 2; strip 3 is
        // empty, down too. Strips 1 and 3 let their rows go, strip 2 takes its own; the row LCDs
        // name strip 2's sends.
        {"bank B", 0, 2,
         "04 32 00 00 36 04 32 01 07 3e 04 32 02 00 38 " + StripLCDCleared[0] + " " + RingsDark1 +
             StripLCDCleared[1] + " " + RingsLit2 + StripLCDCleared[2] + " " + RingsDark3 + ClearedFrom(3) +
             RowLCDsNameAux1And2 + " " + ProcessingLetGo},
        // A key without a bank gets a new one: twelve empty strips, strip 2's fader goes down and
        // its rows go dark; nothing is left on the aux rows.
        {"an empty key on layer 1", 1, 1,
         "04 32 01 00 37 " + StripLCDCleared[0] + " " + StripLCDCleared[1] + " " + RingsDark2 + ClearedFrom(2) +
             AuxRowsCleared + " " + ProcessingLetGo},
        {"bank A again", 0, 1, "04 32 00 c8 fe 04 32 02 07 3f " + BankAStrips + RowLCDsNameAux1And2 + " " + ProcessingLetGo},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SwitchTo(c.Layer, c.Bank);
        EXPECT_EQ(Unit.Wire(c.Bytes), ToHex(Hex(c.Bytes)));
        EXPECT_TRUE(Unit.Quiet());
    }
    // Every strip of both banks has its form; the missing channel's strip is empty from now on.
    for (int32_t j = 1; j <= BankStrips; ++j) {
        EXPECT_NE(BankStripForm(BankA, j), nullptr) << j;
        EXPECT_NE(BankStripForm(BankB, j), nullptr) << j;
    }
    EXPECT_EQ(BankStripForm(BankA, 1)->Channel, Console()->FindChannelID(0x0100));
    EXPECT_EQ(BankStripForm(BankA, 2)->Channel, nullptr);
    EXPECT_EQ(ChannelBanks()->Bank(BankB)->ChannelIDs[4], 0);
}

TEST_F(StripForms, TheSurfacesFaderReachesTheBoundChannelAndAnEmptyStripChangesNothing) {
    SwitchTo(0, 1);
    Drain();
    MotorsArrived();
    UnitSends("04 32 00 50 86");
    EXPECT_EQ(BankStripForm(BankA, 1)->MainFaderFrame->Fader->Value(), 0x50);
    EXPECT_FLOAT_EQ(Fader1->OutputValue, Lut[0x50]);
    EXPECT_FLOAT_EQ(Fader2->OutputValue, Lut[7]);
    // Strip 2 has no channel: its fader and mute key change nothing and send nothing.
    UnitSends("04 32 01 50 87");
    UnitSends("04 35 18 01 52");
    EXPECT_FLOAT_EQ(Fader1->OutputValue, Lut[0x50]);
    EXPECT_FLOAT_EQ(Fader2->OutputValue, Lut[7]);
    EXPECT_TRUE(Unit.Quiet());
    // The channel's fader moved elsewhere moves the surface's.
    Fader2->SetFromSnapshot(true, Lut[0x1e]);
    Settle();
    EXPECT_EQ(Unit.Wire("04 32 02 1e 56"), "04 32 02 1e 56");
}

TEST_F(StripForms, ATouchOnTheMuteButtonMutesTheChannelAndLightsTheSurfacesLamp) {
    SwitchTo(0, 1);
    Drain();
    tController* mute = Console()->FindChannelID(0x0100)->FindController(12, 0, 34);
    ASSERT_NE(mute, nullptr);
    ASSERT_EQ(mute->OutputValue, 0.0f);
    // A touch on the strip's mute button, as the pointer handlers pass it to the form.
    TChannelForm& form = *BankStripForm(BankA, 1);
    // As a strip kind whose keys take touches (the input strip's are the surface's).
    form.AllowButtonTouch = true;
    const tPXButton32& button = *form.MainFaderFrame->MuteButton1;
    const int32_t x = form.MainFaderFrame->Left() + button.Left() + 5;
    const int32_t y = form.MainFaderFrame->Top() + button.Top() + 5;
    auto tap = [&] {
        for (uint8_t state : {tsTouch, tsRelease}) form.Perform(umTouchScreen, state, (y << 16) | x);
        Settle();
    };
    tap();
    EXPECT_EQ(mute->OutputValue, 1.0f);
    // Strip 1's mute lamp (23) lit.
    EXPECT_EQ(Unit.Wire("05 35 00 17 0f 60"), "05 35 00 17 0f 60");
    tap();
    EXPECT_EQ(mute->OutputValue, 0.0f);
    EXPECT_EQ(Unit.Wire("05 35 00 17 00 51"), "05 35 00 17 00 51");
}

TEST_F(StripForms, ClearedBankStripsAreClosedAndTheirChannelsMoveNoFader) {
    SwitchTo(0, 1);
    Drain();
    TChannelForm* form = BankStripForm(BankA, 1);
    ASSERT_NE(form, nullptr);
    ChannelBanks()->ClearBankChannels(BankA);
    MainThreadQueue().Drain();
    EXPECT_EQ(BankStripForm(BankA, 1), nullptr);
    EXPECT_EQ(ChannelBanks()->Bank(BankA)->ChannelForms[0], 0u);
    Fader1->SetFromSnapshot(true, Lut[0x40]);
    Settle();
    EXPECT_TRUE(Unit.Quiet());
    // Shown again, the bank gets new strip forms and binds its faders again.
    SwitchTo(0, 2);
    Drain();
    SwitchTo(0, 1);
    EXPECT_EQ(Unit.Wire("04 32 00 40 76"), "04 32 00 40 76");
    EXPECT_NE(BankStripForm(BankA, 1), nullptr);
}


// The first channel of each channel group the loaded console has, by its ID.
std::map<uint8_t, uint16_t> FirstChannelOfEachGroup() {
    std::map<uint8_t, uint16_t> found;
    for (uint32_t id = 0x0100; id < 0x2000; ++id)
        if (tChannel* c = Console()->FindChannelID(static_cast<uint16_t>(id))) found.emplace(c->ChannelGroup(), c->DataRec.ID);
    return found;
}

TEST_F(StripForms, EachChannelGroupGetsTheStripKindOfItsGroup) {
    const std::map<uint8_t, std::string> kinds = {
        {1, "InputChannelForm"}, {10, "CGChannelForm"}, {11, "SoloChanstripForm"},
        {12, "TalkbackInputChannelForm"}, {13, "SoftChannelForm"}, {18, "MultiChannelForm"},
    };
    const auto groups = FirstChannelOfEachGroup();
    ASSERT_GE(groups.size(), 3u);
    int32_t strip = 0;
    std::map<int32_t, std::string> expected;
    tChannelBankRec* bank = ChannelBanks()->Bank(BankB);
    bank->ChannelIDs.fill(0);
    for (const auto& [group, id] : groups) {
        if (++strip > BankStrips) break;
        bank->ChannelIDs[static_cast<size_t>(strip - 1)] = id;
        // Outputs that talk show as auxes, the rest as matrices.
        if (group == 5 || group == 6 || group == 16) {
            const auto* fader = dynamic_cast<const tFaderModule*>(Console()->FindChannelID(id)->FaderModule);
            expected[strip] = fader && fader->IsTalkValid() ? "AuxChannelForm" : "MatrixChannelForm";
        } else {
            auto k = kinds.find(group);
            expected[strip] = k == kinds.end() ? "BlankChannelForm" : k->second;
        }
    }
    // Strip 1 views the branded processing.
    bank->ChannelViewOptions[0] = cvoProcessingView;
    SwitchTo(0, 2);
    for (const auto& [j, name] : expected) {
        TChannelForm* form = BankStripForm(BankB, j);
        ASSERT_NE(form, nullptr) << j;
        EXPECT_EQ(form->Name(), name) << "strip " << j << " channel " << std::hex << bank->ChannelIDs[static_cast<size_t>(j - 1)];
        EXPECT_EQ(form->ViewingVantle, j == 1 && name == "InputChannelForm") << j;
        if (name != "BlankChannelForm") {
            EXPECT_EQ(form->Channel, Console()->FindChannelID(bank->ChannelIDs[static_cast<size_t>(j - 1)]));
        }
    }
    for (int32_t j = strip + 1; j <= BankStrips; ++j) EXPECT_EQ(BankStripForm(BankB, j)->Name(), "BlankChannelForm") << j;
}

// A two-leg output unfolds behind four blank strips: the unfold strip at 5, its legs at 6 and 7.
TEST_F(StripForms, AMultiChannelUnfoldsAcrossTheStripsAndFoldsBack) {
    tChannel* multi = nullptr;
    for (uint16_t id = 0x0500; id < 0x0700 && !multi; ++id)
        if (tChannel* c = Console()->FindChannelID(id); c && GetMultiCount(*c) == 2 && GetMultiMember(*c, 1)) multi = c;
    ASSERT_NE(multi, nullptr);
    tChannelBankRec* bank = ChannelBanks()->Bank(BankA);
    bank->ChannelIDs[3] = multi->DataRec.ID;   // strip 4
    bank->AssignedStrip = 3;
    bank->LockedRows[3] = 2;
    bank->LockedRowIDs[3] = {0x0C21, 0x0203, 0, 0};
    const auto savedRows = bank->LockedRowIDs;
    // The legs' faders at 0x30 and 0x31.
    for (int32_t n = 0; n < 2; ++n)
        GetMultiMember(*multi, n)->FindController(12, 0, 33)->SetFromSnapshot(true, Lut[0x30 + n]);
    Settle();
    SwitchTo(0, 1);
    Drain();
    MotorsArrived();
    TChannelForm& strip = *BankStripForm(BankA, 4);
    tPXButton32 button(nullptr);
    button.SetValue(1);
    ASSERT_TRUE(SetSurfaceChannelForm(*Surface, strip, true, &button));
    ASSERT_TRUE(Surface->Unfolded());
    EXPECT_EQ(Surface->ChannelButton, &button);
    const char* const names[] = {"BlankChannelForm", "BlankChannelForm", "BlankChannelForm", "BlankChannelForm",
                                 "UnfoldChannelForm", "MatrixChannelForm", "MatrixChannelForm", "BlankChannelForm",
                                 "BlankChannelForm", "BlankChannelForm", "BlankChannelForm", "BlankChannelForm"};
    for (int32_t j = 1; j <= BankStrips; ++j) {
        auto* form = dynamic_cast<TChannelForm*>(Surface->UnfoldForm(j));
        ASSERT_NE(form, nullptr) << j;
        const bool member = j == 6 || j == 7;
        EXPECT_EQ(form->Name(), names[j - 1]) << j;
        EXPECT_EQ(form->Parent(), Surface->UnfoldPanel) << j;
        EXPECT_EQ(form->Left(), StripFormLeft(j, 1.0)) << j;
        EXPECT_EQ(form->Channel, j == 5 ? multi : member ? GetMultiMember(*multi, j - 6) : nullptr) << j;
        // Every strip keeps the rows locked on the multi-channel's own strip.
        EXPECT_EQ(bank->LockedRows[static_cast<size_t>(j - 1)], 2) << j;
        EXPECT_EQ(bank->LockedRowIDs[static_cast<size_t>(j - 1)], savedRows[3]) << j;
    }
    EXPECT_EQ(bank->AssignedStrip, 5);
    EXPECT_EQ(Unit.Wire(UnfoldBytes), ToHex(Hex(UnfoldBytes)));
    // A leg's fader on the surface reaches the leg.
    UnitSends("04 32 06 44 80");
    EXPECT_FLOAT_EQ(GetMultiMember(*multi, 1)->FindController(12, 0, 33)->OutputValue, Lut[0x44]);
    // The other leg follows (the legs are linked): both strips that show it move.
    EXPECT_EQ(Unit.Wire("04 32 04 43 7d 04 32 05 43 7e"), "04 32 04 43 7d 04 32 05 43 7e");

    // Folded: the bank's strips, selected strip and locked rows come back; the unfold forms go.
    ASSERT_TRUE(SetSurfaceChannelForm(*Surface, strip, false, &button));
    MainThreadQueue().Drain();
    EXPECT_FALSE(Surface->Unfolded());
    EXPECT_EQ(Surface->UnfoldForm(5), nullptr);
    EXPECT_EQ(Surface->ChannelButton, nullptr);
    EXPECT_EQ(bank->AssignedStrip, 3);
    EXPECT_EQ(bank->LockedRowIDs, savedRows);
    EXPECT_EQ(bank->LockedRows[0], 0);
    EXPECT_EQ(Unit.Wire(FoldBytes), ToHex(Hex(FoldBytes)));
    EXPECT_TRUE(Unit.Quiet());
}

TEST_F(StripForms, AChannelOfOneMemberDoesNotUnfoldAndItsButtonGoesBack) {
    SwitchTo(0, 1);
    Drain();
    tPXButton32 button(nullptr);
    button.SetValue(1);
    EXPECT_FALSE(SetSurfaceChannelForm(*Surface, *BankStripForm(BankA, 1), true, &button));
    EXPECT_EQ(button.Value(), 0);
    EXPECT_FALSE(Surface->Unfolded());
    EXPECT_EQ(Surface->ChannelButton, nullptr);
}

// Under the LCD menu a bank switch gives the new strips' LCD keys to the menu, a blank strip's
// too; leaving the menu gives them to the strip forms.
TEST_F(StripForms, ABankSwitchUnderTheLCDMenuLeavesEveryStripsKeyWithTheMenu) {
    for (int32_t n = 0; n <= 3; ++n) {
        FaderFunctionState().FaderFunction[static_cast<size_t>(n)] = ffSolo;
        FaderFunctionState().SavedFunction[static_cast<size_t>(n)] = ffSolo;
    }
    SwitchTo(0, 1);
    SetFormFaderFunction(1, ffLCDMenu);
    ASSERT_NE(SurfaceLCDMenu(1), nullptr);
    SwitchTo(0, 2);
    Drain();
    ASSERT_NE(SurfaceLCDMenu(1), nullptr);
    tSurfaceSection& section = *S->GetFaderSection(1);
    // Bank B's strip 3 is blank: its LCD key (solo key 2, LCD 3 "GANG") is the menu's.
    TChannelForm& blank = *BankStripForm(BankB, 3);
    ASSERT_EQ(blank.Name(), "BlankChannelForm");
    EXPECT_EQ(GetScreenComponent(section.GetChannelLCD(2)), blank.MainFaderFrame->LCDButton);
    EXPECT_EQ(blank.MainFaderFrame->LCDButton->MessageHeader, 3u);
    UnitSends("04 35 02 01 3c");
    UnitSends("04 35 02 00 3b");
    EXPECT_EQ(FaderFunctionState().FaderFunction[1], ffGang);
    EXPECT_EQ(SurfaceLCDMenu(1), nullptr);
    // The strip forms have their LCD keys again, under their own headers.
    TChannelForm& input = *BankStripForm(BankB, 2);
    EXPECT_EQ(GetScreenComponent(section.GetChannelLCD(1)), input.MainFaderFrame->LCDButton);
    EXPECT_EQ(blank.MainFaderFrame->LCDButton->MessageHeader, 0x0C03u);

    // Back in the menu, a touch on strip 2's LCD button (LCD 2 "SOLO_CHOICE") picks that function.
    SetFormFaderFunction(1, ffLCDMenu);
    SwitchTo(0, 1);
    SwitchTo(0, 2);
    // As a strip kind whose keys take touches (the input strip's are the surface's).
    input.AllowButtonTouch = true;
    const tPXButton32& lcd = *input.MainFaderFrame->LCDButton;
    const int32_t x = input.MainFaderFrame->Left() + lcd.Left() + 5;
    const int32_t y = input.MainFaderFrame->Top() + lcd.Top() + 5;
    for (uint8_t state : {tsTouch, tsRelease}) input.Perform(umTouchScreen, state, (y << 16) | x);
    Settle();
    EXPECT_EQ(FaderFunctionState().FaderFunction[1], ffSoloChoice);
}

// The surface's own service ticks end the motors' travel: fader moves count again after them.
TEST_F(StripForms, FaderMovesCountAgainAfterTheSurfacesServiceTicksOfTheMotorsTravel) {
    SwitchTo(0, 1);
    Drain();
    UnitSends("04 32 00 50 86");
    EXPECT_FLOAT_EQ(Fader1->OutputValue, Lut[200]);
    for (int32_t t = 0; t < DisabledFaderTicks; ++t) Tick();
    UnitSends("04 32 00 50 86");
    EXPECT_FLOAT_EQ(Fader1->OutputValue, Lut[0x50]);
}

// A strip unassigned from the bank on the surface gets a new, blank strip form at once: the
// old input strip's rotaries of aux rows 1 and 2 (keys 0d and 19) let go, their rings dark, its
// fader goes down, and the old form is closed.
TEST_F(StripForms, AnUnassignedStripOfTheBankOnTheSurfaceGetsABlankFormAtOnce) {
    SwitchTo(0, 1);
    Drain();
    TChannelForm* old = BankStripForm(BankA, 3);
    ASSERT_NE(old, nullptr);
    CommandList().Execute(FaderBanksCommandSection, fbUnassignFader, tFaderBanks::SlotAddress(1, 0, 1), 3, false);
    MainThreadQueue().Drain();
    TChannelForm* renewed = BankStripForm(BankA, 3);
    ASSERT_NE(renewed, nullptr);
    EXPECT_NE(renewed, old);
    EXPECT_EQ(renewed->Name(), "BlankChannelForm");
    const std::string bytes = "07 37 00 0d 00 00 00 4b 07 37 00 19 00 00 00 57 04 32 02 00 38";
    EXPECT_EQ(Unit.Wire(bytes), ToHex(Hex(bytes)));
    MotorsArrived();
    UnitSends("04 32 02 50 88");
    EXPECT_FLOAT_EQ(Fader2->OutputValue, Lut[7]);
}

// The surface screen's selected strip is the bank's assigned strip, and its channel the one that
// strip's form shows: none for an empty strip, no selection or a strip number out of range.
TEST_F(StripForms, TheSelectedStripsChannelIsTheOneItsStripFormShows) {
    SwitchTo(0, 1);
    Drain();
    tChannelBankRec& bank = *ChannelBanks()->Bank(BankA);
    const struct {
        uint8_t Strip;
        uint16_t ChannelID;   // 0: none
    } cases[] = {{1, 0x0100}, {3, 0x0101}, {2, 0}, {0, 0}, {13, 0}};
    for (const auto& c : cases) {
        bank.AssignedStrip = c.Strip;
        const tChannel* channel = SurfaceCalls().SelectedStripChannel(1);
        EXPECT_EQ(channel ? channel->DataRec.ID : 0, c.ChannelID) << int(c.Strip);
    }
    // A screen without a surface form has no strip forms.
    bank.AssignedStrip = 1;
    *tFaderBanks::Slot(2, 0, 1) = static_cast<int16_t>(BankA);
    EXPECT_EQ(SurfaceCalls().SelectedStripChannel(2), nullptr);
}

// A channel picked while strips of a bank wait for one goes onto those strips through the
// surface form that shows the bank's slot ("Assign Fader").
TEST_F(StripForms, AChannelPickedForWaitingStripsGoesIntoTheBankOnTheSurfaceForm) {
    SwitchTo(0, 1);
    Drain();
    FaderFunctionState().PendingBank = BankB;
    FaderFunctionState().PendingStrips = 1u << 4;   // strip 4
    tChannel& input = *Console()->FindChannelID(0x0102);
    EXPECT_TRUE(AssignChannelToSelectedStrip(input));
    MainThreadQueue().Drain();
    const tChannelBankRec& bank = *ChannelBanks()->Bank(BankB);
    EXPECT_EQ(bank.ChannelIDs[3], 0x0102);
    EXPECT_EQ(bank.ChannelIDs[1], 0x0101);   // the others stay
    EXPECT_EQ(FaderFunctionState().PendingStrips, 0);
}

// The aux-row LCDs follow the row controls the strips have bound: a row whose rotary holds a
// control of that very strip keeps its LCD (and, for row 1, lights the row's function), a row
// without one, or bound to another strip's control, is cleared.
TEST_F(StripForms, TheAuxRowLCDsFollowTheRowControlsOfTheirOwnStrips) {
    SwitchTo(0, 1);
    Drain();
    tChannelSection& section = *S->GetChannelSection(1);
    TChannelForm& strip1 = *BankStripForm(BankA, 1);
    TChannelForm& strip3 = *BankStripForm(BankA, 3);
    // An aux send knob of strip 1 on its row-1 rotary; a knob of strip 3 on strip 1's row-2 rotary.
    auto* send = Make<tRotary32>(&strip1);
    send->MessageHeader = 0x00000201;
    auto* stray = Make<tRotary32>(&strip3);
    stray->MessageHeader = 0x00000201;
    tSurfaceAssigner::AssignRotary(section.GetChannelRotary(1, 1), send);
    tSurfaceAssigner::AssignRotary(section.GetChannelRotary(2, 1), stray);
    Drain();
    RefreshStripRowSwitches(1);
    // The input strip draws its row on aux-row LCD 23: context 5, the level's controller type 9,
    // border colour 19 (7a 00 c8), "Aux 1" in slot 6 (style 1), "LEVEL" in slot 7 (style 6),
    // "ON/OFF" in slot 9 (style 1), an empty slot 12. Strip 1's row-2 rotary holds strip 3's knob,
    // so aux-row LCD 24 passes it over to strip 3's own row 2, its second send row: "Aux 2" (the
    // stray knob would have said "Aux 1").
    const std::string row1 = "04 7e 17 05 9e 04 8e 17 09 b2 06 78 17 7a 00 c8 d7 "
                             "0a 80 17 06 01 41 75 78 20 31 27 0a 80 17 07 06 4c 45 56 45 4c 26 "
                             "0b 80 17 09 01 4f 4e 2f 4f 46 46 53 05 80 17 0c 01 a9 ";
    const std::string row2 = "04 7e 18 05 9f 04 8e 18 09 b3 06 78 18 7a 00 c8 d8 "
                             "0a 80 18 06 01 41 75 78 20 32 29 0a 80 18 07 06 4c 45 56 45 4c 27 "
                             "0b 80 18 09 01 4f 4e 2f 4f 46 46 54 05 80 18 0c 01 aa";
    EXPECT_EQ(Unit.Wire(row1 + row2), ToHex(Hex(row1 + row2)));
    EXPECT_TRUE(Unit.Quiet());
    EXPECT_TRUE(RowFunctionButtonOn(1, tRowFunctionButton::Auxes));
    tSurfaceAssigner::AssignRotary(section.GetChannelRotary(1, 1), nullptr);
    tSurfaceAssigner::AssignRotary(section.GetChannelRotary(2, 1), nullptr);
    Drain();
    // Strip 1's rows hold nothing now: both LCDs name strip 3's own rows, its first two sends.
    RefreshStripRowSwitches(1);
    EXPECT_EQ(Unit.Wire(RowLCDsNameAux1And2), ToHex(Hex(RowLCDsNameAux1And2)));
}

// The strips bind their faders again after something borrowed them: moves reach the channels.
TEST_F(StripForms, RefreshingTheFaderAssignmentBindsTheStripsFadersAgain) {
    SwitchTo(0, 1);
    Drain();
    MotorsArrived();
    tSurfaceAssigner::AssignFader(S->GetFaderSection(1)->GetFader(0), false, nullptr);
    UnitSends("04 32 00 50 86");
    EXPECT_FLOAT_EQ(Fader1->OutputValue, Lut[200]);
    RefreshFaderAssignment();
    // The fader stands where the unit put it: it goes back to the channel's position.
    EXPECT_EQ(Unit.Wire("04 32 00 c8 fe"), "04 32 00 c8 fe");
    MotorsArrived();
    UnitSends("04 32 00 50 86");
    EXPECT_FLOAT_EQ(Fader1->OutputValue, Lut[0x50]);
}

// Clearing the bank on the surface takes the aux sends off the faders first.
TEST_F(StripForms, ClearingTheBankOnTheSurfaceTakesTheAuxSendsOffTheFaders) {
    tFaderModule* aux = nullptr;
    for (uint16_t id = 0x0500; id < 0x0600 && !aux; ++id)
        if (tChannel* c = Console()->FindChannelID(id))
            if (auto* f = dynamic_cast<tFaderModule*>(c->FaderModule); f && f->AuxToFadersControl) aux = f;
    ASSERT_NE(aux, nullptr);
    aux->AuxToFadersControl->SetFromSurface(false, 1.0f);
    Settle();
    ASSERT_EQ(ModuleRefs().AuxSendsToFadersController, aux->AuxToFadersControl);
    SwitchTo(0, 1);
    CommandList().Execute(FaderBanksCommandSection, fbClearBank, tFaderBanks::SlotAddress(1, 0, 1), 0, false);
    Settle();
    EXPECT_EQ(ModuleRefs().AuxSendsToFadersController, nullptr);
    EXPECT_EQ(aux->AuxToFadersControl->OutputValue, 0.0f);
}

// Leaving "join control group" on a surface ends the join of the group shown on its strips.
TEST_F(StripForms, LeavingJoinControlGroupEndsTheJoinOfTheGroupOnTheStrips) {
    tChannel* group = nullptr;
    for (uint16_t id = 0x0A00; id < 0x0B00 && !group; ++id) group = Console()->FindChannelID(id);
    ASSERT_NE(group, nullptr);
    tController* join = group->FindController(16, 0, 23);
    ASSERT_NE(join, nullptr);
    ChannelBanks()->Bank(BankB)->ChannelIDs[0] = group->DataRec.ID;
    SwitchTo(0, 2);
    join->SetFromSurface(false, 1.0f);
    Settle();
    ASSERT_EQ(FaderModuleSettings().SelectedControlGroup, group->DataRec.ID & 0xFF);
    ApplySurfaceFormFaderFunction(1, ffJoinCG);
    ApplySurfaceFormFaderFunction(1, ffSolo);
    Settle();
    EXPECT_EQ(FaderModuleSettings().SelectedControlGroup, NoControlGroupSelected);
    EXPECT_EQ(join->OutputValue, 0.0f);
}

// The master side (surface 0, port 0): a bank switch redraws the four bank LCDs of the master
// unit (the current bank's with the arrow, colour 21, its name; an empty key's cleared) and sends
// the faders of its strips.
TEST_F(StripForms, ABankSwitchOnTheMasterSideRedrawsItsBankLCDsAndSendsItsFaders) {
    testsupport::tSurfaceEmulator master;
    ASSERT_TRUE(master.Connect(0));
    TOwned<TSurfaceForm> side = MakeOwned<TSurfaceForm>(nullptr, 0);
    tChannelBankRec* drums = ChannelBanks()->CreateBank(nullptr);
    drums->ChannelIDs[0] = 0x0100;
    drums->Name = "Drums";
    *tFaderBanks::Slot(0, 0, 2) = static_cast<int16_t>(drums->Key);
    master.Drain();
    CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(0, 0, 2), 0, false);
    EXPECT_EQ(master.Wire(MasterSideBytes), ToHex(Hex(MasterSideBytes)));
    EXPECT_TRUE(master.Quiet());
    side.reset();
}

// The row a strip can show for a requested row ID, by its channel's kind.
TEST_F(StripForms, EachChannelKindShowsTheRowsItsModulesHave) {
    const auto groups = FirstChannelOfEachGroup();
    for (uint8_t g : {1, 5, 6, 10}) ASSERT_TRUE(groups.count(g)) << int(g);
    struct tCase {
        const char* What;
        uint8_t Group;   // 0: no channel
        bool Broadcast, Mono;
        uint32_t Requested, Row;
    };
    const tCase cases[] = {
        {"input gain on an input", 1, false, false, 0x000186, 0x000186},
        {"aux send 3 on an input", 1, false, false, 0x030201, 0x030201},
        {"buss trim on an input", 1, false, false, 0x000B01, 0},
        {"input gain on an aux is its buss trim", 5, false, false, 0x000186, 0x000B01},
        {"aux send 3 on an aux is its talk row 3", 5, false, false, 0x030201, 0x030C1E},
        {"aux send on a group", 6, false, false, 0x000201, 0x000201},
        {"aux send on a mono group of a broadcast console is its talk row", 6, true, true, 0x000201, 0x000C1E},
        {"aux send on a wide group of a broadcast console", 6, true, false, 0x000201, 0x000201},
        {"input gain on a control group", 10, false, false, 0x000186, 0},
        {"no channel", 0, false, false, 0x000186, 0},
    };
    const bool broadcast = ConsoleMapGlobals().BroadcastFlag;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        ConsoleMapGlobals().BroadcastFlag = c.Broadcast;
        TOwned<TFaderStripForm> form = MakeOwned<TFaderStripForm>(nullptr);
        tChannel* channel = c.Group ? Console()->FindChannelID(groups.at(c.Group)) : nullptr;
        form->SetChannel(channel);
        const uint8_t stereo = channel ? channel->DataRec.StereoMode : 0;
        if (channel && c.Mono) channel->DataRec.StereoMode = 1;
        if (channel && c.Broadcast && !c.Mono && stereo == 1) channel->DataRec.StereoMode = 2;
        EXPECT_EQ(form->GetAssignableRowID(c.Requested), c.Row);
        if (channel) channel->DataRec.StereoMode = stereo;
    }
    ConsoleMapGlobals().BroadcastFlag = broadcast;
}

// Quick select (907) puts the row on the strips of the surface and into the bank record: an aux
// send row takes the strip's own send and is not locked; the command goes on to mirrored
// consoles. With the console's quick-select-all option the strips of every bank take it too.
TEST_F(StripForms, QuickSelectPutsTheRowOnTheStripsAndIntoTheirBanks) {
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> sent;
    links.OnNetBroadcastMirrorCommand = [&](uint16_t Section, uint16_t SubID, int32_t Index, bool, int32_t Value) {
        sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                       std::to_string(Value));
    };
    // Strip 1 keeps an input's rows, 1 and 3 locked, when its bank comes onto the surface.
    ChannelBanks()->Bank(BankA)->LockedRowIDs[0] = {390, 513, 66049, 3363};
    ChannelBanks()->Bank(BankA)->LockedRows[0] = 0x0A;
    SwitchTo(0, 2);
    SwitchTo(0, 1);
    Drain();
    TChannelForm& strip1 = *BankStripForm(BankA, 1);
    EXPECT_TRUE(strip1.AssignedRowLocked[1]);
    EXPECT_TRUE(strip1.AssignedRowLocked[3]);
    strip1.AssignedSend = 2;
    auto bytes = [](int32_t Bank, size_t Offset, size_t Size) {
        const auto b = ChannelBanks()->Bank(Bank)->ToBytes();
        return ToHex(std::vector<uint8_t>(b.begin() + static_cast<long>(Offset), b.begin() + static_cast<long>(Offset + Size)));
    };
    // Strip s's row 1 at 107 + 16 (s - 1) + 4; its locked rows byte at 299 + s - 1.
    ConsoleMapGlobals().ConsoleRec.ExtraOptions = static_cast<uint8_t>(ConsoleMapGlobals().ConsoleRec.ExtraOptions & ~0x10);
    CommandList().Execute(QuickSelectCommandSection, 0, 1, 0x000201, true);
    EXPECT_EQ(strip1.AssignedRowIDs[1], 0x020201);
    EXPECT_FALSE(strip1.AssignedRowLocked[1]);
    // Rows 0, 2 and 3 stay as they were: input gain, aux send 1, pan.
    EXPECT_EQ(bytes(BankA, 107, 16), "86 01 00 00 01 02 02 00 01 02 01 00 23 0d 00 00");
    EXPECT_EQ(bytes(BankA, 299, 1), "08");   // row 3 stays locked, row 1 is not
    EXPECT_EQ(sent, std::vector<std::string>{"907/0 1 513"});
    // Bank B's strip 2 is not on the surface: without the option it keeps its row.
    TChannelForm& other = *BankStripForm(BankB, 2);
    const int32_t before = other.AssignedRowIDs[1];
    EXPECT_NE(before, 0x050E);
    // A dynamics row is locked; with the option bank B's strip takes it too, its record as well.
    ConsoleMapGlobals().ConsoleRec.ExtraOptions = static_cast<uint8_t>(ConsoleMapGlobals().ConsoleRec.ExtraOptions | 0x10);
    CommandList().Execute(QuickSelectCommandSection, 0, 1, 0x00050E, false);
    EXPECT_EQ(strip1.AssignedRowIDs[1], 0x050E);
    EXPECT_TRUE(strip1.AssignedRowLocked[1]);
    EXPECT_EQ(bytes(BankA, 111, 4), "0e 05 00 00");
    EXPECT_EQ(bytes(BankA, 299, 1), "0a");
    EXPECT_EQ(other.AssignedRowIDs[1], 0x050E);
    EXPECT_EQ(bytes(BankB, 107 + 16 + 4, 4), "0e 05 00 00");
    EXPECT_TRUE(ChannelBanks()->Bank(BankB)->LockedRows[1] & 2);
    EXPECT_EQ(sent.size(), 1u);
    // A surface without a form or past the surfaces, or a value that is no row ID, changes
    // nothing and sends nothing.
    const std::string record = bytes(BankA, 0, 361);
    for (const auto& [surface, value] : {std::pair{2, 0x000186}, {4, 0x000186}, {1, -1}, {1, 0x01000186}}) {
        CommandList().Execute(QuickSelectCommandSection, 0, surface, value, true);
        EXPECT_EQ(strip1.AssignedRowIDs[1], 0x050E) << surface << " " << value;
    }
    EXPECT_EQ(bytes(BankA, 0, 361), record);
    EXPECT_EQ(sent.size(), 1u);
    ConsoleMapGlobals().ConsoleRec.ExtraOptions = static_cast<uint8_t>(ConsoleMapGlobals().ConsoleRec.ExtraOptions & ~0x10);
}

// With a two-leg output unfolded (unfold strip 5, legs on 6 and 7) the scroll keys walk the
// unfold's strips: going right from strip 4 passes over the unfold's own strip to leg 1, going
// left from leg 1 reaches the unfold strip; the strip reached hears the key and selects itself.
TEST_F(StripForms, TheScrollKeysWalkAnUnfoldPassingOverItsOwnStripGoingRight) {
    tChannel* multi = nullptr;
    for (uint16_t id = 0x0500; id < 0x0700 && !multi; ++id)
        if (tChannel* c = Console()->FindChannelID(id); c && GetMultiCount(*c) == 2 && GetMultiMember(*c, 1)) multi = c;
    ASSERT_NE(multi, nullptr);
    tChannelBankRec* bank = ChannelBanks()->Bank(BankA);
    bank->ChannelIDs[3] = multi->DataRec.ID;   // strip 4
    SwitchTo(0, 1);
    Drain();
    tPXButton32 button(nullptr);
    button.SetValue(1);
    ASSERT_TRUE(SetSurfaceChannelForm(*Surface, *BankStripForm(BankA, 4), true, &button));
    ASSERT_EQ(Surface->UnfoldChannelStrip, 5);
    std::vector<std::string> heard;
    for (int32_t j = 1; j <= BankStrips; ++j)
        Surface->UnfoldForm(j)->SetMessageHandler(umWSController, [&heard, j](TMessage& M) {
            heard.push_back(std::to_string(j) + " " + std::to_string(M.WParam & 0xFFFF) + " " + std::to_string(M.LParam));
        });
    bank->AssignedStrip = 4;
    ScrollSurfaceStrips(1, 67);
    EXPECT_EQ(heard, std::vector<std::string>{"6 67 65536"});
    heard.clear();
    bank->AssignedStrip = 6;
    ScrollSurfaceStrips(1, 66);
    EXPECT_EQ(heard, std::vector<std::string>{"5 66 65536"});
    heard.clear();
    bank->AssignedStrip = 7;
    ScrollSurfaceStrips(1, 67);   // nothing right of the last leg
    EXPECT_TRUE(heard.empty());
    ASSERT_TRUE(SetSurfaceChannelForm(*Surface, *BankStripForm(BankA, 4), false, &button));
    EXPECT_EQ(Surface->UnfoldChannelStrip, 0);
}


// A strip that loses its channel to a bank switch gets the blank strip: under the channel LCD
// function its LCD is cleared, its mute lamp goes out and its rows' keys and rotaries let go.
TEST_F(StripForms, TheBlankStripsLCDMuteAndRowsGoDarkOnTheSurface) {
    FaderFunctionState().FaderFunction[1] = ffSolo;
    SwitchTo(0, 1);
    tController* mute = Console()->FindChannelID(0x0100)->FindController(12, 0, 34);
    ASSERT_NE(mute, nullptr);
    mute->SetFromSnapshot(true, 1);
    // Strip 1's first aux row drives a knob and its key a lit button, as a row binding leaves
    // them.
    tChannelSection& section = *S->GetChannelSection(1);
    TChannelForm& strip1 = *BankStripForm(BankA, 1);
    auto* knob = Make<tRotary32>(&strip1);
    knob->SetColor(0x00FF00);
    auto* key = Make<tPXButton32>(&strip1);
    key->SetValue(1);
    tSurfaceAssigner::AssignRotary(section.GetChannelRotary(1, 1), knob);
    tSurfaceAssigner::AssignSwitch(section.GetChannelSwitch(1, 1), key);
    Settle();
    Drain();
    SwitchTo(0, 2);
    // Faders of strips 1..3 (1 and 3 blank, down); strip 1's LCD cleared (by the release and by
    // the drawing) with an empty sub text, its mute lamp (key 0x17) and its aux key's lamp (0x45)
    // off, its rotary's ring (0x0f) black and its row-2 rotary's ring (0x1b, its input's second
    // send row) dark; strip 2 shows "Ch 2" with PFL1 on its key (the solo function) and lights its
    // aux rows' rings (0x0e, 0x1a); strips 3..12's LCDs cleared the same way, strip 3's input
    // letting its rows go dark (0x0d, 0x19); then the aux-row LCDs naming strip 2's first two
    // sends and the processing section let go, as on every bank switch.
    auto blank = [](int32_t n) {
        const std::string one = FormatText("06 78 %02x 00 00 00 %02x 04 7e %02x 12 %02x", n, 0x7e + n, n, 0x94 + n);
        return one + " " + one + FormatText(" 05 80 %02x 04 01 %02x ", n, 0x8a + n);
    };
    std::string bytes = "04 32 00 00 36 04 32 01 07 3e 04 32 02 00 38 " + blank(0) +
                        "05 35 00 17 00 51 05 35 00 45 00 7f 07 37 00 0f 00 00 00 4d 07 37 00 1b 00 00 00 59 "
                        "04 7e 01 00 83 07 80 01 01 00 4d 6f 45 08 80 01 00 00 32 20 20 fb 09 80 01 02 06 43 68 20 32 8f 09 80 01 0c 00 50 46 4c 31 a9 06 78 01 c6 cd ff 11 06 7a 01 00 00 00 81 06 78 01 c6 cd ff 11 05 80 01 04 01 8b " +
                        RingsLit2 + blank(2) + RingsDark3;
    for (int32_t n = 3; n <= 11; ++n) bytes += blank(n);
    bytes += RowLCDsNameAux1And2 + " " + ProcessingLetGo;
    EXPECT_EQ(Unit.Wire(bytes), ToHex(Hex(bytes)));
    EXPECT_TRUE(Unit.Quiet());
    EXPECT_EQ(section.GetChannelRotary(1, 1)->Bound<TControl>(), nullptr);
    EXPECT_EQ(section.GetChannelSwitch(1, 1)->Indicator(), nullptr);
    EXPECT_EQ(S->GetFaderSection(1)->GetMuteSwitch(0)->Indicator(), nullptr);

    // Assigned, the blank strip lets the processing section go and drops the screen's undo:
    // the undo key goes off.
    auto* gain = Make<tRotary32>(&strip1);
    tSurfaceAssigner::AssignRotary(section.GetInputGainRotary(), gain);
    tPXButton32* undo = Surface->SurfaceUndoButton;
    ASSERT_NE(undo, nullptr);
    // The screen's undo key, as the surface form registers it when it takes its surface.
    StripFormCalls().SetScreenUndoButton(1, undo);
    undo->SetValue(1);
    ASSERT_TRUE(StripFormCalls().AssignModules(BankB, 1, 1));
    EXPECT_EQ(section.GetInputGainRotary()->Bound<TControl>(), nullptr);
    EXPECT_EQ(undo->Value(), 0);
}
} // namespace

} // namespace zx::test_StripFormsTest
