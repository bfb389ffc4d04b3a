#pragma once
// The console unit: the console record carried by the session file header, the console
// options record stored with the session, and the global copies of both.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/ConsoleList.h"
#include "foundation/Group.h"
#include "foundation/Listeners.h"
#include "platform/Bytes.h"

namespace zx {

// Flag bits of tConsoleRec::ExtensionsUsed.
inline constexpr uint8_t extTheatre = 0x04;
inline constexpr uint8_t extBroadcast = 0x08;
inline constexpr uint8_t extModelExtension = 0x10;

enum tTimecodeSource : uint8_t {
    tcs_Mirror = 0,
    tcs_Master = 1,
    tcs_SMPTE = 2,
    tcs_MIDI = 3,
    tcs_9pin = 4,
    tcs_9pinEavesdrop = 5,
    tcs_MIDI2 = 6,
    tcs_SMPTEaudio = 7,
};

// Counts by stereo mode: stereo modes 1..8 in that order.
using tModeCounts = std::array<uint16_t, 8>;

// The console record: 123 bytes, packed, little-endian (at header offset 36).
struct tConsoleRec {
    static constexpr size_t Size = 123;
    using tBytes = std::array<uint8_t, Size>;

    uint8_t StereoMode = 0;
    uint8_t ExtensionsUsed = 0;
    tModeCounts nInputs{};
    tModeCounts nAuxes{};
    tModeCounts nGroups{};
    uint8_t MeterStandard = 0;
    uint8_t LCDoptions = 0;
    uint16_t MiscOptions = 0;
    uint8_t MoreMiscOptions = 0;
    uint8_t OscStereoID = 0;
    uint8_t MasterGroupID = 0;       // 255 = not chosen
    uint8_t Capitals = 0;
    tTimecodeSource TimecodeSource = tcs_Mirror;
    uint8_t FrameRateIndex = 0;
    uint8_t OffLineFilters = 0;
    uint8_t TimecodeSend = 0;
    uint8_t TransportSend = 0;
    uint16_t AutoNullPeriod = 0;
    float OscSurroundIDLevel = 0;
    uint8_t InputAssignment = 0;
    uint16_t ExternalOptions = 0;
    uint8_t ExtraOptions = 0;
    uint8_t BridgeLightBrightness = 0;
    uint8_t BridgeScreenBrightness = 0;
    uint8_t TouchScreenBrightness = 0;
    uint8_t SurfaceLEDBrightness = 0;
    uint8_t PrerollFrames = 0;
    uint8_t TouchKeyboard = 0;
    uint8_t MeterOversHold = 0;
    uint8_t SocketListenSoloChoice = 0;
    uint8_t Selected4AuxAssignment = 0;
    uint8_t AutomationViewFollow = 0;
    float SampleFrequency = 0;       // Hz
    float VideoFrameRate = 0;
    float OscFrequency = 0;          // Hz
    float OscLevel = 0;
    uint8_t BussingMode = 0;
    uint8_t RTZRewindTime = 0;
    uint8_t Archive = 0;
    uint16_t AutomationOptions = 0;
    uint16_t MeterAttack = 0;
    uint16_t MeterRelease = 0;
    uint16_t MeterPeakHold = 0;
    uint8_t nSoftChannels = 0;
    uint8_t nMatrixOutputs = 0;
    uint8_t nControlGroups = 0;
    uint8_t nMultiGroups = 0;
    uint8_t nMatrixInputs = 0;
    uint8_t nGraphicEQs = 0;
    uint32_t FaderDetents = 0;
    uint16_t DisableOptions = 0;
    uint8_t CargoRackDisplayOptions = 0;

    void WriteTo(tByteWriter& W) const;
    void ReadFrom(tByteReader& R);
    tBytes ToBytes() const;
    // Raises the damaged-file error when fewer than 123 bytes are given.
    static tConsoleRec FromBytes(std::span<const uint8_t> b);

    friend bool operator==(const tConsoleRec&, const tConsoleRec&) = default;
};

// The console options record: 21 bytes, stored with the session (its console settings
// section). The two sync-source words come first; bytes 8, 9, 13, 14 and 18 hold the
// brightness levels that a load from another family resets; byte 19 the recorder switch and
// the last byte the Zurozu switch.
struct tConsoleOptionsRec {
    static constexpr size_t Size = 21;
    using tBytes = std::array<uint8_t, Size>;

