#pragma once

#include "swf/tags/clip_actions.h"
#include "swf/tags/filters.h"

namespace reelpost::swf {

// The tags that change the display list.

struct TSWFShowFrame : TSWFObject {
    TSWFShowFrame() : TSWFObject(tagShowFrame) {}
};

struct TSWFRemoveObject : Copyable<TSWFRemoveObject, TSWFObject> {
    TSWFRemoveObject() : Copyable(tagRemoveObject) {}
    void MapBody(BodyMap& body) override { body.Value(CharacterId, Depth); }
    void MapXml(XmlMap& xml) override;
    void VisitReferencedIds(const IdVisitor& visit) override { visit(CharacterId); }

    uint16_t CharacterId = 0, Depth = 0;
};

struct TSWFRemoveObject2 : Copyable<TSWFRemoveObject2, TSWFObject> {
    TSWFRemoveObject2() : Copyable(tagRemoveObject2) {}
    int MinVersion() const override { return 3; }
    void MapBody(BodyMap& body) override { body.Value(Depth); }
    void MapXml(XmlMap& xml) override { xml.Required("Depth", Depth); }

    uint16_t Depth = 0;
};

struct TSWFBasedPlaceObject : Copyable<TSWFBasedPlaceObject, TSWFObject> {
    using Copyable::Copyable;
    void VisitReferencedIds(const IdVisitor& visit) override;
    void SetCharacterId(uint16_t id) { CharacterId = id; }

    /// None when the character already at the depth is only changed.
    std::optional<uint16_t> CharacterId;
    uint16_t Depth = 0;
};

struct TSWFPlaceObject : Copyable<TSWFPlaceObject, TSWFBasedPlaceObject> {
    TSWFPlaceObject() : Copyable(tagPlaceObject) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    bool HasColorTransform() const { return ColorTransform.has_value(); }
    TSWFColorTransform& GetColorTransform() { return Ensure(ColorTransform); }

    TSWFMatrix Matrix;
    std::optional<TSWFColorTransform> ColorTransform;
};

/// Places a character, or changes the one at a depth. Only the fields that have a value are stored.
class TSWFPlaceObject2 : public Copyable<TSWFPlaceObject2, TSWFBasedPlaceObject> {
public:
    explicit TSWFPlaceObject2(uint16_t code = tagPlaceObject2, uint8_t version = 3)
        : Copyable(code), SWFVersion(version) {}
    int MinVersion() const override { return ClipActions ? std::max<int>(SWFVersion, 5) : 3; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void SetReadContext(const ReadContext& context) override;
    void SetSWFVersion(uint8_t version) override { SWFVersion = version; }

    TSWFMatrix& GetMatrix() { return Ensure(Matrix); }
    TSWFColorTransform& GetColorTransform();
    TSWFClipActions& GetClipActions() { return Ensure(ClipActions); }
    void SetClipDepth(uint16_t depth) { ClipDepth = depth; }
    void SetRatio(uint16_t ratio) { Ratio = ratio; }
    void SetName(std::string name) {
        Name = std::move(name);
        HasEmptyName = false;
    }
    /// From the children of an "EventActions" element.
    void ReadClipActionsFromXML(const XmlNode& node, TXMLReadWriteSettings& settings);

    bool Move = false;
    std::optional<TSWFMatrix> Matrix;
    std::optional<TSWFColorTransform> ColorTransform;
    std::optional<uint16_t> Ratio, ClipDepth;
    /// Empty for none.
    std::string Name;
    /// The placement names its instance with an empty name, which players keep apart from none.
    bool HasEmptyName = false;
    std::optional<TSWFClipActions> ClipActions;

    /// Decides the width of the clip event flags.
    uint8_t SWFVersion;
    bool ParseFlag = false;
    ReadActionsHandler OnReadActions;

protected:
    // Where the third version of the tag adds to the layout.
    virtual void MapExtraFlags(BodyMap&) {}
    virtual void MapClassName(BodyMap&) {}
    virtual void MapExtraFields(BodyMap&) {}

private:
    bool HasHandlers() const { return ClipActions && ClipActions->Count() > 0; }
    void MapHandlers(BodyMap& body);
    void MapHandlers(XmlMap& xml);
    void MapAttributes(XmlMap& xml);
};

class TSWFPlaceObject3 : public Copyable<TSWFPlaceObject3, TSWFPlaceObject2> {
public:
    TSWFPlaceObject3() : Copyable(tagPlaceObject3, 8) {}
    int MinVersion() const override { return HasImage || !ClassName.empty() ? 9 : 8; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    TSWFFilterList& GetFilterList() { return Ensure(FilterList); }
    void SetClassName(std::string name) {
        ClassName = std::move(name);
        has_class_name_ = !ClassName.empty();
    }

    std::optional<TSWFFilterList> FilterList;
    std::optional<uint8_t> BlendMode;
    bool CacheAsBitmap = false;
    uint8_t BitmapCache = 1;
    bool HasImage = false;
    std::string ClassName;
    /// Writes the body of the second version; the tag code is the caller's to change.
    bool AsPlaceObject2 = false;
    /// The format names an image that is placed with a character, but some encoders leave the name out.
    bool OmitsImageClassName = false;

protected:
    void MapExtraFlags(BodyMap& body) override;
    void MapClassName(BodyMap& body) override;
    void MapExtraFields(BodyMap& body) override;

private:
    bool WritesPlain(const BodyMap& body) const { return AsPlaceObject2 && !body.Reading(); }

    bool NamesImage() const { return HasImage && CharacterId && !OmitsImageClassName; }

    /// As the flags of the body at hand say.
    bool has_class_name_ = false, has_filters_ = false;
};

}  // namespace reelpost::swf
