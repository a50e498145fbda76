#include "raw_files.h"

#include "image/codecs/camera_raw/camera_raw.h"
#include "platform/base/memory_stream.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::image::test {

std::vector<int> Mosaic(int width, int height, uint32_t pattern, const Patches& patches) {
    std::vector<int> samples(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const int quadrant = (row >= height / 2) * 2 + (col >= width / 2);
            const int color = pattern >> ((((row << 1) & 14) + (col & 1)) << 1) & 3;
            samples[static_cast<size_t>(row) * width + col] = patches[quadrant][color];
        }
    }
    return samples;
}

std::string Little16(uint32_t value) { return {static_cast<char>(value), static_cast<char>(value >> 8)}; }
std::string Little32(uint32_t value) { return Little16(value) + Little16(value >> 16); }
std::string Big16(uint32_t value) { return {static_cast<char>(value >> 8), static_cast<char>(value)}; }

std::string TiffBuilder::Build(size_t at, std::string file) const {
    file.resize(at, '\0');
    size_t data_at = at + 2 + 12 * entries_.size() + 4;
    std::string data;
    file += Little16(entries_.size());
    for (const Entry& entry : entries_) {
        file += Little16(entry.tag) + Little16(entry.type) + Little32(entry.count);
        if (entry.data.empty()) {
            file += entry.type == 3 ? Little16(entry.value) + Little16(0) : Little32(entry.value);
        } else {
            file += Little32(data_at + data.size());
            data += entry.data;
        }
    }
    file += Little32(0);
    return file + data;
}

bool RawRead::Read(const std::string& file, bool params_only) {
    TMemoryStream stream;
    stream.WriteText(file);
    stream.SetPosition(0);
    ReadCameraRAWStream(stream, bitmap, params, progress, params_only);
    return !progress.Aborted();
}

std::array<int, 3> RawRead::Pixel(int x, int y) const {
    const uint8_t* row = bitmap.RowPointer(y);
    if (bitmap.PixelFormat() == raRGB48) {
        const auto* words = reinterpret_cast<const uint16_t*>(row) + 3 * x;
        return {words[0], words[1], words[2]};
    }
    return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
}

std::string Exiftool(const std::string& file, const std::vector<std::string>& tags) {
    const reelpost::test::TempFolder folder;
    const std::string path = folder.Write("camera.raw", file);
    std::vector<std::string> arguments{"exiftool", "-s3", "-n"};
    for (const std::string& tag : tags) arguments.push_back("-" + tag);
    arguments.push_back(path);
    return reelpost::test::OutputOf(arguments);
}

}  // namespace reelpost::image::test
