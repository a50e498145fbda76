#include "swf/tags/placement_tags.h"

#include <exception>

namespace reelpost::swf {

void TSWFRemoveObject::MapXml(XmlMap& xml) {
    xml.Required("ID", CharacterId);
    xml.Required("Depth", Depth);
}

void TSWFBasedPlaceObject::VisitReferencedIds(const IdVisitor& visit) {
    if (CharacterId) visit(*CharacterId);
}

void TSWFPlaceObject::MapBody(BodyMap& body) {
    body.Value(Ensure(CharacterId), Depth);
    body.Matrix(Matrix);
    if (body.Reading() ? !body.Engine().AtEnd() : HasColorTransform()) body.ColorTransform(GetColorTransform(), false);
}

void TSWFPlaceObject::MapXml(XmlMap& xml) {
    xml.Required("ID", Ensure(CharacterId));
    xml.Required("Depth", Depth);
    xml.Matrix(Matrix);
    if (xml.HasChild("ColorTransform", HasColorTransform())) xml.ColorTransform(GetColorTransform());
}

void TSWFPlaceObject2::SetReadContext(const ReadContext& context) {
    if (context.Version != 0) SWFVersion = context.Version;
    ParseFlag = context.ParseContent;
}

TSWFColorTransform& TSWFPlaceObject2::GetColorTransform() {
    if (!ColorTransform) ColorTransform.emplace().SetHasAlpha(true);
    return *ColorTransform;
}

void TSWFPlaceObject2::MapBody(BodyMap& body) {
    bool has_handlers = HasHandlers(), has_name = !Name.empty() || HasEmptyName;
    body.Flags(has_handlers);
    body.Presence(ClipDepth);
    body.Flags(has_name);
    body.Presence(Ratio, ColorTransform, Matrix, CharacterId);
    body.Flags(Move);
    MapExtraFlags(body);
    body.Value(Depth);
    MapClassName(body);
    if (CharacterId) body.Value(*CharacterId);
    if (Matrix) body.Matrix(*Matrix);
    if (ColorTransform) body.ColorTransform(*ColorTransform, true);
    if (Ratio) body.Value(*Ratio);
    if (has_name) body.String(Name);
    if (body.Reading()) HasEmptyName = has_name && Name.empty();
    if (ClipDepth) body.Value(*ClipDepth);
    MapExtraFields(body);
    if (has_handlers) MapHandlers(body);
}

void TSWFPlaceObject2::MapHandlers(BodyMap& body) {
    if (body.Reading()) {
        GetClipActions().ReadFromStream(body.Engine(), SWFVersion, ParseFlag);
        if (!HasHandlers()) ClipActions.reset();
    } else {
        SWFVersion = std::max<uint8_t>(SWFVersion, 5);
        ClipActions->WriteToStream(body.Engine(), SWFVersion);
    }
}

void TSWFPlaceObject2::MapAttributes(XmlMap& xml) {
    xml.Optional("ID", CharacterId);
    if (xml.Has("Name", !Name.empty() || HasEmptyName)) {
        xml.Required("Name", Name);
        HasEmptyName = Name.empty();
    }
    xml.Required("Depth", Depth);
    if (xml.HasChild("Matrix", Matrix.has_value())) xml.Matrix(GetMatrix());
    if (xml.HasChild("ColorTransform", ColorTransform.has_value())) xml.ColorTransform(GetColorTransform());
    xml.Optional("Ratio", Ratio);
    xml.Optional("ClipDepth", ClipDepth);
    xml.IfSet("RemoveDepth", Move);
}

void TSWFPlaceObject2::MapHandlers(XmlMap& xml) {
    if (!xml.Reading()) return ClipActions->MapXml(xml, SWFVersion, *this, {});
    GetClipActions();
    IsForHandler(xml, OnReadActions) ? OnReadActions(*this, xml.Node())
                                     : ReadClipActionsFromXML(xml.Node(), xml.Settings());
}

void TSWFPlaceObject2::ReadClipActionsFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) {
    if (node.Children().empty()) return ClipActions.reset();
    XmlMap xml = XmlMap::From(node, settings);
    GetClipActions().MapXml(xml, SWFVersion, *this, OnReadActions);
}

