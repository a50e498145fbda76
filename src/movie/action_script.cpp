#include "movie/action_script.h"

#include "movie/ascompiler/compile_context.h"
#include "movie/flash_movie.h"
#include "swf/tags/do_action.h"

namespace reelpost::movie {

using namespace swf;

namespace {
constexpr int kEmptyScriptVersion = 1;
}

TFlashActionScript::TFlashActionScript(TFlashMovie* movie, TSWFActionList* list)
    : TFlashObject(movie), own_(list ? nullptr : std::make_unique<TSWFActionList>()), list_(list ? list : own_.get()) {}

void TFlashActionScript::Assign(const TBasedSWFObject& source) {
    const auto* script = dynamic_cast<const TFlashActionScript*>(&source);
    if (script == nullptr) throw ESWFError("Only a script can be assigned to a script");
    if (Movie() == nullptr) SetMovie(script->Movie());
    if (script != this) CopyActionList(*script->list_, *list_);
}

int TFlashActionScript::MinVersion() const { return list_->empty() ? kEmptyScriptVersion : list_->MinVersion(); }

void TFlashActionScript::WriteToStream(TBitsEngine& engine) { TSWFDoAction(*list_).WriteToStream(engine); }

void TFlashActionScript::ReadFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) {
    // The movie also reads scripts in source form and files of byte code.
    if (Movie() != nullptr) return Movie()->ReadActions(*this, node);
    XmlMap xml = XmlMap::From(node, settings);
    if (IsForHandler(xml, {})) throw EInvalidOperation("Scripts in source form cannot be read yet");
    TSWFDoAction sender(*list_);
    MapActions(xml, *list_, sender, {});
}

bool TFlashActionScript::Compile(TStream& source) {
    return ReportCompileErrors(Movie(), [&] { Movie()->GetCompileContext().CompileFrameActions(source, *this); });
}

bool TFlashActionScript::CompileFromString(std::string_view text) {
    TMemoryStream source(Bytes(text.begin(), text.end()));
    return Compile(source);
}

bool TFlashActionScript::CompileFromFile(const std::filesystem::path& file) {
    return ReportCompileErrors(Movie(), [&] {
        TFileStream source(file, fmOpenRead);
        // Its errors name the file.
        Movie()->GetCompileContext().SetNextOrigin({file});
        Movie()->GetCompileContext().CompileFrameActions(source, *this);
    });
}

TSWFActionByteCode& TFlashActionScript::ByteCode(std::string_view hex) {
    auto& action = Append<TSWFActionByteCode>();
    action.SetHexData(hex);
    return action;
}

TSWFActionConstantPool& TFlashActionScript::ConstantPool(std::span<const std::string> constants) {
    auto& pool = Append<TSWFActionConstantPool>();
    pool.Constants.assign(constants.begin(), constants.end());
    return pool;
}

TSWFActionDefineFunction& TFlashActionScript::DefineFunction(std::string name, std::span<const std::string> params) {
    auto& function = Append<TSWFActionDefineFunction>();
    function.FunctionName = std::move(name);
    function.Params.assign(params.begin(), params.end());
    return function;
}

TSWFActionDefineFunction2& TFlashActionScript::DefineFunction2(std::string name, std::span<const std::string> params,
                                                               uint8_t register_count) {
    auto& function = Append<TSWFActionDefineFunction2>();
    function.FunctionName = std::move(name);
    for (const std::string& param : params) function.AddParam(param, 0);
    function.RegisterCount = register_count;
    return function;
}

void TFlashActionScript::GetUrl(std::string url, std::string target) {
    auto& action = Append<TSWFActionGetUrl>();
    action.URL = std::move(url);
    action.Target = std::move(target);
}

void TFlashActionScript::FSCommand(std::string_view command, std::string arguments) {
    GetUrl("FSCommand:" + std::string(command), std::move(arguments));
}

void TFlashActionScript::GetUrl2(bool load_target, bool load_variables, uint8_t method) {
    auto& action = Append<TSWFActionGetURL2>();
    action.LoadTargetFlag = load_target;
    action.LoadVariablesFlag = load_variables;
    action.SendVarsMethod = method;
}

void TFlashActionScript::GotoFrame(uint16_t frame) { Append<TSWFActionGotoFrame>().Frame = frame; }

void TFlashActionScript::GotoFrame2(bool play, uint16_t scene_bias) {
    auto& action = Append<TSWFActionGotoFrame2>();
    action.PlayFlag = play;
    if (scene_bias != 0) action.SceneBias = scene_bias;
}

void TFlashActionScript::StoreRegister(uint8_t number) { Append<TSWFActionStoreRegister>().RegisterNumber = number; }

void TFlashActionScript::WaitForFrame(uint16_t frame, uint8_t skip_count) {
    auto& action = Append<TSWFActionWaitForFrame>();
    action.Frame = frame;
    action.SkipCount = skip_count;
}

TSWFActionPush& TFlashActionScript::LastPush() {
    if (!list_->empty() && list_->back()->Code == TSWFActionPush::kCode)
        return static_cast<TSWFActionPush&>(*list_->back());
    return Append<TSWFActionPush>();
}

TSWFActionPush& TFlashActionScript::Push(std::span<const PushValue> values, std::span<const PushType> types) {
    if (types.size() < values.size()) throw EInvalidOperation("Every pushed value needs its type");
    TSWFActionPush& push = LastPush();
    for (size_t i = 0; i < values.size(); ++i) push.GetValueInfo(push.AddValue(values[i])).SetValueType(types[i]);
    return push;
}

void TFlashActionScript::PushConstants(std::span<const uint16_t> indexes) {
    TSWFActionPush& push = LastPush();
    for (const uint16_t index : indexes) {
        const int position = push.AddValue(int64_t{index});
        push.GetValueInfo(position).SetValueType(index < 256 ? PushType::kConstant8 : PushType::kConstant16);
    }
}

std::shared_ptr<TSWFOffsetMarker> TFlashActionScript::SetMarker(std::shared_ptr<TSWFOffsetMarker> marker) {
    if (!marker) marker = std::make_shared<TSWFOffsetMarker>();
    list_->push_back(marker);
    return marker;
}

}  // namespace reelpost::movie
