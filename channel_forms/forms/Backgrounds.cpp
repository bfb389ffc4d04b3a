/*
 * Supplies strip and frame backgrounds from a store of template pictures. GetFormBackground turns
 * a request into a final name and key, tries the cache, then picks a template by kind or by name,
 * stretches it and draws the section marks. The store's image list owns each bitmap, while the
 * cache holds plain pointers into it, so an image must leave the cache when it is freed. Named
 * images are templates and unnamed ones are built, a difference that both the lookup and the
 * clean-up rely on.
 */
#include "channel_forms/forms/Backgrounds.h"

#include <algorithm>
#include <cmath>

#include "channel_forms/forms/BackgroundPictures.h"
#include "foundation/ChannelServices.h"
#include "foundation/Utils.h"
#include "platform/PictureData.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// The channel kinds the templates with a kind key serve (the others serve none).
int32_t TemplateKind(const std::string& Name) {
    if (Name == "MatrixInput13" || Name == "MatrixInSends13") return 15;
    if (Name == "SocketInChannel40") return 27;
    if (Name == "SocketOutChannel80") return 77;
    return 0;
}

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool StartsWith(const std::string& S, const char* Prefix) { return S.rfind(Prefix, 0) == 0; }

} // namespace

// Kind 1 at height 252 gives "AuxSendsFrame1:252". The colon keeps kind and height apart: without
// it, kind 1 at height 80 and kind 18 at height 0 would share a key.
std::string BackgroundKey(const std::string& aName, int32_t anIndex, int32_t aHeight) {
    return aName + std::to_string(anIndex) + ":" + std::to_string(aHeight);
}

namespace {

// Returns the pointer itself by reference, so that a reset can empty it and BackgroundsForm can
// fill it again. A reset destroys the bitmaps, so pointers obtained before it must not be used
// afterwards.
std::unique_ptr<TBackgroundsForm>& Store() {
    static std::unique_ptr<TBackgroundsForm> store;
    return store;
}

// Built backgrounds drawn over by the session build start again from the templates in tests.
void ResetBackgrounds() { Store().reset(); }
// The initialiser exists for its side effect, registering the reset at program start; the value is
// not read.
[[maybe_unused]] const bool BackgroundsResetRegistered = RegisterUnitReset("Backgrounds", &ResetBackgrounds);

TBitmap32* TemplateBitmap(const char* Name) {
    tBackgroundImage* t = BackgroundsForm().Template(Name);
    return t ? &t->Bitmap : nullptr;
}

} // namespace

TBackgroundsForm::TBackgroundsForm() {
    for (const tEmbeddedPicture& p : BackgroundPictureFiles()) {
        auto image = std::make_unique<tBackgroundImage>();
        image->Name = p.Name;
        image->HelpContext = TemplateKind(image->Name);
        // A picture that fails to load is left out, and lookups of its name then return null. The
        // list order is kept because FindBackgroundImage takes the first match.
        if (LoadBitmapFromPNGBytes(image->Bitmap, p.Data, p.Size)) Images.push_back(std::move(image));
    }
}

tBackgroundImage* TBackgroundsForm::Template(const std::string& Name) const {
    for (const auto& i : Images)
        if (i->Name == Name) return i.get();
    return nullptr;
}

// The image is held through its own pointer, so the returned reference stays valid when the list
// grows. It ends when Remove is called for it or the store is reset.
TBitmap32& TBackgroundsForm::Add(const std::string& Name, int32_t Width, int32_t Height) {
    auto image = std::make_unique<tBackgroundImage>();
    image->Name = Name;
    image->Bitmap.SetSize(Width, Height);
    Images.push_back(std::move(image));
    return Images.back()->Bitmap;
}

// Finds the image by address and does nothing for an unknown one. The cache is not touched, so the
// caller erases the entry first.
void TBackgroundsForm::Remove(const TBitmap32* Bitmap) {
    std::erase_if(Images, [Bitmap](const std::unique_ptr<tBackgroundImage>& i) { return &i->Bitmap == Bitmap; });
}

TBackgroundsForm& BackgroundsForm() {
    if (!Store()) Store() = std::make_unique<TBackgroundsForm>();
    return *Store();
}

