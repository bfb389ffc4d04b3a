/*
 * Writes the console's settings into a caller's buffer as fixed 4-byte slots, each at a literal
 * byte offset the receiving library must agree on. One fill call checks the size, clears the
 * record and then copies value after value through a small slot writer; nothing is kept between
 * calls. Small helpers supply values that need a search or a choice, such as a group's first
 * channel or an adapter's index, and fall back to a fixed value when the console or group is
 * absent. Moving or inserting a slot shifts what the reader sees in it, so the offsets are the
 * contract here.
 */
#include "settings/RemoteSettings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <initializer_list>

#include "external/RemoteDLLHub.h"
#include "external/RemoteRecords.h"
#include "external/WavesLink.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "foundation/Utils.h"
#include "links/EngineMessages.h"
#include "links/NetMessages.h"
#include "settings/ConsoleSettings.h"
#include "settings/Options.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/Spiller.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceLCDImages.h"

namespace zx {

namespace {

// The record being filled, slot by slot.
class tSlots {
public:
    // The writer only borrows the record and takes offsets as given. The highest slot used is 896,
    // so the buffer must hold 900 bytes.
    explicit tSlots(uint8_t* Record) : R(Record) {}
    void Int(size_t Offset, int32_t Value) {
        // Going through unsigned keeps the shifts well defined for negative values and puts the
        // lowest byte first on any host: 0x01020304 is stored as 04 03 02 01.
        const auto v = static_cast<uint32_t>(Value);
        for (size_t i = 0; i < 4; ++i) R[Offset + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void Flag(size_t Offset, bool On) { Int(Offset, On ? 1 : 0); }
    // The float's bit pattern is stored, not its rounded value: 1.0 is 0x3F800000 and lands as 00
    // 00 80 3F.
    void Float(size_t Offset, float Value) { Int(Offset, static_cast<int32_t>(std::bit_cast<uint32_t>(Value))); }
    // Consecutive flags from Offset, one per bit of Field.
    void Bits(size_t Offset, uint32_t Field, std::initializer_list<int> BitNumbers) {
        // The order of the list is the order of the slots, whatever the bit numbers are. With
        // Offset 28, bits {0, 4, 2} and a field of 0x14, slots 28, 32 and 36 become 0, 1 and 1.
        for (int b : BitNumbers) {
            Flag(Offset, ((Field >> b) & 1u) != 0);
            Offset += 4;
        }
    }

private:
    uint8_t* R;
};

// Channel types count from 1 and the table from 0, so type 0 must not be passed.
uint16_t GangScopeOf(uint8_t ChannelType) { return ConsoleSettingsState().GangScope[ChannelType - 1]; }

uint8_t DelayUnitsOf(uint8_t ChannelType) {
    tConsole* c = Console();
    tGroup* g = c ? c->FindGroup(ChannelType) : nullptr;
    return g ? g->DelayUnits : 0;
}

// The order of Types is the order of preference. A group that exists but holds no channels is
// passed over just like a missing one.
tGroup* FirstFilledGroupOf(std::initializer_list<uint8_t> Types) {
    tConsole* c = Console();
    if (!c) return nullptr;
    for (uint8_t t : Types)
        if (tGroup* g = c->FindGroup(t); g && g->Count() > 0) return g;
    return nullptr;
}

// The code of the first channel of the first of the groups that has one; 0 when none has.
int32_t FirstChannelMeterCode(std::initializer_list<uint8_t> Types) {
    tGroup* g = FirstFilledGroupOf(Types);
    tChannel* ch = g ? g->Items(0) : nullptr;
    return ch ? RemoteMeterMonitoringCode(ch->DataRec.BridgeMeterID) : 0;
}

bool OverviewLarge(tGroup* Group) { return Group && (Group->OverviewOptions & 1) != 0; }

// The hub's override, else the console's network ID as the primary state the console network
// last stored says.
int32_t ABState() {
    // -1 marks networking as off and is told apart from the two states 0 and 1.
    if (!NetState().NetworkEnabled) return -1;
    const tRemoteHubState& hub = RemoteHubState();
    // Overrides start at 1, so 1 gives 0 and 2 gives 1; anything below 1 leaves the decision to
    // the network ID.
    if (hub.ABOverride >= 1) return hub.ABOverride - 1;
    // Only the lowest bit of the ID counts. An ID of 5 has bit 1, which answers 1 when ABCached is
    // set and 0 when it is not.
    const int32_t bit = OptionValues().NetworkID & 1;
    return hub.ABCached ? bit : bit ^ 1;
}

std::string LowerCaseOf(std::string Text) {
    // tolower is undefined for negative values, which a plain char above 0x7F can be, hence the
    // cast.
    for (char& c : Text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return Text;
}

// Last is included in the search. 0x0C gives 2, and 99 says that no bit from 0 to Last is set.
int32_t LowestSetBit(uint32_t Field, int Last) {
    for (int b = 0; b <= Last; ++b)
        if ((Field >> b) & 1u) return b;
    return 99;
}

} // namespace

int32_t GetRemoteNetworkAdapterIndex(const std::string& Name) {
    const auto adapters = NetworkAdapterList();
    for (size_t i = 0; i < adapters.size(); ++i) {
        const bool match = EngineOffLine() ? adapters[i].Description == Name : LowerCaseOf(adapters[i].FriendlyName) == "external";
        if (match) return static_cast<int32_t>(i);
    }
    // 0 is also the index of the first adapter, so the caller cannot tell a match there from no
    // match.
    return 0;
}

bool FillRemoteSettings(uint8_t* Record, int32_t Size) {
    // A null record is refused without a message; only a wrong size is reported to the user.
    if (!Record) return false;
    if (Size != static_cast<int32_t>(RemoteSettingsSize)) {
        MessageProc("Please update your CorvexRemoteLib.dll the settings info has a wrong size of " +
                    std::to_string(RemoteSettingsSize));
        return false;
    }
    // Slots that get no value below, 464, 876 and 880 among them, reach the library as 0 because
    // of this.
    std::memset(Record, 0, RemoteSettingsSize);
    tSlots s(Record);
    const tConsoleRec& r = ConsoleMapGlobals().ConsoleRec;
    const tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
    const tGlobals& g = Globals();
    const tOptionValues& v = OptionValues();

    s.Float(0, r.SampleFrequency);
    s.Float(4, static_cast<float>(Session().FramesPerSecond));
    s.Int(8, DelayUnitsOf(1));
    s.Int(12, DelayUnitsOf(6));
    s.Int(16, DelayUnitsOf(14));
    s.Int(20, DelayUnitsOf(15));
    s.Int(24, r.TouchKeyboard);
    s.Bits(28, r.LCDoptions, {0, 4, 2});
    s.Bits(40, r.InputAssignment, {4, 5});
    s.Int(48, g.ModulePopupTime);
    s.Flag(52, o.AutoExpandExcludesOff);
    s.Bits(56, r.Selected4AuxAssignment, {7});
    s.Bits(60, r.MiscOptions, {10});
    s.Bits(64, r.InputAssignment, {6});
    s.Bits(68, r.ExtraOptions, {4});
    s.Flag(72, v.BriefMuteDimsSpeakers);
    s.Flag(76, SnapshotList().OverviewVisible);
    s.Bits(80, r.ExtraOptions, {0});
    s.Bits(84, r.MiscOptions, {14});
    s.Int(88, g.AutoCancelTime);
    s.Bits(92, r.LCDoptions, {6});
    s.Int(96, g.AutoRevertLCDTime);
    s.Bits(100, r.MiscOptions, {12});
    s.Bits(104, r.ExtraOptions, {6});
    s.Flag(108, o.HoldBankScreenAffectsCentreScreen);
    s.Bits(112, r.InputAssignment, {0});
    s.Bits(116, r.FaderDetents, {0, 5, 16, 9});
    s.Flag(132, SurfaceCommandState().FaderTouchGate);
    s.Bits(136, r.MoreMiscOptions, {0});
    s.Int(140, SpillSettings().SpillDirection);
    s.Int(144, v.Backstop);
    s.Int(148, v.BackstopTrigger);
    s.Bits(152, r.MiscOptions, {3, 2});
    s.Bits(160, r.MiscOptions, {8});
    s.Bits(164, r.InputAssignment, {2, 3});
    s.Bits(172, r.ExtraOptions, {5});
    s.Bits(176, r.InputAssignment, {1});
    s.Bits(180, r.MiscOptions, {4});
    s.Int(184, o.SoloDisplaysAuxNode);
    s.Bits(188, r.MiscOptions, {6});
    s.Int(192, r.SocketListenSoloChoice);
    s.Bits(196, r.MiscOptions, {15});
    s.Bits(200, r.MiscOptions, {5});
    s.Bits(204, r.ExtraOptions, {3});
    // The module scopes of the gangs, as the options panel's gang page names them.
    s.Bits(208, GangScopeOf(1), {1, 9, 7, 4, 5, 2, 8, 12, 0, 13, 3});
    // Each list of bits fills up exactly to the next one: the eleven flags from 208 end at 252,
    // these nine at 288. Adding a bit would overwrite the next scope's first slot.
    s.Bits(252, GangScopeOf(5), {11, 9, 7, 4, 5, 8, 12, 0, 3});
    s.Bits(288, GangScopeOf(6), {11, 9, 7, 4, 5, 2, 8, 12, 0, 3});
    s.Bits(328, GangScopeOf(16), {11, 9, 7, 4, 5, 8, 12, 0, 13, 3});
    s.Bits(368, r.DisableOptions, {3, 9, 6, 2, 4, 0, 1});
    s.Flag(396, g.DontAssignMasterFader);
    s.Bits(400, r.DisableOptions, {7, 8, 5});
    s.Int(412, r.BridgeLightBrightness);
    s.Flag(416, o.BridgeColour != 0);
    s.Int(420, r.BridgeScreenBrightness);
    // The same brightness goes out twice, here divided by 16 and whole in slot 432: 200 gives 12
    // here.
    s.Int(424, r.SurfaceLEDBrightness >> 4);
    s.Int(428, r.TouchScreenBrightness);
    s.Int(432, r.SurfaceLEDBrightness);
    s.Int(436, o.BankSwitchScreenBrightness);
    s.Int(440, o.LEDBarBrightness);
    s.Int(444, o.KeyboardBrightness);
    s.Int(448, o.MeterLEDBrightness);
    s.Flag(452, LCDImageOptions().DimLCDButtons);
    s.Flag(456, LCDImageOptions().InvertLCDImage);
    s.Int(460, r.MeterStandard);
    s.Int(468, v.OperatingLevel);
    s.Float(472, r.MeterAttack);
    s.Float(476, r.MeterRelease);
    s.Float(480, r.MeterPeakHold);
    s.Float(484, r.MeterOversHold);
    s.Int(488, FirstChannelMeterCode({1}));
    // The types are tried in this order, so type 16 counts only when type 6 has no channels, and
    // type 5 only when both are empty. Slot 500 chooses its group the same way.
    s.Int(492, FirstChannelMeterCode({6, 16, 5}));
    s.Flag(496, OverviewLarge(Console() ? Console()->FindGroup(1) : nullptr));
    s.Flag(500, OverviewLarge(FirstFilledGroupOf({6, 16, 5})));
    s.Flag(504, g.LoadStartup);
    s.Flag(508, g.SaveOnExit);
    s.Flag(512, g.AutoSave);
    s.Int(516, g.AutoSaveTime);
    s.Flag(520, v.DefaultPositions);
    s.Int(524, v.InternalCardType);
    s.Flag(528, v.WavesOptionChanged);
    s.Flag(532, WavesLink().LoopbackDisabled);
    s.Int(536, v.WavesProtocol);
    s.Flag(540, v.FourierEnabled);
    s.Int(544, v.LumoraEnabled);
    s.Flag(548, v.Network);
    s.Int(552, NetState().MirroringMode);
    s.Flag(556, v.SingleEngineOnly);
    s.Flag(560, SurfaceCommandState().MouseWheelTouchTurn);
    // While the engine is online the name plays no part in the search, so this slot and the next
    // get the same index.
    s.Int(564, GetRemoteNetworkAdapterIndex(v.WavesNetworkName));
    s.Int(568, GetRemoteNetworkAdapterIndex(v.NetworkAdapterName));
    s.Flag(572, v.StatusIndicators);
    s.Flag(576, v.MeterBridgeStatusIndicator);
    s.Flag(580, v.StatusAlerts);
    s.Flag(584, v.OversAlerts);
    s.Flag(588, g.MessagePopupTime == 0);
    s.Int(592, g.MessagePopupTime);
    s.Flag(596, v.DisplayCueModes);
    s.Flag(600, v.OptionAllCueUpdate);
    // 604 to 836 stay 0.
    s.Int(840, (r.OscStereoID & 1) ? 1 : (r.OscStereoID & 2) ? 2 : 0);
    // The lower bit wins when both are set: 0x0C gives 3, 0x08 gives 4.
    s.Int(844, (r.OscStereoID & 4) ? 3 : (r.OscStereoID & 8) ? 4 : 0);
    s.Float(848, r.OscFrequency);
    s.Float(852, r.OscLevel);
    s.Int(856, ABState());
    s.Flag(860, NetState().NetMirrored);
    s.Flag(864, ControllerChangeState().ExternalControlOn);
    // Only bits 0 to 4 are searched, so a field with nothing but bit 5 set yields 99.
    s.Int(868, LowestSetBit(r.ExternalOptions & 0xFFu, 4));
    s.Flag(872, o.ZurozuIntegrationEnabled);
    // Four flags from 884 end with slot 896, the last of the record.
    s.Bits(884, r.ExternalOptions, {10, 11, 12, 13});
    return true;
}

} // namespace zx
