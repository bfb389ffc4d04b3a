#pragma once
// What the console puts on a surface's colour LCDs: the layout (context) and its text slots
// and styles, the border and background colours from the LCD palette (optionally dimmed),
// and a 36 x 24 monochrome picture of the same content for the LCD's on-screen mirror. Also
// the dim table, the nearest palette colour to any colour, a readable text colour on a
// coloured background, and the kind of controller a value line shows.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/LCDPalette.h"
#include "platform/Bitmap32.h"
#include "surfaces/SurfaceFormCalls.h"

namespace zx {

class TObject;
class tSurfaceLCD;

// The index each colour dims to while "Dim LCD buttons" is on.
extern const std::array<uint8_t, LCDPaletteSize> LCDDimTable;
inline constexpr uint8_t LCDCaptionColourIndex = 21;   // captions and the selected bank

// The two options of the console settings these routines read.
struct tLCDImageOptions {
    bool DimLCDButtons = false;
    bool InvertLCDImage = false;
};
tLCDImageOptions& LCDImageOptions();

inline constexpr int32_t LCDImageWidth = 36, LCDImageHeight = 24;
// The one picture every routine clears, draws and hands on (main thread only).
TBitmap32& LCDWorkImage();

// ---- Colours ----
void SetLCDBorderColourIndex(tSurfaceLCD* LCD, uint8_t Index, bool Mirror);
void SetLCDBackgroundColourIndex(tSurfaceLCD* LCD, uint8_t Index, bool Mirror);
// Border and/or background, each mirrored, as the flags ask.
void SetLCDColourIndex(tSurfaceLCD* LCD, uint8_t Index, bool Border, bool Background);
void SetLCDScreenColour(tSurfaceLCD* LCD, uint8_t Index);
uint8_t NearestLCDColourIndex(uint32_t Colour);
inline uint8_t NearestLCDColour(uint32_t Colour) { return NearestLCDColourIndex(Colour); }
// Black or white, whichever reads on the colour.
uint32_t ContrastTextColour(uint32_t Colour);

// ---- Pictures ----
// Rows of the image on the LCD's mirror (the whole image inverted first while "Invert LCD
// image" is on).
void ShowLCDImage(tSurfaceLCD* LCD, TBitmap32& Image, int32_t FirstRow, int32_t RowCount, uint8_t Ignored = 0);
void PaintLCDScreenImage(tSurfaceLCD* LCD, const TBitmap32* Image, int32_t FirstRow, int32_t RowCount);
// One line at row Y: centred on x = 18 when it fits, else from x = -1.
void DrawLCDTextLine(TBitmap32& Image, int32_t Y, const std::string& Text);
void DrawLCDWorkImage(TBitmap32& Image, const std::string& Title, const std::string& Name, const std::string& Bottom,
                      int32_t SeparatorRow, bool Big);

// ---- Layouts ----
void DrawChannelLCD(tSurfaceLCD& LCD, std::string Title, const std::string& Name, const std::string& Bottom,
                    int32_t SeparatorRow, uint8_t Colour, bool Big, bool BlackBackground, bool AlternativeSlot,
                    bool NoTag);
void DrawBandFaderLCD(tSurfaceLCD& LCD, std::string Title, const std::string& Name, const std::string& Bottom,
                      int32_t SeparatorRow, uint8_t Colour, bool Big, bool BlackBackground);
void DrawBitmapLCD(tSurfaceLCD* LCD, const std::string& Name, const std::string& Bottom, int32_t SeparatorRow,
                   uint8_t Colour, const TBitmap32* Picture, uint8_t Ignored = 0);
void DrawBankBitmapLCD(tSurfaceLCD* LCD, const std::string& Name, int32_t SeparatorRow, uint8_t BorderColour,
                       uint8_t BackgroundColour, const TBitmap32* Picture);
void DrawBitmapLCDComponent(TObject* Control, const std::string& Name, const std::string& Bottom, int32_t SeparatorRow,
                            uint8_t Colour, const TBitmap32* Picture);
void DisplayLCDCaption(tSurfaceLCD& LCD, const std::string& Caption, bool Frame);
void DisplayLCDLabel(tSurfaceLCD& LCD, const std::string& Label);
void DrawThreeLineLCD(tSurfaceLCD& LCD, const std::string& Line1, const std::string& Line2, const std::string& Line3);
void DrawLayerLCD(tSurfaceLCD* LCD, int32_t Layer, const std::string& LayerName);
// The picture of a named layer: "LAYER " and the layer's number (1..) on the top line, the name
// large from row 10, black on white.
void DrawNamedLayerImage(TBitmap32& Image, int32_t Layer, const std::string& LayerName);
// The pictures of the on-screen layer and bank keys, drawn once: a layer's "LAYER" above its
// number (or "SPILL") large from row 10; the current bank's arrow across the top rows (thick, or
// thin for the inverted look) and the other banks' empty picture, both transparent but for the
// arrow, as they are drawn over a bank's name.
const TBitmap32* SurfaceKeyImage(tSurfaceFormImage Image);
void UpdateLCDLine(tSurfaceLCD& LCD, int32_t Line, const std::string& Text, bool Big);
// Text split at its first two commas into up to three lines (the third keeps any further
// commas), each cut to 31 characters: three lines at y -1, 8 and 17 (the third in font 6), two
// at 2 and 12, one at 7. Sets neither context nor text slots.
void DrawCommaSeparatedLCD(tSurfaceLCD* LCD, const std::string& Text);
void DisplayLCDSubText(tSurfaceLCD& LCD, const std::string& Text);
// Border and background colour 0, nothing shown, an empty mirror.
void ClearLCD(tSurfaceLCD* LCD);
// The kind of controller the control ID's value line shows; 255 for none.
uint8_t LCDControllerType(const tControlID& ControlID);
void SetLCDControllerType(tSurfaceLCD& LCD, const tControlID& ControlID);

} // namespace zx
