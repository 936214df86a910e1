/*
 * Converts colours between TColor and Qt's QRgb, loads bitmaps from module resources and collects
 * images in lists. A TBitmap wraps one QImage; AddMasked copies it, clears the mask colour and
 * stores pieces that Image and Icon hand out by index. The list only appends, so an index once
 * returned keeps its image.
 */
#include "platform/vcl/Graphics.h"

#include <QPixmap>

EResNotFound::~EResNotFound() = default;

TColor ColorFromQRgb(QRgb Rgb) { return RGB(qRed(Rgb), qGreen(Rgb), qBlue(Rgb)); }

QRgb ColorToQRgb(TColor Color) { return qRgb(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF); }

// --- TBitmap ----------------------------------------------------------------------

void TBitmap::LoadFromResourceName(HINSTANCE Instance, const std::string& Name) {
    QImage image;
    if (!image.load(QString::fromStdString(ResourcePath(Instance, RT_BITMAP, Name)), "BMP"))
        throw EResNotFound(Format("Resource %s not found", {Name}));
    // Set only after a successful load, so a failed one leaves the old image in place.
    FImage = image;
}

TColor TBitmap::Pixel(int X, int Y) const {
    if (!FImage.valid(X, Y)) return -1;
    return ColorFromQRgb(FImage.pixel(X, Y));
}

// --- TCustomImageList ---------------------------------------------------------------

TCustomImageList::TCustomImageList(TComponent* Owner) : TComponent(Owner) {}

int TCustomImageList::AddMasked(const TBitmap* Image, TColor MaskColor) {
    if (!Image || Image->Empty()) return -1;
    QImage masked = Image->Image().convertToFormat(QImage::Format_ARGB32);
    // Alpha is left out of the comparison, so a pixel matches by colour alone.
    const QRgb mask = ColorToQRgb(MaskColor) & 0xFFFFFF;
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((line[x] & 0xFFFFFF) == mask) line[x] = 0;
    }
    // A strip several images wide becomes that many images, as on the platform.
    int first = Count();
    // With FWidth 16, a strip of 48 gives 3 pieces; one of 40 does not divide evenly, stays whole
    // and is scaled down.
    int pieces = masked.width() > FWidth && masked.width() % FWidth == 0 ? masked.width() / FWidth : 1;
    int pieceWidth = masked.width() / pieces;
    for (int i = 0; i < pieces; ++i) {
        QImage piece = masked.copy(i * pieceWidth, 0, pieceWidth, masked.height());
        if (piece.size() != QSize(FWidth, FHeight)) piece = piece.scaled(FWidth, FHeight);
        FImages.push_back(piece);
    }
    Changed(TChange::Items);
    return first;
}

QImage TCustomImageList::Image(int Index) const {
    if (Index < 0 || Index >= Count()) return QImage();
    return FImages[Index];
}

QIcon TCustomImageList::Icon(int Index) const {
    if (Index < 0 || Index >= Count()) return QIcon();
    return QIcon(QPixmap::fromImage(FImages[Index]));
}
