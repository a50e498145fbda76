#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string_view>

#include "movie/action_script.h"
#include "movie/flash_font.h"
#include "movie/flash_object_list.h"
#include "movie/object_positions.h"
#include "swf/io/swf_stream.h"
#include "swf/tags/control_tags.h"
#include "swf/tags/sound_tags.h"

namespace reelpost::movie {

/// Orders names without regard to the case of their letters.
struct NameOrder {
    bool operator()(std::string_view a, std::string_view b) const {
        return std::ranges::lexicographical_compare(a, b, {}, Fold, Fold);
    }
    static char Fold(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
};

class TCompileContext;
class TFlashCanvas;
class TFlashButton;
class TFlashExternalMovie;
class TFlashImage;
class TFlashMorphShape;
class TFlashPlaceObject;
class TFlashShape;
class TFlashSound;
class TFlashSprite;
class TFlashText;
class TFlashVideo;
class TFlashVisualObject;

/// The movie's typed lists of each kind of builder object; a kind whose objects are looked up by id has its own
/// lookup.
class TFlashButtonList : public TFlashObjectList<TFlashButton> {};
class TFlashMorphShapeList : public TFlashObjectList<TFlashMorphShape> {};
class TFlashShapeList : public TFlashObjectList<TFlashShape> {};
class TFlashSoundList : public TFlashObjectList<TFlashSound> {};
class TFlashTextList : public TFlashObjectList<TFlashText> {};
class TFlashImageList : public TFlashObjectList<TFlashImage> {
public:
    TFlashImage* GetImage(uint16_t id) const;
};
class TFlashSpriteList : public TFlashObjectList<TFlashSprite> {
public:
    TFlashSprite* GetSprite(uint16_t id) const;
};
class TFlashVideoList : public TFlashObjectList<TFlashVideo> {
public:
    TFlashVideo* GetVideo(uint16_t id) const;
};

enum TInsertMode {
    imAppend,
    imAtIndex,
    imBeforeFrameEnd,  ///< Before the ShowFrame tag at or below the index.
};

/// A movie under construction: an ordered list of tags and builder objects that `MakeStream` turns into a body.
class TFlashPlaceVideo;

class TFlashMovie : public swf::TBasedSWFStream {
public:
    TFlashMovie(int left, int top, int right, int bottom, double frames_per_second, swf::TSystemCoord unit);
    ~TFlashMovie() override;

    swf::ObjectList& ObjectList() { return objects_; }
    /// Where each of the objects stands, for those that keep definitions ahead of what uses them.
    TObjectPositions& ObjectPositions() { return positions_; }
    /// Adds where `InsertMode` and `InsertIndex` say.
    swf::TBasedSWFObject& AddObject(std::unique_ptr<swf::TBasedSWFObject> object);

    /// Asking for the colour makes the movie state one.
    swf::TSWFRGB& GetBackgroundColor() { return swf::Ensure(background_).BackgroundColor; }
    bool HasBackgroundColor() const { return background_.has_value(); }
    /// The canvas that draws into the movie, made on first use.
    TFlashCanvas& GetCanvas();
    swf::TSWFFileAttributes& GetFileAttributes() { return file_attributes_; }
    bool HasMetadata() const { return file_attributes_.HasMetadata; }
    /// Where compiling a script leaves its messages.
    TMemoryStream& GetErrorStream() { return errors_; }
    /// The script compiler, made on first use. The folders of a movie description's settings, when given then,
    /// become its include paths.
    TCompileContext& GetCompileContext(const swf::TXMLReadWriteSettings* settings = nullptr);

    /// Whether the matrices of bitmap fills are corrected for players below version 8.
    bool BitmapFillCorrection() const { return bitmap_fill_correction_; }
    void SetBitmapFillCorrection(bool correct) { bitmap_fill_correction_ = correct; }

    /// A bitmap character of a JPEG or BMP file.
    TFlashImage& AddImage(const std::string& file_name);
    TFlashImageList& Images() { return images_; }
    /// A sound character of an MP3 or WAV file.
    TFlashSound& AddSound(const std::string& file_name);
    TFlashSoundList& Sounds() { return sounds_; }
    /// The movie's looping stream sound, made on first use; asking for it turns streaming on.
    TFlashSound& GetBackgroundSound();
    /// A video character of an FLV file.
    TFlashVideo& AddVideo(const std::string& file_name);
    TFlashVideoList& Videos() { return videos_; }
    /// Places the video from the present frame on; the placement writes a frame at every later frame.
    TFlashPlaceVideo& PlaceVideo(TFlashVideo& video, uint16_t depth) { return PlaceVideo(&video, depth); }
    /// Without a video, the placement's own reading says which video it places.
    TFlashPlaceVideo& PlaceVideo(TFlashVideo* video, uint16_t depth);
    int VideoPlacementCount() const { return int(video_placements_.size()); }
    TFlashPlaceVideo* GetVideoPlacement(int index) const;

