/*
 * Builds, loads, stores and swaps the session's solo mix gains, held as one audio source per
 * stereo mode. Other code finds a source by its mode through GetMatrix and hears of changes
 * through the listener list.
 */
#include "io/SoloMatrix.h"

#include "foundation/MonitorSources.h"
#include "io/IONotices.h"

namespace zx {

namespace {
// Stereo modes, not positions: 5 is left out, so GetMatrix(5) is null on a default matrix.
constexpr uint8_t kSoloFormats[] = {1, 2, 3, 4, 6};
}

tSoloMixMatrix::tSoloMixMatrix() : tPXList(5, "SoloMixMatrix") {
    for (uint8_t mode : kSoloFormats) {
        auto source = std::make_unique<tAudioSource>(mode);
        for (tFeedMatrix* leg : *source) leg->SetDefaults(true);
        Add(std::move(source));
    }
}

tSoloMixMatrix::tSoloMixMatrix(tPXStream& S) : tPXList(0, "") {
    Load(S);
    // Set after Load, so this name stands whatever Load leaves there.
    Description = "SoloMixMatrix";
}

tAudioSource* tSoloMixMatrix::GetMatrix(uint8_t aStereoMode) const {
    for (tAudioSource* s : *this)
        if (s->StereoMode == aStereoMode) return s;
    return nullptr;
}

std::unique_ptr<tAudioSource> tSoloMixMatrix::LoadItem(tPXStream& S) {
    S.CheckObjectID(AudioSourceObjectID, "AudioSource");
    const int64_t at = S.Position();
    auto source = std::make_unique<tAudioSource>(S);
    CheckLoadedAudioSource(*source, at, "AudioSource");
    return source;
}

void tSoloMixMatrix::StoreItem(tPXStream& S, const tAudioSource& Item) const {
    S.WriteObjectID(AudioSourceObjectID);
    Item.Store(S);
}

tSoloMixMatrix& SoloMixMatrix() { return Session().Part<tSoloMixMatrix>(); }

tListenerList<uint8_t>& SoloMixMatrixChanged() { return IONotices().SoloMixMatrixChanged; }

void ReplaceSoloMixMatrix(std::unique_ptr<tSoloMixMatrix> Matrix) {
    // Pointers got from the former matrix must not be used after this; listeners fetch theirs
    // again on the 0.
    Session().Parts.Replace<tSoloMixMatrix>(std::move(Matrix)).reset();
    // Every format is another object now.
    SoloMixMatrixChanged().Announce(0);
}

} // namespace zx
