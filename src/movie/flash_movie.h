#pragma once

#include <map>

#include "movie/action_script.h"
#include "movie/flash_object_list.h"
#include "swf/io/swf_stream.h"
#include "swf/tags/control_tags.h"
#include "swf/tags/sound_tags.h"

namespace reelpost::movie {

class TFlashButton;
class TFlashExternalMovie;
class TFlashMorphShape;
class TFlashPlaceObject;
class TFlashShape;
class TFlashSprite;
class TFlashVisualObject;

enum TInsertMode {
    imAppend,
    imAtIndex,
    imBeforeFrameEnd,  ///< Before the ShowFrame tag at or below the index.
};

/// A movie under construction: an ordered list of tags and builder objects that `MakeStream` turns into a body.
class TFlashMovie : public swf::TBasedSWFStream {
public:
    TFlashMovie(int left, int top, int right, int bottom, double frames_per_second, swf::TSystemCoord unit);

    swf::ObjectList& ObjectList() { return objects_; }
    /// Adds where `InsertMode` and `InsertIndex` say.
    swf::TBasedSWFObject& AddObject(std::unique_ptr<swf::TBasedSWFObject> object);

    /// Asking for the colour makes the movie state one.
    swf::TSWFRGB& GetBackgroundColor() { return swf::Ensure(background_).BackgroundColor; }
    swf::TSWFFileAttributes& GetFileAttributes() { return file_attributes_; }
    bool HasMetadata() const { return file_attributes_.HasMetadata; }
    /// Where compiling a script leaves its messages.
    TMemoryStream& GetErrorStream() { return errors_; }

    /// Whether the matrices of bitmap fills are corrected for players below version 8.
    bool BitmapFillCorrection() const { return bitmap_fill_correction_; }
    void SetBitmapFillCorrection(bool correct) { bitmap_fill_correction_ = correct; }

    int FrameTagIndex(int frame) const override;
    /// Also counts the frames, and raises the version to what the objects need.
    void MakeStream() override;
    void MoveResources(int to_frame, int from_frame, int last_frame) override;
    /// Throws: a movie description is made of builder objects, which this library does not have.
    bool LoadFromXML(const XmlNode& root, bool read_header) override;

    TInsertMode InsertMode = imAppend;
    /// -1 is the last object.
    int InsertIndex = 0;
    uint16_t NextCharacterId = 1;
    /// The character ids of the objects that a description names.
    /// A placed object's entry also holds its depth, in the high 16 bits.
    std::map<std::string, uint32_t> NameList;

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
    swf::TSWFStartSound& StartSound(uint16_t sound_id);
    /// The tags of another movie; `renumber` gives its characters ids that follow this movie's.
    TFlashExternalMovie& AddExternalMovie(const Path& file, uint8_t import_mode, bool renumber);
    void AttachExternalMovie(std::unique_ptr<TFlashExternalMovie> external, bool with_id);
    /// Empties the movie, and gives out ids from 1 again.
    void Clear();
    /// The character id of a name given in a description, 0 for an unknown one.
    uint16_t FindNamedId(const std::string& name) const { return static_cast<uint16_t>(NamedEntry(name)); }
    uint32_t NamedEntry(const std::string& name) const {
        const auto found = NameList.find(name);
        return found == NameList.end() ? 0 : found->second;
    }
    TFlashObjectList<TFlashButton>& Buttons() { return buttons_; }
    TFlashObjectList<TFlashShape>& Shapes() { return shapes_; }
    TFlashObjectList<TFlashMorphShape>& MorphShapes() { return morph_shapes_; }
    TFlashObjectList<TFlashSprite>& Sprites() { return sprites_; }

    int CurrentFrame = 0;
    uint16_t MaxDepth = 0;
    /// Written with the next frame.
    std::string FrameLabel;

protected:
    void HeaderChanged() override;

private:
    void WritePreamble(swf::TBitsEngine& engine, swf::TSWFProtect& protection);
    void WriteObjects(swf::TBitsEngine& engine);

    swf::ObjectList objects_;
    std::optional<swf::TSWFSetBackgroundColor> background_;
    swf::TSWFFileAttributes file_attributes_;
    TMemoryStream errors_;
    bool bitmap_fill_correction_ = true;

    // Building from builder objects.
    template <typename T>
    T& Register(std::unique_ptr<T> object, TFlashObjectList<T>& list);

    TFlashObjectList<TFlashButton> buttons_;
    TFlashObjectList<TFlashShape> shapes_;
    TFlashObjectList<TFlashMorphShape> morph_shapes_;
    TFlashObjectList<TFlashSprite> sprites_;
    std::unique_ptr<TFlashActionScript> frame_actions_;
};

}  // namespace reelpost::movie
