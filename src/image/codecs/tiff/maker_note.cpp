#include "image/codecs/tiff/maker_note.h"

#include <algorithm>

namespace reelpost::image {
namespace {

constexpr size_t kMostEntries = 256;
constexpr size_t kValueLimit = 1024;

struct Field {
    TTIFFEntry entry;
    /// Little-endian.
    Bytes values;
};

void SwapValues(Field& field) {
    const bool rational = field.entry.Type == ttRational || field.entry.Type == ttSignedRational;
    const int size = rational ? 4 : TIFFFieldSize(field.entry.Type);
    for (auto value = field.values.begin(); value != field.values.end(); value += size)
        std::reverse(value, value + size);
}

/// `offset` is where the directory stands in the file. Fields whose values lie outside that are left out.
std::vector<Field> ReadFields(const TIFFFile& file, uint64_t offset, uint64_t size) {
    const Bytes note = file.ReadAt(offset, std::min<uint64_t>(size, 2 + kMostEntries * kTIFFEntrySize));
    if (note.size() < 2) return {};
    ByteReader in(note, file.Order);
    const size_t count = in.Read<uint16_t>();
    if (count * kTIFFEntrySize > in.Remaining()) return {};

    const TTIFFDirectory values(file, 0);
    std::vector<Field> fields;
    // Entries that share their bytes must not multiply the file.
    uint64_t budget = file.Size;
    for (size_t i = 0; i < count; ++i) {
        Field field{ReadTIFFEntry(in), {}};
        if (field.entry.Type > ttDouble) return {};
        const uint64_t value_size = TIFFValueSize(field.entry);
        if (field.entry.Count >= file.Size || value_size > budget) continue;
        field.values = values.ValueBytes(field.entry);
        budget -= field.values.size();
        if (field.values.size() < value_size) continue;
        if (file.Order == std::endian::big) SwapValues(field);
        fields.push_back(std::move(field));
    }
    return fields;
}

/// A directory that is to stand at `origin`, followed by its values.
Bytes Serialize(const std::vector<Field>& fields, uint32_t origin) {
    ByteWriter out, values;
    out.Write<uint16_t>(fields.size());
    for (Field field : fields) {
        if (field.values.size() <= kTIFFInlineSize) {
            field.values.resize(kTIFFInlineSize);
            field.entry.Value = Load<uint32_t>(field.values.data());
        } else {
            field.entry.Value = origin + 2 + fields.size() * kTIFFEntrySize + values.Size();
            values.WriteBytes(field.values);
            values.WriteZeros(values.Size() % 2);
        }
        WriteTIFFEntry(out, field.entry);
    }
    out.WriteBytes(values.Data());
    return out.Take();
}

}  // namespace

void ReadTIFFMakerNote(const TTIFFDirectory& exif, TRasterTagsHandler& handler) {
    handler = {};
    const TTIFFEntry* note = exif.FindTIFFTag(tiff_tag::MakerNote);
    if (!note) return;
    const std::vector<Field> fields = ReadFields(exif.File(), note->Value, note->Count);
    if (fields.empty()) return;
    handler.Data = TMemoryStream(Serialize(fields, 0));
    handler.ReadDirectory();
}

void AddTIFFMakerNote(TIFFEntryList& exif, const TRasterTagsHandler& handler) {
    ViewStream data(handler.Data.Data());
    const TIFFFile file{&data, 0, data.Data().size(), std::endian::little, 0};
    std::vector<Field> fields = ReadFields(file, 0, file.Size);
    std::erase_if(fields, [](const Field& field) { return field.values.size() >= kValueLimit; });
    if (!fields.empty()) exif.Add(tiff_tag::MakerNote, ttUndefined, Serialize(fields, exif.AlignTIFFStream()));
}

}  // namespace reelpost::image
