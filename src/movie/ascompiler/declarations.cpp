#include <array>

#include "movie/action_script.h"
#include "movie/ascompiler/compile_context.h"
#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"

namespace reelpost::movie {

using namespace swf;

namespace {

constexpr std::array<std::string_view, 9> kButtonEvents{
    "rollOver", "rollOut", "press", "release", "dragOver", "dragOut", "releaseOutside", "menuDragOver", "menuDragOut"};
constexpr std::array<std::string_view, 19> kClipEvents{
    "keyUp",      "keyDown",  "mouseUp",   "mouseDown", "mouseMove",      "unload",  "enterFrame",
    "load",       "dragOver", "rollOut",   "rollOver",  "releaseOutside", "release", "press",
    "initialize", "data",     "construct", "keyPress",  "dragOut"};
struct KeyName {
    std::string_view Text;
    uint8_t Code;
};
constexpr std::array kKeys{
    KeyName{"<Enter>", 13},      KeyName{"<Up>", 14},        KeyName{"<Down>", 15},        KeyName{"<Left>", 1},
    KeyName{"<Right>", 2},       KeyName{"<PageUp>", 16},    KeyName{"<PageDown>", 17},    KeyName{"Key.BACKSPACE", 8},
    KeyName{"Key.CAPSLOCK", 20}, KeyName{"Key.CONTROL", 17}, KeyName{"Key.DELETEKEY", 46}, KeyName{"Key.DOWN", 40},
    KeyName{"Key.END", 35},      KeyName{"Key.ENTER", 13},   KeyName{"Key.ESCAPE", 27},    KeyName{"Key.HOME", 36},
    KeyName{"Key.INSERT", 45},   KeyName{"Key.LEFT", 37},    KeyName{"Key.PGDN", 34},      KeyName{"Key.PGUP", 33},
    KeyName{"Key.RIGHT", 39},    KeyName{"Key.SHIFT", 16},   KeyName{"Key.SPACE", 32},     KeyName{"Key.TAB", 9},
    KeyName{"Key.UP", 38}};

uint8_t KeyCode(const std::string& text) {
    if (text.size() == 1) return uint8_t(text[0]);
    for (const KeyName& key : kKeys)
        if (key.Text == text) return key.Code;
    return 0;
}

template <size_t N>
int IndexIn(const std::array<std::string_view, N>& table, const std::string& name) {
    for (size_t i = 0; i < N; ++i)
        if (table[i] == name) return int(i);
    return -1;
}

}  // namespace

void TParseTreeNode::EmitDiscard(TCompileContext& c) {
    if (Has(nfDiscarded)) c.EmitSimpleAction(akPop);
}

TCompoundName* TCompoundName::CreateFromText(TCompileContext& c, TStrId id) {
    const std::string& text = c.Text(id);
    TCompoundName* name = nullptr;
    size_t start = 0;
    while (start <= text.size()) {
        size_t dot = text.find('.', start);
        if (dot == std::string::npos) dot = text.size();
        if (dot > start) {
            const TStrId part = c.Intern(text.substr(start, dot - start));
            if (name == nullptr)
                name = c.MakeNode<TCompoundName>(part);
            else
                name->Add(part);
        }
        start = dot + 1;
    }
    return name != nullptr ? name : c.MakeNode<TCompoundName>(id);
}

TStrId TCompoundName::FullName(TCompileContext& c) {
    if (full_ < 0) {
        std::string text;
        for (const TStrId part : Parts) text += (text.empty() ? "" : ".") + c.Text(part);
        full_ = c.Intern(text);
    }
    return full_;
}

// Variables.

void TVarDeclNode::Generate(TCompileContext& c) {
    if (Has(nfMember)) {
        if (Value == nullptr) return;
        c.PushRegister(1);
        c.PushStr(Ident->Name);
        Value->SetFlag(nfMember);
        Value->Generate(c);
        c.EmitSimpleAction(akSetMember);
        return;
    }
    if (Ident->Register > 0) {
        if (Value == nullptr) return;
        Value->Generate(c);
        c.StoreRegister(Ident->Register);
        c.EmitSimpleAction(akPop);
        return;
    }
    c.PushStr(Ident->Name);
    if (Value != nullptr) {
        Value->Generate(c);
        c.EmitSimpleAction(akDefineLocal);
    } else {
        c.EmitSimpleAction(akDefineLocal2);
    }
}

void TVarDeclListNode::Generate(TCompileContext& c) {
    for (TVarDeclNode* item : Items) {
        if (Has(nfMember)) item->SetFlag(nfMember);
        item->Generate(c);
    }
}

void TVarDeclListNode::ApplyModifiers(uint8_t bits) {
    for (TVarDeclNode* item : Items) item->Ident->Flags |= bits;
    if ((bits & ifStatic) != 0) Static = true;
}

// Functions.

void TFuncDefNode::ApplyModifiers(uint8_t bits) {
    if (Ident != nullptr) Ident->Flags |= bits;
}

TStrId TFuncDefNode::MemberName(TCompileContext& c) const {
    if (Has(nfGetter)) return c.Intern("__get__" + c.Text(Name));
    if (Has(nfSetter)) return c.Intern("__set__" + c.Text(Name));
    return Name;
}

BranchAction& TFuncDefNode::EmitDefinition(TCompileContext& c, TStrId name) {
    if (!c.GetOptions().DefineFunction2) return c.EmitFunctionDefinition(akDefineFunction, name, Params, 0);
    Scope->AssignRegisters(c.GetOptions().RegisterLocals);
    if (Scope->NextRegister > 255) throw EActionCompileError("A function needs more than 255 registers.");
    auto& function = static_cast<TSWFActionDefineFunction2&>(
        c.EmitFunctionDefinition(akDefineFunction2, name, Params, Scope->NextRegister));
    function.PreloadThis = Scope->SpecialUsed(0);
    function.SuppressThis = !function.PreloadThis;
    function.PreloadArguments = Scope->SpecialUsed(2);
    function.SuppressArguments = !function.PreloadArguments;
    function.PreloadSuper = Scope->SpecialUsed(1);
    function.SuppressSuper = !function.PreloadSuper;
    return function;
}

namespace {

// A function's body has loops of its own: "break" never leaves the function.
struct FunctionBody {
    explicit FunctionBody(TCompileContext& c) : c(c), saved(c.SwapBreakables({})) {}
    ~FunctionBody() { c.SwapBreakables(std::move(saved)); }
    TCompileContext& c;
    std::vector<TBreakable*> saved;
};

}  // namespace

void TFuncDefNode::Generate(TCompileContext& c) {
    TStrId name = Name;
    if (Has(nfMember)) {
        name = TStringTable::kEmpty;
        Scope->UseSpecial(0);
    }
    BranchAction& function = EmitDefinition(c, name);
    {
        FunctionBody body(c);
        if (Body != nullptr) c.GenerateStatement(*Body);
    }
    c.Place(function.GetLabel());
    c.EmitAction(akFunctionEnd);
    EmitDiscard(c);
}

void TFuncDefNode::GenerateConstructor(TCompileContext& c, const std::vector<TVarDeclListNode*>& members,
                                       bool has_super) {
    Scope->UseSpecial(0);
    Scope->UseSpecial(1);
    const bool define_function2 = c.GetOptions().DefineFunction2;
    c.GetOptions().DefineFunction2 = true;
    BranchAction* function = nullptr;
    try {
        function = &EmitDefinition(c, TStringTable::kEmpty);
    } catch (...) {
        c.GetOptions().DefineFunction2 = define_function2;
        throw;
    }
    c.GetOptions().DefineFunction2 = define_function2;
    FunctionBody body(c);
    if (has_super && Scope->ImplicitSuper) {
        c.PushInt(0);
        c.PushRegister(Scope->Special(1)->Register);
        c.PushUndefined();
        c.EmitSimpleAction(akCallMethod);
        c.EmitSimpleAction(akPop);
    }
    for (TVarDeclListNode* list : members)
        if (!list->Static) c.GenerateStatement(*list);
    if (Body != nullptr) c.GenerateStatement(*Body);
    c.Place(function->GetLabel());
}

// Event handlers.

void TEventListNode::Evaluate(TCompileContext& c) {
    for (TPairNode* event : Events) {
        const std::string& name = c.Text(static_cast<TStrNode*>(event->First)->Id);
        if (EventKind == kButton) {
            const int index = IndexIn(kButtonEvents, name);
            if (index < 0)
                throw EActionCompileError("Unknown button event: " + name + " in line " + std::to_string(Pos->Line),
                                          Pos->Place(c.Strings()));
            ButtonEvents |= uint16_t(1u << index);
        } else {
            const int index = IndexIn(kClipEvents, name);
            if (index < 0)
                throw EActionCompileError("Unknown clip event: " + name + " in line " + std::to_string(Pos->Line),
                                          Pos->Place(c.Strings()));
            ClipEvents |= 1u << index;
        }
        if (event->Second != nullptr) {
            KeyText = c.Text(static_cast<TStrNode*>(event->Second)->Id);
            EventKind = kKey;
            break;
        }
    }
}

void TProgramNode::AttachEvents(TCompileContext& c, TEventListNode* events) {
    Events = events;
    events->Evaluate(c);
}

TSWFActionList& TProgramNode::AttachHandler(TCompileContext& c) {
    const auto wrong_kind = [&] {
        return EActionCompileError("Invalid event handler type in line " + std::to_string(Events->Pos->Line),
                                   Events->Pos->Place(c.Strings()));
    };
    TFlashButton* button = c.OwnerButton();
    TFlashPlaceObject* placement = c.OwnerPlaceObject();
    switch (Events->EventKind) {
        case TEventListNode::kButton: {
            if (button == nullptr) throw wrong_kind();
            FlagSet<TButtonCondition> conditions;
            // The events are in the order of the transitions.
            for (size_t i = 0; i < kButtonEvents.size(); ++i)
                if ((Events->ButtonEvents & (1u << i)) != 0) conditions.Include(TButtonCondition(i));
            return button->AddCondAction(conditions);
        }
        case TEventListNode::kClip:
            if (placement == nullptr) throw wrong_kind();
            return placement->AddClipEvent(TClipEvents::FromBits(Events->ClipEvents));
        case TEventListNode::kKey: {
            const uint8_t code = KeyCode(Events->KeyText);
            if (button != nullptr) {
                TSWFButtonCondAction& action = button->AddCondAction({});
                action.KeyCode = code;
                return action;
            }
            if (placement == nullptr) throw wrong_kind();
            // The key-press flag goes into the record's events before it is added, so that the mask of all
            // events has it too.
            TClipEvents events;
            if (code != 0) events.Include(ceKeyPress);
            TSWFClipActionRecord& record = placement->AddClipEvent(events);
            record.SetKeyCode(code);
            return record;
        }
    }
    throw wrong_kind();
}

void TProgramNode::Generate(TCompileContext& c) {
    if (Events == nullptr) {
        for (TParseTreeNode* item : Items) c.GenerateStatement(*item);
        return;
    }
    TSWFActionList& list = AttachHandler(c);
    TFlashActionScript handler(&c.Owner(), &list);
    c.BeginScript(handler);
    struct Clear {
        ~Clear() { c.EndScript(); }
        TCompileContext& c;
    } clear{c};
    for (TParseTreeNode* item : Items) c.GenerateStatement(*item);
    c.EmitConstantPool(c.Unit().Pool);
}

}  // namespace reelpost::movie
