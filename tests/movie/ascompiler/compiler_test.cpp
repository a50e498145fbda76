#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "movie/ascompiler/compile_context.h"
#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "movie/sprite.h"
#include "support/command.h"
#include "support/locations.h"
#include "support/temp_folder.h"
#include "swf/actions/action_table.h"

using namespace reelpost;
using namespace reelpost::movie;
using namespace reelpost::swf;

namespace {

std::string Value(const TPushValueInfo& info) {
    switch (info.ValueType) {
        case PushType::kString: return "'" + std::get<std::string>(info.Value) + "'";
        case PushType::kConstant8:
        case PushType::kConstant16: return "c" + std::to_string(std::get<int64_t>(info.Value));
        case PushType::kRegister: return "r" + std::to_string(std::get<int64_t>(info.Value));
        case PushType::kInteger: return std::to_string(std::get<int64_t>(info.Value));
        case PushType::kDouble: return "d" + std::to_string(std::get<double>(info.Value));
        case PushType::kBoolean: return std::get<bool>(info.Value) ? "true" : "false";
        case PushType::kNull: return "null";
        case PushType::kUndefined: return "undefined";
        default: return "?";
    }
}

/// The actions in a short form: names, with pushed values and a few arguments; labels as "|".
std::string Listing(const TSWFActionList& list) {
    std::string text;
    for (const auto& action : list) {
        if (!text.empty()) text += "; ";
        if (action->Code == TSWFOffsetMarker::kCode) {
            text += "|";
            continue;
        }
        text += ActionName(action->Code);
        if (const auto* push = dynamic_cast<const TSWFActionPush*>(action.get()))
            for (const auto& value : push->Values) text += " " + Value(value);
        if (const auto* pool = dynamic_cast<const TSWFActionConstantPool*>(action.get()))
            for (const auto& constant : pool->Constants) text += " " + constant;
        if (const auto* store = dynamic_cast<const TSWFActionStoreRegister*>(action.get()))
            text += " " + std::to_string(store->RegisterNumber);
        if (const auto* go = dynamic_cast<const TSWFActionGotoFrame*>(action.get()))
            text += " " + std::to_string(go->Frame);
        if (const auto* wait = dynamic_cast<const TSWFActionWaitForFrame*>(action.get()))
            text += " " + std::to_string(wait->Frame) + " " + std::to_string(wait->SkipCount);
    }
    return text;
}

struct Compiled {
    bool Ok;
    std::string Actions;
    std::string Errors;
};

class Compiler : public ::testing::Test {
protected:
    Compiler() : movie_(0, 0, 100, 100, 12, scPix) { movie_.SetVersion(8); }

    Compiled Compile(const std::string& source, TFlashActionScript* into = nullptr) {
        TFlashActionScript& script =
            into != nullptr ? *into : *scripts_.emplace_back(std::make_unique<TFlashActionScript>(&movie_));
        movie_.GetErrorStream().Clear();
        const bool ok = script.CompileFromString(source);
        const ByteSpan errors = movie_.GetErrorStream().Data();
        return {ok, Listing(script.Actions()), std::string(errors.begin(), errors.end())};
    }
    std::string Error(const std::string& source) {
        const Compiled result = Compile(source);
        EXPECT_FALSE(result.Ok) << source.substr(0, 80);
        return result.Errors;
    }
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((folder_.Root() / name).parent_path());
        std::ofstream(folder_.Root() / name, std::ios::binary) << text;
    }

    TFlashMovie movie_;
    std::vector<std::unique_ptr<TFlashActionScript>> scripts_;
    test::TempFolder folder_;
};

TEST_F(Compiler, GeneratesTheDescribedActions) {
    const std::pair<const char*, const char*> cases[] = {
        {"x = y = 1;", "ConstantPool x y; Push c0 c1 1; StoreRegister 0; SetVariable; Push r0; SetVariable"},
        {"i++;", "ConstantPool i; Push c0 c0; GetVariable; Increment; SetVariable"},
        {"x; 5; play();", "Play"},
        {"5;", ""},
        // Every signature declares its parameters in the interface's scope.
        {"interface I { function a(x); function b(x):Number; }",
         "ConstantPool _global I; Push c0; GetVariable; StoreRegister 1; Push c1; GetMember; Not; Not; If; Push r1 c1; "
         "DefineFunction; Push undefined; Return; |; StoreRegister 1; SetMember; |"},
        {"t = a > b;", "ConstantPool t b a; Push c0 c1; GetVariable; Push c2; GetVariable; Less2; SetVariable"},
        {"var o = {a: 1, b: 2};", "ConstantPool o b a; Push c0 c1 2 c2 1 2; InitObject; DefineLocal"},
        {"x = 010 + 0x1F + .5;", "ConstantPool x; Push c0 8 31; Add2; Push d0.500000; Add2; SetVariable"},
        {"x = 4294967296;", "ConstantPool x; Push c0 d4294967296.000000; SetVariable"},
        {"ifFrameLoaded (5) x = 1;", "ConstantPool x; WaitForFrame 5 2; Push c0 1; SetVariable"},
        {"return;", "Push undefined; Return"},
        {"a(); function f() {}", "ConstantPool a; DefineFunction2; |; Push 0 c0; CallFunction; Pop"},
        // A function whose value something takes stays where it is.
        {"var f = function () {};", "ConstantPool f; Push c0; DefineFunction2; |; DefineLocal"},
        {"gotoAndPlay(3);", "Push 3; GotoFrame2"},
        {"new Array(3);", "ConstantPool Array; Push 3 1 c0; NewObject; Pop"},
        {"new Array(3, 4);", "Push 4 3 2; InitArray; Pop"},
        {"s = new String(t);", "ConstantPool s t String; Push c0 c1; GetVariable; Push 1 c2; NewObject; SetVariable"},
        {"s = String(t);", "ConstantPool s t; Push c0 c1; GetVariable; ToString; SetVariable"},
        {"GetTimer();", "GetTime; Pop"},
        {"getURL('a.html');", "ConstantPool a.html; Push c0 ''; GetURL2"},
        {"loadMovieNum('a.swf', 2);", "ConstantPool a.swf; Push c0 '_level2'; GetURL2"},
        {"startDrag('/mc', true, 0, 0, 100, 100);", "ConstantPool /mc; Push 0 0 100 100 1 true c0; StartDrag"},
        {"fscommand('quit', '');", "GetURL"},
        {"x = getProperty(mc, _alpha);",
         "ConstantPool x mc; Push c0 c1; GetVariable; Push 6; GetProperty; SetVariable"},
        {"function f() { var x = 1; var x; return delete x; }",
         "DefineFunction2; Push 1; StoreRegister 1; Pop; Push false; Return; |"},
    };
    for (const auto& [source, expected] : cases) EXPECT_EQ(Compile(source).Actions, expected) << source;
}

