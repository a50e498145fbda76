#include "picture/gif_bytes.h"

#include "picture/gif_exception.h"

namespace reelpost::picture {

void ReadCheck(TStream& stream, void* buffer, size_t size) {
    if (stream.Read(buffer, size) != size) Error(kPrematureEnd);
}

void WriteStrings(TStream& stream, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        for (size_t done = 0; done < line.size();) {
            const size_t size = std::min<size_t>(255, line.size() - done);
            WriteByte(stream, size);
            stream.WriteBuffer(line.data() + done, size);
            done += size;
        }
    }
    WriteByte(stream, 0);
}

std::vector<std::string> ReadStrings(TStream& stream) {
    std::vector<std::string> lines;
    for (int size; (size = ReadByte(stream)) > 0;) {
        std::string line(size, '\0');
        ReadCheck(stream, line.data(), size);
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace reelpost::picture
