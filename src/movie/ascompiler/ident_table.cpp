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
    if (found != by_name_.end()) return found->second;
    // The table stands for the class path, whose folders are read as names are asked for.
    return const_cast<TClassTable*>(this)->Discover(strings_->Text(name));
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

void TClassTable::AddFolder(const std::filesystem::path& folder, int swf_version) {
    swf_version_ = swf_version;
    // What was looked for in vain may lie in the new folder, and files may have come since they were listed.
    absent_.clear();
    listings_.clear();
    packages_.clear();
    walk_ = {};
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) folders_.push_back(folder);
}

bool TClassTable::HoldsClassFile(const Listing& listing) {
    return std::any_of(listing.Entries.begin(), listing.Entries.end(), [](const Entry& entry) {
        return !entry.Folder && entry.Name.size() >= 3 && Upper(entry.Name.substr(entry.Name.size() - 3)) == ".AS";
    });
}

const TClassTable::Listing& TClassTable::List(const std::filesystem::path& folder) const {
    namespace fs = std::filesystem;
    const auto [it, added] = listings_.try_emplace(folder.string());
    if (!added) return it->second;
    Listing& listing = it->second;
    std::error_code error;
    for (fs::directory_iterator entries(folder, error), end; !error && entries != end; entries.increment(error)) {
        std::error_code unknown;
        listing.Entries.push_back({entries->path().filename().string(), entries->is_directory(unknown)});
    }
    // Files come before the folders beside them, each kind by name, so that a version folder for 9 comes after the
    // one for 8 and its classes win.
    std::sort(listing.Entries.begin(), listing.Entries.end(), [](const Entry& a, const Entry& b) {
        return std::pair(a.Folder, std::string_view(a.Name)) < std::pair(b.Folder, std::string_view(b.Name));
    });
    for (size_t i = 0; i < listing.Entries.size(); ++i) listing.ByUpper.emplace(Upper(listing.Entries[i].Name), i);
    return listing;
}

std::vector<TClassTable::Place> TClassTable::WithVersionFolders(std::vector<Place> places) const {
    // A version folder may hold another, and a link may lead round: each folder counts once, a few deep.
    constexpr int kNestedVersionFolders = 3;
    std::vector<Place> all;
    std::set<std::string> seen;
    std::vector<std::pair<Place, int>> pending;
    for (Place& place : places) pending.emplace_back(std::move(place), 0);
    while (!pending.empty()) {
        auto [place, nesting] = std::move(pending.back());
        pending.pop_back();
        if (!seen.insert(place.Folder.string()).second) continue;
        if (nesting < kNestedVersionFolders)
            for (const Entry& entry : List(place.Folder).Entries) {
                if (!entry.Folder || VersionFolderApplies(entry.Name, swf_version_) != true) continue;
                Place inner{place.Folder / entry.Name, place.Order, place.Package};
                inner.Order.emplace_back(1, entry.Name);
                pending.emplace_back(std::move(inner), nesting + 1);
            }
        all.push_back(std::move(place));
    }
    std::sort(all.begin(), all.end(), [](const Place& a, const Place& b) { return a.Order < b.Order; });
    return all;
}

const std::vector<TClassTable::Place>& TClassTable::PackageFolders(const std::vector<std::string>& parts) const {
    std::string key;
    for (const std::string& part : parts) key += Upper(part) + ".";
    const auto [known, added] = packages_.try_emplace(key);
    if (!added) return known->second;
    std::vector<Place> places;
    for (size_t i = 0; i < folders_.size(); ++i) places.push_back({folders_[i], {{int(i), ""}}, ""});
    for (const std::string& part : parts) {
        std::vector<Place> inner;
        for (const Place& place : WithVersionFolders(std::move(places))) {
            const Listing& listing = List(place.Folder);
            const auto [first, last] = listing.ByUpper.equal_range(Upper(part));
            for (auto it = first; it != last; ++it) {
                const Entry& entry = listing.Entries[it->second];
                // A version folder is never a package.
                if (!entry.Folder || VersionFolderApplies(entry.Name, swf_version_)) continue;
                Place next{place.Folder / entry.Name, place.Order, place.Package + entry.Name + "."};
                next.Order.emplace_back(1, entry.Name);
                inner.push_back(std::move(next));
            }
        }
        places = std::move(inner);
    }
    return known->second = WithVersionFolders(std::move(places));
}

