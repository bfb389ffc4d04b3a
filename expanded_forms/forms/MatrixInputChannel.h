#pragma once
// The narrow strip of one matrix input on the matrix inputs screen: its name and number, then
// one row per matrix output with the send level, on switch, readout and the output's name;
// on theatre consoles each row also has the send delay with its switch, readout and meter.
// Sends put in the screen's touch-turn set are driven together by the encoder.
#include <cstdint>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "foundation/Upward.h"

namespace zx {

class tRotary32;
class tHMeter32;
class TTouchFrame;

// What the strips ask of the matrix inputs screen, which sits beside them. Unregistered, there
// is no screen.
class tMatrixInputsScreenCalls {
public:
    virtual ~tMatrixInputsScreenCalls() = default;
    virtual TComponent* Screen() {
        NoteUnregisteredCall("MatrixInputs.Screen");
        return nullptr;
    }
    // The screen's input scroller, which the setup panel's presets stand level with.
    virtual TControl* InputScroller() { return nullptr; }
    // The screen's strip showing Channel; none when no strip shows it.
    virtual TChannelForm* ChannelStrip(const tChannel&) { return nullptr; }
    virtual TControl* TouchTurnRotary() { return nullptr; }
    virtual TControl* TouchTurnSwitch() { return nullptr; }
    virtual bool DelaysPage() { return false; }
    virtual bool AssignSingle() { return false; }
    virtual void RefreshSendHighlights() {}
    virtual void CheckAssignClear() {}
};
inline tMatrixInputsScreenCalls& MatrixInputsScreenCalls() { return tUpward<tMatrixInputsScreenCalls>::Get(); }

inline constexpr uint32_t MatrixTouchTurnColour = 0xA0FF1E;

// The screen exists, some send is assigned and the encoder is free or the screen's.
bool MatrixSendsTouchTurnActive();
// The encoder drives the screen's touch-turn rotary.
bool MatrixTouchTurnOwned();
// Hands the encoder to the screen's touch-turn rotary (On); both redraw the strips' marks.
void AssignMatrixTouchTurn(bool On);
struct tMatrixSendRow {
    tRotary32* SendGain = nullptr;
    tPXButton32* OnButton = nullptr;
    tPXLabel32* SendReadout = nullptr;
    tPXLabel32* ReadoutdB = nullptr;
    tPXLabel32* SendLabel = nullptr;
    tRotary32* SendDelay = nullptr;
    tPXButton32* DelaySwitch = nullptr;
    tPXLabel32* DelayReadout = nullptr;
    tPXLabel32* DelayReadoutLabel = nullptr;
    tPXLabel32* DelayLabel = nullptr;
    tHMeter32* DelayMeter = nullptr;
};

class TMatrixInputChannelForm : public TChannelForm {
public:
    explicit TMatrixInputChannelForm(TComponent* AOwner);

    tPXLabel32* MatrixChannelLabel = nullptr;
    tPXLabel32* BussLabel = nullptr;
    tPXLabel32* InputNumberLabel = nullptr;
    TTouchFrame* MatrixInputFrame = nullptr;     // the name and number
    TTouchFrame* MatrixInSendsFrame = nullptr;   // the send rows
    tPXBevel32* BackgroundBevel = nullptr;
    std::vector<tMatrixSendRow> Rows;

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    void CreateSends() override;
    void SetSendHighlights();
    void CheckOpen(int32_t n);
    void CheckDelayed(int32_t n);
    void SetAssignedSend(int32_t n) override;
    // The strip's touch opens or closes the setup panel of its screen; an open panel of the
    // same owner takes the strip's channel instead.
    void AssignModules() override;
    // An open route pop-up of the panel follows the new channel.
    void AssignSetupForm() override;
    void SwitchPage(bool d);
    // The rows move by Direction sends within the frame.
    void ScrollSends(int32_t Direction) override;
    int32_t SendsScrolled() const { return FSendsScrolled; }

    void MatrixInSendsFrameMatrixSendReadoutValueChange(TObject* Sender);
    void MatrixInSendsFrameMatrixDelayReadoutValueChange(TObject* Sender);
    void MatrixInSendsFrameSendDelayButtonValueChange(TObject* Sender);
    void MatrixInSendsFrameMatrixOnButtonValueChange(TObject* Sender);

private:
    void MatrixTouchScreen(TMessage& Message);
    uint8_t InputIndex() const;
    bool Theatre = false;
    int32_t FSendsScrolled = 0;
};

} // namespace zx
