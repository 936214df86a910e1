#pragma once
// Colours, bitmaps and image lists.

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Resources.h"

#include <QIcon>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

// 0x00BBGGRR, as the platform encodes colours.
using TColor = int32_t;
constexpr TColor clBlack = 0x00000000;
constexpr TColor clMaroon = 0x00000080;
constexpr TColor clGreen = 0x00008000;
constexpr TColor clOlive = 0x00008080;
constexpr TColor clNavy = 0x00800000;
constexpr TColor clPurple = 0x00800080;
constexpr TColor clTeal = 0x00808000;
constexpr TColor clGray = 0x00808080;
constexpr TColor clSilver = 0x00C0C0C0;
constexpr TColor clRed = 0x000000FF;
constexpr TColor clLime = 0x0000FF00;
constexpr TColor clYellow = 0x0000FFFF;
constexpr TColor clBlue = 0x00FF0000;
constexpr TColor clFuchsia = 0x00FF00FF;
constexpr TColor clAqua = 0x00FFFF00;
constexpr TColor clWhite = 0x00FFFFFF;

constexpr TColor RGB(int R, int G, int B) { return TColor(R | (G << 8) | (B << 16)); }
PLATFORM_API TColor ColorFromQRgb(QRgb Rgb);
PLATFORM_API QRgb ColorToQRgb(TColor Color);

class PLATFORM_API EResNotFound : public Exception {
public:
    using Exception::Exception;
    ~EResNotFound() override;
};

class PLATFORM_API TBitmap : public TObject {
public:
    std::string ClassName() const override { return "TBitmap"; }

    // Loads the bitmap resource Name of the module Instance; raises
    // EResNotFound "Resource NAME not found" when the module has none.
    void LoadFromResourceName(HINSTANCE Instance, const std::string& Name);

    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    bool Empty() const { return FImage.isNull(); }
    // The colour of one pixel; -1 outside the bitmap.
    TColor Pixel(int X, int Y) const;

    const QImage& Image() const { return FImage; }
    void SetImage(const QImage& Image) { FImage = Image; }

private:
    QImage FImage;
};

// A list of equally sized images that menus and tool bars refer to by index.
class PLATFORM_API TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* Owner);
    std::string ClassName() const override { return "TCustomImageList"; }

    // Adds a copy of the bitmap in which every pixel of MaskColor is transparent;
    // returns the new image's index.
    int AddMasked(const TBitmap* Image, TColor MaskColor);
    int Count() const { return int(FImages.size()); }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // The image at Index (null image or icon for an index out of range).
    QImage Image(int Index) const;
    // Needs a QGuiApplication.
    QIcon Icon(int Index) const;

private:
    int FWidth = 16;
    int FHeight = 16;
    std::vector<QImage> FImages;
};

class PLATFORM_API TImageList : public TCustomImageList {
public:
    explicit TImageList(TComponent* Owner) : TCustomImageList(Owner) {}
    std::string ClassName() const override { return "TImageList"; }
};