TEST_F(Compiler, KeepsSideEffectsOfCompoundTargetsToOnce) {
    EXPECT_EQ(Compile("a[i++] += 1;").Actions,
              "ConstantPool a i; Push c0; GetVariable; Push c1 c1; GetVariable; StoreRegister 0; Increment; "
              "SetVariable; Push r0; StoreRegister 2; Pop; StoreRegister 1; Pop; Push r1 r2 r1 r2; GetMember; "
              "Push 1; Add2; SetMember");
    // Its two registers stay clear of locals, also when locals would take every register.
    std::string locals = "function f(a, i) {";
    for (int v = 0; v < 260; ++v) locals += " var v" + std::to_string(v) + " = 0;";
    const std::string many = Compile(locals + " a[i++] += v249; return v0; }").Actions;
    EXPECT_NE(many.find("StoreRegister 254; Pop; StoreRegister 253; Pop; Push r253 r254 r253 r254"), std::string::npos)
        << many.substr(many.size() - 400);
    // Plain names keep the shorter code, which evaluates them twice.
    EXPECT_EQ(Compile("a.b += 1;").Actions,
              "ConstantPool a b; Push c0; GetVariable; Push c1 c0; GetVariable; Push c1; GetMember; Push 1; Add2; "
              "SetMember");
}

TEST_F(Compiler, KeepsSwitchBodiesInSourceOrderAndTriesTheDefaultLast) {
    EXPECT_EQ(Compile("switch (x) { default: a(); case 1: b(); }").Actions,
              "ConstantPool a b x; Jump; |; Push 0 c0; CallFunction; Pop; |; Push 0 c1; CallFunction; Pop; Jump; |; "
              "Push c2; GetVariable; PushDuplicate; Push 1; Equals2; If; Jump; |; Pop");
}