TBitmap32* FindBackgroundImage(const std::string& aName, int32_t anIndex) {
    // The bridge names are settled before the general search and ignore the kind.
    if (StartsWith(aName, "BridgeMaster")) return TemplateBitmap("BridgeMaster");
    if (StartsWith(aName, "BridgeFull") || StartsWith(aName, "_103x256BridgeFull") || StartsWith(aName, "BridgeBlank"))
        return TemplateBitmap("BridgeFull");
    // "InputChannelFrame" looks for templates beginning "InputChannelFr" and so on.
    std::string kept = aName;
    size_t p = aName.find("Frame");
    if (p == std::string::npos) p = aName.find("Form");
    // The marker has to be at index 3 or later, so p - 1 can't wrap below zero; otherwise the
    // whole name is used.
    if (p != std::string::npos && p + 1 > 3) kept = aName.substr(0, p - 1);
    // The kind must match exactly. Templates without a kind key hold 0, so a request for kind 5
    // can't find them here.
    for (const auto& i : BackgroundsForm().Images)
        // Built backgrounds have no name: only templates are found.
        if (!i->Name.empty() && i->HelpContext == anIndex && StartsWith(i->Name, kept.c_str())) return &i->Bitmap;
    return nullptr;
}

// The tests run from strongest to weakest: no kind, then assigned, then bright, then the kind
// itself. Kind 5 gives flat_aux, but flat_assigned when assigned. Brightness changes the picture
// only from kind 27 up. An unlisted kind returns null, and GetFormBackground then searches by
// name.
TBitmap32* FlatBackgroundImage(int32_t anIndex, bool aBright, bool aAssigned) {
    if (anIndex <= 0) return TemplateBitmap("flat_unassigned");
    if (aAssigned) return TemplateBitmap(anIndex < 27 ? "flat_assigned" : "SocketChannelAssigned");
    if (aBright && anIndex >= 27) return TemplateBitmap("SocketChannelDisabled");
    if (anIndex >= 1 && anIndex <= 4) return TemplateBitmap("flat_input");
    if (anIndex >= 20 && anIndex <= 24) return TemplateBitmap("flat_nodal");
    switch (anIndex) {
    case 5: return TemplateBitmap("flat_aux");
    case 6: return TemplateBitmap("flat_group");
    case 10: return TemplateBitmap("flat_cg");
    case 11: return TemplateBitmap("flat_solo");
    case 12: return TemplateBitmap("flat_talkback");
    case 13: return TemplateBitmap("flat_soft");
    case 16: return TemplateBitmap("flat_matrix");
    case 18: return TemplateBitmap("flat_multi");
    default: return nullptr;
    }
}

// Returns the shared template itself, not a copy, so drawing on it would change it for each later
// user.
TBitmap32* GetMiniBackground(int32_t aKind) {
    if (aKind >= 1 && aKind <= 4) return TemplateBitmap("InChanMini");
    switch (aKind) {
    case -1: return TemplateBitmap("BlankMini");
    case 0: return TemplateBitmap("AssignedMini");
    case 5: return TemplateBitmap("AuxMini");
    case 6: return TemplateBitmap("BussMini");
    case 10: return TemplateBitmap("CGMini");
    case 11: return TemplateBitmap("SoloMini");
    case 12: return TemplateBitmap("TalkbackMini");
    case 13: return TemplateBitmap("SoftMini");
    case 16: return TemplateBitmap("MatrixMini");
    case 18: return TemplateBitmap("MultiMini");
    default: return nullptr;
    }
}

