#include "swf/io/stream_reader.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "platform/base/file_stream.h"
#include "platform/base/text.h"
#include "platform/base/warning.h"
#include "platform/base/xml_document.h"
#include "platform/base/zlib_stream.h"
#include "swf/io/model_allowance.h"
#include "swf/io/parallel_runs.h"
#include "swf/io/timeline.h"
#include "swf/io/write_sharing.h"
#include "swf/tags/define_sprite.h"
#include "swf/tags/tag_table.h"

namespace reelpost::swf {

namespace {

constexpr auto kEntryCode = [](const TSWFTagInfo& entry) { return entry.Code; };
constexpr size_t kLongestQuotedElement = 2000;

std::unique_ptr<TSWFObject> RawTag(uint16_t code, ByteSpan body, std::string description) {
    auto tag = std::make_unique<TSWFByteCodeTag>(code, std::move(description));
    tag->BodyLength = body.size();
    ViewStream bytes(body);
    tag->ReadRest(bytes);
    return tag;
}

constexpr int64_t kLargestInflation = 1032;
// Real movies shrink no more than tenfold when compressed, and only runs of one byte come near zlib's largest ratio:
// a body of them would take memory and time out of all proportion to its file, as its XML form would even more. A
// silent sound track is such a run, parted by the headers of its blocks: at 12 frames a second or more it packs no
// more than 650 times, and the amount that any movie may take besides carries the longest one that 65535 frames hold.
// Slower tracks pack up to 920 times, and silence kept as plain samples as tightly as any run: beyond half an hour,
// or five minutes, they are refused with it.
constexpr int64_t kMostInflation = 608;
constexpr int64_t kInflationAllowance = 24 * 1024 * 1024;
// The body is taken in steps, so that a movie is judged by its tags before all of it has arrived.
constexpr size_t kInflateStep = 1024 * 1024;
constexpr size_t kMostNesting = 32;

/// Follows the tag headers of a movie's content as it arrives, into sprites too: it finds where the main timeline
/// ends, and refuses a timeline of more frames, or a body of more tags, than a movie can hold.
class TimelineWalk {
public:
    /// A plain movie's body is all known from the start, so its tags are judged by all of it.
    TimelineWalk(int64_t stored_bytes, bool compressed)
        : stored_bytes_(stored_bytes), known_bytes_(compressed ? 0 : stored_bytes) {}
    /// For tags alone, which follow a header of `header_bytes`.
    TimelineWalk(int64_t stored_bytes, bool compressed, int64_t header_bytes) : TimelineWalk(stored_bytes, compressed) {
        next_ = 0;
        header_bytes_ = header_bytes;
    }

    /// Follows what `content` (the header of the movie, then its tags) holds; answers where the content ends once
    /// the main timeline's End tag is there.
    std::optional<size_t> Follow(ByteSpan content) {
        if (!next_) {
            if (content.empty()) return std::nullopt;
            // The stage rectangle, then the rate and the count of frames.
            next_ = (5 + 4 * (content[0] >> 3) + 7) / 8 + 4;
        }
        size_t& next = *next_;
        for (;;) {
            while (!sprites_.empty() && next >= sprites_.back().end) {
                next = sprites_.back().end;
                sprites_.pop_back();
            }
            if (next + 2 > content.size()) return std::nullopt;
            const uint16_t word = Load<uint16_t>(content.data() + next, std::endian::little);
            size_t body = next + 2;
            size_t length = word & 63;
            if (length == 63) {
                if (body + 4 > content.size()) return std::nullopt;
                length = Load<uint32_t>(content.data() + body, std::endian::little);
                body += 4;
            }
            const uint16_t code = word >> 6;
            CountTag(next, code);
            if (code == tagEnd && sprites_.empty()) {
                if (body + length > content.size()) return std::nullopt;
                return body + length;
            }
            if (code == tagEnd) {
                // What a sprite holds after its End is not read.
                next = sprites_.back().end;
                continue;
            }
            if (code == tagShowFrame) CountFrame(sprites_.empty() ? frames_ : sprites_.back().frames);
            if (code == tagDefineSprite && length >= 4 && sprites_.size() < kMostNesting) {
                const size_t end = body + length;
                sprites_.push_back({sprites_.empty() ? end : std::min(end, sprites_.back().end)});
                next = body + 4;
                continue;
            }
            next = body + length;
        }
    }

private:
    struct Sprite {
        size_t end;
        int frames = 0;
    };