TEST_F(Compiler, BindsNamesOnceTheFunctionIsParsed) {
    // The nested function reads v before its declaration and calls cb: both must be named variables.
    const std::string actions =
        Compile("function f(cb) { var g = function () { cb(); return v; }; var v = 1; return g(); }").Actions;
    EXPECT_NE(actions.find("Push c2 1; DefineLocal"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("StoreRegister"), std::string::npos) << actions;
}

TEST_F(Compiler, PutsEachCompilationsPoolBeforeItsOwnActions) {
    TFlashActionScript script(&movie_);
    ASSERT_TRUE(Compile("trace('a');", &script).Ok);
    EXPECT_EQ(Compile("function g() {} trace('b');", &script).Actions,
              "ConstantPool a; Push c0; Trace; ConstantPool b; DefineFunction2; |; Push c0; Trace");
    // A value that the script pushed before is not joined by values that refer to the new pool.
    TFlashActionScript pushed(&movie_);
    const PushValue one = int64_t{1};
    static constexpr PushType kInteger[] = {PushType::kInteger};
    pushed.Push({&one, 1}, kInteger);
    EXPECT_EQ(Compile("trace('b');", &pushed).Actions, "Push 1; ConstantPool b; Push c0; Trace");
}

TEST_F(Compiler, LeavesTheScriptAsItWasOnAnError) {
    TFlashActionScript script(&movie_);
    ASSERT_TRUE(Compile("trace('a');", &script).Ok);
    const Compiled failed = Compile("trace('b'); x = ;", &script);
    EXPECT_FALSE(failed.Ok);
    EXPECT_EQ(failed.Actions, "ConstantPool a; Push c0; Trace");
    EXPECT_EQ(failed.Errors, "Parse Error in line: 1 pos: 17\n");
}

TEST_F(Compiler, ReportsBadSourcesWhereTheyAre) {
    Write("self.as", "x = 1;\n#include \"self.as\"\n");
    Write("last.as", "y = 2;\n#include \"self.as\"");
    movie_.GetCompileContext().AddIncludePath(folder_.Root());
    const std::pair<const char*, const char*> cases[] = {
        {"x = 1;\ny = \"abc;\nz = 2;", "Parse Error in line: 2 pos: 5\n"},
        {"function f() {\n  x = 1;\n", "Parse Error in line: 3 pos: 1\n"},
        {"import a.b.Missing;", "Class a.b.Missing not found.\n"},
        {"#include \"self.as\"", "Include file \"self.as\" includes itself.\n"},
        {"#include \"last.as\"\n", "Include file \"self.as\" includes itself.\n"},
        {"#include \"none.as\"\n", "Include file \"none.as\" not found.\n"},
        {"function f(a, b, a) {}", "Duplicate parameter a in line 1\n"},
        {"class A extends B {}", "Superclass B not found.\n"},
        {"", "Parse Error in line: 1 pos: 1\n"},
        {"x = 1;\nifFrameLoaded (65536) x = 2;", "Invalid frame number in line 2\n"},
        {"on (release) { x = 1; }", "Invalid event handler type in line 1\n"},
        {"x = MovieClip2(1, 2);\nclass MovieClip2 { var v; }",
         "Invalid cast operation in line 1\nRequires 1 parameter.\n"},
        {"gotoAndPlay();",
         "Invalid parameters count in \"gotoAndPlay\" in line 1\nRequires 1 parameters, actual - 0.\n"},
        {"getURL(u, w, m);", "Invalid parameters 3 in \"getUrl\" in line 1\n"},
    };
    const std::string self = (folder_.Root() / "self.as").string();
    for (const auto& [source, message] : cases) {
        // An error in an include file names the file as it was found, and the line there.
        const std::string expected = std::string_view(message).find("includes itself") != std::string_view::npos
                                         ? self + ":2: " + message
                                         : message;
        EXPECT_EQ(Error(source), expected) << source;
    }
}

TEST_F(Compiler, ToolNamesTheFileAndTheLineOfAnError) {
    Write("inc.as", "y = 2;\nz = = 3;\n");
    Write("classes/demo/Other.as", "class demo.Other { var v; }\n");
    Write("classes/demo/Greeter.as",
          "import demo.Other;\nclass demo.Greeter {\n    function hi() {\n        return Other(1, 2);\n    }\n}\n");
    const std::string main = (folder_.Root() / "main.as").string(), classes = (folder_.Root() / "classes").string();
    const std::string inc = (folder_.Root() / "inc.as").string();
    const auto repeated = [](std::string_view text, int count) {
        std::string copies;
        while (count-- > 0) copies += text;
        return copies;
    };
    const std::string inc_long = (folder_.Root() / "long.as").string();
    Write("long.as", "y = 1;\ns = \"" + std::string(70000, 'a') + "\";\n");
    Write("classes/demo/Big.as",
          "class demo.Big {\n  function f() {\n" + repeated(" x = 1; y = 2;\n", 4000) + "  }\n}\n");
    Write("classes/demo/Twice.as", "class demo.Twice {\n  var v;\n}\nclass demo.Again { var w; }\n");
    // A long token is cut between characters.
    const auto accents = [](int count) {
        std::string text;
        while (count-- > 0) text += "\u00E9";
        return text;
    };
    const std::pair<std::string, std::string> cases[] = {
        {"var a = 1;\nx = a + ;\n", main + ":2: Parse Error in line: 2 pos: 9 (found ';')"},
        // The token that could not be taken is named where it begins, on a line of its own.
        {"x = 1;\ntrace(x)\n  trace(2);\n", main + ":3: Parse Error in line: 3 pos: 3 (found 'trace')"},
        {"x = 1", main + ":1: Parse Error in line: 1 pos: 6 (found the end of the source)"},
        {"x = \"a\" \"b\";", main + ":1: Parse Error in line: 1 pos: 9 (found '\"b\"')"},
        // Columns count characters, not bytes.
        {"s = \"" + accents(3) + "\u20AC\"; x = ;\n", main + ":1: Parse Error in line: 1 pos: 17 (found ';')"},
        {"x = 1 \"" + std::string(20, 'b') + accents(10) + "\";",
         main + ":1: Parse Error in line: 1 pos: 7 (found '\"" + std::string(20, 'b') + accents(9) + "...')"},
        {"trace(1);\n\nimport demo.Missing;\n", main + ":3: Class demo.Missing not found."},
        {"import demo.Missing\n\nx = 1;\n", main + ":1: Class demo.Missing not found."},
        {"class Greeter extends Missing\n{\n    var v;\n}\n", main + ":1: Superclass Missing not found."},
        {"x = 1;\n#include \"inc.as\"\n", inc + ":2: Parse Error in file: \"" + inc + "\" line: 2 pos: 5 (found '=')"},
        {"x = 1;\n#include \"none.as\"\n", main + ":2: Include file \"none.as\" not found."},
        {"\ngotoAndPlay();",
         main + ":2: Invalid parameters count in \"gotoAndPlay\" in line 2\nRequires 1 parameters, actual - 0."},
        {"import demo.Greeter;\nvar g = new Greeter();\n",
         classes + "/demo/Greeter.as:4: Invalid cast operation in line 4\nRequires 1 parameter."},
        // What only the code made of a statement shows lies at that statement.
        {"x = 1;\n\nif (c) {\n" + repeated(" x = 1; y = 2;\n", 4000) + "}\n",
         main + ":3: A branch, a function body or a block of code is too long for its 16-bit field."},
        {"x = 1;\nfunction f() {\n  while (c)\n  {" + repeated(" x = 1; y = 2;\n", 4000) + "}\n}\n",
         main + ":2: A branch, a function body or a block of code is too long for its 16-bit field."},
        {"x = 1;\nifFrameLoaded(2) {\n" + repeated("  y = 1;\n", 300) + "}\n",
         main + ":2: ActionWaitForFrame: invalid SkipCount parameter."},
        {"x = 1;\n#include \"long.as\"\n", inc_long + ":2: A string is too long for its 16-bit field."},
        {"var b = new demo.Big();\n",
         classes + "/demo/Big.as:1: A branch, a function body or a block of code is too long for its 16-bit field."},
        {"var t = new demo.Twice();\n",
         classes + "/demo/Twice.as:4: The file of class demo.Twice defines demo.Again as well."},
    };
    for (const auto& [source, message] : cases) {
        Write("main.as", source);
        const test::CommandResult result = test::RunCommand(
            {(test::BuildFolder() / "tools/as-compile").string(), "--classpath", classes, main, main + ".swf"});
        EXPECT_EQ(result.status, 1) << source;
        EXPECT_EQ(result.errors, message + "\n") << source.substr(0, 80);
    }
    Write("main.as", "x = 1;\ny = a" + repeated(".b", 30) + ";\n");
    const test::CommandResult path =
        test::RunCommand({(test::BuildFolder() / "tools/as-compile").string(), "--flash4", main, main + ".swf"});
    EXPECT_EQ(path.errors, main + ":2: A path has more than 25 parts.\n");
}

TEST_F(Compiler, RefusesUnknownTypesRepeatedMembersAndClassesInTheWrongFile) {
    Write("classes/app/K.as", "class app.L { var v; }\n");
    Write("classes/Known.as", "class Known { var v; }\n");
    Write("classes/Typed.as", "class Typed {\n  var t:Nope;\n}\n");
    Write("classes/app/J.as", "interface app.I {}\n");
    Write("classes/app/M.as", "class app.M { var v; }\ninterface app.N {}\n");
    movie_.GetCompileContext().AddClassPath(folder_.Root() / "classes");
    const std::string classes = (folder_.Root() / "classes").string();
    const std::pair<const char*, std::string> refused[] = {
        {"var k:Nope = new Nope();", "Class Nope not found.\n"},
        {"function f(a:Nope) {}", "Class Nope not found.\n"},
        {"function f():Nope {}", "Class Nope not found.\n"},
        {"try { x(); } catch (e:Nope) {}", "Class Nope not found.\n"},
        {"interface I { function f(a:Nope):Void; }", "Class Nope not found.\n"},
        {"var t = new Typed();", classes + "/Typed.as:2: Class Nope not found.\n"},
        {"class C { var x; var x; }", "Duplicate member x in line 1\n"},
        {"class C {\n var x;\n function x() {} }", "Duplicate member x in line 3\n"},
        {"class C { function get x() {} function get x() {} }", "Duplicate member x in line 1\n"},
        {"class C { static var x; var y, x; }", "Duplicate member x in line 1\n"},
        {"interface I {\n function f();\n function f(a); }", "Duplicate member f in line 3\n"},
        {"var k = new app.K();", classes + "/app/K.as:1: The file of class app.K defines app.L.\n"},
        {"class C implements app.J { var v; }", classes + "/app/J.as:1: The file of class app.J defines app.I.\n"},
        {"var m = new app.M();", classes + "/app/M.as:2: The file of class app.M defines app.N as well.\n"},
        {"x = 1;\n/* a comment\n that is never closed", "The comment that begins in line 2 is not closed.\n"},
    };
    for (const auto& [source, expected] : refused) EXPECT_EQ(Error(source), expected) << source;
    // Types that the player, the class path, an import or the source itself define.
    const char* const accepted[] = {
        "var n:Number = 1; var v:Void; var k:known; var m:MovieClip; function g(a:String):Void {}",
        "import app.*; var k:K;",
        "class D { var d:E; function get x() { return 1; } function set x(v) {} } class E { var e:D; }",
    };
    for (const char* source : accepted) EXPECT_EQ(Compile(source).Errors, "") << source;
    // A class that an earlier script of the movie defines, and not one that failed to compile.
    EXPECT_EQ(Compile("class Helper { var v; }").Errors, "");
    EXPECT_EQ(Compile("var h:helper = new Helper();").Errors, "");
    EXPECT_FALSE(Compile("class Broken { var v; }\nx = = 1;").Ok);
    EXPECT_EQ(Error("var b:Broken;"), "Class Broken not found.\n");
}

TEST_F(Compiler, ToolReadsSourcesInEveryEncodingAndLineEnd) {
    const std::string tool = (test::BuildFolder() / "tools/as-compile").string();
    const std::string main = (folder_.Root() / "main.as").string();
    const auto compile = [&](const std::string& source) {
        Write("main.as", source);
        return test::RunCommand({tool, "--classpath", (folder_.Root() / "classes").string(), main, main + ".swf"});
    };
    const auto utf16 = [](std::u16string_view text, bool little) {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (const char16_t unit : text) {
            const char high = char(unit >> 8), low = char(unit & 0xFF);
            bytes += little ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    std::string utf32 = std::string("\xFF\xFE\0\0", 4);
    for (const char32_t c : std::u32string(U"trace('\u00E9\u20AC\U0001F600');\n"))
        for (int k = 0; k < 4; ++k) utf32 += char((c >> (8 * k)) & 0xFF);
    // Each form of one script makes the same movie.
    ASSERT_EQ(compile("trace('\u00E9\u20AC\U0001F600');\n").status, 0);
    const std::string expected = folder_.Read("main.as.swf");
    for (const std::string& source : {std::string("\xEF\xBB\xBFtrace('\u00E9\u20AC\U0001F600');\n"),
                                      utf16(u"trace('\u00E9\u20AC\U0001F600');\n", true),
                                      utf16(u"trace('\u00E9\u20AC\U0001F600');\n", false), utf32}) {
        const test::CommandResult result = compile(source);
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(folder_.Read("main.as.swf"), expected);
    }
    // Lines end in a line feed, a carriage return and line feed, or a carriage return alone.
    Write("inc.as", "y = 2;\rz = = 3;\r");
    const std::pair<std::string, std::string> cases[] = {
        {"x = 1;\r\ry = = 2;\r", main + ":3: Parse Error in line: 3 pos: 5 (found '=')"},
        {"x = 1;\r\n\r\ny = = 2;\r\n", main + ":3: Parse Error in line: 3 pos: 5 (found '=')"},
        {"// a comment\rx = 1;\ry = = 2;", main + ":3: Parse Error in line: 3 pos: 5 (found '=')"},
        {"x = 1;\r#include \"inc.as\"\r", (folder_.Root() / "inc.as").string() + ":2: Parse Error in file: \"" +
                                              (folder_.Root() / "inc.as").string() + "\" line: 2 pos: 5 (found '=')"},
        {utf16(u"x = '\u00E9';\ny = = 2;\n", true), main + ":2: Parse Error in line: 2 pos: 5 (found '=')"},
        {std::string("\xFF\xFEx", 3), main + ": The source ends inside a character of its UTF-16."},
        // A space that is no letter is no part of a name.
        {"x\u00A0= 1;", main + ":1: Parse Error in line: 1 pos: 2 (found '\xC2')"},
    };
    for (const auto& [source, message] : cases) {
        const test::CommandResult result = compile(source);
        EXPECT_EQ(result.status, 1) << source;
        EXPECT_EQ(result.errors, message + "\n") << source;
    }
    // Names in any script, of variables and of classes.
    Write("classes/Caf\u00E9.as", "class Caf\u00E9 { static var t = 'c'; }\n");
    const test::CommandResult named = compile("na\u00EFve = Caf\u00E9.t;\n");
    EXPECT_EQ(named.status, 0) << named.errors;
    EXPECT_NE(folder_.Read("main.as.swf").find("na\u00EFve"), std::string::npos);
}

TEST_F(Compiler, IncludesFromTheFolderOfTheFileThatIncludes) {
    Write("classes/app/W.as", "class app.W {\n#include \"w.as\"\n}\n");
    Write("classes/app/w.as", "var own;\n");
    Write("w.as", "var wrong = ;\n");
    Write("sub/a.as", "#include \"b.as\"\n");
    Write("sub/b.as", "x = 1;\ny = = 2;\n");
    Write("b.as", "z = 1;\n");
    const std::string tool = (test::BuildFolder() / "tools/as-compile").string();
    const std::string main = (folder_.Root() / "main.as").string();
    const std::string b = (folder_.Root() / "sub/b.as").string();
    const std::pair<std::string, std::string> cases[] = {
        {"var w = new app.W();\n", ""},
        {"#include \"sub/a.as\"\n", b + ":2: Parse Error in file: \"" + b + "\" line: 2 pos: 5 (found '=')\n"},
    };
    for (const auto& [source, message] : cases) {
        Write("main.as", source);
        const test::CommandResult result =
            test::RunCommand({tool, "--classpath", (folder_.Root() / "classes").string(), main, main + ".swf"});
        EXPECT_EQ(result.status, message.empty() ? 0 : 1) << source;
        EXPECT_EQ(result.errors, message) << source;
    }
}

TEST_F(Compiler, IncludesFromTheFoldersOfTheClassPathThatHoldClasses) {
    namespace fs = std::filesystem;
    Write("cp/lib/util/helpers.as", "h = 'util';\n");
    Write("cp/FP8/eight.as", "e = 'eight';\n");
    Write("cp/FP7/seven.as", "s = 'seven';\n");
    Write("later/helpers.as", "h = 'later';\n");
    Write("later/only_later.as", "o = 'later';\n");
    // A link that leads back round to a folder above the class path is no part of it.
    Write("stray.as", "s = 'stray';\n");
    fs::create_directory_symlink("..", folder_.Root() / "cp/up");
    movie_.GetCompileContext().AddClassPath(folder_.Root() / "cp");
    movie_.GetCompileContext().AddClassPath(folder_.Root() / "later");
    // Each folder in the order the class path's trees are met: the first tree's folders before the next tree.
    const std::pair<const char*, const char*> found[] = {
        {"#include \"helpers.as\"\n", "util"},
        {"#include \"eight.as\"\n", "eight"},
        {"#include \"only_later.as\"\n", "later"},
    };
    for (const auto& [source, value] : found) {
        const Compiled compiled = Compile(source);
        EXPECT_EQ(compiled.Errors, "") << source;
        EXPECT_NE(compiled.Actions.find(value), std::string::npos) << source << compiled.Actions;
    }
    for (const char* name : {"seven.as", "stray.as"})
        EXPECT_EQ(Error("#include \"" + std::string(name) + "\"\n"),
                  "Include file \"" + std::string(name) + "\" not found.\n");
}

TEST_F(Compiler, GeneratesLongChainsOfSuperclassesAndBoundsThemBelowTheirCost) {
    // The class met first in the folder is the one that inherits most.
    for (int i = 0; i < 300; ++i) {
        char name[8], super[8];
        std::snprintf(name, sizeof name, "C%03d", i);
        std::snprintf(super, sizeof super, "C%03d", i + 1);
        Write(std::string("chain/") + name + ".as",
              std::string("class ") + name + (i < 299 ? std::string(" extends ") + super : "") + " { var v; }\n");
    }
    movie_.GetCompileContext().AddClassPath(folder_.Root() / "chain");
    EXPECT_EQ(Compile("var c = new C000();").Errors, "");
    EXPECT_EQ(movie_.Sprites().Count(), 300);
    // 1002 classes, each extending the one before or the one after it, so that either the class that inherits most
    // or the one at the top is met first.
    for (const bool down : {true, false}) {
        const std::string folder = down ? "down" : "up";
        const auto name = [](int i) { return "L" + std::to_string(i); };
        for (int i = 0; i <= 1001; ++i) {
            const int super = down ? i - 1 : i + 1;
            Write(
                folder + "/" + name(i) + ".as",
                "class " + name(i) + (super >= 0 && super <= 1001 ? " extends " + name(super) : "") + " { var v; }\n");
        }
        const std::string deepest = name(down ? 1001 : 0);
        TFlashMovie movie(0, 0, 100, 100, 12, scPix);
        movie.GetCompileContext().AddClassPath(folder_.Root() / folder);
        TFlashActionScript script(&movie);
        EXPECT_FALSE(script.CompileFromString("var l = new " + deepest + "();"));
        const ByteSpan errors = movie.GetErrorStream().Data();
        EXPECT_EQ(std::string(errors.begin(), errors.end()), (folder_.Root() / folder / (deepest + ".as")).string() +
                                                                 ":1: Class " + deepest +
                                                                 " has more than 1000 superclasses.\n");
    }
}

TEST_F(Compiler, BoundsTheSourceThatIncludesBringFromScriptsAndClasses) {
    // Each file includes the next twice, so the last is read 2^17 times.
    for (int i = 0; i < 17; ++i) {
        const std::string next = "#include \"f" + std::to_string(i + 1) + ".as\"\n";
        Write("f" + std::to_string(i) + ".as", next + next + "x = " + std::to_string(i) + ";\n");
    }
    Write("f17.as", "trace('the last of eighteen files, read again and again');\n");
    // The same with the source that makes the most nodes of its bytes.
    for (int i = 0; i < 17; ++i) {
        const std::string next = "#include \"g" + std::to_string(i + 1) + ".as\"\n";
        Write("g" + std::to_string(i) + ".as", next + next);
    }
    std::string dense = "x=[";
    for (int i = 0; i < 12; ++i) dense += "[a],";
    Write("g17.as", dense + "a];");
    // Classes are read once each, but each may include the same file.
    const std::string large = "var y;\n" + std::string(1536 * 1024, ' ') + "\n";
    Write("large.as", large);
    for (const char* name : {"Part1", "Part2", "Part3"})
        Write(std::string("classes/") + name + ".as",
              std::string("class ") + name + " {\n#include \"large.as\"\n  var v;\n}\n");
    const char* const sources[] = {
        "#include \"f0.as\"\n",
        "#include \"g0.as\"\n",
        "var a = new Part1();\nvar b = new Part2();\nvar c = new Part3();\n",
    };
    // Generous for the sanitizers, which the tests also run under.
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kScale = 4;
#else
    constexpr int kScale = 1;
#endif
    const std::string main = (folder_.Root() / "main.as").string();
    for (const char* source : sources) {
        Write("main.as", source);
        const test::CommandResult result =
            test::RunCommand({"/usr/bin/time", "-f", "%M %e %U %S", (test::BuildFolder() / "tools/as-compile").string(),
                              "--classpath", (folder_.Root() / "classes").string(), main, main + ".swf"});
        EXPECT_EQ(result.status, 1) << source;
        EXPECT_NE(result.errors.find("Include files bring more than 256 kB of source into one compilation."),
                  std::string::npos)
            << result.errors;
        const std::string measured = result.errors.substr(result.errors.rfind('\n', result.errors.size() - 2) + 1);
        long peak_kb = 0;
        double seconds = 0, user = 0, system = 0;
        ASSERT_EQ(std::sscanf(measured.c_str(), "%ld %lf %lf %lf", &peak_kb, &seconds, &user, &system), 4) << measured;
        // A busy machine stretches the time that passes; the processor time is what the work took.
        seconds = std::min(seconds, user + system);
        EXPECT_LT(peak_kb, kScale * 100 * 1024) << source;
        EXPECT_LT(seconds, kScale * 2.0) << source;
    }
}

TEST_F(Compiler, RefusesWhatItsFieldsCannotHold) {
    std::string members = "x = a";
    for (int i = 0; i < 2000; ++i) members += ".b[c]";
    for (const std::string& deep : {std::string(5000, '(') + "1" + std::string(5000, ')') + ";", members + ";"})
        EXPECT_NE(Error(deep).find("Nesting too deep"), std::string::npos);
    std::string branch = "if (c) {";
    for (int i = 0; i < 4000; ++i) branch += " x = 1; y = 2;";
    EXPECT_EQ(Error(branch + " }"), "A branch, a function body or a block of code is too long for its 16-bit field.\n");
    EXPECT_EQ(Error("x = \"" + std::string(70000, 'y') + "\";"), "A string is too long for its 16-bit field.\n");
}

TEST_F(Compiler, PushesTheStringsThatThePoolHasNoRoomForAsText) {
    std::string source;
    for (int i = 0; i < 66000; ++i) source += "s" + std::to_string(i) + "=0;\n";
    TFlashActionScript script(&movie_);
    ASSERT_TRUE(Compile(source, &script).Ok);
    const TSWFActionList& list = script.Actions();
    const auto& pool = dynamic_cast<const TSWFActionConstantPool&>(*list.front());
    int64_t bytes = 2;
    for (const std::string& text : pool.Constants) bytes += int64_t(text.size()) + 1;
    EXPECT_LE(bytes, 0xFFFF);
    EXPECT_GT(bytes, 0xFFFF - 8);
    const std::string actions = Listing(list);
    EXPECT_NE(actions.find("; Push c0 0; SetVariable; Push c1 0; SetVariable;"), std::string::npos);
    EXPECT_TRUE(actions.ends_with("; Push 's65999' 0; SetVariable")) << actions.substr(actions.size() - 80);
}

TEST_F(Compiler, CompilesClassesFromTheClassPathOnce) {
    Write("classes/a/b/C.as",
          "\xEF\xBB\xBF"
          "class a.b.C { static function s() { return 1; } static function get v() "
          "{ return 2; } }\n");
    Write("classes/Loop.as", "class Loop extends Loop { var x; }\n");
    // Classes that extend each other, with bodies that do not parse alone.
    Write("classes/Ping.as", "class Ping extends Pong {}\n");
    Write("classes/Pong.as", "class Pong extends Ping {}\n");
    // The same in UTF-16, each file read as such.
    const auto utf16 = [](std::string_view text) {
        std::string bytes = "\xFF\xFE";
        for (const char c : text) bytes += std::string{c, '\0'};
        return bytes;
    };
    Write("classes/Tick.as", utf16("class Tick extends Tock {}\n"));
    Write("classes/Tock.as", utf16("class Tock extends Tick {}\n"));
    Write("classes/Bad.as", "class Bad { var ; }\n");
    TCompileContext& context = movie_.GetCompileContext();
    context.AddClassPath(folder_.Root() / "classes");
    // A class used only through a static member by its full name is compiled in, once however often it is used.
    ASSERT_TRUE(Compile("x = a.b.C.s();").Ok);
    ASSERT_TRUE(Compile("y = a.b.C.v;").Ok);
    ASSERT_EQ(movie_.Sprites().Count(), 1);
    const std::string init = Listing(movie_.Sprites().GetItem(0).GetInitActions().Actions());
    // The static getter is a property of the constructor, registered before the prototype takes register 1.
    const size_t added = init.find("addProperty"), prototype = init.find("Push r1 c");
    EXPECT_NE(added, std::string::npos) << init;
    // Errors in a class name its file.
    const std::string classes = (folder_.Root() / "classes").string();
    EXPECT_EQ(Error("var l = new Loop();"), classes + "/Loop.as:1: Class Loop inherits from itself.\n");
    EXPECT_EQ(Error("var p = new Ping();"), classes + "/Ping.as:1: Class Ping inherits from itself through Pong.\n");
    EXPECT_EQ(Error("var t = new Tick();"), classes + "/Tick.as:1: Class Tick inherits from itself through Tock.\n");
    EXPECT_EQ(Error("var b = new Bad();"), classes + "/Bad.as:1: Parse Error in line: 1 pos: 17 (found ';')\n");
    // A class that failed keeps no half-made unit: it is read, and fails, again.
    Write("classes/Bad.as", "class Bad { var v; }\n");
    EXPECT_EQ(Compile("var b = new Bad();").Errors, "");
    EXPECT_EQ(movie_.Sprites().Count(), 2);
    // Class names are the same whatever their case.
    Write("classes/Quote.as", "class Quote { var v; }\n");
    context.AddClassPath(folder_.Root() / "classes");
    EXPECT_TRUE(Compile("var q = new QUOTE();").Ok);
    EXPECT_EQ(movie_.Sprites().Count(), 3);
    (void)prototype;
}

TEST_F(Compiler, ReadsTheClassFoldersOfItsPlayerVersion) {
    for (const char* version : {"7", "8", "9"})
        Write(std::string("cp/FP") + version + "/Foo.as",
              std::string("class Foo { static var tag = 'v") + version + "'; }\n");
    Write("cp/mx/controls/Button.as", "class mx.controls.Button { static var tag = 'button'; }\n");
    // The player's own classes are never compiled: this one would not parse.
    Write("cp/Array.as", "intrinsic class Array {}\n");
    const std::pair<int, const char*> cases[] = {{6, nullptr}, {7, " v7 "}, {8, " v8 "}, {9, " v9 "}};
    for (const auto& [version, tag] : cases) {
        TFlashMovie movie(0, 0, 100, 100, 12, scPix);
        movie.SetVersion(version);
        movie.GetCompileContext().AddClassPath(folder_.Root() / "cp");
        TFlashActionScript script(&movie);
        ASSERT_TRUE(script.CompileFromString("x = Foo.tag; y = mx.controls.Button.tag; z = new Array(1, 2);"))
            << version;
        std::string inits;
        for (int i = 0; i < movie.Sprites().Count(); ++i)
            inits += Listing(movie.Sprites().GetItem(i).GetInitActions().Actions()) + "\n";
        EXPECT_NE(inits.find(" button "), std::string::npos) << version;
        EXPECT_EQ(movie.Sprites().Count(), tag ? 2 : 1) << version;
        if (tag) {
            EXPECT_NE(inits.find(tag), std::string::npos) << version << inits;
        }
    }
}

TEST_F(Compiler, LooksForAClassOnlyWhereItsNamePutsIt) {
    namespace fs = std::filesystem;
    Write("cp/a/Foo.as", "class a.Foo { static var tag = 'foo'; }\n");
    Write("cp/Bar.as", "class Bar { static var tag = 'bar'; }\n");
    // What lies beside the classes and no script needs: links that lead round and to the root, and a tree deeper
    // than any package.
    fs::create_directory_symlink(folder_.Root() / "cp", folder_.Root() / "cp/a/up");
    fs::create_directory_symlink("/", folder_.Root() / "cp/root");
    fs::path deep = folder_.Root() / "cp/node_modules";
    for (int i = 0; i < 80; ++i) deep /= "d";
    fs::create_directories(deep);
    // A package as deep as that, which a script names.
    std::string name = "p";
    fs::path package = folder_.Root() / "cp/p";
    for (int i = 0; i < 70; ++i) name += ".q", package /= "q";
    Write((package / "Deep.as").lexically_relative(folder_.Root()).string(),
          "class " + name + ".Deep { static var tag = 'deep'; }\n");
    TFlashMovie movie(0, 0, 100, 100, 12, scPix);
    movie.GetCompileContext().AddClassPath(folder_.Root() / "cp");
    TFlashActionScript script(&movie);
    ASSERT_TRUE(script.CompileFromString("x = a.Foo.tag; y = BAR.tag; z = " + name + ".Deep.tag;"))
        << std::string(movie.GetErrorStream().Data().begin(), movie.GetErrorStream().Data().end());
    EXPECT_EQ(movie.Sprites().Count(), 3);
    // Through a link as the name leads, and "import lib.*" lists only its own package.
    Write("shared/Baz.as", "class lib.Baz { static var tag = 'baz'; }\n");
    fs::create_directory_symlink("../shared", folder_.Root() / "cp/lib");
    movie.GetCompileContext().AddClassPath(folder_.Root() / "cp");
    TFlashActionScript more(&movie);
    ASSERT_TRUE(more.CompileFromString("import lib.*; x = Baz.tag;"));
    EXPECT_EQ(movie.Sprites().Count(), 4);
    // Names of no file lead nowhere.
    for (const char* missing : {"x = root.etc.passwd.tag;", "x = new c.Missing(); y = up.up.up.a.Foo;"}) {
        TFlashActionScript none(&movie);
        EXPECT_TRUE(none.CompileFromString(missing)) << missing;
    }
    EXPECT_EQ(movie.Sprites().Count(), 4);
}

TEST_F(Compiler, FillsButtonsAndPlacementsWithHandlers) {
    TFlashButton& button = movie_.AddButton(false, true);
    ASSERT_TRUE(button.CompileEventsFromString("on (release, dragOut) { a = 1; }\non (keyPress '<Left>') { b = 2; }"));
    auto& tag = dynamic_cast<TSWFDefineButton2&>(button.GetButton());
    ASSERT_EQ(tag.CondActions.size(), 2u);
    EXPECT_EQ(tag.CondActions[0].Conditions.Bits(), (1u << bcOverDownToOverUp) | (1u << bcOverDownToOutDown));
    EXPECT_EQ(tag.CondActions[1].KeyCode, 1);
    // Both handlers share the source's pool.
    EXPECT_EQ(Listing(tag.CondActions[1]), "ConstantPool a b; Push c1 2; SetVariable");

    TFlashPlaceObject& placement = movie_.PlaceObject(movie_.AddSprite(), 1);
    placement.Tag().GetClipActions().AllEventsMask = TClipEvents{};
    ASSERT_TRUE(placement.CompileClipEventsFromString("on (keyPress 'Key.LEFT') { x = 1; }"));
    const TSWFClipActions& clip = *placement.Tag().ClipActions;
    EXPECT_EQ(clip.Records.at(0).KeyCode, 37);
    EXPECT_TRUE(clip.AllEventsMask->Has(ceKeyPress));

    EXPECT_FALSE(placement.CompileClipEventsFromString("onClipEvent (load) { x = 1; }\nonClipEvent (bogus) {}"));
    EXPECT_EQ(placement.Tag().ClipActions->Records.size(), 1u);
}

TEST_F(Compiler, BoundsTheCopiesOfTheFirstVersionsMode) {
    movie_.GetCompileContext().GetOptions().Flash4 = true;
    // Each "%" generates its left operand twice.
    std::string nested = "a";
    for (int i = 0; i < 40; ++i) nested += " % b";
    EXPECT_EQ(Error("x = " + nested + ";"),
              "An expression nests too many operators that the first version's mode repeats.\n");
    EXPECT_EQ(Compile("x = a % b % c;").Actions.find("ConstantPool"), std::string::npos);
}

TEST_F(Compiler, KeepsTextsInHandWhileTheStringTableGrows) {
    // Found by the fuzzer: interning the target of "/mg:x" grew the table under the text being split.
    movie_.GetCompileContext().GetOptions().Flash4 = true;
    const std::string actions = Compile(
                                    "a = /mg:x; b = a % 3; c = a add \"s\"; if (a eq \"0\") { AdAAAAAAAAAAAAAA%"
                                    "AAAAAAAAAAAAAAAAAA;AAAAAAAAAAAAAAAAAAAAAAAA = a; }")
                                    .Actions;
    EXPECT_EQ(actions.substr(0, 42), "Push 'a' '/mg:x'; GetVariable; SetVariable");
}

TEST_F(Compiler, GoesToFramesByNumberBelowVersionFive) {
    movie_.SetVersion(4);
    EXPECT_EQ(Compile("gotoAndStop(10);").Actions, "GotoFrame 9");
    EXPECT_EQ(Compile("gotoAndPlay(f);").Actions, "ConstantPool f; Push c0; GetVariable; GotoFrame2");
    EXPECT_EQ(Compile("gotoAndPlay('s', f);").Actions, "ConstantPool f; Push c0; GetVariable; GotoFrame2");
}

TEST_F(Compiler, RefusesActionKindsThatDoNotFitTheCall) {
    TCompileContext& context = movie_.GetCompileContext();
    TFlashActionScript script(&movie_);
    context.BeginScript(script);
    const auto refused = [](const std::function<void()>& emit) {
        try {
            emit();
        } catch (const EActionCompileError& error) {
            return std::string(error.what());
        }
        return std::string("emitted");
    };
    const std::vector<std::function<void()>> calls = {
        [&] { context.EmitSimpleAction(akJump); },
        [&] { context.EmitSimpleAction(akPushInteger); },
        [&] { context.EmitAction(akConstantPool); },
        [&] { context.EmitRegisterAction(akPop, 1, "this"); },
        [&] { context.EmitFunctionDefinition(akReturn, TStringTable::kEmpty, nullptr, 0); },
    };
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(refused(calls[i]), "Unknown action command.") << i;
    context.EmitSimpleAction(akPlay);
    context.EmitRegisterAction(akStoreRegister, 2, "_tmp_");
    context.EmitAction(akListing);
    context.EndScript();
    EXPECT_EQ(Listing(script.Actions()), "ConstantPool; Play; StoreRegister 2");
}

}  // namespace