    /// Players read compressed movies from version 6 on: an earlier movie is written uncompressed, so that it keeps
    /// its version and its scripts run as that version asks.
    bool WritesCompressed() const override { return Compressed() && Version() >= kFirstCompressedVersion; }
    static constexpr uint8_t kFirstCompressedVersion = 6;

    int FrameTagIndex(int frame) const override;
    /// Also counts the frames, and raises the version to what the objects need.
    void MakeStream() override;
    void MoveResources(int to_frame, int from_frame, int last_frame) override;
    /// Builds from a movie description: the element itself or the first child named "Flash", else "SWF". False
    /// when there is neither. A tag element that cannot be read is skipped with a warning; any other failure
    /// throws and leaves the movie as it was.
    bool LoadFromXML(const XmlNode& node, bool read_header) override;
    /// Reads the actions of an element of a description into a builder script, button or placement, or into a
    /// button, action or placement tag, from action elements, ActionScript source or a file of byte code.
    void ReadActions(swf::TBasedSWFObject& target, const XmlNode& node);
    /// Appends a tag whose strings are text in the system code page, which the movie stores as its version reads
    /// them; the strings of a tag put straight into the object list are the bytes to store.
    swf::TSWFObject& AddTextTag(std::unique_ptr<swf::TSWFObject> tag);
    /// A StartSound tag for the sound that the element names.
    void ReadStartSound(const XmlNode& node);

    TInsertMode InsertMode = imAppend;
    /// -1 is the last object.
    int InsertIndex = 0;
    uint16_t NextCharacterId = 1;
    /// The character ids of the objects that a description names.
    /// A placed object's entry also holds its depth, in the high 16 bits. Names are compared without regard to case.
    std::map<std::string, uint32_t, NameOrder> NameList;

    /// Asked before an image loads a file; clearing the flag skips the load.
    std::function<void(TFlashImage& image, const std::string& file_name, bool& proceed)> OnLoadImage;
    /// Asked before each element of a movie description is read; clearing the flag skips the element.
    std::function<void(TFlashMovie& movie, const XmlNode& node, bool& accept)> OnReadNode;
    /// Whether the element of a description is to be read.
    virtual bool DoReadNode(const XmlNode& node) {
        bool accept = true;
        if (OnReadNode) OnReadNode(*this, node, accept);
        return accept;
    }
    /// Elements of descriptions that could not be read and were left out of the movie, each told in a warning.
    int SkippedElements = 0;
    /// Folders where the scripts of a description find classes, after the description's own folder. They are
    /// searched from when the first script of the description compiles.
    std::vector<Path> ClassPath;

    /// Whether the alpha bytes of 32-bit pictures count; when not, such pictures are opaque.
    bool CheckImageAlpha = false;

    bool UseFileAttributes = false;
    std::string MetadataText;
    bool Protect = false;
    std::string Password;