TBitmap32* MakeBackgroundImage(const TBitmap32& aTemplate, int32_t aHeight, bool aTile) {
    const int32_t w = aTemplate.Width(), th = aTemplate.Height();
    // Tested before Add, so a refused request leaves no stray image in the store.
    if (w <= 0 || th <= 0 || aHeight <= 0) return nullptr;
    TBitmap32& image = BackgroundsForm().Add("", w, aHeight);
    const int32_t body = th - 1;
    if (body > 0) {
        if (aTile) {
            // Tiling may write into the last row; the base line copied at the end covers it.
            for (int32_t y = 0; y < aHeight; y += body) CopyRect(image, 0, y, aTemplate, TRect{0, 0, w, body});
        } else {
            // Nearest rows: the template's shade keeps its steps instead of blurring.
            for (int32_t y = 0; y < aHeight - 1; ++y) {
                // Maps a target row to a body row. A template 11 high has a body of 10; at height
                // 21, rows 0 to 19 show each body row twice and row 20 is the base line. The
                // 64-bit product prevents overflow.
                const int32_t from = std::min(body - 1, static_cast<int32_t>(static_cast<int64_t>(y) * body / std::max(1, aHeight - 1)));
                CopyRect(image, 0, y, aTemplate, TRect{0, from, w, from + 1});
            }
        }
    }
    // The base line stays at the bottom.
    CopyRect(image, 0, aHeight - 1, aTemplate, TRect{0, th - 1, w, th});
    return &image;
}

void TileBackgroundImage(const std::string& aName, int32_t anIndex, int32_t aHeight) {
    TBitmap32* t = FindBackgroundImage(aName, anIndex);
    // The template only grows: a request for less than its present height changes nothing.
    if (!t || t->Height() > aHeight || t->Height() <= 0) return;
    // Resizing works on the template in place, so its picture is copied first. With an old height
    // of 60 and a new one of 150, copies start at rows 0, 60 and 120. Cache entries that point to
    // this template show the result too, since the bitmap object stays the same.
    const TBitmap32 old = *t;
    t->SetSize(old.Width(), aHeight);
    for (int32_t y = 0; y < aHeight; y += old.Height()) CopyRect(*t, 0, y, old, TRect{0, 0, old.Width(), old.Height()});
}

void FillBackgroundBand(TBitmap32& anImage, int32_t aTop, int32_t aBottom) {
    // Pixel (2, 2) must lie outside the band to give the template's own shade; the callers here
    // start their bands at row 24.
    const TColor c = ScaleColour(WinColor(anImage.Pixel(2, 2)), 0.8f);
    anImage.FillRect(TRect{0, aTop, anImage.Width() - 1, aBottom}, Color32(c));
}

void DrawHighlightBand(TBitmap32& anImage, int32_t aTop, int32_t aBottom) {
    const int32_t right = anImage.Width() - 1;
    anImage.FillRect(TRect{0, aTop, right, aBottom}, Color32(144, 166, 212));
    // The lines go on after the fill, or it would cover the upper one. The lower line lies one row
    // below the fill, so aBottom has to be a row of the image.
    anImage.Line(0, aTop, right, aTop, Color32(11, 33, 77));
    anImage.Line(0, aBottom, right, aBottom, Color32(11, 33, 77));
}

void DrawSeparatorLines(TBitmap32& anImage, int32_t aStep) {
    const int32_t h = anImage.Height();
    // A step of zero would keep the loop below from ending.
    if (aStep <= 0 || h <= 0) return;
    // The row is copied into its own bitmap first, so the drawing loop never reads from the image
    // it writes.
    const TBitmap32 last = [&] {
        TBitmap32 row;
        row.SetSize(anImage.Width(), 1);
        CopyRect(row, 0, 0, anImage, TRect{0, h - 1, anImage.Width(), h});
        return row;
    }();
    // For height 252 and step 42 the lines fall on rows 41, 83, 125, 167, 209 and 251, the last
    // being the base line itself.
    for (int32_t y = aStep - 1; y < h; y += aStep) CopyRect(anImage, 0, y, last, TRect{0, 0, last.Width(), 1});
}

