#pragma once
// The KLANG processor panel of a KPX KLANG card: the device's name, serial number, version,
// addresses and control ports; renaming it, its fixed or dynamic address, and writing its
// log to a USB drive. Everything goes through the card of the rack's KPX port.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/TouchForms.h"

namespace zx {

struct tKPXCard;

inline constexpr uint16_t KlangControlCommandSection = 2025;
inline constexpr uint16_t KlangControlPanelSubID = 0;

class TKlangControlForm : public TTouchForm {
public:
    TKlangControlForm(TComponent* AOwner, int32_t aRack);
    ~TKlangControlForm() override;

    int32_t nRack = 0;
    int32_t nKPXSlot = -1;   // the rack's KPX port index; -1 for a rack outside 1..49
    uint8_t DHCPUsage = 0;   // 0 fixed address, 1 dynamic

    tPXLabel32* DeviceNameLabel = nullptr;
    tPXLabel32* SerialNumberLabel = nullptr;
    tPXLabel32* VersionLabel = nullptr;
    tPXLabel32* FixedIPAddressLabel = nullptr;
    tPXLabel32* FixedSubnetMaskLabel = nullptr;
    tPXLabel32* FixedGatewayLabel = nullptr;
    tPXLabel32* DynamicIPAddressLabel = nullptr;
    tPXLabel32* DynamicSubnetMaskLabel = nullptr;
    tPXLabel32* DynamicGatewayLabel = nullptr;
    tPXLabel32* ExternalOutPortLabel = nullptr;
    tPXLabel32* ExternalInPortLabel = nullptr;
    tPXButton32* NoDHCPButton = nullptr;
    tPXButton32* UseDHCPButton = nullptr;
    tPXButton32* WriteLogButton = nullptr;
    tPXLabel32* WriteLogMessageLabel = nullptr;
    tPXButton32* ConfirmButton = nullptr;
    tPXButton32* CancelButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    // An item (or 0: all of them) the device reported for a rack.
    void ReceiveKPXMessage(int32_t Rack, uint8_t Item, int32_t Code);
    void ProcessKPXMessage(uint8_t Item);
    void DisplayIPAddresses();
    void SetConfirmEnabled();
    void UpdateWriteLogMessage(int32_t Code);
    void SetKlangIPAddresses();

    void DeviceNameLabelChange(TObject* Sender);
    void IPDataChange(TObject* Sender);
    void DHCPButtonChange(TObject* Sender);
    void ConfirmButtonChange(TObject* Sender);
    void CancelButtonChange(TObject* Sender);
    void WriteLogButtonChange(TObject* Sender);

private:
    tKPXCard* Card() const;
    bool Fixed() const { return DHCPUsage == 0; }
};

// Dotted text of an address in network byte order; empty for 0.0.0.0 and 255.255.255.255.
std::string IPAddressToString(const std::array<uint8_t, 4>& Address);
// The address of a dotted text; 0.0.0.0 for an empty or invalid text.
std::array<uint8_t, 4> IPAddressToNum(const std::string& Text);
bool ValidIPAddress(const std::string& Text);
// The text up to and including its Count-th ".".
std::string ExtractOctets(const std::string& Text, int32_t Count);

struct tKlangControlGlobals {
    // The console's own address and mask; the machine's unless replaced.
    std::function<bool(std::string& Address, std::string& Mask)> ConsoleAddress;
};
tKlangControlGlobals& KlangControlGlobals();

// The open panel (null when closed).
TKlangControlForm*& KlangControlForm();
// The panel toggle (command 2025/0): an open panel closes; otherwise, with the Audio I/O
// panel open and a value other than 0, one opens for the rack. A local call is passed on.
void KlangControlToggle(int32_t nRack, int32_t Value, bool Local);
void RegisterKlangControlForm();

} // namespace zx