    uint16_t PrimarySyncSource = 0;              // 0
    uint16_t BackupSyncSource = 0;               // 2
    bool AudioSyncToBackup = false;              // 4
    uint8_t SoloDisplaysAuxNode = 0;             // 5: 0 off, 1 nodal processing, 2 KLANG
    bool AutoExpandExcludesOff = false;          // 6
    uint8_t BridgeColour = 0;                    // 7
    uint8_t LEDBarBrightness = 0;                // 8
    uint8_t KeyboardBrightness = 0;              // 9
    uint16_t ExternalControlMasterChannelID = 0; // 10: 0 = none
    bool HoldBankScreenAffectsCentreScreen = false; // 12
    uint8_t MeterLEDBrightness = 0;              // 13
    uint8_t BankSwitchScreenBrightness = 0;      // 14
    uint8_t AFMLayerID = 0;                      // 15
    uint8_t AFMXYDAValue = 0;                    // 16: 0 X/Y, 1 distance/azimuth
    uint8_t Spare = 0;                           // 17
    uint8_t RearDownLightBrightness = 0;         // 18
    bool MurrenSendSnapshotMarkers = false;      // 19
    bool ZurozuIntegrationEnabled = false;       // 20

    void WriteTo(tByteWriter& W) const;
    void ReadFrom(tByteReader& R);
    tBytes ToBytes() const;
    static tConsoleOptionsRec FromBytes(std::span<const uint8_t> b);

    friend bool operator==(const tConsoleOptionsRec&, const tConsoleOptionsRec&) = default;
};

// The options record as the program starts: the brightness values 255 and
// AutoExpandExcludesOff on (set by the constants unit's initialization).
tConsoleOptionsRec StartupConsoleOptions();

class tConsole;
class tNodalProcessors;

// The running console's records and the console unit's references (one copy each, held
// by the session state).
struct tConsoleMapGlobals {
    tConsoleRec ConsoleRec;
    tConsoleOptionsRec ConsoleOptions = StartupConsoleOptions();

    // The console being built or running (not owned: the session state owns it).
    tConsole* Console = nullptr;
    // The console's "Busses" group (type 7), its talkback input channel and its nodal
    // processor group (not owned).
    tGroup* BussesGroup = nullptr;
    tChannel* TalkbackInputChannel = nullptr;
    tNodalProcessors* NodalProcessors = nullptr;
    // Engine buss legs used by all aux and group busses.
    int32_t SoloEngineBuss = 0;
    // Session flags from the console record's ExtensionsUsed (or the converter's bus mode).
    bool TheatreFlag = false;
    bool BroadcastFlag = false;
    bool ModelExtensionFlag = false;
};

tConsoleMapGlobals& ConsoleMapGlobals();
// Both records and the references back to their start-up values (used by tests).
void ResetConsoleMapGlobals();
// The current console, or null.
tConsole* Console();
// What the encoders of surface screen n control changed (a channel selected on it, an
// encoder assignment): the surface's encoder displays read it again.
tListenerList<int32_t>& SurfaceEncodersChanged();

// The console: the root of the tree, its groups in console order.
class tConsole : public tConsoleListOf<tGroup> {
public:
    // Builds a console from the record. Empty ID arrays and stereo-mode texts (one
    // character per channel, its code the stereo mode) are derived from the record.
    tConsole(const tConsoleRec& aConsoleRec, std::vector<uint16_t> InputIDs, std::vector<uint16_t> AuxIDs,
             std::vector<uint16_t> GroupIDs, std::vector<uint16_t> MultiIDs, std::string InputModes,
             std::string AuxModes, std::string GroupModes, std::string MultiModes);
    // Reads the "Console" section behind its object ID; the console record and the
    // session version must be set first.
    explicit tConsole(tPXStream& S);
    ~tConsole() override;

    std::array<tController*, 4> GlobalRPControls{};
    tController* GlobalTrackArm = nullptr;
    std::string FileMismatchMessage;
    // The last channels selected and assigned per kind (not owned).
    tChannel* LastChannelSelected = nullptr;
    tChannel* LastInputChannelAssigned = nullptr;
    tChannel* LastAuxChannelAssigned = nullptr;
    tChannel* LastGroupChannelAssigned = nullptr;
    tChannel* LastMatrixChannelAssigned = nullptr;
    tChannel* LastMultiChannelAssigned = nullptr;
    tChannel* LastAuxSendChannelAssigned = nullptr;
    int32_t LastAuxSendChannelSurface = 0;

