#pragma once

#include <vector>

#include "platform/base/bytes.h"
#include "platform/graphics/graphic.h"

namespace reelpost::inline platform {

/// The fields of an enhanced metafile's header record that players use.
struct EmfHeader {
    /// Inclusive, in device pixels of the recording.
    TRect Bounds;
    /// Inclusive, in hundredths of a millimetre.
    TRect Frame;
    uint32_t Bytes = 0;
    uint32_t Records = 0;
    /// The object table's size, its unused entry 0 included.
    uint16_t Handles = 0;
    /// The reference device, in pixels and in millimetres.
    TSize Device;
    TSize Millimeters;
    std::u16string Description;
};

/// An enhanced metafile, or an old-style one held both as it was read and converted to enhanced records.
/// Loading checks every record's size, so that a player may walk the records without further bounds checks.
class TMetafile : public TGraphic {
public:
    TMetafile() = default;
    /// Takes the bytes of an enhanced metafile; throws `EInvalidGraphic` when they are not one.
    explicit TMetafile(Bytes emf);

    void Assign(const TPersistent& source) override;

    /// In pixels at 96 dots per inch, from the frame.
    int Width() const override;
    int Height() const override;
    /// In hundredths of a millimetre.
    int MMWidth() const;
    int MMHeight() const;
    bool Empty() const override { return offsets_.empty(); }

    /// False for an old-style metafile, which then saves as it was loaded.
    bool Enhanced() const { return enhanced_; }
    void SetEnhanced(bool enhanced) { enhanced_ = enhanced || wmf_.empty(); }

    const EmfHeader& Header() const { return header_; }
    /// The enhanced records, header first and end-of-file record last.
    ByteSpan Data() const { return emf_; }
    size_t RecordCount() const { return offsets_.size(); }
    /// Type, size and parameters.
    ByteSpan Record(size_t index) const;

    /// Plays the metafile into the canvas's bitmap, fitting its frame to `rect`.
    void Draw(TCanvas& canvas, const TRect& rect) const override;

    /// Enhanced, placeable old-style or plain old-style metafiles.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;

private:
    void Adopt(Bytes emf);

    Bytes emf_;
    Bytes wmf_;
    bool enhanced_ = true;
    EmfHeader header_;
    /// Where each record starts in `emf_`.
    std::vector<size_t> offsets_;
};

/// Reads an enhanced metafile's header record; throws `EInvalidGraphic` when it is not one.
EmfHeader ReadEmfHeader(ByteSpan record);
/// Where each record of enhanced metafile bytes starts, up to the end-of-file record, checking each size; throws
/// `EInvalidGraphic`.
std::vector<size_t> SplitEmfRecords(ByteSpan emf);

}  // namespace reelpost::inline platform