    // Building from builder objects. Each character factory gives out the next character id.
    TFlashButton& AddButton(bool track_as_menu, bool advanced);
    TFlashShape& AddShape(std::unique_ptr<TFlashShape> shape = nullptr);
    TFlashMorphShape& AddMorphShape(std::unique_ptr<TFlashMorphShape> morph = nullptr);
    TFlashShape& AddRectangle(int x1, int y1, int x2, int y2);
    TFlashShape& AddRectangle(const TRect& rect) { return AddRectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    TFlashShape& AddEllipse(int x1, int y1, int x2, int y2);
    TFlashShape& AddEllipse(const TRect& rect) { return AddEllipse(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    /// The path stays open for more edges.
    TFlashShape& AddLine(int x1, int y1, int x2, int y2);
    TFlashShape& AddCubicBezier(TPoint p0, TPoint p1, TPoint p2, TPoint p3);
    /// A rectangle of the image's size, which the image fills.
    TFlashShape& AddShapeImage(TFlashImage& image);
    /// A given object is placed in the new sprite at depth 1.
    TFlashSprite& AddSprite(TFlashVisualObject* object = nullptr);
    /// The script of the frame under construction; the next frame takes it.
    TFlashActionScript& GetFrameActions();
    /// Closes the frame with its label and script; 0 counts as 1.
    void ShowFrame(uint16_t count = 1);
    TFlashPlaceObject& PlaceObject(TFlashVisualObject& object, uint16_t depth);
    /// Changes what stands at the depth.
    TFlashPlaceObject& PlaceObject(uint16_t depth);
    void RemoveObject(uint16_t depth, const TFlashVisualObject* character = nullptr);
    /// A StartSound tag for the sound, for the caller to fill.
    swf::TSWFStartSound& StartSound(uint16_t sound_id);
    /// The tags of another movie; `renumber` gives its characters ids that follow this movie's.
    TFlashExternalMovie& AddExternalMovie(const Path& file, uint8_t import_mode, bool renumber);
    void AttachExternalMovie(std::unique_ptr<TFlashExternalMovie> external, bool with_id);
    /// Empties the movie, and gives out ids from 1 again.
    void Clear();
    /// The character id of a name given in a description, -1 for an unknown one.
    int FindNamedId(const std::string& name) const {
        const auto found = NameList.find(name);
        return found == NameList.end() ? -1 : int(found->second & 0xFFFF);
    }
    /// The name's whole entry, 0 for an unknown one.
    uint32_t NamedEntry(const std::string& name) const {
        const auto found = NameList.find(name);
        return found == NameList.end() ? 0 : found->second;
    }
    /// An empty font.
    TFlashFont& AddFont();
    /// A font of the record's face, style, size and character set.
    TFlashFont& AddFont(const TLogFont& record, bool device);
    /// An empty text.
    TFlashText& AddText();
    /// A static text from a point; `align` is its alignment.
    TFlashText& AddText(std::u16string_view text, uint32_t rgba, TFlashFont* font, TPoint origin, uint8_t align);
    /// A static text in a rectangle.
    TFlashText& AddText(std::u16string_view text, uint32_t rgba, TFlashFont* font, const TRect& rect);
    /// An edit field in a rectangle, bound to the variable.
    TFlashText& AddDynamicText(const std::string& variable, std::u16string_view text, uint32_t rgba, TFlashFont* font,
                               const TRect& rect);
    TFlashFontList& Fonts() { return fonts_; }
    TFlashTextList& Texts() { return texts_; }
    TFlashButtonList& Buttons() { return buttons_; }
    TFlashShapeList& Shapes() { return shapes_; }
    TFlashMorphShapeList& MorphShapes() { return morph_shapes_; }
    TFlashSpriteList& Sprites() { return sprites_; }

    /// The last frame closed by `ShowFrame`, from 0.
    int CurrentFrame = 0;
    /// The highest depth that a placement uses.
    uint16_t MaxDepth = 0;
    /// Written with the next frame.
    std::string FrameLabel;

protected:
    void HeaderChanged() override;

private:
    friend class TMovieCheckpoint;

    void WritePreamble(swf::TBitsEngine& engine, swf::TSWFProtect& protection);
    /// What belongs to a frame besides its objects, written before the frame's ShowFrame.
    void WriteFrameMedia(swf::TBitsEngine& engine, int frame);
    bool Streams() const;
    void WriteObjects(swf::TBitsEngine& engine);
    /// Whether the object's strings are text in the system code page, rather than bytes read from a movie.
    static bool HoldsText(const swf::TBasedSWFObject& object);

    swf::ObjectList objects_;
    TObjectPositions positions_{objects_};
    TFlashImageList images_;
    TFlashSoundList sounds_;
    TFlashVideoList videos_;
    std::vector<std::unique_ptr<TFlashPlaceVideo>> video_placements_;
    std::unique_ptr<TFlashSound> background_sound_;
    bool stream_sound_on_ = false;
    std::optional<swf::TSWFSetBackgroundColor> background_;
    swf::TSWFFileAttributes file_attributes_;
    TMemoryStream errors_;
    bool bitmap_fill_correction_ = true;

    // Building from builder objects.
    /// Gives the object the next character id and puts it into the object list.
    template <typename T>
    T& Register(std::unique_ptr<T> object, TFlashObjectList<T>& list);

    TFlashButtonList buttons_;
    TFlashShapeList shapes_;
    TFlashMorphShapeList morph_shapes_;
    TFlashSpriteList sprites_;
    TFlashFontList fonts_;
    TFlashTextList texts_;
    std::unique_ptr<TFlashActionScript> frame_actions_;
    std::unique_ptr<TFlashCanvas> canvas_;
    /// While a description is read, whose scripts know the classes that any of them defines.
    bool reading_description_ = false;
    // Last, so that it goes first: its classes' units point into the movie.
    std::unique_ptr<TCompileContext> compile_context_;
};

}  // namespace reelpost::movie
