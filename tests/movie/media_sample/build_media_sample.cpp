// Builds the movie that the media player test looks at: movie-media-sample OUT.swf VIDEO.flv
#include <iostream>

#include "movie/flash_image.h"
#include "movie/flash_movie.h"
#include "movie/flash_video.h"
#include "platform/base/file_stream.h"
#include "platform/base/xml_document.h"

using namespace reelpost;
using namespace reelpost::movie;

namespace {

/// A 40 by 20 picture of four quarters: red and blue above, yellow and magenta below.
void WritePicture(const Path& file) {
    TBMPReader picture;
    picture.SetSize(40, 20, 8);
    const uint32_t kColors[] = {0xFFFF0000, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF};  // blue in the low byte
    for (int i = 0; i < 4; ++i) picture.SetPaletteEntry(i, kColors[i]);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) picture.SetPixelIndex(picture.RowFromTop(y), x, (y >= 10) * 2 + (x >= 20));
    TMemoryStream bytes;
    picture.SaveToStream(bytes);
    TFileStream out(file, fmCreate);
    out.WriteBytes(bytes.Data());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: movie-media-sample OUT.swf VIDEO.flv\n";
        return 2;
    }
    try {
        const Path swf = argv[1];
        const Path bmp = swf.parent_path() / "picture.bmp";
        WritePicture(bmp);
        TFlashMovie movie(0, 0, 200, 120, 12, swf::scPix);
        movie.SetVersion(6);
        swf::TXMLReadWriteSettings settings;
        TFlashImage& image = movie.AddImage({});
        image.ReadFromXML(ParseXml("<Image File=\"" + bmp.string() + "\" Depth=\"1\" XMin=\"20\" YMin=\"20\"/>"),
                          settings);
        TFlashVideo& video = movie.AddVideo(argv[2]);
        video.ReadFromXML(ParseXml(R"(<Video Depth="2" X="120" Y="40"/>)"), settings);
        movie.ShowFrame(video.Data().VideoFrameCount());
        movie.MakeStream();
        TFileStream out(swf, fmCreate);
        movie.SaveToStream(out);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
