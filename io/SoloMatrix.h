#pragma once
// The console-wide solo up-mix and down-mix gains: one audio source per solo source format
// (mono, stereo, LCR, LCRS, 5.1) whose legs' feed matrices the solo modules copy into their
// solo sources. One per session, stored as its own section.
#include <cstdint>
#include <memory>

#include "foundation/ChannelServices.h"
#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"

namespace zx {

inline constexpr uint16_t SoloMixMatrixObjectID = 237;

class tSoloMixMatrix : public tPXList<tAudioSource>, public tSessionPart {
public:
    // The five formats, every leg at the solo defaults.
    tSoloMixMatrix();
    // Reads a matrix whose object ID the caller has checked: whatever the file holds, in its
    // order.
    explicit tSoloMixMatrix(tPXStream& S);

    // The first source of the stereo mode; null when there is none.
    tAudioSource* GetMatrix(uint8_t aStereoMode) const;

    std::unique_ptr<tAudioSource> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tAudioSource& Item) const override;
    std::string ClassName() const override { return "tSoloMixMatrix"; }
};

// The running session's matrix (made at its defaults on first use).
tSoloMixMatrix& SoloMixMatrix();
// Puts a matrix just read in place of the session's.
void ReplaceSoloMixMatrix(std::unique_ptr<tSoloMixMatrix> Matrix);

// Announced with the stereo mode when the gains of a format changed (the open solo up/down-mix
// form refreshes when it shows that format), with 0 when a matrix was put in place.
tListenerList<uint8_t>& SoloMixMatrixChanged();

} // namespace zx
