#pragma once
// The fader bank layout: which bank of 12 channels sits on which bank key of which layer of
// which surface. The layout record itself is the session's console layout record; this unit
// addresses its slots, keeps the layout state around it (layer names, excluded layers, the
// linked surface pair), answers the navigation commands of section 1700 (switch to bank,
// flip of the master bank sets, bridge meter lock, exclude layer, layer name) and the layout
// report commands of section 1040, and builds the layout's JSON description.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Globals_Layout.h"
#include "foundation/Listeners.h"

namespace zx {

class tCommandList;

inline constexpr uint16_t FaderBanksCommandSection = 1700;

// The master faders' channels changed (an assignment, an unassignment or a flip of the master
// bank sets): the panels that show what sits on them look again.
tListenerList<>& MasterFaderChannelsChanged();
inline constexpr uint16_t LayoutBanksCommandSection = 1040;
inline constexpr uint16_t FaderBanksMacroGroup = 202;

// Sub-IDs of section 1700 handled here.
inline constexpr uint16_t fbBankName = 1;
inline constexpr uint16_t fbBankName2 = 2;
inline constexpr uint16_t fbBankColour = 3;
inline constexpr uint16_t fbLockBank = 4;
inline constexpr uint16_t fbBankOverview = 5;
inline constexpr uint16_t fbSwapBanks = 6;
inline constexpr uint16_t fbMoveBank = 7;
inline constexpr uint16_t fbCopyBank = 8;
inline constexpr uint16_t fbClearBank = 9;
inline constexpr uint16_t fbAssignFader = 10;
inline constexpr uint16_t fbUnassignFader = 11;
inline constexpr uint16_t fbSwitchToBank = 12;
inline constexpr uint16_t fbFlipMasterLayout = 13;
inline constexpr uint16_t fbMoveFaders = 14;
inline constexpr uint16_t fbLockMetersOnBridge = 15;
inline constexpr uint16_t fbExcludeLayer = 16;
inline constexpr uint16_t fbSwitchProcessingView = 17;
inline constexpr uint16_t fbLayerName = 18;
// The spill's copy: locked rows cleared, no refresh, broadcast or repetition.
inline constexpr uint16_t fbCopySpillBank = 19;
inline constexpr uint16_t fbSwitchUnfoldedProcessingView = 20;
inline constexpr uint16_t fbCopyBankColour = 21;
// The strip set of "Assign Fader": bit n = strip n; bits 1..12 the whole bank, 13 and 14 the
// master fader slots of the address's side.
inline constexpr int32_t WholeBankStrips = 8190;
inline constexpr int32_t QuietUnassign = 65536;
// ViewOptions: a copy for the partner surface or a spill, which refuses lock and overview changes.
inline constexpr uint8_t voPartnerCopy = 4;
// ChannelViewOptions: the strip shows the branded processing view.
inline constexpr uint8_t cvoProcessingView = 2;
// Sub-IDs of section 1040.
inline constexpr uint16_t lbLayoutBanks = 1;
inline constexpr uint16_t lbLayoutBanksBridge = 2;
inline constexpr uint16_t lbLayoutBanksNotify = 3;
inline constexpr uint16_t lbLayoutBanksQuery = 4;

// Surfaces -1 (the master faders' bank set) .. 6; layers 0..6 (6 = the spill layer); banks 1..6.
inline constexpr int32_t LowestLayoutSurface = -1;
inline constexpr int32_t HighestLayoutSurface = 6;
inline constexpr int32_t SpillLayer = 6;
inline constexpr int32_t HighestNormalLayer = 5;
inline constexpr int32_t MaxBanksPerLayer = 6;
inline constexpr int32_t NoSurfacePair = 255;
inline constexpr int32_t HighestBridgeLockCode = 40;
// Layer names: surfaces 0..3, layers 0..5, at most 15 characters.
inline constexpr int32_t LayerNameSurfaces = 4;
inline constexpr int32_t LayerNameLength = 15;

// The run-time layout state beside the layout record (the record and the layer names are the
// session's).
struct tFaderBanksState {
    uint8_t FirstSurface = 0;
    uint8_t LastSurface = 3;
    uint8_t FollowedSurface = 0;
    // Per surface -1..6 (at surface + 1): bit n set = layer n (0..7) is excluded.
    std::array<uint8_t, 8> OmittedLayers{};
    // Per surface -1..6 (at surface + 1): the layer to return to when the spill layer is left.
    std::array<uint8_t, 8> LayerBeforeSpill{};
    bool LayoutChanged = false;
    // Changes to the linked surface are repeated on the partner; 255, 255 = no pair.
    int32_t LinkedSurface = NoSurfacePair;
    int32_t PartnerSurface = NoSurfacePair;
};
tFaderBanksState& FaderBanksState();

// The highest normal layer and the banks per layer of a fader panel: the console's bank
// placement settings (the converter sets them for the destination console type).
int32_t& HighestLayer();
int32_t& BanksPerLayer();

// The handlers of sections 1700 and 1040; the class has no instances.
class tFaderBanks {
public:
    // A slot address: bits 16..23 the surface as a signed byte, bits 8..15 the layer, bits
    // 0..7 the bank.
    static int32_t SlotAddress(int32_t Surface, int32_t Layer, int32_t Bank);
    static int32_t SlotSurface(int32_t Address);
    static int32_t SlotLayer(int32_t Address);
    static int32_t SlotBank(int32_t Address);
    // The layout entry of (surface, layer, bank) of the running layout: the bank index, -1 for
    // none; null outside surfaces -1..6, layers 0..6 and banks 1..6.
    static int16_t* Slot(int32_t Surface, int32_t Layer, int32_t Bank);
    // The surface's bank layout; null outside -1..6.
    static tBankLayoutRec* SurfaceLayout(int32_t Surface);
    // The bank index on the surface's current layer and that layer's current bank; -1 when none.
    static int32_t CurrentBankIndex(int32_t Surface);

