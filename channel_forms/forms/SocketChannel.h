#pragma once
// What the input and output socket strips of the I/O configuration screens share: a small strip
// without a title bar, its background bevel, number, name and meter, the background of the
// socket's kind on its bevel, and the touch it hands to the screen that made it.
#include <cstdint>
#include <functional>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tVMeter32;

class TSocketChannelForm : public TChannelForm {
public:
    tPXBevel32* BackgroundBevel = nullptr;
    tPXLabel32* NumberLabel = nullptr;
    tPXLabel32* SocketName = nullptr;   // 255 "name"
    tVMeter32* InMeter17 = nullptr;     // the socket module's "meter"
    // Told of a touch-down on the strip; none: nobody listens.
    std::function<void(TChannelForm&)> OnChannelTouched;

    void FormCreate(TObject* Sender) override;
    void SetMeterStandard(int32_t aStandard) override;
    // The background of the socket's kind (assigned, bright) shows on the strip's bevel.
    void SwitchAssignHighlight(bool On) override;
    void SwitchDisabled(bool Disabled, bool Assigned) override;
    void umTouchScreen(TMessage& Message);

protected:
    TSocketChannelForm(TComponent* AOwner, const std::string& Name);
    // A part of the strip: borderless, on no colour, in the strip's small font.
    template <class T>
    T* SocketPart(const char* Name, const std::string& Caption, int32_t L, int32_t T_, int32_t W, int32_t H,
                  uint32_t Header = 0) {
        T* c = MakeControl<T>(this, Name, Caption, L, T_, W, H);
        c->MessageHeader = Header;
        c->SetBorderSize(0);
        c->SetColor(clNone);
        c->Font().SetName("Arial");
        c->Font().SetSize(6);
        return c;
    }
    // The name label and the meter, made after the parts above them (in their order of overlap).
    void MakeNameAndMeter(uint8_t ModuleType, uint8_t MeterParameter);
};

} // namespace zx
