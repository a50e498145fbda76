#include "image/io/detection.h"

#include "image/codecs/camera_raw/camera_raw.h"
#include "image/codecs/dicom/dicom.h"
#include "image/codecs/ico/ico.h"
#include "image/codecs/jpeg/jpeg.h"
#include "image/codecs/jpeg2000/jpeg2000.h"
#include "image/codecs/metafile/metafile_probes.h"
#include "image/codecs/pcx/pcx.h"
#include "image/codecs/png/png.h"
#include "image/codecs/psd/psd.h"
#include "image/codecs/pxm/pxm.h"
#include "image/codecs/targa/targa.h"
#include "image/codecs/tiff/tiff.h"
#include "image/core/streams/buffered_read_stream.h"
#include "image/core/streams/wide_file_stream.h"
#include "image/io/file_formats.h"
#include "image/io/layers_host.h"
#include "platform/base/text.h"

namespace reelpost::image {
namespace {

using namespace std::string_view_literals;

/// Up to twelve bytes from the stream's position.
std::string Head(TStream& stream) {
    const PositionRestorer restorer(stream);
    std::string head(12, '\0');
    head.resize(stream.Read(head.data(), head.size()));
    return head;
}

bool HasPCXHeader(TStream& stream) {
    const std::string head = Head(stream);
    return head.size() >= 2 && head[0] == 10 && static_cast<uint8_t>(head[1]) <= 5;
}

struct ContentTest {
    TIOFileType id;
    /// The whole stream must be longer than this.
    int size_above;
    std::string_view signature;
    bool (*probe)(TStream&) = nullptr;
    /// What is known by bytes at its start goes before what is found further in or by its fields alone, since another
    /// format's header can hold those: a document's thumbnail is a whole JPEG.
    bool known_by_start = true;
};

constexpr std::string_view kJpegStart = "\xFF\xD8\xFF";

// The first that holds decides, among the tests of a file's start and then among the others.
constexpr ContentTest kContentTests[] = {
    {ioJPEG, 12, "JFIF\0"sv},
    {ioGIF, 13, "GIF"},
    {ioPCX, 12, "PCX2\0"sv},
    {ioPCX, 4, "PCX\0"sv},
    {ioBMP, 14, "BM"},
    {ioPCX, 128, "", HasPCXHeader},
    {ioTIFF, 12, "TIFF\0"sv},
    {ioTIFF, 8, "", [](TStream& stream) { return IsTIFFStream(stream) && !IsCameraRAWTIFF(stream); }},
    {ioPNG, 8, "", IsPNGStream},
    {ioDICOM, 0, "", IsDICOMStream, /*known_by_start=*/false},
    {ioICO, 0, "", IsICOStream},
    {ioCUR, 0, "", IsCURStream},
    {ioTGA, 0, "", IsTGAStream, /*known_by_start=*/false},
    {ioPXM, 0, "", IsPXMStream},
    {ioJPEG, 0, kJpegStart},
    {ioJPEG, 0, "", [](TStream& stream) { return FindJpegSOI(stream) >= 0; }, /*known_by_start=*/false},
    {ioJP2, 0, "", IsJP2Stream},
    {ioJ2K, 0, "", IsJ2KStream},
    {ioAVI, 0, "", IsAVIStream},
    {ioDCX, 0, "", IsDCXStream},
    {ioWMF, 0, "", IsWMFStream},
    {ioEMF, 0, "", IsEMFStream},
    {ioPSD, 0, "", IsPSDStream},
    {ioLayers, 0, "", IsLayersStream},
};

TIOFileType Detect(TStream& source) {
    // Probes read a byte at a time, and some read on over bytes that cannot be theirs.
    TRasterBufferedReadStream stream(source, /*relative=*/false);
    const int64_t size = stream.Size();
    const std::string head = Head(stream);
    for (const bool by_start : {true, false}) {
        for (const ContentTest& test : kContentTests) {
            if (test.known_by_start != by_start) continue;
            const PositionRestorer restorer(stream);
            if (size > test.size_above && head.starts_with(test.signature) && (!test.probe || test.probe(stream)))
                return test.id;
        }
    }
    for (const FileFormatPtr& format : FileFormatRegistry()) {
        if (!format->Probe) continue;
        const PositionRestorer restorer(stream);
        if (format->Probe(stream, format->Id)) return format->Id;
    }
    // Last, since it reads more than a header, and some cameras' files are known by their size alone.
    const PositionRestorer restorer(stream);
    return IsCameraRAWStream(stream) ? ioCameraRAW : ioUnknown;
}

TIOFileType DetectContent(std::u16string_view file_name) try {
    TRasterWideFileStream file(file_name, fmOpenRead);
    return DetectStreamFormat(file);
} catch (const EStreamError&) {
    return ioUnknown;
}

}  // namespace

TIOFileType DetectStreamFormat(TStream& stream) try {
    const PositionRestorer restorer(stream);
    return Detect(stream);
} catch (const std::exception&) {
    return ioUnknown;
}

TIOFileType DetectFileFormat(std::u16string_view file_name, bool check_extension) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(ToUtf8(file_name), error)) return ioUnknown;

    const TIOFileType content = DetectContent(file_name);
    const FileFormatPtr named = FindFileFormatByExtension(ExtensionOf(file_name));
    // Most cameras' raw files are shaped like TIFF.
    if (named && named->Id == ioCameraRAW && content == ioTIFF) return ioCameraRAW;
    if (named && !named->Internal) return named->Id;
    if (!check_extension) return content;
    return named && (content == named->Id || content == ioICO || content == ioCUR) ? named->Id : ioUnknown;
}

bool IsAVIStream(TStream& stream) {
    const std::string head = Head(stream);
    return head.size() == 12 && head.starts_with("RIFF") && head.ends_with("AVI ");
}

}  // namespace reelpost::image