    void ChildModeChanged(uint8_t OldMode, uint8_t NewMode) override;
    // The socket-group lists, then the group list.
    void Store(tPXStream& S) const override;
    std::unique_ptr<tGroup> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tGroup& Item) const override;

    // Modules for every channel that has none (after a session load).
    void CreateModules();
    void CloseChannelForms();
    // An insert-rack group of nChannels channels behind the "FX" group.
    void AddCargoRack(int32_t nChannels);
    void CallBuildTBTrimModule();
    void SetSoloEngineBuss();
    void ListChannels() const;
    void ReportStructure() const;
    void Convert_WavesSockets();
    // A multi-leg output's settings copied onto its buss channels (built with the channel unit).
    void CopyBussSettings(uint16_t anID);
    // The default banks from the groups, placed on the surface layers.
    void BuildBanks();

    // ---- queries ----
    // The first group of the type, null when none.
    tGroup* FindGroup(uint8_t acType) const;
    tChannel* FindChannelID(uint16_t ChannelID) const;
    // By the logical channel number within the group of the type.
    tChannel* FindChannel(uint16_t acType, uint16_t nChannel) const;
    tController* FindController(const tControlID& ID) const;
    void ForEachModule(const std::function<void(tModule&)>& Proc) const;
    int32_t ChannelCount(uint8_t acType) const;
    // The widest stereo mode 3..8 that has group busses; 2 when none.
    uint8_t MaxSurroundMode() const;
    // Channel type 255: the transport module's controller; else by the channel ID.
    tController* FindControllerID(const tControlID& ID) const;
    int32_t GetChannelStereoModeCount(uint8_t acType) const;
    int32_t GetChannelMonoModeCount(uint8_t acType) const;
    // Low bytes of the IDs of the group's channels whose high byte is acType.
    tByteSet256 GetUsedIDs(uint8_t acType) const;
    // The lowest free multi ID from 4608; 0 when all 255 are used.
    uint16_t GetNewMultiID() const;
    tByteSet256 GetMultiChannelLinksUsed() const;
    // Whether the fader safe switch ncSafe (241..250) exists for the channel's kind.
    bool ChannelSafeValid(uint16_t ChannelID, uint8_t ncSafe) const;
    // Names of at most 31 characters.
    std::string FindSocketName(int32_t aRoute) const;
    std::string GetRackNumberName(int32_t nRack) const;
    // Titles of the control groups in the set (bit n - 1 of the 8 bytes for group n).
    std::string GetControlGroupNames(const std::array<uint8_t, 8>& Groups) const;
    void ResetDefaultNames(uint8_t acType);
    std::string GetAudioSyncDescription() const;
    uint16_t SyncSource() const;
    // Route walks; 0 at the end.
    int32_t FindNextSocketRoute(int32_t aRoute) const;
    int32_t OutputSocketUser(int32_t aRoute, int32_t nSignals) const;
    uint8_t InputSocketUser(int32_t aRoute, int32_t nSignals) const;
    // The last channels assigned per kind.
    void SetLastAssignedChannel(tChannel* aChannel, int32_t nWS);
    void ClearLastAssignedChannel(uint8_t acType);
    tChannel* GetLastAssignedChannel(uint8_t acType) const;
    bool IsKlangEnabled() const;
    bool IsKlangBypassed() const;
    bool IsKlangCopiedToAux() const;
    bool IsAuxCopiedToKlang() const;

    std::string ClassName() const override { return "tConsole"; }

private:
    void Build(const tConsoleRec& aConsoleRec, std::vector<uint16_t> InputIDs, std::vector<uint16_t> AuxIDs,
               std::vector<uint16_t> GroupIDs, std::vector<uint16_t> MultiIDs, std::string InputModes,
               std::string AuxModes, std::string GroupModes, std::string MultiModes);
    void LoadSection(tPXStream& S);
    // Takes every module of the tree out of its gang list at once, as the tree is going.
    void LeaveGangsTogether();
    void CreateGroup(uint8_t TypeID, int32_t Count, const std::string& Modes = {},
                     const std::vector<uint16_t>& IDs = {});
    void RepairGroupOrder();
};

} // namespace zx
