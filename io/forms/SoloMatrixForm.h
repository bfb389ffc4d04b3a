#pragma once
// The solo up/down-mix form: the group-to-group form pointed at the session's solo mix matrix,
// with a choice of the solo source format (mono, stereo, LCR, LCRS, 5.1) being edited. The
// form names the format by the solo channel ID 2816 + stereo mode, which the group-to-group
// commands resolve to the solo mix matrix; the format last shown is kept for the next opening.
#include <array>
#include <cstdint>

#include "foundation/Listeners.h"
#include "io/forms/GroupToGroupForm.h"

namespace zx {

class tAudioSource;

inline constexpr uint16_t SoloMatrixChannelBase = 2816;

class TSoloMatrixForm : public TGroupToGroupForm {
public:
    explicit TSoloMatrixForm(TComponent* AOwner);
    ~TSoloMatrixForm() override;

    tPXLabel32* SignalLabel = nullptr;       // "solo signal"
    tPXLabel32* SourceTypeLabel = nullptr;   // "select source type"
    tPXLabel32* SourceLabel = nullptr;       // "source"
    // "Mono", "Stereo", "LCR", "LCRS", "5.1": tags 1, 2, 3, 4, 6 (the stereo modes).
    std::array<tPXButton32*, 5> SourceTypeButtons{};

    // The edited audio source, looked up in the session's matrix each time (a session load
    // puts another matrix in place); null when the matrix has no such format. ChannelID holds
    // the solo channel ID of the edited format (2816 + stereo mode).
    tAudioSource* GroupSource() const;

    // Shows the format last shown.
    void SetChannel();
    void SetChannel(tChannel*) override { SetChannel(); }
    void SetSourceType(int32_t aStereoMode);
    int32_t CurrentSourceType() const { return ChannelID & 255; }
    // Lights the button of the edited source's stereo mode.
    void GetValues() override;
    void SourceTypeButtonChange(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;

private:
    // The shown format's matrix is looked up again (another format, or a matrix put in place).
    void ForgetSource();
    tSubscription FChanged;
    bool FSettingValues = false;   // the buttons' change events while the form sets them
};

// The open form (null when closed) and the format last shown (stereo at first).
struct tSoloMatrixFormGlobals {
    TSoloMatrixForm* Form = nullptr;
    int32_t LastSoloSourceType = 2;
};
tSoloMatrixFormGlobals& SoloMatrixFormGlobals();
TSoloMatrixForm* OpenSoloMatrixForm(TComponent* Owner);

} // namespace zx
