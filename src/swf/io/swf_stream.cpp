#include "swf/io/swf_stream.h"

#include "platform/base/zlib_stream.h"

namespace reelpost::swf {

namespace {

constexpr size_t kCompressionStep = 64 * 1024;

void WriteTrailer(TStream& target, const TrailingBytes& trailer) {
    if (!trailer.bytes.empty()) return target.WriteBytes(trailer.bytes);
    const Bytes zeros(std::min<int64_t>(kCompressionStep, trailer.zeros));
    for (int64_t left = trailer.zeros; left > 0; left -= std::ssize(zeros))
        target.WriteBytes(ByteSpan(zeros).first(std::min<int64_t>(left, std::ssize(zeros))));
}

/// In the order of the file and as it was set: a rectangle read from a file may hold its edges either way round.
void WriteStageRect(TBitsEngine& engine, const TRect& rect) {
    engine.WriteSWFRect({rect.Left, rect.Right, rect.Top, rect.Bottom});
}

}  // namespace

// Players of later versions also play compressed movies of earlier ones, and run their scripts by the version that
// the movie states; raising it would change what they do.
void TBasedSWFStream::SetVersion(uint8_t version) {
    version_ = version;
    HeaderChanged();
}

void TBasedSWFStream::SetCompressed(bool compressed) {
    compressed_ = compressed;
    HeaderChanged();
}

void TBasedSWFStream::SetFPS(double frames_per_second) {
    frame_rate_ = FloatToFixed8Dot8(frames_per_second);
    HeaderChanged();
}

void TBasedSWFStream::SetMovieRect(int left, int top, int right, int bottom) {
    const auto twips = [&](int64_t value) { return Narrow<int>(value * UnitFactor()); };
    frame_rect_ = {twips(left), twips(top), twips(right), twips(bottom)};
    HeaderChanged();
}

TMemoryStream& TBasedSWFStream::GetBodyStream() {
    if (borrowed_body_ != nullptr) return *borrowed_body_;
    if (body_.use_count() > 1) {
        const ByteSpan shared = body_->Data();
        body_ = std::make_shared<TMemoryStream>(Bytes(shared.begin(), shared.end()));
    }
    return *body_;
}

void TBasedSWFStream::SetBodyStream(TMemoryStream* stream) {
    if (stream == body_.get()) return;
    ReplaceBody({});
    borrowed_body_ = stream;
}

std::shared_ptr<const TMemoryStream> TBasedSWFStream::ShareBody() const {
    return borrowed_body_ != nullptr ? nullptr : body_;
}

void TBasedSWFStream::ReplaceBody(Bytes body) {
    // Data that shares the bytes of the body before keeps them.
    body_ = std::make_shared<TMemoryStream>(std::move(body));
    borrowed_body_ = nullptr;
}

void TBasedSWFStream::AppendBody(Bytes bytes) {
    if (BodyData().empty() && borrowed_body_ == nullptr) return ReplaceBody(std::move(bytes));
    TMemoryStream& body = GetBodyStream();
    body.SetPosition(body.Size());
    body.WriteBytes(bytes);
}

int TBasedSWFStream::GetHeaderSize() const {
    return kPlainHeaderSize + BytesWrittenBy([&](TBitsEngine& engine) { WriteStageRect(engine, frame_rect_); }).size() +
           4;
}

void TBasedSWFStream::WriteHeader(TStream& target, HeaderPart part) {
    TBitsEngine engine(target);
    if (part != HeaderPart::kCompressible) {
        engine.WriteString(WritesCompressed() ? "CWS" : "FWS", false);
        engine.WriteByte(version_);
        engine.WriteDWord(Narrow<uint32_t>(GetHeaderSize() + std::ssize(BodyData()) + Trailer.Size()));
    }
    if (part != HeaderPart::kPlain) {
        WriteStageRect(engine, frame_rect_);
        engine.WriteWord(frame_rate_);
        engine.WriteWord(FrameCount);
    }
}

void TBasedSWFStream::SaveToStream(TStream& target) {
    const ByteSpan body = BodyData();
    const int64_t header_bytes = GetHeaderSize() - kPlainHeaderSize;
    if (!WritesCompressed()) {
        CheckReadsAgain(header_bytes, body, Trailer, header_bytes + std::ssize(body) + Trailer.Size(), false);
        WriteHeader(target, HeaderPart::kAll);
        target.WriteBytes(body);
        return WriteTrailer(target, Trailer);
    }
    WriteHeader(target, HeaderPart::kPlain);
    DeflateStream deflater(target);
    WriteHeader(deflater, HeaderPart::kCompressible);
    for (size_t done = 0; done < body.size();) {
        const size_t step = std::min(kCompressionStep, body.size() - done);
        deflater.WriteBytes(body.subspan(done, step));
        Progress(done += step, body.size(), ProgressStage::kCompress);
    }
    WriteTrailer(deflater, Trailer);
    deflater.Finish();
    CheckReadsAgain(header_bytes, body, Trailer, deflater.Written(), true);
}

void TBasedSWFStream::Progress(int64_t done, int64_t total, ProgressStage stage) {
    if (OnProgress) OnProgress(*this, Round(100.0 * done / total), stage);
}

}  // namespace reelpost::swf
