#pragma once
// The transport panel: the transport module's rewind, fast forward, play, stop and record keys
// on the screen, lit as the module lights them. One panel, made when it is first shown and kept
// while hidden: it also holds whether the surfaces' macro keys are its transport keys.
#include <array>
#include <cstdint>
#include <memory>

#include "ui/TouchForms.h"

namespace zx {

class tController;

// Item 0 of the transport commands' section.
inline constexpr uint16_t tpPanel = 0;

class TTransportForm : public TTouchForm {
public:
    explicit TTransportForm(TComponent* AOwner);
    ~TTransportForm() override;

    // Each button's Tag is the transport controller it presses.
    tPXButton32* RewindButton = nullptr;     // "rewind", controller 5
    tPXButton32* FForwardButton = nullptr;   // "fforward", controller 4
    tPXButton32* PlayButton = nullptr;       // "play", controller 2
    tPXButton32* StopButton = nullptr;       // "stop", controller 1
    tPXButton32* RecordButton = nullptr;     // "record", controller 3
    std::array<tPXButton32*, 5> TransportButtons() const {
        return {RewindButton, FForwardButton, PlayButton, StopButton, RecordButton};
    }
    // The surfaces' macro keys 0..4 are the panel's transport keys.
    bool MacroKeysOn = false;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void BeforeDestruction() override;
    // The buttons show their controllers' lamps.
    void GetValues() override;

    void TransportButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);

private:
    class tLamp;
    std::array<std::unique_ptr<tLamp>, 5> FLamps;
};

// Command 255/0: 1 shows the panel, 0 or 2 hides it, a negative value toggles it; other values
// do nothing. The panel is made when it is first shown; hiding a panel never shown does nothing.
// ToNetwork passes the command on to the networked consoles.
void TransportPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
// The panel; null until it is first shown.
TTransportForm* TransportForm();
// Gives command 255/0 (registered with the automation commands) its handler.
void RegisterTransportPanelCommand();

} // namespace zx
