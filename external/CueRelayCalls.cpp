#include "external/CueRelayCalls.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "external/ProtocolLists.h"
#include "foundation/LogFile.h"
#include "foundation/ModuleLibrary.h"
#include "platform/SharedLibraries.h"
#include "platform/TextCodec.h"
#include "platform/UnitState.h"
#include "platform/Version.h"
#include "snapshots/BridgeCalls.h"

namespace zx {

namespace {

struct tBridgeState {
    std::optional<bool> Present;
    std::unique_ptr<TSharedLibrary> Library;
    bool OpenTried = false;
    bool BridgeEnabled = false;
};

tBridgeState& State() {
    static tBridgeState s;
    return s;
}

void ResetBridge() { State() = tBridgeState{}; }

const TSharedLibrary* Library() {
    tBridgeState& st = State();
    if (!CueRelayPresent()) return nullptr;
    if (!st.OpenTried) {
        st.OpenTried = true;
        std::string why;
        st.Library = TSharedLibrary::Open(SharedLibraryFileName(CueRelayLibraryName), &why);
        if (!st.Library) WriteLogLine("cannot load " + std::string(CueRelayLibraryName) + ": " + why, "CueRelayCalls");
    }
    return st.Library.get();
}

template <class F> F* Entry(const char* Name) {
    const TSharedLibrary* lib = Library();
    return lib ? lib->Bind<F>(Name) : nullptr;
}

std::string Cut255(const std::string& s) { return s.substr(0, 255); }

} // namespace

void CheckCueRelayPresent() {
    tBridgeState& st = State();
    const bool enabled = st.BridgeEnabled;
    st = tBridgeState{};
    st.BridgeEnabled = enabled;
    const std::string file = SharedLibraryFileName(CueRelayLibraryName).substr(0, 255);
    const std::optional<TFileVersion> v = FileVersionOf(file);
    st.Present = v.has_value() && v->Build >= CueRelayMinimumBuild;
}

bool CueRelayPresent() {
    if (!State().Present) CheckCueRelayPresent();
    return *State().Present;
}

void CreateBridgeCommand(const tControlID& ID, int32_t Group, int32_t DataType, float Min, float Max,
                         const std::string& Name, const tResponseLUT* Response) {
    if (auto* f = Entry<cuerelay::tCreateBridgeCommand>("CreateBridgeCommand")) {
        const auto id = ID.ToBytes();
        f(id.data(), Group, DataType, Min, Max, Name.substr(0, 31).c_str(), 0, Response ? Response->data() : nullptr);
    }
}

void EnableBridgeCommand(const tControlID& ID, int32_t Group, bool On) {
    if (auto* f = Entry<cuerelay::tEnableBridgeCommand>("EnableBridgeCommand")) {
        const auto id = ID.ToBytes();
        f(id.data(), Group, On ? 1 : 0);
    }
}

void StoreBridgeCommand(const tControlID& ID, int32_t Group, int32_t StartChannel, int32_t ChannelCount,
                        int32_t DataType, float Min, float Max, int32_t Flags, int32_t ProtocolType,
                        const std::string& Send, const std::string& Receive) {
    if (auto* f = Entry<cuerelay::tStoreBridgeCommand>("StoreBridgeCommand")) {
        const auto id = ID.ToBytes();
        f(id.data(), Group, StartChannel, ChannelCount, DataType, Min, Max, Flags, ProtocolType,
          Cut255(Send).c_str(), Cut255(Receive).c_str());
    }
}

bool BridgeCommandEnabled(const tControlID& ID, int32_t Group) {
    if (auto* f = Entry<cuerelay::tBridgeCommandEnabled>("BridgeCommandEnabled")) {
        const auto id = ID.ToBytes();
        return f(id.data(), Group) != 0;
    }
    return false;
}

void DisableAllBridgeCommands() {
    if (auto* f = Entry<cuerelay::tNoArguments>("DisableAllBridgeCommands")) f();
}

bool ImportBridgeCommands(const std::string& FilePath) {
    if (auto* f = Entry<cuerelay::tImportBridgeCommands>("ImportBridgeCommands")) return f(FilePath.c_str()) != 0;
    return false;
}

void OpenConnections() {
    if (auto* f = Entry<cuerelay::tNoArguments>("OpenConnections")) f();
}

void CloseConnections() {
    if (auto* f = Entry<cuerelay::tNoArguments>("CloseConnections")) f();
}

void WriteCommandFromConsole(const tControlID& ID, int32_t Group, const std::array<uint8_t, 4>& Value,
                             const std::string& Text, uint8_t Flag) {
    if (auto* f = Entry<cuerelay::tWriteCommandFromConsole>("WriteCommandFromConsole")) {
        const auto id = ID.ToBytes();
        f(id.data(), Group, 0, Value.data(), Cut255(Text).c_str(), Flag);
    }
}

void WriteCommandFromConsole(const tControlID& ID, int32_t Group, int32_t Index, const std::array<uint8_t, 4>& Value,
                             const std::string& Text) {
    if (auto* f = Entry<cuerelay::tWriteCommandFromConsole>("WriteCommandFromConsole")) {
        const auto id = ID.ToBytes();
        f(id.data(), Group, Index, Value.data(), Cut255(Text).c_str(), 0);
    }
}

bool CueRelayBridgeEnabled() { return State().BridgeEnabled; }
void SetCueRelayBridgeEnabled(bool On) { State().BridgeEnabled = On; }

void WriteOSCCommandFromConsole(const tControlID& ID, int32_t Group, int32_t Index, const std::string& TypeTags,
                                std::span<const uint8_t> Arguments) {
    if (auto* f = Entry<cuerelay::tWriteOSCCommandFromConsole>("WriteOSCCommandFromConsole")) {
        const auto id = ID.ToBytes();
        f(id.data(), Group, Index, TypeTags.c_str(), static_cast<int32_t>(TypeTags.size()), Arguments.data(),
          static_cast<int32_t>(Arguments.size()));
    }
}

void WriteOSCCommandFromConsoleToConnection(const tControlID& ID, int32_t Group, int32_t Index,
                                            const std::string& TypeTags, std::span<const uint8_t> Arguments,
                                            int32_t Connection) {
    if (auto* f = Entry<cuerelay::tWriteOSCCommandFromConsoleToConnection>("WriteOSCCommandFromConsoleToConnection")) {
        const auto id = ID.ToBytes();
        f(id.data(), Group, Index, TypeTags.c_str(), static_cast<int32_t>(TypeTags.size()), Arguments.data(),
          static_cast<int32_t>(Arguments.size()), Connection);
    }
}

void SendOSCToConnection(int32_t Connection, std::span<const uint8_t> Message) {
    if (auto* f = Entry<cuerelay::tSendOSCToConnection>("SendOSCToConnection"))
        f(Connection, Message.data(), static_cast<int32_t>(Message.size()));
}

void WriteMacroOSCCommand(int32_t DeviceID, const std::string& Address, const std::string& TypeTag,
                          const std::string& Arguments) {
    auto* f = Entry<cuerelay::tWriteMacroOSCCommand>("WriteMacroOSCCommand");
    if (!f) return;
    const size_t n = std::min<size_t>(TypeTag.size(), 255);
    std::array<uint8_t, 256> tag{};
    tag[0] = static_cast<uint8_t>(n);
    std::copy_n(TypeTag.begin(), n, tag.begin() + 1);
    const std::u16string wide = Win1252ToUtf16(Arguments);
    f(DeviceID, Address.c_str(), tag.data(), wide.c_str());
}

bool IsZurozuTLSSystemEnabled() {
    if (auto* f = Entry<cuerelay::tNoArguments>("IsZurozuTLSSystemEnabled")) return f() != 0;
    return false;
}

bool IsSSLLibraryLoaded() {
    if (auto* f = Entry<cuerelay::tNoArguments>("IsSSLLibraryLoaded")) return f() != 0;
    return false;
}

std::string ChannelOSCPath(uint8_t ModuleType, uint8_t Variant) {
    const tModuleLibrary* def = ModuleTypeDefinition(ModuleType, Variant);
    std::string name = def ? def->Name.str() : std::string();
    if (name.empty()) return "";
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        else if (c == ' ') c = '_';
    }
    return "/channel/" + name + "/data";
}