void TSWFPlaceObject2::MapXml(XmlMap& xml) {
    const auto stage = xml.Reading() ? xml.Settings().ReadStage : FlagSet<ReadStageFlag>{};
    if (!stage.Has(ReadStageFlag::kOnlyEventActions)) MapAttributes(xml);
    const bool mapped = !stage.Has(ReadStageFlag::kSkipEventActions) &&
                        xml.ChildIf("EventActions", HasHandlers(), [&](XmlMap& child) { MapHandlers(child); });
    if (xml.Reading() && !mapped) ClipActions.reset();
}

void TSWFPlaceObject3::MapBody(BodyMap& body) {
    if (!body.Reading()) return TSWFPlaceObject2::MapBody(body);
    // An image placed with a character has a class name, but some encoders leave it out. Their layout is taken
    // only where it takes the whole body and the layout with the name does not.
    TBitsEngine& engine = body.Engine();
    const int64_t start = engine.Position();
    const TSWFPlaceObject3 unread = *this;
    std::exception_ptr named_failure;
    try {
        TSWFPlaceObject2::MapBody(body);
        if (!NamesImage() || has_class_name_ || engine.AtEnd()) return;
    } catch (const Exception&) {
        if (!NamesImage() || has_class_name_) throw;
        named_failure = std::current_exception();
    }
    const TSWFPlaceObject3 named = *this;
    const int64_t named_end = engine.Position();
    *this = unread;
    OmitsImageClassName = true;
    engine.FlushBits(false);
    engine.Stream().SetPosition(start);
    try {
        TSWFPlaceObject2::MapBody(body);
        if (engine.AtEnd()) return;
    } catch (const Exception&) {
    }
    if (named_failure) std::rethrow_exception(named_failure);
    *this = named;
    engine.FlushBits(false);
    engine.Stream().SetPosition(named_end);
}

void TSWFPlaceObject3::MapExtraFlags(BodyMap& body) {
    if (WritesPlain(body)) return;
    // An image with a character has its name whatever the flag says, so the flag stays as it was.
    if (!NamesImage()) has_class_name_ = !ClassName.empty();
    has_filters_ = FilterList && !FilterList->empty();
    uint8_t later_flags = 0;
    body.Bits(later_flags, 3);
    // From version 11 these announce a visibility and a background, which rewriting would lose.
    if (later_flags != 0 && SWFVersion > 10) throw ESWFError("The placement has fields of a version above 10");
    body.Flags(HasImage, has_class_name_, CacheAsBitmap);
    body.Presence(BlendMode);
    body.Flags(has_filters_);
    if (body.Reading() && SWFVersion < 9) HasImage = has_class_name_ = false;
}

void TSWFPlaceObject3::MapClassName(BodyMap& body) {
    // An image with a character id has a name too, which may be empty.
    if (!WritesPlain(body) && (has_class_name_ || NamesImage())) body.String(ClassName);
}

void TSWFPlaceObject3::MapExtraFields(BodyMap& body) {
    if (WritesPlain(body)) return;
    if (has_filters_) GetFilterList().MapBody(body);
    if (BlendMode) body.Value(*BlendMode);
    if (CacheAsBitmap && !(body.Reading() && body.Engine().AtEnd())) body.Value(BitmapCache);
}

void TSWFPlaceObject3::MapXml(XmlMap& xml) {
    TSWFPlaceObject2::MapXml(xml);
    if (!xml.Reading() || !xml.Settings().ReadStage.Has(ReadStageFlag::kOnlyEventActions)) {
        xml.Optional("BlendMode", BlendMode);
        xml.IfSet("CacheAsBitmap", CacheAsBitmap);
        if (xml.Has("BitmapCache", BitmapCache != 1)) xml.Required("BitmapCache", BitmapCache);
        MapFilters(xml, FilterList);
        xml.IfSet("HasImage", HasImage);
        xml.IfSet("OmitsImageClassName", OmitsImageClassName);
    }
    xml.IfSet("HasClassName", has_class_name_ = NamesImage() ? has_class_name_ : !ClassName.empty());
    if (xml.Reading() || !ClassName.empty() || NamesImage()) xml.Defaulted("ClassName", ClassName);
}

}  // namespace reelpost::swf
