#pragma once

#include <QImage>

#include "platform/graphics/bitmap.h"

namespace reelpost::app {

/// A PNG picture, for the windows' artwork.
class TGPPNGImage : public TGraphic {
public:
    /// Lets pictures find the class by its name and by the extension "PNG".
    static void Register();

    /// From a bitmap or another PNG picture.
    void Assign(const TPersistent& source) override;
    void AssignFromGraphic(const TBitmap& source);
    TBitmap ToBitmap() const;

    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }

    void Draw(TCanvas& canvas, const TRect& rect) const override;
    void DrawToDCRect(TCanvas& canvas, const TRect& target, const TRect& source) const;

    /// Also reads a BMP file. Anything that cannot be decoded gives an empty picture.
    void LoadFromStream(TStream& stream) override;
    /// An empty picture writes nothing.
    void SaveToStream(TStream& stream) const override;

protected:
    void AssignTo(TPersistent& target) const override;

private:
    void SetImage(QImage image);

    QImage image_;
};

}  // namespace reelpost::app
