// Reads the actions that an element of a movie description gives, in any of the forms a description may use,
// into whichever object the element belongs to.

#include "movie/action_script.h"
#include "movie/ascompiler/compile_context.h"
#include "movie/button.h"
#include "movie/description/unread_attributes.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "platform/base/memory_stream.h"
#include "platform/base/text.h"
#include "platform/base/warning.h"
#include "platform/base/xml_document.h"
#include "swf/actions/action_table.h"
#include "swf/tags/button_tags.h"
#include "swf/tags/placement_tags.h"
#include "swf/xml/vocabulary.h"

namespace reelpost::movie {

using namespace swf;

namespace {

// What the code of an element is, and where it goes.
enum CodeType {
    ctNone = -1,
    ctElements = 0,       ///< Action elements.
    ctSource = 1,         ///< ActionScript.
    ctByteCode = 2,       ///< A file of byte code.
    ctClipEvents = 10,    ///< A placement's clip events, as elements...
    ctClipSource = 11,    ///< ...or as "onClipEvent" handlers.
    ctButtonSource = 21,  ///< A button's "on" handlers.
};

constexpr std::array<std::string_view, 4> kFileTypes{"AC", "AS", "bytecode", "XML"};
constexpr std::array<std::string_view, 2> kCodeTypes{"AC", "AS"};

int StatedCodeType(const XmlNode& node) {
    int type = 0;
    if (node.Has("FileType"))
        type = IndexOfText(node.GetString("FileType"), kFileTypes);
    else if (node.Has("CodeType"))
        type = IndexOfText(node.GetString("CodeType"), kCodeTypes);
    // Action elements in a file of their own are action elements too.
    return type == 3 ? ctElements : type;
}

/// Answers whether the bytes are whole actions of known kinds, each with the body its kind has, and nothing after an
/// End. Any other file would go into the movie as it stands.
bool IsActionList(ByteSpan bytes) {
    ViewStream stream(bytes);
    TBitsEngine engine(stream);
    while (!engine.AtEnd()) {
        const uint8_t code = engine.ReadByte();
        if (code == 0) return engine.AtEnd();
        const auto action = code < TSWFActionByteCode::kCode ? CreateActionObject(code) : nullptr;
        if (!action) return false;
        if (code < TSWFAction::kFirstLongCode) continue;
        if (engine.Remaining() < 2) return false;
        action->BodyLength = engine.ReadWord();
        if (engine.Remaining() < action->BodyLength || !action->ReadFromStream(engine)) return false;
    }
    return true;
}

Bytes ReadByteCode(const Path& file) {
    Bytes bytes = ReadFileBytes(file);
    if (!IsActionList(bytes))
        throw EInvalidOperation("\"" + file.string() + "\" is not a list of actions, which a byte code file must be");
    return bytes;
}

bool Named(const XmlNode& node, std::string_view name) { return SameText(node.Name(), name); }

/// Where the actions of one element go.
struct ActionTarget {
    TSWFActionList* list = nullptr;
    TSWFPlaceObject2* placement = nullptr;
    TSWFDefineButton2* button = nullptr;
    TFlashButton* builder_button = nullptr;
    int type = ctNone;
};

ActionTarget FindTagTarget(TSWFObject& tag, const XmlNode& node, int type) {
    switch (tag.TagCode) {
        case tagDefineButton: return {.list = &static_cast<TSWFDefineButton&>(tag).Actions, .type = type};
        case tagDoAction:
        case tagDoInitAction: return {.list = &static_cast<TSWFDoAction&>(tag).Actions(), .type = type};
        case tagPlaceObject2:
        case tagPlaceObject3: {
            auto& placement = static_cast<TSWFPlaceObject2&>(tag);
            // One clip event's actions, or all of them.
            if (!Named(node, "Actions")) return {.placement = &placement, .type = type + 10};
            if (!placement.ClipActions || placement.ClipActions->Records.empty()) return {};
            return {.list = &placement.ClipActions->Records.back(), .type = type};
        }
        case tagDefineButton2: {
            auto& button = static_cast<TSWFDefineButton2&>(tag);
            if (Named(node, "Actions"))
                return {.list = button.CondActions.empty() ? nullptr : &button.CondActions.back(), .type = type};
            if (Named(node, "EventActions") && type == ctSource) return {.button = &button, .type = ctButtonSource};
            return {};
        }
        default: return {};
    }
}

ActionTarget FindTarget(TBasedSWFObject& target, const XmlNode& node) {
    const int type = StatedCodeType(node);
    if (auto* script = dynamic_cast<TFlashActionScript*>(&target)) return {.list = &script->Actions(), .type = type};
    if (auto* button = dynamic_cast<TFlashButton*>(&target)) {
        // A plain button has a single list, which takes actions in any form.
        if (!button->IsAdvanced())
            return {.list = &static_cast<TSWFDefineButton&>(button->GetButton()).Actions, .type = type};
        return {.builder_button = button, .type = ctButtonSource};
    }
    if (auto* tag = dynamic_cast<TSWFObject*>(&target)) return FindTagTarget(*tag, node, type);
    return {};
}

}  // namespace

void TFlashMovie::ReadActions(TBasedSWFObject& target, const XmlNode& node) {
    const ActionTarget found = FindTarget(target, node);
    if (found.type == ctNone) {
        const std::string_view attribute = node.Has("FileType") ? "FileType" : "CodeType";
        Warn("The element \"" + node.Name() + "\"" + node.PlaceText() + " gives its code as \"" +
             node.GetString(attribute) + "\", which is no " + std::string(attribute) +
             " that a description knows; the code is left out");
    }
    const bool from_file = node.Has("File");
    const auto file = [&] { return XMLSettings.GetFullFileName(node.GetString("File")); };
    // Action elements stand in the element, or are the root of the file it names, whose unread attributes are warned
    // of as the description's are.
    const auto with_elements = [&](const auto& read) {
        if (!from_file) return read(node);
        const Path path = file();
        const XmlNode loaded = LoadXmlFile(path);
        read(loaded);
        WarnUnreadAttributes(loaded, {.file = &path});
    };
    // Scripts include files from beside the description.
    TCompileContext* context = nullptr;
    if (found.type == ctSource || found.type == ctClipSource || found.type == ctButtonSource) {
        context = &GetCompileContext(&XMLSettings);
        if (reading_description_) context->KnowClassesOfLaterScripts();
        // A script in the element is found by the description's lines.
        if (!from_file && node.TextPlace().line > 0) {
            TSourceOrigin origin{XMLSettings.XMLFile, int(node.TextPlace().line), int(node.TextPlace().column)};
            // Where comments, sections or references put the text's pieces elsewhere in the description.
            origin.Breaks.reserve(node.TextBreaks().size());
            for (const XmlNode::TextBreak& at : node.TextBreaks())
                origin.Breaks.push_back({at.offset, int(at.place.line), int(at.place.column) - 1});
            context->SetNextOrigin(std::move(origin));
        }
    }
    // What no compilation took is not left for the next one.
    struct ForgetOrigin {
        ~ForgetOrigin() {
            if (context != nullptr) context->SetNextOrigin({});
        }
        TCompileContext* context;
    } forget{context};
    switch (found.type) {
        case ctElements:
            if (found.list != nullptr)
                with_elements(
                    [&](const XmlNode& elements) { ReadActionListFromXML(elements, *found.list, XMLSettings); });
            return;
        case ctSource: {
            if (found.list == nullptr) return;
            TFlashActionScript script(this, found.list);
            from_file ? script.CompileFromFile(file()) : script.CompileFromString(node.Text());
            return;
        }
        case ctByteCode:
            if (found.list != nullptr)
                found.list->push_back(std::make_shared<TSWFActionByteCode>(ReadByteCode(file())));
            return;
        case ctClipEvents:
            if (found.placement != nullptr)
                with_elements(
                    [&](const XmlNode& elements) { found.placement->ReadClipActionsFromXML(elements, XMLSettings); });
            return;
        case ctClipSource: {
            if (found.placement == nullptr) return;
            TFlashPlaceObject compiled(this, 0);
            from_file ? compiled.CompileClipEventsFromFile(file()) : compiled.CompileClipEventsFromString(node.Text());
            const auto& actions = compiled.Tag().ClipActions;
            if (actions && std::ranges::any_of(actions->Records, [](const auto& record) { return !record.empty(); }))
                found.placement->ClipActions = *actions;
            return;
        }
        case ctButtonSource: {
            if (found.builder_button != nullptr) {
                TFlashButton& button = *found.builder_button;
                from_file ? button.CompileEventsFromFile(file()) : button.CompileEventsFromString(node.Text());
            } else if (found.button != nullptr) {
                // A button of the builder compiles into the tag's conditions, which it borrows for the time.
                TFlashButton compiler(this, true);
                auto& borrowed = static_cast<TSWFDefineButton2&>(compiler.GetButton()).CondActions;
                borrowed.swap(found.button->CondActions);
                from_file ? compiler.CompileEventsFromFile(file()) : compiler.CompileEventsFromString(node.Text());
                borrowed.swap(found.button->CondActions);
            }
            return;
        }
        default: return;
    }
}

}  // namespace reelpost::movie
