#pragma once

#include <filesystem>
#include <functional>

#include "movie/flash_object.h"
#include "movie/media/bmp_reader.h"
#include "swf/tag.h"

namespace reelpost::movie {

class TFlashImage;

/// Loads pictures of the formats that images do not read themselves.
using LoadImageHookProc = std::function<void(TFlashImage& image, const std::string& file_name)>;
/// Unset by default.
extern LoadImageHookProc LoadImageHook;

/// A bitmap character from a JPEG or BMP picture, optionally with an alpha channel. JPEG data goes into the movie
/// as it is; every other picture is written as zlib-compressed lossless pixels.
class TFlashImage : public TFlashIDObject {
public:
    enum DataKind : uint8_t {
        dkNone,
        dkMemory,
        dkLossless,
        dkJpegFile,      ///< Read from the file when the tag is written.
        dkJpegBaseline,  ///< Made in memory from a progressive file.
        dkJpegStream,    ///< The file, open as the data stream.
    };
    enum LosslessFormat : uint8_t { lfNone = 0, lfAlpha32 = 1, lfColorMapped = 3, lf15Bit = 4, lf24Bit = 5 };

    explicit TFlashImage(TFlashMovie* movie, const std::string& file_name = {});

    void Assign(const TBasedSWFObject& source) override;
    int MinVersion() const override { return has_alpha_ ? 3 : 2; }
    void WriteToStream(swf::TBitsEngine& engine) override;
    /// "File" is taken as it stands, not resolved against the description's folder.
    void ReadFromXML(const XmlNode& node, swf::TXMLReadWriteSettings& settings) override;

    void LoadFromFile(const std::string& file_name);
    /// BMP data.
    void LoadFromStream(TStream& stream);
    void LoadFromBitmap(const TBMPReader& bitmap);
    /// A platform bitmap.
    void LoadFromHandle(const TBitmap& bitmap);

    void LoadAlphaFromFile(const std::string& file_name);
    void LoadAlphaFromStream(TStream& stream);
    /// Takes an alpha channel from an 8-bit or 4-bit bitmap of the image's size, or from a 32-bit one's alpha bytes.
    void SetAlphaFromBitmap(const TBMPReader& bitmap);
    /// `color` is red in the low byte and alpha in the high byte; only colour-mapped images have such colours.
    void SetAlphaColor(uint32_t color);
    void SetAlphaIndex(int index, uint8_t alpha);

    bool ConvertProgressive() const { return convert_progressive_; }
    void SetConvertProgressive(bool convert);
    TStream& GetDataStream();
    void SetDataStream(std::unique_ptr<TStream> stream);
    TMemoryStream& GetAlphaStream();
    TBMPReader& GetBitmap();

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsJpeg() const { return jpeg_; }
    bool HasAlpha() const { return has_alpha_; }
    DataKind Kind() const { return data_kind_; }
    LosslessFormat Format() const { return lossless_format_; }
    int ColorCount() const { return color_count_; }
    const std::string& FileName() const { return file_name_; }

    /// Builds the compressed pixels of a lossless image.
    void MakeLosslessData();
    /// Builds the compressed pixels of a lossless image, when they are not built yet, and frees its picture: an image
    /// that nothing changes any more needs only them to be written. `GetBitmap` unpacks the picture again.
    void FreeBitmap();
    void WriteImageData(swf::TSWFDataObject& tag, swf::TBitsEngine& engine);
    void WriteAlphaData(swf::TSWFDataObject& tag, swf::TBitsEngine& engine);

private:
    void LoadJpeg(const std::string& file_name);
    void TakeBitmapInfo();
    Bytes LosslessPixels() const;
    /// The picture that the compressed pixels of a lossless image hold.
    void UnpackLosslessPixels();
    /// Whether the image has a picture, unpacking one that was freed.
    bool HasPicture();
    Bytes JpegBytes();

    std::unique_ptr<TMemoryStream> alpha_;
    bool jpeg_ = false;
    std::unique_ptr<TBMPReader> bitmap_;
    /// Whether the rows of the picture that was freed ran from the bottom up, as they come back.
    bool freed_bottom_up_ = false;
    int color_count_ = 0;
    bool convert_progressive_ = true;
    std::unique_ptr<TStream> data_;
    DataKind data_kind_ = dkNone;
    std::string file_name_;
    bool has_alpha_ = false;
    /// An alpha channel given by the caller, which holds whatever the movie thinks of 32-bit pixels.
    bool explicit_alpha_ = false;
    uint16_t height_ = 0, width_ = 0;
    /// Wider than 16 bits: the padded rows of the widest pictures need one more.
    int row_width_ = 0;
    LosslessFormat lossless_format_ = lfNone;
};

}  // namespace reelpost::movie