TClassInfo* TClassTable::Register(const std::vector<Place>& places, const std::string& file) {
    // The first file of the name gives the class its place and spelling; the last one met is read.
    TClassInfo* info = nullptr;
    for (const Place& place : places) {
        const Listing& listing = List(place.Folder);
        const auto [first, last] = listing.ByUpper.equal_range(Upper(file));
        for (auto it = first; it != last; ++it) {
            const Entry& entry = listing.Entries[it->second];
            if (entry.Folder) continue;
            if (info == nullptr) {
                const std::string spelt = place.Package + entry.Name.substr(0, entry.Name.size() - 3);
                info = static_cast<TClassInfo*>(
                    Append(std::make_unique<TClassInfo>(const_cast<TStringTable*>(strings_)->Intern(spelt), -1, this)));
                info->FolderOrder = place.Order;
                info->FolderOrder.emplace_back(0, entry.Name);
                in_folder_order_.emplace(info->FolderOrder, info);
                if (IsStandardClass(spelt)) info->ClassFlags = cfStandard;
            }
            info->File = place.Folder / entry.Name;
        }
    }
    return info;
}

TClassInfo* TClassTable::Discover(const std::string& name) {
    if (folders_.empty() || name.empty()) return nullptr;
    const std::string key = Upper(name);
    if (absent_.count(key) != 0) return nullptr;
    std::vector<std::string> parts;
    for (const std::string_view part : Split(name, '.')) {
        // Only names of files and folders as the listings hold them are met, so no name leads elsewhere.
        if (part.empty() || part.find_first_of("/\\") != std::string_view::npos) {
            absent_.insert(key);
            return nullptr;
        }
        parts.emplace_back(part);
    }
    const std::string file = parts.back() + ".as";
    parts.pop_back();
    TClassInfo* info = Register(PackageFolders(parts), file);
    if (info == nullptr) absent_.insert(key);
    return info;
}

void TClassTable::FindPackage(const std::string& package) {
    std::vector<std::string> parts;
    for (const std::string_view part : Split(package, '.')) {
        if (part.empty()) return;
        parts.emplace_back(part);
    }
    std::set<std::string> files;
    for (const Place& place : PackageFolders(parts))
        for (const Entry& entry : List(place.Folder).Entries)
            if (!entry.Folder && entry.Name.size() > 3 && Upper(entry.Name.substr(entry.Name.size() - 3)) == ".AS")
                files.insert(entry.Name.substr(0, entry.Name.size() - 3));
    auto& strings = *const_cast<TStringTable*>(strings_);
    for (const std::string& stem : files) FindHere(strings.Intern(package + "." + stem));
}

TClassInfo* TClassTable::NextInFolderOrder(const TClassInfo* after,
                                           const std::function<bool(const TClassInfo&)>& wanted) const {
    // Only the classes of the class path have a place in it.
    auto it = after == nullptr ? in_folder_order_.begin() : in_folder_order_.upper_bound(after->FolderOrder);
    for (; it != in_folder_order_.end(); ++it)
        if (wanted(*it->second)) return it->second;
    return nullptr;
}

const std::filesystem::path* TClassTable::ClassFolder(size_t index) {
    namespace fs = std::filesystem;
    while (walk_.Found.size() <= index) {
        if (walk_.Pending.empty()) {
            if (walk_.NextTree >= folders_.size()) return nullptr;
            walk_.Entered.clear();
            std::error_code error;
            walk_.Tree = fs::weakly_canonical(folders_[walk_.NextTree], error);
            walk_.Pending.push_back(folders_[walk_.NextTree++]);
        }
        const fs::path folder = std::move(walk_.Pending.back());
        walk_.Pending.pop_back();
        std::error_code error;
        const fs::path real = fs::canonical(folder, error);
        if (error || !walk_.Entered.insert(real).second) continue;
        // A link to a folder that holds the tree, the root say, leads round and out into the file system.
        if (real != walk_.Tree &&
            std::mismatch(real.begin(), real.end(), walk_.Tree.begin(), walk_.Tree.end()).first == real.end())
            continue;
        const Listing& listing = List(folder);
        if (HoldsClassFile(listing)) walk_.Found.push_back(folder);
        // Folders by name, each tree before the folder after it.
        for (auto entry = listing.Entries.rbegin(); entry != listing.Entries.rend(); ++entry)
            if (entry->Folder && VersionFolderApplies(entry->Name, swf_version_).value_or(true))
                walk_.Pending.push_back(folder / entry->Name);
    }
    return &walk_.Found[index];
}

bool IsStandardClass(const std::string& name) {
    const std::string upper = Upper(name);
    return std::any_of(kStandardClasses.begin(), kStandardClasses.end(),
                       [&](std::string_view standard) { return Upper(standard) == upper; });
}

}  // namespace reelpost::movie
