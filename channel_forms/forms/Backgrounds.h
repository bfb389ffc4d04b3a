#pragma once
// The backgrounds of the strip forms and their frames: built from template pictures for a
// (name, channel kind, height, bright, assigned) request, stretched or tiled to the height,
// with the section marks some frames need, and cached for the life of the program.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"

namespace zx {

// One picture of the store: a template (with the channel kind it serves, 0 for none) or a
// background built from one.
struct tBackgroundImage {
    std::string Name;
    int32_t HelpContext = 0;
    TBitmap32 Bitmap;
};

// The template store: the compiled-in templates in their order, and every background built
// from them (owned here, looked up through the cache).
class TBackgroundsForm {
public:
    TBackgroundsForm();
    std::vector<std::unique_ptr<tBackgroundImage>> Images;
    // Background key (BackgroundKey) to its built image.
    std::map<std::string, TBitmap32*> Cache;
    // The template named Name, or none.
    tBackgroundImage* Template(const std::string& Name) const;
    // A new image owned by the store.
    TBitmap32& Add(const std::string& Name, int32_t Width, int32_t Height);
    // Frees an image the store owns.
    void Remove(const TBitmap32* Bitmap);
};
// The cache key of a background: its final name, the decimal kind and, after a colon, the height.
std::string BackgroundKey(const std::string& aName, int32_t anIndex, int32_t aHeight);
// The program's store, made with its templates on first use.
TBackgroundsForm& BackgroundsForm();

// The background of a component whose owner is named aName, for channel kind anIndex (256 and
// up: the bright variant of kind anIndex and 255); none when no template serves it.
TBitmap32* GetFormBackground(const std::string& aName, int32_t anIndex, int32_t aHeight, bool aBright, bool aAssigned);
// aDrop: the cached backgrounds of aName and anIndex go, at every height (the next request
// builds them again); else the
// template of aName and anIndex is tiled down to aHeight.
void ResizeFormBackground(const std::string& aName, int32_t anIndex, int32_t aHeight, bool aDrop);
// The overview strips' template of a channel kind (0 assigned, -1 blank); none for others.
TBitmap32* GetMiniBackground(int32_t aKind);
TBitmap32* FindBackgroundImage(const std::string& aName, int32_t anIndex);
TBitmap32* FlatBackgroundImage(int32_t anIndex, bool aBright, bool aAssigned);
// A new image, as wide as the template and aHeight tall: the template's body stretched (or
// tiled) into all rows but the last, which takes the template's base line.
TBitmap32* MakeBackgroundImage(const TBitmap32& aTemplate, int32_t aHeight, bool aTile);
void TileBackgroundImage(const std::string& aName, int32_t anIndex, int32_t aHeight);
// Rows aTop..aBottom-1 take the colour of pixel (2, 2) at 80%.
void FillBackgroundBand(TBitmap32& anImage, int32_t aTop, int32_t aBottom);
// Rows aTop..aBottom-1 in the highlight blue, with dark lines on rows aTop and aBottom.
void DrawHighlightBand(TBitmap32& anImage, int32_t aTop, int32_t aBottom);
// The last row copied onto rows aStep-1, 2*aStep-1, ...
void DrawSeparatorLines(TBitmap32& anImage, int32_t aStep);

// A session was built: the aux sends frame's backgrounds are built again at its new height and
// the matrix input sends template is tiled for the number of matrix outputs.
void RefitSessionBackgrounds(int32_t MatrixOutputs, double Scale);

} // namespace zx