TBitmap32* GetFormBackground(const std::string& aName, int32_t anIndex, int32_t aHeight, bool aBright, bool aAssigned) {
    std::string name = aName.substr(0, 255);
    // An instance suffix goes: InputChannelForm_2 is InputChannelForm.
    if (size_t p = name.find("Form_"); p != std::string::npos) name.resize(p + 4);
    bool stretch = true;
    if (anIndex >= 256) {
        // Kind 261, for example, becomes kind 5 in its bright variant.
        anIndex &= 255;
        aBright = true;
    }
    int32_t d = 0;
    if (VantleProcessingEnabled()) {
        if (name == "VantleEQFrame") return TemplateBitmap("VantleEQ");
        // The branded aux and matrix output frames are 42 pixels shorter, so their band edges move
        // up: the aux highlight runs from 167 to 219 instead of 209 to 261.
        d = 42;
    }
    // The suffixes go at the end, so the prefix tests below still work while each variant gets its
    // own cache key.
    if (aBright) name += "_bright";
    if (aAssigned) name += "_assigned";
    // The new prefix also keeps short control groups out of the ControlGroup branch below, so they
    // get no separator lines.
    if (StartsWith(name, "ControlGroupFrame") && aHeight < 300) name = "Mini" + name;
    // The height is part of the key: one frame (the aux sends frame) is built at several heights.
    const std::string key = BackgroundKey(name, anIndex, aHeight);
    TBackgroundsForm& store = BackgroundsForm();
    if (auto hit = store.Cache.find(key); hit != store.Cache.end()) return hit->second;

    TBitmap32* t = nullptr;
    if (StartsWith(name, "BridgeMaster") || StartsWith(name, "BridgeFull") || StartsWith(name, "_103x256BridgeFull") ||
        StartsWith(name, "BridgeBlank") || StartsWith(name, "MatrixIn")) {
        t = FindBackgroundImage(name, anIndex);
        // These pictures are used at their own size, so the cached pointer is the template itself
        // and must not be drawn on or freed.
        stretch = false;
    } else {
        t = FlatBackgroundImage(anIndex, aBright, aAssigned);
    }
    if (!t) t = FindBackgroundImage(name, anIndex);
    // A miss is not cached, so the next request searches again.
    if (!t) return nullptr;
    TBitmap32* result = t;
    if (stretch) {
        result = MakeBackgroundImage(*t, aHeight, false);
        if (!result) return nullptr;
        if (StartsWith(name, "TalkDirect")) {
            DrawHighlightBand(*result, 0, aHeight - 1);
        } else if (StartsWith(name, "AuxOutput")) {
            FillBackgroundBand(*result, 24, 209 - d);
            DrawHighlightBand(*result, 209 - d, 261 - d);
        } else if (StartsWith(name, "MatrixOutput")) {
            FillBackgroundBand(*result, 24, 261 - d);
        } else if (StartsWith(name, "ControlGroup")) {
            DrawSeparatorLines(*result, 646);
        } else if (StartsWith(name, "AuxSends")) {
            DrawSeparatorLines(*result, 42);
        }
    }
    store.Cache.emplace(key, result);
    return result;
}

void ResizeFormBackground(const std::string& aName, int32_t anIndex, int32_t aHeight, bool aDrop) {
    if (!aDrop) {
        TileBackgroundImage(aName, anIndex, aHeight);
        return;
    }
    // Every height of the name and kind goes.
    TBackgroundsForm& store = BackgroundsForm();
    // The colon ends the kind, so dropping kind 1 does not take the entries of kind 18. Keys are
    // sorted, so matching entries lie together and the walk stops at the first that differs.
    const std::string prefix = aName + std::to_string(anIndex) + ":";
    for (auto it = store.Cache.lower_bound(prefix); it != store.Cache.end() && it->first.rfind(prefix, 0) == 0;) {
        TBitmap32* image = it->second;
        // The entry goes before its image, and erase returns the next valid position. Anyone still
        // holding the bitmap must request it again.
        it = store.Cache.erase(it);
        // A template returned as it is stays; only a built image is freed.
        const bool isTemplate = std::any_of(store.Images.begin(), store.Images.end(), [&](const auto& i) {
            return &i->Bitmap == image && !i->Name.empty();
        });
        if (!isTemplate) store.Remove(image);
    }
}

void RefitSessionBackgrounds(int32_t MatrixOutputs, double Scale) {
    for (const char* name : {"AuxSendsFrame", "AuxSendsFrame_assigned"})
        for (int32_t kind : {1, 18}) ResizeFormBackground(name, kind, 0, true);
    const int32_t m = std::max(8, MatrixOutputs);
    // The row height is rounded up before it is multiplied, so each row is a whole number of
    // pixels: scale 1.01 gives 61 for each of at least 8 rows, 488 in all.
    ResizeFormBackground("MatrixInSends13", 15, static_cast<int32_t>(std::ceil(60 * Scale)) * m, false);
}

} // namespace zx
