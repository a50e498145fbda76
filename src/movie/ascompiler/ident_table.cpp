#include "movie/ascompiler/ident_table.h"

#include <algorithm>
#include <array>

#include "movie/ascompiler/compile_context.h"
#include "movie/ascompiler/compile_error.h"
#include "platform/base/text.h"

namespace reelpost::movie {

namespace {

constexpr int kLastRegister = 254;

constexpr std::array<std::string_view, 75> kStandardClasses{"toplevel",
                                                            "Accessibility",
                                                            "Array",
                                                            "AsBroadcaster",
                                                            "Boolean",
                                                            "Button",
                                                            "Camera",
                                                            "Color",
                                                            "ContextMenu",
                                                            "ContextMenuItem",
                                                            "CustomActions",
                                                            "Date",
                                                            "Enumeration",
                                                            "Error",
                                                            "File",
                                                            "FontName",
                                                            "Function",
                                                            "FunctionArguments",
                                                            "Key",
                                                            "LoadVars",
                                                            "LocalConnection",
                                                            "Math",
                                                            "Microphone",
                                                            "Mouse",
                                                            "MovieClip",
                                                            "MovieClipLoader",
                                                            "NetConnection",
                                                            "NetStream",
                                                            "Number",
                                                            "Object",
                                                            "ObjectID",
                                                            "PrintJob",
                                                            "Selection",
                                                            "SharedObject",
                                                            "Sound",
                                                            "Stage",
                                                            "String",
                                                            "System",
                                                            "System.capabilities",
                                                            "System.security",
                                                            "TextField",
                                                            "TextField.StyleSheet",
                                                            "TextFormat",
                                                            "TextSnapshot",
                                                            "URI",
                                                            "Video",
                                                            "XML",
                                                            "XMLNode",
                                                            "XMLSocket",
                                                            "XMLUI",
                                                            "flash.display.BitmapData",
                                                            "flash.external.ExternalInterface",
                                                            "flash.filters.BevelFilter",
                                                            "flash.filters.BitmapFilter",
                                                            "flash.filters.BlurFilter",
                                                            "flash.filters.ColorMatrixFilter",
                                                            "flash.filters.ConvolutionFilter",
                                                            "flash.filters.DisplacementMapFilter",
                                                            "flash.filters.DropShadowFilter",
                                                            "flash.filters.GlowFilter",
                                                            "flash.filters.GradientBevelFilter",
                                                            "flash.filters.GradientGlowFilter",
                                                            "flash.geom.ColorTransform",
                                                            "flash.geom.Matrix",
                                                            "flash.geom.Point",
                                                            "flash.geom.Rectangle",
                                                            "flash.geom.Transform",
                                                            "flash.net.FileReference",
                                                            "flash.net.FileReferenceList",
                                                            "flash.text.TextRenderer",
                                                            "System.IME",
                                                            "mx.core.ComponentVersion",
                                                            "mx.video.ComponentVersion",
                                                            "mx.video.MediaComponentVersion",
                                                            "mx.transitions.Version"};

std::string Upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = char(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// A folder for one player version holds classes of its parent's package, and only that version reads it.
std::optional<bool> VersionFolderApplies(const std::string& name, int swf_version) {
    const std::string upper = Upper(name);
    if (upper == "FP7") return swf_version == 7;
    if (upper == "FP8") return swf_version > 7;
    if (upper == "FP9") return swf_version == 9;
    return std::nullopt;
}

}  // namespace

TStringTable::TStringTable() {
    for (const char* preset : {"", "this", "prototype", "super", "arguments", "_global", "Object"}) Intern(preset);
}

TStrId TStringTable::Intern(const std::string& text) {
    const auto [it, added] = ids_.try_emplace(text, TStrId(texts_.size()));
    if (added) texts_.push_back(text);
    return it->second;
}

TIdentInfo::TIdentInfo(TStrId name, TStrId type, TBaseIdentTable* table)
    : Name(name), Type(type), ScopeKind(table ? table->Kind : skGlobal), Table(table) {}

TBaseIdentTable::TBaseIdentTable(TScopeKind kind, TBaseIdentTable* parent, const TStringTable* strings)
    : Kind(kind), Parent(parent), strings_(strings) {}

TBaseIdentTable::~TBaseIdentTable() = default;

TIdentInfo* TBaseIdentTable::Append(std::unique_ptr<TIdentInfo> ident) {
    TIdentInfo* added = Idents.emplace_back(std::move(ident)).get();
    Index(*added);
    return added;
}

void TBaseIdentTable::Index(TIdentInfo& ident) {
    latest_[ident.Name] = &ident;
    if (TClassInfo* info = ident.AsClass()) classes_[ident.Name] = info;
}

TIdentInfo* TBaseIdentTable::FindHere(TStrId name) const {
    const auto found = latest_.find(name);
    if (found == latest_.end()) return nullptr;
    if (auto* alias = dynamic_cast<TAliasInfo*>(found->second)) return alias->Target;
    return found->second;
}

TClassInfo* TBaseIdentTable::FindClassHere(TStrId name) const {
    const auto found = classes_.find(name);
    return found == classes_.end() ? nullptr : found->second;
}

TClassTable::TClassTable(TStringTable& strings)
    : TBaseIdentTable(skGlobal, nullptr, &strings), by_name_(0, UpperHash{&strings}, Same{this}) {}

bool TClassTable::SameName(TStrId a, TStrId b) const {
    if (a == b) return true;
    const std::string &first = strings_->Text(a), &second = strings_->Text(b);
    return first.size() == second.size() && std::equal(first.begin(), first.end(), second.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

size_t TClassTable::UpperHash::operator()(TStrId id) const {
    size_t hash = 14695981039346656037u;
    for (const char c : Strings->Text(id))
        hash = (hash ^ size_t(std::toupper(static_cast<unsigned char>(c)))) * 1099511628211u;
    return hash;
}

void TClassTable::Index(TIdentInfo& ident) {
    if (TClassInfo* info = ident.AsClass()) by_name_[ident.Name] = info;
}

TIdentInfo* TClassTable::FindHere(TStrId name) const {
    const auto found = by_name_.find(name);
    return found == by_name_.end() ? nullptr : found->second;
}

TIdentInfo* TBaseIdentTable::Declare(TStrId name, TStrId type) {
    return Append(std::make_unique<TIdentInfo>(name, type, this));
}

TIdentInfo* TBaseIdentTable::Find(TStrId name, uint8_t search) {
    for (TBaseIdentTable* table = this; table != nullptr;) {
        if (TIdentInfo* found = table->FindHere(name)) return found;
        if ((search & srInherited) != 0) {
            // Superclass scopes, each with its own superclasses.
            for (TBaseIdentTable* inherited = table->Inherited; inherited != nullptr; inherited = inherited->Inherited)
                if (TIdentInfo* found = inherited->FindHere(name)) return found;
        }
        if ((search & srParents) == 0) break;
        table = table->Parent;
    }
    return nullptr;
}

TClassInfo* TBaseIdentTable::FindClass(TStrId name) {
    for (TBaseIdentTable* table = this; table != nullptr; table = table->Parent)
        if (TClassInfo* found = table->FindClassHere(name)) return found;
    return nullptr;
}

TClassInfo* TBaseIdentTable::FindOrAddClass(TStrId name) {
    if (TClassInfo* found = FindClass(name)) return found;
    return static_cast<TClassInfo*>(Append(std::make_unique<TClassInfo>(name, -1, this)));
}

void TBaseIdentTable::AddAlias(TStrId name, TClassInfo* target) {
    Append(std::make_unique<TAliasInfo>(name, target, this));
    classes_[name] = target;
}

TIdentInfo* TIdentTable::UseSpecial(int kind) {
    static constexpr TStrId kNames[] = {TStringTable::kThis, TStringTable::kSuper, TStringTable::kArguments};
    if (special_[kind] == nullptr) {
        special_[kind] = Declare(kNames[kind], -1);
        special_[kind]->Flags |= ifDeclared;
    }
    return special_[kind];
}

void TIdentTable::AssignRegisters(bool register_locals) {
    // Registers follow the order in which DefineFunction2 preloads: this, arguments, super.
    for (const int kind : {0, 2, 1})
        if (special_[kind] != nullptr && special_[kind]->Register == 0) special_[kind]->Register = NextRegister++;
    // The two registers of compound assignments are kept free of locals, so that they never share one.
    const int last_local = NeedsTemps ? kLastRegister - 2 : kLastRegister;
    if (register_locals) {
        // A name that must stay a named variable anywhere in the scope stays one everywhere in it.
        std::unordered_map<TStrId, int> given;
        for (const auto& ident : Idents)
            if (ident->Register < 0) given[ident->Name] = -1;
        for (const auto& ident : Idents) {
            if (ident->Register != 0 || ident->AsClass() != nullptr) {
                if (ident->Register > 0) given.try_emplace(ident->Name, ident->Register);
                continue;
            }
            const auto earlier = given.find(ident->Name);
            if (earlier != given.end()) {
                ident->Register = earlier->second;
            } else if (NextRegister <= last_local) {
                ident->Register = NextRegister++;
                given.emplace(ident->Name, ident->Register);
            }
        }
    }
    if (NeedsTemps && temps_ == 0) {
        temps_ = NextRegister;
        NextRegister += 2;
    }
}

int TIdentTable::TempRegister(int which) {
    // Outside a function with registers of its own, the frame's registers 1 and 2 serve.
    return (temps_ != 0 ? temps_ : 1) + which;
}

void TClassTable::ScanFolder(const std::filesystem::path& folder, const std::string& prefix, int swf_version,
                             const std::function<void(const std::filesystem::path&)>& on_folder) {
    FolderScan scan{swf_version, on_folder};
    ScanFolder(folder, prefix, scan, 0);
}

void TClassTable::ScanFolder(const std::filesystem::path& folder, const std::string& prefix, FolderScan& scan,
                             int depth) {
    namespace fs = std::filesystem;
    // Folders linked into the tree are followed, so each is entered once, wherever it is met: a link to a folder
    // above it would lead round for ever.
    constexpr int kDeepestPackage = 64;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return;
    const fs::path real = fs::canonical(folder, error);
    if (error || !scan.entered.insert(real).second) return;
    if (depth > kDeepestPackage)
        throw EActionCompileError("The class path folder \"" + folder.string() + "\" lies deeper than " +
                                  std::to_string(kDeepestPackage) + " folders.");
    const int swf_version = scan.swf_version;
    const auto& on_folder = scan.on_folder;
    std::vector<fs::directory_entry> entries;
    for (const auto& entry : fs::directory_iterator(folder, error)) entries.push_back(entry);
    // A sorted listing makes a version folder for 9 come after the one for 8, so that its classes win.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    const std::string package = prefix == "." ? "" : prefix;
    bool has_class = false;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(error) || name.size() < 3 || Upper(name.substr(name.size() - 3)) != ".AS") continue;
        const std::string class_name = package + name.substr(0, name.size() - 3);
        TClassInfo* info = FindOrAddClass(const_cast<TStringTable*>(strings_)->Intern(class_name));
        info->File = entry.path();
        if (IsStandardClass(class_name)) info->ClassFlags = cfStandard;
        has_class = true;
    }
    if (has_class) on_folder(folder);
    for (const auto& entry : entries) {
        if (!entry.is_directory(error)) continue;
        const std::string name = entry.path().filename().string();
        if (name == "." || name == "..") continue;
        if (const auto applies = VersionFolderApplies(name, swf_version)) {
            if (*applies) ScanFolder(entry.path(), package, scan, depth + 1);
        } else {
            ScanFolder(entry.path(), package + name + ".", scan, depth + 1);
        }
    }
}

bool IsStandardClass(const std::string& name) {
    const std::string upper = Upper(name);
    return std::any_of(kStandardClasses.begin(), kStandardClasses.end(),
                       [&](std::string_view standard) { return Upper(standard) == upper; });
}

}  // namespace reelpost::movie
