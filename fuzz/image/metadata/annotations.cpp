#include <cstdlib>

#include "image/core/metadata/imaging_annotations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reelpost::image::TRasterImagingAnnot read, read_again;
    read.ReadFromTagData({data, size});
    if (!read_again.ReadFromTagData(read.WriteToTagData())) std::abort();
    if (read_again.Objects.size() != read.Objects.size()) std::abort();
    return 0;
}
