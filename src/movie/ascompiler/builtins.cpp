#include <algorithm>
#include <array>
#include <functional>

#include "movie/action_script.h"
#include "movie/ascompiler/compile_context.h"
#include "movie/ascompiler/property_names.h"

namespace reelpost::movie {

using namespace swf;

namespace {

std::string Lower(std::string text) {
    for (char& ch : text) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

/// A call of a built-in, with what its table row needs.
class Builtin {
public:
    Builtin(TCompileContext& c, TFuncCallNode& call) : c(c), call_(call) {}

    size_t Count() const { return call_.Args->Items.size(); }
    TParseTreeNode* Arg(size_t n) const { return call_.Args->Items.at(n - 1); }
    void Generate(size_t n) { Arg(n)->Generate(c); }
    std::string Line() const { return std::to_string(call_.Pos->Line); }
    const std::string& Written() const { return c.Text(call_.Name); }
    [[noreturn]] void Fail(const std::string& text) const {
        throw EActionCompileError(text, call_.Pos->Place(c.Strings()));
    }

    void RequireCount(size_t required) const {
        if (Count() != required)
            Fail("Invalid parameters count in \"" + Written() + "\" in line " + Line() + "\nRequires " +
                 std::to_string(required) + " parameters, actual - " + std::to_string(Count()) + ".");
    }
    /// The text of a string literal argument, if it is one.
    const std::string* StringLiteral(size_t n) const {
        const auto* node = dynamic_cast<const TStrNode*>(Arg(n));
        return node != nullptr && node->Id >= 0 ? &c.Text(node->Id) : nullptr;
    }
    const TNumberNode* NumberLiteral(size_t n) const { return dynamic_cast<const TNumberNode*>(Arg(n)); }
    /// GET is 1, anything else POST.
    uint8_t Method(size_t n) const { return Lower(*StringLiteral(n)) == "get" ? 1 : 2; }
    int Property(const char* function) const {
        auto* lvalue = dynamic_cast<const TLvalueNode*>(Arg(2));
        const TStrId name = lvalue != nullptr ? lvalue->PlainName() : -1;
        if (name < 0) Fail(std::string("Invalid parameters list in \"") + function + "\" in line " + Line());
        const int index = movie::PropertyIndex(c.Text(name));
        if (index < 0) Fail(std::string("Invalid property name in \"") + function + "\" in line " + Line());
        return index;
    }
    void LoadUrl(const char* function, bool variables, bool level) {
        if (Count() != 2 && Count() != 3)
            Fail(std::string("Invalid parameters list in \"") + function + "\" in line " + Line() + "\n\"" + function +
                 "\" requires 2 or 3 parameters");
        if (Count() == 3 && StringLiteral(3) == nullptr)
            Fail(std::string("Invalid parameters 3 in \"") + function + "\" in line " + Line());
        Generate(1);
        if (level)
            PushLevel(2, std::string(function) + "Num");
        else
            Generate(2);
        c.EmitAction(akGetURL2,
                     {.Number = Count() == 3 ? Method(3) : 0, .LoadTarget = true, .LoadVariables = variables});
    }
    void PushLevel(size_t n, const std::string& function) {
        const TNumberNode* number = NumberLiteral(n);
        if (number == nullptr) Fail("Invalid parameters 2 in \"" + function + "\" in line " + Line());
        c.PushLiteral("_level" + std::to_string(int64_t(number->Value)));
    }

    TCompileContext& c;

private:
    TFuncCallNode& call_;

public:
};

enum class Leaves { kValue, kUndefined };

struct Entry {
    std::string_view Name;
    int Count;  ///< -1 when the handler checks the count itself
    Leaves Value;
    std::function<void(Builtin&)> Emit;
};

// Built-ins of one argument and one action.
Entry Unary(std::string_view name, TActionKind action, Leaves value = Leaves::kValue) {
    return {name, 1, value, [action](Builtin& b) {
                b.Generate(1);
                b.c.EmitSimpleAction(action);
            }};
}

Entry Plain(std::string_view name, TActionKind action, Leaves value = Leaves::kUndefined) {
    return {name, 0, value, [action](Builtin& b) { b.c.EmitSimpleAction(action); }};
}

void StartDrag(Builtin& b) {
    switch (b.Count()) {
        case 1:
            b.c.PushInt(0);
            b.c.PushInt(0);
            break;
        case 2:
            b.c.PushInt(0);
            b.Generate(2);
            break;
        case 6:
            for (size_t n = 3; n <= 6; ++n) b.Generate(n);
            b.c.PushInt(1);
            b.Generate(2);
            break;
        default:
            b.Fail("Invalid parameters list in \"startDrag\" in line " + b.Line() +
                   "\n\"startDrag\" requires 1 (target), 2 (target+lock) or 6 (target+lock+constraint) parameters");
    }
    b.Generate(1);
    b.c.EmitSimpleAction(akStartDrag);
}

void GetUrl(Builtin& b) {
    if (b.Count() < 1 || b.Count() > 3)
        b.Fail("Invalid parameters list in \"getUrl\" in line " + b.Line() +
               "\n\"getUrl\" requires 1, 2 or 3 parameters");
    if (b.Count() == 3 && b.StringLiteral(3) == nullptr)
        b.Fail("Invalid parameters 3 in \"getUrl\" in line " + b.Line());
    b.Generate(1);
    if (b.Count() == 1)
        b.c.PushLiteral("");
    else
        b.Generate(2);
    b.c.EmitAction(akGetURL2, {.Number = b.Count() == 3 ? b.Method(3) : 0});
}

void Goto(Builtin& b, bool play) {
    if (b.Count() != 1 && b.Count() != 2) b.RequireCount(1);
    const size_t frame = b.Count();
    if (b.c.SwfVersion() < 5) {
        if (const TNumberNode* number = b.NumberLiteral(frame)) {
            b.c.EmitAction(akGotoFrame, {.Number = std::max<int64_t>(0, int64_t(number->Value) - 1)});
            if (play) b.c.EmitSimpleAction(akPlay);
            return;
        }
    }
    // A frame that is worked out when the script runs needs the action that takes it from the stack.
    b.Generate(frame);
    b.c.EmitAction(akGotoFrame2, {.Number = play});
}

void Unload(Builtin& b, bool level) {
    b.RequireCount(1);
    b.c.PushLiteral("");
    if (level)
        b.PushLevel(1, "unloadMovieNum");
    else
        b.Generate(1);
    b.c.EmitAction(akGetURL2, {.LoadTarget = true});
}

void FSCommand(Builtin& b) {
    b.RequireCount(2);
    const std::string* command = b.StringLiteral(1);
    if (command == nullptr) b.Fail("Invalid parameters 1 in \"fscommand\" in line " + b.Line());
    const std::string* arguments = b.StringLiteral(2);
    if (arguments == nullptr) b.Fail("Invalid parameters 2 in \"fscommand\" in line " + b.Line());
    b.c.EmitAction(akFSCommand, {.Text = *command, .Target = *arguments});
}

void FSCommand2(Builtin& b) {
    if (b.Count() == 0) b.Fail("Invalid parameters list in \"fscommand2\" in line " + b.Line() + "\n");
    for (size_t n = b.Count(); n >= 1; --n) b.Generate(n);
    b.c.PushInt(int64_t(b.Count()));
    b.c.EmitSimpleAction(akFSCommand2);
}

const std::vector<Entry>& Table() {
    static const std::vector<Entry> table{
        Unary("length", akStringLength),
        Unary("int", akToInteger),
        Unary("random", akRandomNumber),
        Unary("call", akCall, Leaves::kUndefined),
        Unary("chr", akAsciiToChar),
        Unary("ord", akCharToAscii),
        {"substring", 3, Leaves::kValue,
         [](Builtin& b) {
             for (size_t n = 1; n <= 3; ++n) b.Generate(n);
             b.c.EmitSimpleAction(akStringExtract);
         }},
        Unary("mbord", akMBCharToAscii),
        Unary("mbchr", akMBAsciiToChar),
        Unary("mblength", akMBStringLength),
        {"startdrag", -1, Leaves::kUndefined, StartDrag},
        Plain("stopdrag", akEndDrag),
        Unary("number", akToNumber),
        Unary("string", akToString),
        Plain("gettimer", akGetTime, Leaves::kValue),
        {"getproperty", 2, Leaves::kValue,
         [](Builtin& b) {
             const int index = b.Property("getProperty");
             b.Generate(1);
             b.c.PushInt(index);
             b.c.EmitSimpleAction(akGetProperty);
         }},
        {"setproperty", 3, Leaves::kUndefined,
         [](Builtin& b) {
             const int index = b.Property("setProperty");
             b.Generate(1);
             b.c.PushInt(index);
             b.Generate(3);
             b.c.EmitSimpleAction(akSetProperty);
         }},
        {"geturl", -1, Leaves::kUndefined, GetUrl},
        {"loadmovie", -1, Leaves::kUndefined, [](Builtin& b) { b.LoadUrl("loadMovie", false, false); }},
        {"loadmovienum", -1, Leaves::kUndefined, [](Builtin& b) { b.LoadUrl("loadMovie", false, true); }},
        {"loadvariables", -1, Leaves::kUndefined, [](Builtin& b) { b.LoadUrl("loadVariables", true, false); }},
        {"loadvariablesnum", -1, Leaves::kUndefined, [](Builtin& b) { b.LoadUrl("loadVariables", true, true); }},
        {"duplicatemovieclip", 3, Leaves::kUndefined,
         [](Builtin& b) {
             for (size_t n = 1; n <= 3; ++n) b.Generate(n);
             b.c.EmitSimpleAction(akCloneSprite);
         }},
        Unary("removemovieclip", akRemoveSprite, Leaves::kUndefined),
        Plain("play", akPlay),
        Plain("stop", akStop),
        Plain("nextframe", akNextFrame),
        Plain("prevframe", akPreviousFrame),
        Plain("stopallsounds", akStopSounds),
        {"gotoandplay", -1, Leaves::kUndefined, [](Builtin& b) { Goto(b, true); }},
        {"gotoandstop", -1, Leaves::kUndefined, [](Builtin& b) { Goto(b, false); }},
        {"set", 2, Leaves::kUndefined,
         [](Builtin& b) {
             b.Generate(1);
             b.Generate(2);
             b.c.EmitSimpleAction(akSetVariable);
         }},
        {"unloadmovie", -1, Leaves::kUndefined, [](Builtin& b) { Unload(b, false); }},
        {"unloadmovienum", -1, Leaves::kUndefined, [](Builtin& b) { Unload(b, true); }},
        {"fscommand", -1, Leaves::kUndefined, FSCommand},
        {"fscommand2", -1, Leaves::kValue, FSCommand2},
        // The player prints a traced value only through its own action.
        {"trace", 1, Leaves::kUndefined,
         [](Builtin& b) {
             b.Generate(1);
             b.c.EmitSimpleAction(akTrace);
         }},
    };
    return table;
}

const Entry* Find(const std::string& name) {
    const std::string lower = Lower(name);
    for (const Entry& entry : Table())
        if (entry.Name == lower) return &entry;
    return nullptr;
}

}  // namespace

bool TFuncCallNode::IsBuiltin(const std::string& name) { return Find(name) != nullptr; }

bool TFuncCallNode::GenerateBuiltin(TCompileContext& c) {
    const Entry* entry = Find(c.Text(Name));
    if (entry == nullptr) return false;
    Builtin call(c, *this);
    if (entry->Count >= 0) call.RequireCount(size_t(entry->Count));
    entry->Emit(call);
    if (entry->Value == Leaves::kUndefined) c.PushUndefined();
    EmitDiscard(c);
    return true;
}

}  // namespace reelpost::movie