    // Layer names (surface 0..3, layer 0..5); empty outside.
    static std::string LayerName(int32_t Surface, int32_t Layer);
    // False (nothing changed) outside; the name is cut to 15 characters.
    static bool SetLayerName(int32_t Surface, int32_t Layer, const std::string& Name);
    static bool LayerOmitted(int32_t Surface, int32_t Layer);

    // 1700/12: makes bank (surface, layer, bank) of the slot address current on its surface.
    static void SwitchToBankCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                    bool ToNetwork);
    // 1700/13: aValue 0 or 1 sets MasterFlipped, -1 toggles; exchanges the master bank sets.
    static void FlipMasterLayoutCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                        bool ToNetwork);
    // 1700/15: anIndex the side (-1 or 0), aValue the bridge lock code 0..40.
    static void LockMeterBridgeCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                       bool ToNetwork);
    // 1700/16: anIndex a slot address (bank ignored); aValue 1 excludes, 0 includes, -1 toggles.
    static void OmitLayerCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                 bool ToNetwork);
    // 1700/18: anIndex surface x 65536 + layer.
    static void LayerNameCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, const std::string& aText,
                                 bool ToNetwork);
    // 1040/1, /2 and /4.
    static void LayoutBanksQueryCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                        bool ToNetwork);
    // 1040/3: the notification every layout edit from this console ends with.
    static void LayoutBanksNotifyCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                         bool ToNetwork);

    // Re-shows one slot after a change.
    static void RefreshLayoutSlot(int32_t Surface, int32_t Layer, int32_t Bank);
    static void RefreshLayoutSlot(int32_t Address);
    // Strips 1..12 and the processing section of a surface let go of their channels (and the
    // partner's, for the linked surface).
    static void UnassignSurfaceStrips(int32_t Surface);
    // The address on the partner surface when the address names the linked one.
    static std::optional<int32_t> PartnerAddress(int32_t Address);

    // ---- Bank editing (section 1700). anIndex and aValue as registered; a slot address,
    // bank index or strip outside the layout is refused and changes nothing. ----
    // 1 and 2: Name or SubName of bank anIndex, cut to 15 characters.
    static void BankNameCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, const std::string& aText,
                                bool ToNetwork);
    // 3 colour (palette index), 4 lock (0 or 1), 5 overview (0..4) of bank anIndex, -1 every bank.
    static void BankSettingsCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                    bool ToNetwork);
    // 6: the banks of two slots change places.
    static void SwapBanksCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                 bool ToNetwork);
    // 7: inserts the bank of slot anIndex at slot aValue, moving the banks after it one slot on.
    static void MoveBankCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                bool ToNetwork);
    // 8 and 19: a copy of the bank of slot anIndex goes into slot aValue.
    static void CopyBankCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                bool ToNetwork);
    // 9: empties the bank of the slot; the record stays in the slot.
    static void ClearBankCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                 bool ToNetwork);
    // 10: aValue = channel ID x 65536 + strip set; the channel and the ones after it in its group
    // go onto the selected strips.
    static void AssignFaderCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                   bool ToNetwork);
    // 11: aValue = strip 1..14, plus QuietUnassign for a quiet one.
    static void UnassignFaderCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                     bool ToNetwork);
    // 14: at an occupied strip 1..12 opens a gap, at an empty one closes it.
    static void MoveFadersCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                  bool ToNetwork);
    // 17: aValue = strip 1..12 x 65536 + view bit; the strip's branded processing view, on the
    // partner surface too.
    static void SwitchProcessingViewCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                            bool ToNetwork);
    // 20: anIndex a multi-channel member's channel ID, aValue 0 or 1: that member's view bit of
    // its main channel.
    static void SwitchUnfoldedProcessingViewCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex,
                                                    int32_t aValue, bool ToNetwork);
    // 21: the colour of the bank of slot anIndex goes to the bank of slot aValue.
    static void CopyBankColourCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                      bool ToNetwork);

    // The layout as the remote clients read it: one object per surface 1..LastSurface.
    static std::string LayoutJSON();
    // The bridge message of one bank: its name, position letter, layer, bank - 1 and per strip
    // the channel's type name and number, as 4-byte words (texts zero-padded).
    static std::vector<uint8_t> BankMessageData(int32_t BankIndex, int32_t Position, int32_t Layer, int32_t Bank);
};

// The type tags of a bank message.
inline constexpr const char* BankMessageTypeTags = "ssiisisisisisisisisisisisisi";

// Registers 1700/1..12, 14..18, 20, 21 and the hidden 1040/1, 2, 4, 3 (once); sets the
// surface pair to none.
void RegisterFaderBanksCommands();

} // namespace zx
