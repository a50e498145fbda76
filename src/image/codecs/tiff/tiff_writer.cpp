#include "image/codecs/common/codec_streams.h"
#include "image/codecs/tiff/exif_tags.h"
#include "image/codecs/tiff/tiff.h"
#include "image/codecs/tiff/tiff_page_encoder.h"

namespace reelpost::image {
namespace {

/// Where a new directory goes in the chain. The link is changed last, so that a failure leaves the file's pages whole.
struct ChainPlace {
    int64_t link_position;
    uint32_t next_directory;
    int page_count;
};

ChainPlace BeginFile(TStream& stream) {
    stream.WriteText({"II*\0", 4});
    const ChainPlace place{stream.Position(), 0, 1};
    stream.WriteValue<uint32_t>(0);
    return place;
}

std::optional<ChainPlace> BeginInsertion(TStream& stream, int index) {
    const auto file = TIFFFile::Open(stream, 0);
    if (!file || file->Order != std::endian::little) return {};
    ChainPlace place{stream.Position() - 4, 0, 0};
    const std::vector<TIFFChainLink> chain = WalkTIFFChain(*file, file->FirstDirectory);
    if (chain.empty() ? file->FirstDirectory != 0 : file->BytesFrom(chain.back().NextField) < 4) return {};
    const size_t before = std::clamp<int64_t>(index, 0, chain.size());
    if (before > 0) place.link_position = chain[before - 1].NextField;
    if (before < chain.size()) place.next_directory = chain[before].Directory;
    place.page_count = chain.size() + 1;
    stream.Seek(0, soEnd);
    return place;
}

void AddDescription(TIFFEntryList& entries, const TIOParamsVals& params) {
    if (params.EXIFHasEXIFData) return WriteTIFFExifTags(entries, params);
    entries.AddTIFFAscii(tiff_tag::ImageDescription, params.TIFFImageDescription);
    entries.AddTIFFRational(tiff_tag::XResolution, {params.DpiX, 1});
    entries.AddTIFFRational(tiff_tag::YResolution, {params.DpiY, 1});
    entries.AddTIFFShort(tiff_tag::ResolutionUnit, kTIFFPerInch);
}

void AddColorMap(TIFFEntryList& entries, std::span<const TRGB> palette) {
    std::vector<uint16_t> levels;
    for (const auto channel : {&TRGB::R, &TRGB::G, &TRGB::B}) {
        for (const TRGB& color : palette) levels.push_back(color.*channel * 257);
    }
    entries.AddTIFFShorts(tiff_tag::ColorMap, levels);
}

void AddFaxOptions(TIFFEntryList& entries, const TTIFFWriteVars& vars, const TTIFFParams& params) {
    entries.AddTIFFShort(tiff_tag::FillOrder, params.TIFFFillOrder == kTIFFLowBitFirst ? kTIFFLowBitFirst : 1);
    entries.AddTIFFShort(tiff_tag::PlanarConfig, 1);
    entries.AddTIFFShort(tiff_tag::CleanFaxData, 0);
    if (vars.Compression == TIFFCoding::ModifiedHuffman) return;
    entries.AddTIFFLong(tiff_tag::T4Options, vars.TwoDimensional);
    entries.AddTIFFLong(tiff_tag::T6Options, 0);
}

void AddLayout(TIFFEntryList& entries, const TIFFSource& source, const TTIFFParams& params) {
    const TTIFFWriteVars& vars = source.Vars();
    entries.AddTIFFLong(tiff_tag::NewSubfileType, 0);
    entries.AddTIFFLong(tiff_tag::ImageWidth, source.Image().Width());
    entries.AddTIFFLong(tiff_tag::ImageLength, source.Image().Height());
    entries.AddTIFFShorts(tiff_tag::BitsPerSample, std::vector<uint16_t>(vars.SamplesPerPixel, vars.BitsPerSample));
    entries.AddTIFFShort(tiff_tag::SamplesPerPixel, vars.SamplesPerPixel);
    entries.AddTIFFShort(tiff_tag::Compression, uint16_t(vars.Compression));
    entries.AddTIFFShort(tiff_tag::Photometric, uint16_t(vars.Photometric));
    if (vars.Alpha) entries.AddTIFFShort(tiff_tag::ExtraSamples, kTIFFStraightAlpha);
    if (vars.Predictor) entries.AddTIFFShort(tiff_tag::Predictor, kTIFFHorizontalPredictor);
    if (vars.Photometric == TIFFColors::Palette) AddColorMap(entries, source.Palette());
    if (IsFax(vars.Compression)) AddFaxOptions(entries, vars, params);
}

void AddPlaceInDocument(TIFFEntryList& entries, const TTIFFParams& params) {
    const auto add_position = [&](uint16_t tag, int position) {
        constexpr int kScale = 10000;
        const int scale = std::in_range<int32_t>(int64_t{position} * kScale) ? kScale : 1;
        if (position != 0) entries.AddTIFFRational(tag, {position * scale, scale});
    };
    add_position(tiff_tag::XPosition, params.TIFFXPos);
    add_position(tiff_tag::YPosition, params.TIFFYPos);
    entries.AddTIFFAscii(tiff_tag::DocumentName, params.TIFFDocumentName);
    entries.AddTIFFAscii(tiff_tag::PageName, params.TIFFPageName);
    if (params.TIFFPageNumber >= 0 || params.TIFFPageCount >= 0)
        entries.AddTIFFShorts(tiff_tag::PageNumber,
                              std::array{uint16_t(params.TIFFPageNumber), uint16_t(params.TIFFPageCount)});
}

void AddMetadata(TIFFEntryList& entries, const TIOParamsVals& params) {
    entries.AddUnlessEmpty(tiff_tag::IPTC, ttLong, params.IPTCInfo.SaveToBuffer(/*photoshop_header=*/false));
    entries.AddUnlessEmpty(tiff_tag::XMP, ttByte, AsBytes(params.XMPPacket));
    if (params.ImagingAnnot)
        entries.AddUnlessEmpty(tiff_tag::Annotations, ttByte, params.ImagingAnnot->WriteToTagData());
    const auto& profile = params.ImageICCProfile;
    if (profile && profile->HasProfile() && !profile->Applied)
        entries.AddUnlessEmpty(tiff_tag::ICCProfile, ttUndefined, profile->ProfileBytes());
}

/// Old-style JPEG is long deprecated, and other readers refuse a page in it. EXIF keeps it for thumbnails.
TTIFFCompression PageCompression(TTIFFCompression asked, bool exif_thumbnail) {
    if (exif_thumbnail) return tcOldJPEG;
    return asked == tcOldJPEG ? tcJPEG : asked;
}

void WritePage(TStream& stream, const ChainPlace& place, const TRasterBitmap* bitmap, TIOParamsVals& params,
               TProgressRecord& progress, bool exif_thumbnail) {
    TIFFEntryList entries(stream);
    AddDescription(entries, params);
    if (bitmap) {
        params.TIFFCompression = PageCompression(params.TIFFCompression, exif_thumbnail);
        TIFFSource source(*bitmap, params);
        AddLayout(entries, source, params);
        WriteTIFFPage(source, entries, params, progress);
        if (progress.Aborted()) return;
        AddPlaceInDocument(entries, params);
        AddMetadata(entries, params);
    }
    const uint32_t directory = entries.WriteDirectory(place.next_directory);
    if (progress.Aborted()) return;
    const PositionRestorer restorer(stream);
    stream.SetPosition(place.link_position);
    stream.WriteValue<uint32_t>(directory);
}

}  // namespace

int WriteTIFFStream(TStream& stream, const TRasterBitmap* bitmap, TIOParamsVals& params, TProgressRecord& progress,
                    TIFFWriteMode mode) {
    AbortOnShortWrite out(stream, *progress.Aborting);
    std::optional<ChainPlace> place;
    if (!bitmap || !bitmap->HasNoImage())
        place = mode == TIFFWriteMode::NewFile ? BeginFile(out) : BeginInsertion(out, params.TIFFImageIndex);
    if (!place) {
        progress.Abort();
        return 0;
    }
    try {
        WritePage(out, *place, bitmap, params, progress, mode == TIFFWriteMode::InsertExifThumbnail);
    } catch (const EWriteError&) {
        progress.Abort();
    }
    return place->page_count;
}

}  // namespace reelpost::image
