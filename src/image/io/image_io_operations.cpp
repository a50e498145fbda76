// The component's loads and saves: choosing the format, and the steps that all formats share.

#include "image/core/streams/buffered_read_stream.h"
#include "image/core/streams/mem_stream.h"
#include "image/core/streams/wide_file_stream.h"
#include "image/core/support/url_scheme.h"
#include "image/io/detection.h"
#include "image/io/formats/format_driver.h"
#include "image/io/image_io.h"
#include "image/io/layers_host.h"
#include "image/io/resolution.h"
#include "image/io/vector_host.h"
#include "platform/base/atomic_file.h"
#include "platform/base/scope_exit.h"

namespace reelpost::image {
namespace {

constexpr int kHandedToWorker = -1;

/// The record if its own routines handle the format; null for a built-in format.
FileFormatPtr IfAdded(const FileFormatPtr& format) { return format && !format->Internal ? format : nullptr; }

bool CanRead(TIOFileType id, const FileFormatPtr& added) {
    const FormatDriver* driver = FindDriver(id);
    return added ? added->Read != nullptr : driver && driver->load;
}

bool CanWrite(TIOFileType id, const FileFormatPtr& added) {
    const FormatDriver* driver = FindDriver(id);
    return added ? added->Write != nullptr : driver && driver->save;
}

/// A layers file goes to a view that holds layers, on the caller's thread and without a finish report. As with the
/// other readers, a damaged file only sets the flag.
void LoadLayers(TImageIO& io, TStream& stream, const std::u16string& file_name) {
    io.SetAbortFlag(false);
    io.FormatParams().FileName = file_name;
    io.FormatParams().FileType = ioLayers;
    auto* host = dynamic_cast<LayersHost*>(io.AttachedView());
    try {
        if (!host || !host->LoadLayersFromStream(stream)) io.SetAbortFlag(true);
    } catch (const std::exception&) {
        io.SetAbortFlag(true);
    }
}

/// Vector objects, alone or after layers, go to a view that holds them, as layers files do. The image of a
/// vector-objects file becomes a transparent white page that the objects just cover.
void LoadVectors(TImageIO& io, TStream& stream, const std::u16string& file_name, TIOFileType id) {
    io.SetAbortFlag(false);
    io.FormatParams().FileName = file_name;
    io.FormatParams().FileType = id;
    auto* host = dynamic_cast<VectorHost*>(io.AttachedView());
    try {
        const bool loaded = host && (id == ioIEV ? host->LoadFromStreamIEV(stream) : host->LoadFromStreamAll(stream));
        if (!loaded) return io.SetAbortFlag(true);
        TRasterBitmap* image = io.TargetBitmap();
        if (id != ioIEV || file_name.empty() || !image) return;
        const TRect extent = host->GetObjectsExtent();
        image->ResizeCanvas(std::max(extent.Right, 1), std::max(extent.Bottom, 1), double(clWhite), 255, rhLeft, rvTop);
        image->FillWithValue(double(clWhite));
        image->GetAlphaChannel()->FillWithValue(0);
        image->GetAlphaChannel()->Full = false;
        io.UpdateView();
    } catch (const std::exception&) {
        io.SetAbortFlag(true);
    }
}

bool IsVectorFormat(TIOFileType id) { return id == ioIEV || id == ioLayersAndObjects; }

}  // namespace

void TImageIO::Perform(const std::function<void()>& work) {
    const ScopeExit finish([&] { DoFinishWork(); });
    ClearAbortFlag();
    try {
        MakeConsistentBitmap() ? work() : SetAbortFlag(true);
    } catch (...) {
        SetAbortFlag(true);
        throw;
    }
}

void TImageIO::Fail() {
    SetAbortFlag(true);
    DoFinishWork();
}

ImageJob TImageIO::MakeJob(TStream& stream, TRasterBitmap& bitmap, bool is_file) {
    TProgressRecord progress{
        .OnProgress = [this](TComponent*, int percent) { DoProgress(percent); }, .Sender = this, .Aborting = aborting_};
    return {stream, bitmap, params_, std::move(progress), is_file, StreamHeaders && !is_file, Background()};
}

// Loading.

void TImageIO::LoadFromFile(const std::u16string& file_name) {
    if (!target_) return Fail();
    if (file_name.empty()) return;
    if (GetURLScheme(file_name) != usNone) return LoadFromURL(file_name);
    if (LowerCase(ExtensionOf(file_name)) == u".avi") return LoadAVIFile(file_name);
    const FileFormatPtr format = FindFileFormatByExtension(ExtensionOf(file_name));
    if (!format) return Fail();
    if (format->Internal) {
        LoadFile(file_name, format->Id);
        return;
    }
    // Here a foreign reader's exception only sets the flag.
    FileFormat contained = *format;
    if (format->Read) {
        contained.Read = [format](TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params,
                                  TProgressRecord& progress, bool params_only) {
            try {
                format->Read(stream, bitmap, params, progress, params_only);
            } catch (const std::exception&) {
                progress.Abort();
            }
        };
    }
    LoadFile(file_name, format->Id, std::make_shared<FileFormat>(std::move(contained)));
}

void TImageIO::LoadFromFileAuto(const std::u16string& file_name) {
    const TIOFileType id = DetectFileFormat(file_name);
    id == ioUnknown ? LoadFromFile(file_name) : LoadFromFileFormat(file_name, id);
}

void TImageIO::LoadFromFileFormat(const std::u16string& file_name, TIOFileType id) {
    // Frames of video have no reader in the registry, and are read by frame.
    if (id == ioAVI) return LoadAVIFile(file_name);
    const FileFormatPtr format = FindFileFormatById(id);
    if (!format) return Fail();
    // A format that is only ever written leaves the choice to the extension.
    if (format->Internal && !format->Read) return LoadFromFile(file_name);
    LoadFile(file_name, id, IfAdded(format));
}

void TImageIO::LoadFromStream(TStream& stream) {
    const FileFormatPtr format = FindFileFormatById(DetectStreamFormat(stream));
    if (!format) return Fail();
    LoadStream(stream, format->Id, IfAdded(format));
}

void TImageIO::LoadFromStreamFormat(TStream& stream, TIOFileType id) {
    if (id == ioUnknown) return LoadFromStream(stream);
    const FileFormatPtr format = FindFileFormatById(id);
    if (!format) return Fail();
    LoadStream(stream, id, IfAdded(format));
}

void TImageIO::LoadFromBuffer(ByteSpan buffer, TIOFileType id) {
    if (HandToWorker([=, this] { TImageIO::LoadFromBuffer(buffer, id); })) return;
    TRasterMemStream stream(buffer);
    id == ioUnknown ? LoadFromStream(stream) : LoadFromStreamFormat(stream, id);
}

int TImageIO::LoadFile(const std::u16string& file_name, TIOFileType id, const FileFormatPtr& added) {
    if ((id == ioWMF || id == ioEMF) && !added) {
        // A metafile keeps its own size, and what it leaves undrawn stays clear.
        ImportMetafileFromFile(file_name, -1, -1, /*with_alpha=*/true);
        return 0;
    }
    if (id == ioLayers && !added) {
        TRasterWideFileStream file(file_name, fmOpenRead | fmShareDenyWrite);
        LoadLayers(*this, file, file_name);
        return 0;
    }
    if (IsVectorFormat(id) && !added) {
        TRasterWideFileStream file(file_name, fmOpenRead | fmShareDenyWrite);
        LoadVectors(*this, file, file_name, id);
        return 0;
    }
    if (HandToWorker([=, this] { LoadFile(file_name, id, added); })) return kHandedToWorker;
    int image_count = 0;
    Perform([&] {
        if (!CanRead(id, added)) return SetAbortFlag(true);
        TRasterWideFileStream file(file_name, fmOpenRead);
        TRasterBufferedReadStream stream(file, /*relative=*/false);
        image_count = Read(stream, file_name, id, added);
    });
    return image_count;
}

int TImageIO::LoadStream(TStream& stream, TIOFileType id, const FileFormatPtr& added) {
    if (id == ioLayers && !added) {
        LoadLayers(*this, stream, {});
        return 0;
    }
    if (IsVectorFormat(id) && !added) {
        LoadVectors(*this, stream, {}, id);
        return 0;
    }
    if (HandToWorker([=, this, &stream] { LoadStream(stream, id, added); })) return kHandedToWorker;
    int image_count = 0;
    Perform([&] {
        if (!CanRead(id, added)) return SetAbortFlag(true);
        image_count = Read(stream, {}, id, added);
    });
    return image_count;
}

int TImageIO::Read(TStream& stream, const std::u16string& file_name, TIOFileType id, const FileFormatPtr& added) {
    // The name may be the one in `params_`.
    const std::u16string name = file_name;
    params_.ResetInfo();
    params_.FileName = name;
    params_.FileType = id;
    // The view may draw its image at any moment of a load on a worker, which therefore reads into an image of its
    // own, starting from a copy since a reader may leave pixels as they were, and hands it to the view's thread.
    std::optional<TRasterBitmap> own;
    if (view_ && IsInsideAsyncThreads()) own.emplace(*target_);
    TRasterBitmap& bitmap = own ? *own : *target_;
    bitmap.RemoveAlphaChannel();

    ImageJob job = MakeJob(stream, bitmap, !name.empty());
    const FormatDriver* driver = added ? nullptr : FindDriver(id);
    std::optional<std::vector<TPSDLayer>> layers;
    if (driver && dynamic_cast<LayersHost*>(view_)) {
        job.place_layers = [this, &layers, on_worker = own.has_value()](std::vector<TPSDLayer> read) {
            on_worker ? void(layers = std::move(read)) : PlaceInView(std::nullopt, std::move(read));
        };
    }
    if (driver) {
        driver->load(job);
        FixDPI();
    } else {
        added->Read(stream, bitmap, params_, job.progress, false);
    }
    SetBackground(job.background);
    if (AutoAdjustDPI && !AbortFlag()) image::AdjustDPI(bitmap, params_, FilteredAdjustDPI);
    if (!driver || (driver->sets_view_dpi && (job.is_file || driver->stream_loads_set_view_dpi)))
        TellView([x = params_.DpiX, y = params_.DpiY](AttachableView& view) { view.SetDpi(x, y); });
    own ? PlaceInView(std::move(own), std::move(layers)) : UpdateView();
    return job.image_count;
}

void TImageIO::PlaceInView(std::optional<TRasterBitmap> image, std::optional<std::vector<TPSDLayer>> layers) {
    struct Loaded {
        std::optional<TRasterBitmap> image;
        std::optional<std::vector<TPSDLayer>> layers;
    };
    auto loaded = std::make_shared<Loaded>(Loaded{std::move(image), std::move(layers)});
    const bool replace = params_.PSDReplaceLayers;
    const int width = params_.Width, height = params_.Height;
    TellView([this, loaded, replace, width, height](AttachableView& view) {
        // The layers about to go may still be the target of the load's last steps on a worker, which never waits for
        // this thread.
        workers_.Wait();
        if (loaded->image) loaded->image->MoveContentTo(*target_);
        if (auto* host = dynamic_cast<LayersHost*>(&view); host && loaded->layers)
            host->PlaceDocumentLayers(std::move(*loaded->layers), replace, width, height);
        if (loaded->image) UpdateView();
    });
}

// Parameters alone.

void TImageIO::ParamsFromFile(const std::u16string& file_name) {
    ParamsFromFileFormat(file_name, DetectFileFormat(file_name, /*check_extension=*/true));
}

void TImageIO::ParamsFromStream(TStream& stream) { ParamsFromStreamFormat(stream, DetectStreamFormat(stream)); }

void TImageIO::ParamsFromFileFormat(const std::u16string& file_name, TIOFileType id) {
    const std::u16string name = file_name;
    std::optional<TRasterWideFileStream> file;
    std::optional<TRasterBufferedReadStream> stream;
    ReadParams(id, [&]() -> TStream& { return stream.emplace(file.emplace(name, fmOpenRead), /*relative=*/false); });
    params_.FileName = name;
    DoFinishWork();
}

void TImageIO::ParamsFromStreamFormat(TStream& stream, TIOFileType id) {
    ReadParams(id, [&]() -> TStream& { return stream; });
    DoFinishWork();
}

void TImageIO::ReadParams(TIOFileType id, const std::function<TStream&()>& open) {
    ClearAbortFlag();
    params_.ResetInfo();
    params_.FileType = id;
    try {
        TRasterBitmap unused;
        ImageJob job{open(), unused, params_, {.Aborting = aborting_}};
        const FileFormatPtr added = IfAdded(FindFileFormatById(id));
        if (const FormatDriver* driver = FindDriver(id); driver && driver->read_params)
            driver->read_params(job);
        else if (added && added->Read)
            added->Read(job.stream, unused, params_, job.progress, true);
        else
            SetAbortFlag(true);
    } catch (const std::exception&) {
        SetAbortFlag(true);
    }
    if (AbortFlag()) params_.FileType = ioUnknown;
}

// Saving.

void TImageIO::SaveToFile(const std::u16string& file_name) {
    if (file_name.empty()) return;
    const std::u16string_view extension = ExtensionOf(file_name);
    if (const FormatDriver* driver = FindDriverForSaving(extension)) return SaveFile(file_name, driver->id);
    const FileFormatPtr format = FindFileFormatByExtension(extension);
    format && format->Write ? SaveFile(file_name, format->Id, IfAdded(format)) : SetAbortFlag(true);
}

void TImageIO::SaveToStream(TStream& stream, TIOFileType id) {
    if (CanWrite(id, nullptr)) return SaveStream(stream, id);
    const FileFormatPtr format = FindFileFormatById(id);
    format && format->Write ? SaveStream(stream, id, IfAdded(format)) : SetAbortFlag(true);
}

std::shared_ptr<const DocumentLayers> TImageIO::ViewLayersToSave(TIOFileType id, const FileFormatPtr& added) {
    auto* host = dynamic_cast<LayersHost*>(view_);
    if (id != ioPSD || added || !host || IsInsideAsyncThreads()) return nullptr;
    return std::make_shared<const DocumentLayers>(host->CopyDocumentLayers());
}

void TImageIO::ConvertForWriting(TIOFileType id, const FileFormatPtr& added) {
    const FormatDriver* driver = added ? nullptr : FindDriver(id);
    if (!(driver && driver->saves_any_pixel_format) && target_->PixelFormat() != ra1g)
        target_->ChangePixelFormat(ra24RGB);
}

void TImageIO::ConvertInView(TIOFileType id, const FileFormatPtr& added) {
    // The view may draw its image at any moment of a save on a worker, which therefore must find it converted.
    if (view_ && !IsInsideAsyncThreads() && CanWrite(id, added) && MakeConsistentBitmap()) ConvertForWriting(id, added);
}

void TImageIO::SaveFile(const std::u16string& file_name, TIOFileType id, const FileFormatPtr& added,
                        std::shared_ptr<const DocumentLayers> layers) {
    if (!layers) layers = ViewLayersToSave(id, added);
    ConvertInView(id, added);
    if (HandToWorker([=, this] { SaveFile(file_name, id, added, layers); })) return;
    Perform([&] {
        if (!CanWrite(id, added)) return SetAbortFlag(true);
        AtomicFile file(ToUtf8(file_name));
        params_.FileName = file_name;
        params_.FileType = id;
        Write(file, /*is_file=*/true, id, added, layers);
        if (!AbortFlag()) file.Commit();
    });
}

void TImageIO::SaveStream(TStream& stream, TIOFileType id, const FileFormatPtr& added,
                          std::shared_ptr<const DocumentLayers> layers) {
    if (!layers) layers = ViewLayersToSave(id, added);
    ConvertInView(id, added);
    if (HandToWorker([=, this, &stream] { SaveStream(stream, id, added, layers); })) return;
    Perform([&] {
        if (!CanWrite(id, added)) return SetAbortFlag(true);
        if (added) params_.FileType = id;
        Write(stream, /*is_file=*/false, id, added, layers);
    });
}

void TImageIO::Write(TStream& stream, bool is_file, TIOFileType id, const FileFormatPtr& added,
                     std::shared_ptr<const DocumentLayers> layers) {
    const FormatDriver* driver = added ? nullptr : FindDriver(id);
    ConvertForWriting(id, added);
    ImageJob job = MakeJob(stream, *target_, is_file);
    job.view_layers = std::move(layers);
    driver ? driver->save(job) : added->Write(stream, *target_, params_, job.progress);
}

void TImageIO::SaveToText(const std::u16string& file_name, TIOFileType id, TTextFormat format) {
    std::string text;
    if (format == tfCharacterPicture) {
        ClearAbortFlag();
        if (MakeConsistentBitmap({ra24RGB})) text = CharacterPicture(*target_);
    } else {
        TMemoryStream encoded;
        synchronous_ = true;
        const ScopeExit restore([&] { synchronous_ = false; });
        SaveToStream(encoded, id);
        const ByteSpan data = encoded.Data();
        if (AbortFlag() || data.empty()) return SetAbortFlag(true);
        text = format == tfByteArray ? ByteArrayText(file_name, data)
               : format == tfHex     ? HexText(data)
                                     : Base64Text(data);
    }
    WriteFileAtomically(ToUtf8(file_name), AsBytes(text));
    params_.FileName = file_name;
}

}  // namespace reelpost::image
