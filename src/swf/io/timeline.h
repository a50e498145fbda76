#pragma once

#include <algorithm>

#include "swf/io/bit_math.h"
#include "swf/tags/tag_codes.h"

namespace reelpost::swf {

/// A timeline's count of frames is 16 bits wide; players show no frame beyond it.
constexpr int kMostFrames = 0xFFFF;

/// Counts one more frame of a timeline, and refuses one that the count cannot hold.
inline void CountFrame(int& frames) {
    if (++frames > kMostFrames) throw ESWFError("A timeline holds more than 65535 frames");
}

/// The frames of a list of tags, or of anything that `code_of` gives a tag code for.
template <typename List, typename CodeOf>
class Timeline {
public:
    Timeline(List& list, CodeOf code_of) : list_(list), code_of_(code_of) {}

    int FrameTagIndex(int frame) const {
        if (frame == 0 || list_.empty()) return 0;
        for (int i = 0; i < Count(); ++i) {
            if (CodeAt(i) == tagShowFrame && --frame == 0) return i;
        }
        return Count() - 1;
    }

    void MoveResources(int to_frame, int from_frame, int last_frame, int frame_count) {
        if (list_.empty()) return;
        to_frame = std::min(to_frame, from_frame);
        last_frame = std::max(last_frame == -1 ? frame_count : last_frame, from_frame);

        int target = FrameTagIndex(to_frame);
        if (CodeAt(target) == tagShowFrame) ++target;
        // What already leads the frame stays in front: the file attributes must, and JPEG tables precede their images.
        while (target < Count() && (CodeAt(target) == tagFileAttributes || IsResource(CodeAt(target)))) ++target;
        if (from_frame != to_frame) target = BehindResourcesOfFrame(target);
        const int first = from_frame == to_frame ? target : std::max(target, FrameTagIndex(from_frame) + 1);
        const int end = FrameTagIndex(last_frame + 1) + 1;
        if (first >= end) return;

        const auto at = [&](int index) { return list_.begin() + index; };
        const auto others =
            std::stable_partition(at(first), at(end), [&](const auto& item) { return IsResource(code_of_(item)); });
        std::rotate(at(target), at(first), others);
    }

private:
    static bool IsResource(int code) {
        constexpr int kResources[] = {
            tagDefineBits,      tagJPEGTables,      tagDefineFont,          tagDefineSound, tagDefineBitsLossless,
            tagDefineBitsJPEG2, tagDefineBitsJPEG3, tagDefineBitsLossless2, tagDefineFont2, tagDefineFont3};
        return std::ranges::count(kResources, code) > 0;
    }

    /// The index after the last resource between `start` and the end of its frame; `start` when there is none.
    int BehindResourcesOfFrame(int start) const {
        int behind = start;
        for (int i = start; i < Count() && CodeAt(i) != tagShowFrame; ++i) {
            if (IsResource(CodeAt(i))) behind = i + 1;
        }
        return behind;
    }

    int Count() const { return list_.size(); }
    int CodeAt(int index) const { return code_of_(list_[index]); }

    List& list_;
    CodeOf code_of_;
};

}  // namespace reelpost::swf
