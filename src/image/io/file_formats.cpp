#include "image/io/file_formats.h"

#include <algorithm>
#include <mutex>

#include "platform/base/text.h"

namespace reelpost::image {
namespace {

enum Abilities { kReads = 1, kWrites = 2, kBoth = kReads | kWrites };

struct BuiltInFormat {
    TIOFileType id;
    const char* description;
    const char* extensions;
    Abilities abilities;
    TPreviewPages pages;
};

constexpr BuiltInFormat kBuiltInFormats[] = {
    {ioTIFF, "TIFF Bitmap", "TIF;TIFF;FAX;G3N;G3F;XIF", kBoth, {ppTIFF}},
    {ioGIF, "CompuServe Bitmap", "GIF", kBoth, {ppGIF}},
    {ioJPEG, "JPEG Bitmap", "JPG;JPEG;JPE;JIF", kBoth, {ppJPEG}},
    {ioPCX, "PaintBrush", "PCX", kBoth, {ppPCX}},
    {ioBMP, "Windows Bitmap", "BMP;DIB;RLE", kBoth, {ppBMP}},
    {ioICO, "Windows Icon", "ICO", kBoth},
    {ioCUR, "Windows Cursor", "CUR", kReads},
    {ioPNG, "Portable Network Graphics", "PNG", kBoth, {ppPNG}},
    {ioDICOM, "DICOM Bitmap", "DCM;DIC;DICOM", kReads},
    {ioWMF, "Windows Metafile", "WMF", kReads},
    {ioEMF, "Enhanced Windows Metafile", "EMF", kReads},
    {ioTGA, "Targa Bitmap", "TGA;TARGA;VDA;ICB;VST;PIX", kBoth, {ppTGA}},
    {ioPXM, "Portable Pixmap, GrayMap, BitMap", "PXM;PPM;PGM;PBM", kBoth},
    {ioWBMP, "Wireless Bitmap", "WBMP", kBoth},
    {ioJP2, "JPEG2000", "JP2", kBoth, {ppJ2000}},
    {ioJ2K, "JPEG2000 Code Stream", "J2K;JPC;J2C", kBoth, {ppJ2000}},
    {ioPS, "PostScript Level 2", "PS;EPS", kWrites},
    {ioPDF, "Adobe PDF", "PDF", kWrites},
    {ioDCX, "Multipage PCX", "DCX", kBoth},
    {ioCameraRAW, "Camera RAW", "CRW;CR2;NEF;RAW;PEF;RAF;X3F;BAY;ORF;SRF;MRW;DCR;SR2", kReads},
    {ioPSD, "Photoshop PSD", "PSD", kBoth},
    {ioIEV, "Vectorial objects", "IEV", kBoth},
    {ioLayers, "Layers", "LYR", kBoth},
    {ioLayersAndObjects, "Layers and objects", "ALL", kBoth},
};

FileFormatPtr MakeRecord(const BuiltInFormat& row) {
    FileFormat format{row.id, row.description, row.extensions, /*Internal=*/true, row.pages};
    const auto placeholder = [](auto&&...) { return false; };
    if (row.abilities & kReads) format.Read = placeholder;
    if (row.abilities & kWrites) format.Write = placeholder;
    format.Probe = placeholder;
    return std::make_shared<FileFormat>(std::move(format));
}

struct Registry {
    Registry() {
        for (const BuiltInFormat& row : kBuiltInFormats) formats.push_back(MakeRecord(row));
    }

    std::mutex mutex;
    std::vector<FileFormatPtr> formats;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

/// Runs `action` on the list, under its lock.
template <typename Action>
auto WithFormats(Action action) {
    const std::lock_guard lock(TheRegistry().mutex);
    return action(TheRegistry().formats);
}

template <typename Predicate>
FileFormatPtr FindFormat(Predicate matches) {
    return WithFormats([&](auto& formats) {
        const auto found = std::find_if(formats.begin(), formats.end(), matches);
        return found == formats.end() ? nullptr : *found;
    });
}

}  // namespace

std::vector<FileFormatPtr> FileFormatRegistry() {
    return WithFormats([](auto& formats) { return formats; });
}

int AddFileFormat(FileFormat format) {
    return WithFormats([&](auto& formats) {
        formats.push_back(std::make_shared<FileFormat>(std::move(format)));
        return std::ssize(formats) - 1;
    });
}

void RemoveFileFormat(TIOFileType id) {
    const FileFormatPtr format = FindFileFormatById(id);
    WithFormats([&](auto& formats) { std::erase(formats, format); });
}

FileFormatPtr FindFileFormatById(TIOFileType id) {
    return FindFormat([&](const FileFormatPtr& format) { return format->Id == id; });
}

FileFormatPtr FindFileFormatByExtension(std::u16string_view extension) {
    return FindFormat([&](const FileFormatPtr& format) { return ListsExtension(format->Extensions, extension); });
}

TIOFileType FormatIdByExtension(std::u16string_view extension) {
    const FileFormatPtr format = FindFileFormatByExtension(extension);
    return format ? format->Id : ioUnknown;
}

int GetFileFormatExtensionCount(TIOFileType id) {
    int count = 0;
    while (!GetFileFormatExtension(id, count).empty()) ++count;
    return count;
}

std::string GetFileFormatExtension(TIOFileType id, int index) {
    const FileFormatPtr format = FindFileFormatById(id);
    if (!format) return {};
    const auto extensions = Split(format->Extensions, ';');
    return index >= 0 && index < std::ssize(extensions) ? std::string(extensions[index]) : "";
}

bool ListsExtension(std::string_view extensions, std::u16string_view extension) {
    if (extension.starts_with(u'.')) extension.remove_prefix(1);
    if (extension.empty()) return false;
    const std::string wanted = ToUtf8(extension);
    return std::ranges::any_of(Split(extensions, ';'), [&](auto listed) { return SameText(listed, wanted); });
}

std::u16string_view ExtensionOf(std::u16string_view file_name) {
    const size_t mark = file_name.find_last_of(u"./");
    return mark != file_name.npos && file_name[mark] == u'.' ? file_name.substr(mark) : std::u16string_view();
}

}  // namespace reelpost::image