void RegisterChannelOSCPaths() {
    if (ChannelDataOSC) StoreChannelOSCPaths();
}

void StoreChannelOSCPaths() {
    constexpr uint16_t ChannelDataMainID = 4071;
    constexpr int32_t ChannelDataSection = 211;
    auto store = [&](const tControlID& id, const std::string& path) {
        StoreBridgeCommand(id, ChannelDataSection, 0, 0, 0, 0, 0, 0, ptOSC, path, "");
    };
    for (uint16_t t = 1; t <= 15; ++t) {
        const std::string path = ChannelOSCPath(static_cast<uint8_t>(t), 0);
        if (path.empty()) continue;
        store(BridgeControlRecord(ChannelDataMainID, t), path);
        if (t == 5) {
            tControlID second = BridgeControlRecord(ChannelDataMainID, t);
            second.Band = 1;
            store(second, ChannelOSCPath(static_cast<uint8_t>(t), 1));
        }
    }
    store(BridgeControlRecord(ChannelDataMainID, 300), "/console/channel_types");
    store(BridgeControlRecord(ChannelDataMainID, 301), "/layout/banks");
}

[[maybe_unused]] const bool BridgeResetRegistered = RegisterUnitReset("CueRelayCalls", &ResetBridge);

} // namespace zx