    /// Judges what the tags met so far will take, before any of them is made: each its object, and its place in the
    /// list that holds it, which takes twice its room while the list grows.
    void CountTag(size_t at, uint16_t code) {
        const int64_t reached = header_bytes_ + int64_t(at);
        ++tags_;
        cost_ +=
            2 * int64_t(sprites_.empty() ? sizeof(TSWFTagInfo) : sizeof(ObjectList::value_type)) + TagObjectCost(code);
        if (cost_ <= ModelAllowance::Limit(std::max(reached, known_bytes_), stored_bytes_)) return;
        throw EOutOfResources("The movie holds more tags than a movie of its size can (" + std::to_string(tags_) +
                              " in its first " + std::to_string(reached) + " bytes)");
    }

    std::optional<size_t> next_;
    std::vector<Sprite> sprites_;
    int frames_ = 0;
    int64_t tags_ = 0;
    int64_t cost_ = 0;
    int64_t stored_bytes_;
    int64_t known_bytes_;
    int64_t header_bytes_ = 0;
};

constexpr std::string_view kNotReadAgain = "The movie is not written, for it could not be read again: ";

EOutOfResources InflatesTooFar(int64_t stored) {
    return EOutOfResources("The compressed movie inflates to more than " + std::to_string(kMostInflation) +
                           " times its " + std::to_string(stored) + " bytes");
}

EOutOfResources GoesOnTooFar(int64_t trailer_bytes) {
    return EOutOfResources("The movie goes on after its End tag for more than a movie of its size can hold (" +
                           std::to_string(trailer_bytes) + " bytes)");
}

bool OnlyZeros(ByteSpan bytes) {
    return std::ranges::all_of(bytes, [](uint8_t b) { return b == 0; });
}

constexpr std::string_view kLzmaSignature = "ZWS";

/// As after a scan: a known tag that is held as bytes is entered as a raw tag, an unknown one under its code.
uint16_t EntryCode(const TSWFObject& tag) {
    const bool known_as_bytes = tag.TagCode == TSWFByteCodeTag::kCode && HasTagClass(tag.StoredCode());
    return known_as_bytes ? TSWFByteCodeTag::kCode : tag.StoredCode();
}

bool IsStreamHead(uint16_t code) { return code == tagSoundStreamHead || code == tagSoundStreamHead2; }

/// The last bytes of a body may be too few for a header.
std::optional<TagHeader> TryReadTagHeader(TBitsEngine& engine) {
    try {
        return ReadTagHeader(engine);
    } catch (const EReadError&) {
        return std::nullopt;
    }
}

}  // namespace

std::vector<TSWFObject*> TSWFTagInfo::Children() const {
    std::vector<TSWFObject*> children;
    if (const auto* sprite = dynamic_cast<const TSWFDefineSprite*>(TagObject.get())) {
        for (size_t i = 0; i < sprite->ControlTags.size(); ++i) children.push_back(&sprite->GetControlTag(i));
    }
    return children;
}

TSWFStreamReader::TSWFStreamReader(const Path& file) {
    if (!file.empty()) LoadFromFile(file);
}

TSWFStreamReader::~TSWFStreamReader() { ClearTags(); }

void TSWFStreamReader::ClearTags() noexcept {
    try {
        std::vector<int64_t> weights;
        weights.reserve(Tags.size());
        for (const TSWFTagInfo& entry : Tags) weights.push_back(entry.TagObject ? entry.BodyLength : 0);
        // The objects of a large movie are many small pieces of memory, which several threads let go of sooner.
        WorkInRuns(weights, [&](size_t first, size_t end) {
            for (size_t i = first; i < end; ++i) Tags[i].TagObject.reset();
        });
    } catch (...) {
        // Without memory for the runs, the objects go below on this thread.
    }
    Tags.clear();
}

void TSWFStreamReader::LoadFromFile(const Path& file) {
    TFileStream stream(file, fmOpenRead);
    try {
        LoadFromStream(stream);
    } catch (const EReadError&) {
        // The movie is read from its bytes in memory, whose error knows no file.
        throw CutShortFileError(file);
    }
}

bool TSWFStreamReader::CheckSignature(TStream& stream) {
    stream.SetPosition(0);
    const std::string signature(stream.Size() < 4 ? "" : AsText(stream.ReadBytes(3)));
    is_swf_ = signature == "FWS" || signature == "CWS";
    if (is_swf_) compressed_ = signature == "CWS";
    return is_swf_;
}

void TSWFStreamReader::ReadHeader(TStream& stream) {
    TBitsEngine engine(stream);
    frame_rect_ = engine.ReadRect();
    frame_rate_ = engine.ReadWord();
    FrameCount = engine.ReadWord();
}

void TSWFStreamReader::LoadFromStream(TStream& stream) {
    if (!CheckSignature(stream)) {
        stream.SetPosition(0);
        if (stream.Size() >= 4 && AsText(stream.ReadBytes(3)) == kLzmaSignature)
            throw ESWFError("The movie is compressed with LZMA (\"ZWS\"), which cannot be read here");
        return;
    }
    version_ = stream.ReadValue<uint8_t>();
    const int64_t length = int64_t{stream.ReadValue<uint32_t>()} - kPlainHeaderSize;
    const int64_t stored = stream.Remaining();
    stored_bytes_ += stored;
    Bytes content = ReadContent(stream, std::max<int64_t>(length, 0), stored);
    ViewStream header(content);
    ReadHeader(header);
    content.erase(content.begin(), content.begin() + header.Position());
    AppendBody(std::move(content));
}

void CheckReadsAgain(int64_t header_bytes, ByteSpan body, const TrailingBytes& trailer, int64_t stored,
                     bool compressed) try {
    // As `ReadContent` takes the content: in steps, until the main timeline's End tag has arrived.
    const int64_t wanted = header_bytes + std::ssize(body) + trailer.Size();
    TimelineWalk walk(stored, compressed, header_bytes);
    std::optional<size_t> end = walk.Follow(body);
    if (!end && !trailer.Empty()) {
        // A body without an End tag goes on into what follows it, whose first two zeros would be one.
        Bytes joined(body.begin(), body.end());
        if (trailer.bytes.empty()) joined.resize(joined.size() + std::min<int64_t>(trailer.zeros, 2));
        joined.insert(joined.end(), trailer.bytes.begin(), trailer.bytes.end());
        end = walk.Follow(joined);
    }
    const int64_t content = end ? header_bytes + int64_t(*end) : wanted;
    const int64_t inflated = std::min<int64_t>(wanted, (content + kInflateStep - 1) / kInflateStep * kInflateStep);
    if (compressed && inflated > kInflationAllowance + kMostInflation * stored) throw InflatesTooFar(stored);
    if (end && wanted - content > ModelAllowance::Limit(content, stored)) throw GoesOnTooFar(wanted - content);
} catch (const EOutOfResources& error) {
    throw EOutOfResources(std::string(kNotReadAgain) + error.what());
} catch (const ESWFError& error) {
    throw ESWFError(std::string(kNotReadAgain) + error.what());
}

Bytes TSWFStreamReader::ReadContent(TStream& stream, int64_t length, int64_t stored) {
    // A plain movie is read to the end of its file, a compressed one as far as its header says.
    std::optional<InflateStream> inflater;
    if (compressed_) inflater.emplace(stream);
    TStream& source = compressed_ ? static_cast<TStream&>(*inflater) : stream;
    const int64_t wanted = compressed_ ? length : stored;
    Trailer = {};
    Bytes content;
    // Room is taken at once for no more than the stored bytes can give: zlib inflates a byte into at most about a
    // thousand. Pages of it that are never written take no memory.
    content.reserve(std::min<int64_t>(wanted, kLargestInflation * stored + kInflateStep));
    TimelineWalk walk(stored, compressed_);
    std::optional<size_t> end;
    try {
        while (!end && std::ssize(content) < wanted) {
            const size_t before = content.size();
            const size_t step = std::min<int64_t>(kInflateStep, wanted - before);
            content.resize(before + step);
            content.resize(before + source.Read(content.data() + before, content.size() - before));
            if (content.size() == before) break;
            if (compressed_ && std::ssize(content) > kInflationAllowance + kMostInflation * stored)
                throw InflatesTooFar(stored);
            end = walk.Follow(content);
        }
    } catch (const EZlibError& error) {
        throw EZlibError("The compressed movie is damaged (" + std::string(error.what()) + ")");
    }
    if (!end) {
        // Players show what arrived of a cut movie, so it is kept too.
        if (std::ssize(content) < length) Warn("The movie is shorter than its header says");
        return content;
    }
    AddToTrailer(ByteSpan(content).subspan(*end), ModelAllowance::Limit(int64_t(*end), stored));
    content.resize(*end);
    // What follows is taken in steps too, so that padding takes no memory.
    Bytes step(kInflateStep);
    try {
        while (std::ssize(content) + Trailer.Size() < wanted) {
            const int64_t left = wanted - std::ssize(content) - Trailer.Size();
            const size_t read = source.Read(step.data(), std::min<int64_t>(left, std::ssize(step)));
            if (read == 0) break;
            AddToTrailer(ByteSpan(step).first(read), ModelAllowance::Limit(int64_t(*end), stored));
        }
    } catch (const EZlibError& error) {
        throw EZlibError("The compressed movie is damaged (" + std::string(error.what()) + ")");
    }
    if (std::ssize(content) + Trailer.Size() < length) Warn("The movie is shorter than its header says");
    return content;
}

void TSWFStreamReader::AddToTrailer(ByteSpan bytes, int64_t limit) {
    if (Trailer.Size() + std::ssize(bytes) > limit) throw GoesOnTooFar(Trailer.Size() + std::ssize(bytes));
    // Padding is only counted; the first other byte makes it bytes.
    if (Trailer.bytes.empty() && OnlyZeros(bytes)) {
        Trailer.zeros += std::ssize(bytes);
        return;
    }
    if (Trailer.bytes.empty()) Trailer.bytes.assign(std::exchange(Trailer.zeros, 0), 0);
    Trailer.bytes.insert(Trailer.bytes.end(), bytes.begin(), bytes.end());
}

TSWFTagInfo& TSWFStreamReader::GetTagInfo(size_t index) {
    if (index >= Tags.size()) throw EListError::OutOfBounds(index);
    return Tags[index];
}

ByteSpan TSWFStreamReader::BodyOf(const TSWFTagInfo& entry) {
    const ByteSpan body = BodyData();
    if (entry.Offset + entry.GetTotalSize() > std::ssize(body)) throw ESWFError("A tag lies outside the movie's body");
    return body.subspan(entry.Offset, entry.GetTotalSize()).last(entry.BodyLength);
}

void TSWFStreamReader::ScanTags(bool create_objects, bool parse_content) {
    ClearTags();
    ViewStream body(BodyData());
    TBitsEngine engine(body);
    ReadContext context{.Version = version_, .ParseContent = parse_content};
    ModelAllowance allowance(body.Size(), stored_bytes_ > 0 ? stored_bytes_ : body.Size());
    ModelAllowance::Scope charging(&allowance);
    // The body is held while its objects are: each tag's bytes are charged as it is read, but for those that its data
    // shares, whose file was judged by them as it was loaded.
    const SharedBody sharing(ShareBody());
    ChargeModel(std::ssize(Trailer.bytes));
    int frames = 0;
    // A handler may look at the entries and objects made so far, so with one each object is made as its tag is met.
    const bool in_order = OnTagFilter != nullptr || OnProgress != nullptr;
    std::vector<PendingObject> pending;
    try {
        for (uint16_t frame = 1; !engine.AtEnd();) {
            const auto offset = Narrow<uint32_t>(body.Position());
            Progress(offset, body.Size(), ProgressStage::kScan);
            const auto header = TryReadTagHeader(engine);
            if (!header) {
                Warn("The movie ends inside the header of a tag");
                break;
            }
            const bool clipped = header->length > body.Remaining();
            const auto length = static_cast<uint32_t>(std::min(header->length, body.Remaining()));
            ChargeGrowth<TSWFTagInfo>(Tags.size(), Tags.capacity());
            ChargeModel(body.Position() - offset);
            Tags.push_back({header->code, frame, header->is_long, offset, length});
            body.Seek(length, soCurrent);
            if (header->code == tagShowFrame) CountFrame(frames);
            frame += header->code == tagShowFrame;
            if (clipped) Warn("The last tag, " + TagName(header->code) + ", runs past the end of the movie");

            bool create = create_objects;
            if (create && OnTagFilter) OnTagFilter(Tags.back(), create);
            if (!create) ChargeModel(length);
            if (create && clipped) {
                Tags.back().TagObject =
                    RawTag(header->code, BodyOf(Tags.back()), "The tag runs past the end of the movie");
                Tags.back().Code = TSWFByteCodeTag::kCode;
            } else if (create && (in_order || IsStreamHead(header->code))) {
                // A stream head's format tells how the blocks after it are read, so it is read before they are.
                CreateObject(Tags.back(), header->length, context);
            } else if (create) {
                pending.push_back({Tags.size() - 1, header->length, context});
            }
        }
    } catch (const EOutOfResources&) {
        throw;
    } catch (...) {
        // The tags before the failure get their objects, as when each is made as it is met.
        CreatePendingObjects(pending);
        throw;
    }
    CreatePendingObjects(pending);
    charging.Settle();
}

void TSWFStreamReader::CreatePendingObjects(std::span<const PendingObject> pending) {
    std::vector<int64_t> weights;
    weights.reserve(pending.size());
    for (const PendingObject& object : pending) weights.push_back(Tags[object.index].BodyLength);
    std::atomic<size_t> first_failure = pending.size();
    // Each tag is read on its own, so the tags of a large movie are shared out among threads.
    ModelAllowance* allowance = ModelAllowance::ThisThread().allowance;
    const std::shared_ptr<const TCustomMemoryStream> body = SharedBody::Current();
    try {
        WorkInRuns(weights, [&](size_t first, size_t end) {
            const ModelAllowance::Scope charging(allowance);
            const SharedBody sharing(body);
            for (size_t i = first; i < end; ++i) {
                ReadContext context = pending[i].context;
                try {
                    CreateObject(Tags[pending[i].index], pending[i].declared_length, context);
                } catch (...) {
                    size_t seen = first_failure;
                    while (i < seen && !first_failure.compare_exchange_weak(seen, i)) {
                    }
                    throw;
                }
            }
        });
    } catch (...) {
        // The scan ends at the first tag that failed so, as when each is made as it is met.
        if (first_failure < pending.size()) Tags.resize(pending[first_failure].index + 1);
        throw;
    }
}

void TSWFStreamReader::CreateObject(TSWFTagInfo& entry, int64_t declared_length, ReadContext& context) {
    ViewStream body(BodyOf(entry));
    TBitsEngine engine(body);
    try {
        entry.TagObject = ReadTag({entry.Code, declared_length, entry.LongHeader}, engine, context);
    } catch (const EOutOfResources&) {
        // The movie is refused, not this tag alone.
        throw;
    } catch (const Exception& error) {
        entry.TagObject = RawTag(entry.Code, body.Data(), error.what());
        entry.Code = TSWFByteCodeTag::kCode;
    }
}

int TSWFStreamReader::FrameTagIndex(int frame) const { return Timeline(Tags, kEntryCode).FrameTagIndex(frame); }

void TSWFStreamReader::MoveResources(int to_frame, int from_frame, int last_frame) {
    Timeline(Tags, kEntryCode).MoveResources(to_frame, from_frame, last_frame, FrameCount);
}

void TSWFStreamReader::MakeStream() {
    TMemoryStream rebuilt;
    rebuilt.Reserve(BodyData().size());
    WriteTagsInRuns(rebuilt);
    // Padding costs a line of XML however long it is, so it is held to what a movie read from a file may carry.
    if (Trailer.Size() > ModelAllowance::Limit(rebuilt.Size(), rebuilt.Size())) throw GoesOnTooFar(Trailer.Size());
    TBitsEngine engine(rebuilt);
    // Only now that nothing can fail do the entries turn to the new body.
    rebuilt.SetPosition(0);
    for (TSWFTagInfo& entry : Tags) {
        entry.Offset = rebuilt.Position();
        const TagHeader header = ReadTagHeader(engine);
        entry.BodyLength = header.length;
        entry.LongHeader = header.is_long;
        rebuilt.Seek(header.length, soCurrent);
    }
    ReplaceBody(rebuilt.Take());
}

void TSWFStreamReader::WriteTags(TBitsEngine& engine, size_t first, size_t end) {
    for (size_t i = first; i < end; ++i) {
        if (TSWFObject* tag = Tags[i].TagObject.get()) {
            tag->SetSWFVersion(version_);
            tag->WriteToStream(engine);
        } else {
            const ByteSpan body = BodyOf(Tags[i]);
            WriteTagHeader(engine, Tags[i].Code, body.size(), Tags[i].LongHeader);
            engine.WriteBytes(body);
        }
    }
}

std::vector<size_t> TSWFStreamReader::WriteUnits(bool& in_order) const {
    std::vector<int64_t> weights;
    weights.reserve(Tags.size());
    for (const TSWFTagInfo& entry : Tags) weights.push_back(entry.TagObject ? entry.BodyLength : 0);
    // Only what a tag does not hold alone is looked for among the others, so that plain movies pay little for it.
    // Looking changes nothing, so the tags of a large movie are looked through on several threads.
    std::vector<std::pair<const void*, size_t>> holders;
    bool calls_handler = false;
    std::mutex holders_lock;
    WorkInRuns(weights, [&](size_t first, size_t end) {
        std::vector<std::pair<const void*, size_t>> found_here;
        WriteSharing found;
        for (size_t i = first; i < end; ++i) {
            const TSWFObject* tag = Tags[i].TagObject.get();
            if (tag == nullptr) continue;
            found.parts.clear();
            NoteWriteSharing(*tag, found);
            std::ranges::sort(found.parts);
            for (auto part = found.parts.begin(); part != found.parts.end();) {
                const auto next = std::ranges::find_if(part, found.parts.end(),
                                                       [&](auto& other) { return other.first != part->first; });
                if (part->second == 0 || next - part < part->second) found_here.emplace_back(part->first, i);
                part = next;
            }
        }
        const std::lock_guard lock(holders_lock);
        holders.insert(holders.end(), found_here.begin(), found_here.end());
        calls_handler |= found.calls_handler;
    });
    in_order = calls_handler;
    std::vector<size_t> starts;
    if (in_order) return starts;
    std::ranges::sort(holders);
    // Tags from the first to the last holder of one part stay together; the count tells how many such spans a tag
    // and the one after it lie in.
    std::vector<int> spans(Tags.size() + 1);
    for (size_t i = 0; i < holders.size();) {
        size_t last = i;
        while (last + 1 < holders.size() && holders[last + 1].first == holders[i].first) ++last;
        if (holders[last].second > holders[i].second) {
            ++spans[holders[i].second];
            --spans[holders[last].second];
        }
        i = last + 1;
    }
    int open = 0;
    for (size_t i = 0; i < Tags.size(); ++i) {
        if (open == 0) starts.push_back(i);
        open += spans[i];
    }
    return starts;
}

void TSWFStreamReader::WriteTagsInRuns(TMemoryStream& rebuilt) {
    bool in_order = OnProgress != nullptr;
    std::vector<size_t> starts;
    if (!in_order) starts = WriteUnits(in_order);
    if (in_order) {
        // A handler sees the tags written one by one, as it would without threads.
        TBitsEngine engine(rebuilt);
        for (size_t i = 0; i < Tags.size(); ++i) {
            Progress(i + 1, Tags.size(), ProgressStage::kRebuild);
            WriteTags(engine, i, i + 1);
        }
        return;
    }
    starts.push_back(Tags.size());
    std::vector<int64_t> weights(starts.size() - 1);
    // Only objects take work to write; bytes kept as they are would only be copied twice.
    for (size_t unit = 0; unit + 1 < starts.size(); ++unit) {
        for (size_t i = starts[unit]; i < starts[unit + 1]; ++i)
            weights[unit] += Tags[i].TagObject ? Tags[i].BodyLength : 0;
    }
    // A tag's bytes do not depend on where it lies, so runs of tags are written at once, each to a stream of its own,
    // and joined in order. The first run goes straight to the body.
    std::vector<std::pair<size_t, TMemoryStream>> later_runs;
    std::mutex runs_lock;
    WorkInRuns(weights, [&](size_t first_unit, size_t end_unit) {
        const size_t first = starts[first_unit], end = starts[end_unit];
        if (first == 0) {
            TBitsEngine engine(rebuilt);
            return WriteTags(engine, first, end);
        }
        TMemoryStream run;
        int64_t expected_size = 0;
        for (size_t i = first; i < end; ++i) expected_size += Tags[i].GetTotalSize();
        run.Reserve(expected_size);
        TBitsEngine engine(run);
        WriteTags(engine, first, end);
        const std::lock_guard lock(runs_lock);
        later_runs.emplace_back(first, std::move(run));
    });
    std::ranges::sort(later_runs, {}, &std::pair<size_t, TMemoryStream>::first);
    for (auto& [first, run] : later_runs) rebuilt.Append(run.Memory(), run.Size());
}

void TSWFStreamReader::ReadHeader(const XmlNode& root) {
    const TRect rect = ReadRectAttributes(root, "", UnitFactor());
    const double frames_per_second = root.GetFloat("FPS");
    const auto version = root.GetIntOf<uint8_t>("Version");
    compressed_ = root.GetBool("Compressed", false);
    frame_rect_ = rect;
    SetFPS(frames_per_second);
    SetVersion(version);
    ClearTags();
    ReadTrailer(root);
}

void TSWFStreamReader::ReadTrailer(const XmlNode& root) {
    Trailer = {.bytes = HexToBytes(root.GetString("Trailer", "")), .zeros = root.GetInt("TrailingZeros", 0)};
    if (Trailer.zeros < 0 || Trailer.zeros > UINT32_MAX)
        throw ESWFError("A movie cannot go on after its End tag for " + std::to_string(Trailer.zeros) + " bytes");
}

bool TSWFStreamReader::LoadFromXML(const XmlNode& root, bool read_header) {
    if (root.Name() != "SWF") return false;
    SetSystemCoord(SameText(root.GetString("SystemCoord", ""), "Twips") ? scTwips : scPix);
    XMLSettings.XMLCoordScale = UnitFactor();
    if (read_header) ReadHeader(root);
    XMLSettings.SWFVersion = version_;
    // A stated count stays, for players show no frame beyond it; without one, the frames are counted.
    const std::optional<uint16_t> stated_frames =
        read_header && root.Has("FrameCount") ? std::optional(root.GetIntOf<uint16_t>("FrameCount")) : std::nullopt;
    if (read_header) FrameCount = 0;
    int frames = FrameCount;

    bool complete = true;
    size_t index = 0;
    for (const XmlNode& child : root.Children()) {
        Progress(index + 1, root.Children().size(), ProgressStage::kLoadXml);
        bool shows_frame = false;
        try {
            if (auto tag = ReadTagFromXML(child, XMLSettings, {.Version = version_})) {
                shows_frame = tag->StoredCode() == tagShowFrame;
                ChargeGrowth<TSWFTagInfo>(Tags.size(), Tags.capacity());
                Tags.push_back({.Code = EntryCode(*tag),
                                .Frame = static_cast<uint16_t>(FrameCount + 1),
                                .TagObject = std::move(tag)});
                FrameCount += shows_frame;
            }
        } catch (const EOutOfResources&) {
            // What the movie may take is spent for every element after this one too.
            throw;
        } catch (const Exception& error) {
            complete = false;
            const std::string element = FormatXml(child, {.declaration = false, .indent = false});
            Warn("Error reading node: " + std::to_string(index) + "\r " + element.substr(0, kLongestQuotedElement) +
                 "\n" + error.what());
        }
        if (shows_frame) CountFrame(frames);
        ++index;
    }
    if (stated_frames) FrameCount = *stated_frames;
    return complete;
}

XmlNode TSWFStreamReader::SaveToXML() {
    XMLSettings.XMLCoordScale = 1;
    XMLSettings.SWFVersion = version_;
    XmlNode root("SWF");
    root.SetString("SystemCoord", "Twips");
    WriteRectAttributes(root, frame_rect_, "", 1);
    root.SetFloat("FPS", GetFPS());
    root.SetInt("Version", version_);
    root.SetBool("Compressed", compressed_);
    root.SetInt("FrameCount", FrameCount);
    if (!Trailer.bytes.empty()) root.SetString("Trailer", BytesToHex(Trailer.bytes));
    if (Trailer.bytes.empty() && Trailer.zeros > 0) root.SetInt("TrailingZeros", Trailer.zeros);
    // The XML form of a record of a few bits takes hundreds of bytes. Each tag's form is held to what the objects of
    // its bytes may take, and what goes beyond that, over all the tags, to the fixed amount that any movie may take.
    int64_t fixed_taken = 0;
    const SharedBody sharing(ShareBody());
    for (const TSWFTagInfo& entry : Tags) {
        ModelAllowance allowance = ModelAllowance::ForTag(entry.GetTotalSize(), fixed_taken);
        ModelAllowance::Scope charging(&allowance);
        WriteTagToXML(entry.TagObject ? *entry.TagObject : *RawTag(entry.Code, BodyOf(entry), {}), root, XMLSettings);
        charging.Settle();
        fixed_taken += allowance.FixedTaken();
    }
    return root;
}

uint16_t TSWFStreamReader::RenumberCharacterIds(uint16_t first_id) {
    std::unordered_map<uint16_t, uint16_t> new_ids;
    uint16_t next_id = first_id;
    for (const TSWFTagInfo& entry : Tags) {
        bool include = entry.TagObject != nullptr;
        if (include && OnRenumberFilter) OnRenumberFilter(*entry.TagObject, include);
        if (!include) continue;
        entry.TagObject->VisitDefinedIds([&](uint16_t& id) {
            new_ids.try_emplace(id, next_id);
            id = next_id++;
        });
    }
    const IdVisitor follow = [&](uint16_t& id) {
        if (const auto renumbered = new_ids.find(id); renumbered != new_ids.end()) id = renumbered->second;
    };
    for (const TSWFTagInfo& entry : Tags) {
        if (entry.TagObject) entry.TagObject->VisitReferencedIds(follow);
    }
    return next_id;
}

}  // namespace reelpost::swf
