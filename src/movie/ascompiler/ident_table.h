#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace reelpost::movie {

using TStrId = int32_t;
/// Names in order, such as the classes that a class depends on.
using TStrIdArray = std::vector<TStrId>;

/// Every identifier and string of a movie's scripts, by a small number.
class TStringTable {
public:
    static constexpr TStrId kEmpty = 0, kThis = 1, kPrototype = 2, kSuper = 3, kArguments = 4, kGlobal = 5, kObject = 6;

    TStringTable();
    TStrId Intern(const std::string& text);
    const std::string& Text(TStrId id) const { return texts_.at(id); }

private:
    // A deque keeps every text where it is as the table grows, so that a text in hand survives interning.
    std::deque<std::string> texts_;
    std::unordered_map<std::string, TStrId> ids_;
};

class TBaseIdentTable;
class TIdentTable;
class TClassInfo;
class TCompileUnit;
class TClassDefNode;
class TCompoundName;

enum TIdentFlag : uint8_t { ifDeclared = 1, ifFunction = 2, ifStatic = 4, ifPublic = 8, ifPrivate = 16 };
enum TScopeKind : uint8_t { skFunction = 0, skClass = 1, skGlobal = 2 };

/// A variable, parameter, function, class or import alias.
class TIdentInfo {
public:
    TIdentInfo(TStrId name, TStrId type, TBaseIdentTable* table);
    virtual ~TIdentInfo() = default;
    virtual TClassInfo* AsClass() { return nullptr; }

    TStrId Name;
    TStrId Type;
    TScopeKind ScopeKind;
    /// 0 not assigned, -1 never in a register, else the register.
    int Register = 0;
    uint8_t Flags = 0;
    TBaseIdentTable* Table;
};

enum TClassFlag : uint8_t { cfReferenced = 1, cfGenerated = 2, cfStandard = 4 };

/// A class or interface, from the class path or from a script.
class TClassInfo : public TIdentInfo {
public:
    using TIdentInfo::TIdentInfo;
    TClassInfo* AsClass() override { return this; }

    TIdentTable* Scope = nullptr;
    std::filesystem::path File;
    uint8_t ClassFlags = 0;
    std::unique_ptr<TCompileUnit> Unit;
    /// Its definition in the unit's tree, once parsed.
    TClassDefNode* Definition = nullptr;
    /// Where the class path first holds it: the folder's number, then each folder and the file by name, files
    /// before the folders beside them. Classes are read and generated in this order.
    std::vector<std::pair<int, std::string>> FolderOrder;
};

/// A short name that an import gives a class.
class TAliasInfo : public TIdentInfo {
public:
    TAliasInfo(TStrId name, TClassInfo* target, TBaseIdentTable* table) : TIdentInfo(name, -1, table), Target(target) {}
    TClassInfo* AsClass() override { return Target; }

    TClassInfo* Target;
};

enum TSearch : uint8_t { srThisOnly = 0, srParents = 1, srInherited = 2, srAll = 3 };

/// Identifiers by name: a scope, or the class table.
class TBaseIdentTable {
public:
    TBaseIdentTable(TScopeKind kind, TBaseIdentTable* parent, const TStringTable* strings = nullptr);
    TBaseIdentTable(const TBaseIdentTable&) = delete;
    TBaseIdentTable& operator=(const TBaseIdentTable&) = delete;
    virtual ~TBaseIdentTable();

    /// Whether two names name one identifier here.
    virtual bool SameName(TStrId a, TStrId b) const { return a == b; }

    TIdentInfo* Declare(TStrId name, TStrId type);
    TIdentInfo* Find(TStrId name, uint8_t search);
    TClassInfo* FindClass(TStrId name);
    TClassInfo* FindOrAddClass(TStrId name);
    void AddAlias(TStrId name, TClassInfo* target);

    TScopeKind Kind;
    TBaseIdentTable* Parent;
    /// For a class scope, its superclass's scope.
    TBaseIdentTable* Inherited = nullptr;
    std::vector<std::unique_ptr<TIdentInfo>> Idents;

protected:
    /// The latest identifier of that name in this table alone, and the latest class or alias of it.
    virtual TIdentInfo* FindHere(TStrId name) const;
    virtual TClassInfo* FindClassHere(TStrId name) const;
    virtual void Index(TIdentInfo& ident);
    TIdentInfo* Append(std::unique_ptr<TIdentInfo> ident);
    const TStringTable* strings_;

private:
    std::unordered_map<TStrId, TIdentInfo*> latest_;
    std::unordered_map<TStrId, TClassInfo*> classes_;
};

/// A scope: the identifiers of a function, a class or a script.
class TIdentTable : public TBaseIdentTable {
public:
    TIdentTable(TScopeKind kind, TBaseIdentTable* parent) : TBaseIdentTable(kind, parent) {}

    /// 0 "this", 1 "super", 2 "arguments": declared the first time, and marked used.
    TIdentInfo* UseSpecial(int kind);
    bool SpecialUsed(int kind) const { return special_[kind] != nullptr; }
    TIdentInfo* Special(int kind) const { return special_[kind]; }
    /// Gives the function's specials, then (with register locals) its other identifiers, their registers.
    void AssignRegisters(bool register_locals);
    /// Two registers for a compound assignment whose object or name has side effects.
    int TempRegister(int which);

    bool ImplicitSuper = true;
    bool NeedsTemps = false;
    int NextRegister = 1;
    TCompoundName* ClassName = nullptr;

private:
    TIdentInfo* special_[3] = {};
    int temps_ = 0;
};

/// Every class of the class path; names compare without regard to case. A class is looked for where its name puts
/// it ("a.b.C" in "a/b/C.as" below each folder of the class path, or in a version folder along the way) when a
/// script first names it, so that folders no script needs are never read.
class TClassTable : public TBaseIdentTable {
public:
    explicit TClassTable(TStringTable& strings);
    bool SameName(TStrId a, TStrId b) const override;
    /// Adds a folder of the class path, whose "FP7", "FP8" and "FP9" folders count for that player version.
    void AddFolder(const std::filesystem::path& folder, int swf_version);
    /// Registers every class of a package: those that "import a.b.*" brings in.
    void FindPackage(const std::string& package);
    /// The next class after `after` (from the first when none) in the order of the class path that `wanted`
    /// takes; none when there is no other.
    TClassInfo* NextInFolderOrder(const TClassInfo* after, const std::function<bool(const TClassInfo&)>& wanted) const;
    /// The folder at `index` among those of the class path's trees that hold a class file, in the order a walk of
    /// the trees meets them; none past the last. The trees are walked only as far as that folder.
    const std::filesystem::path* ClassFolder(size_t index);

protected:
    TIdentInfo* FindHere(TStrId name) const override;
    TClassInfo* FindClassHere(TStrId name) const override { return dynamic_cast<TClassInfo*>(FindHere(name)); }
    void Index(TIdentInfo& ident) override;

private:
    struct Entry {
        std::string Name;
        bool Folder;
    };
    /// A folder's entries by name, each name under its upper case too.
    struct Listing {
        std::vector<Entry> Entries;
        std::unordered_multimap<std::string, size_t> ByUpper;
    };
    /// A folder on the way to a class, with the order of the class path at that folder and the package's name as
    /// the folders spell it.
    struct Place {
        std::filesystem::path Folder;
        std::vector<std::pair<int, std::string>> Order;
        std::string Package;
    };
    const Listing& List(const std::filesystem::path& folder) const;
    static bool HoldsClassFile(const Listing& listing);
    /// The folders of a package, each with the version folders within it that count, in the class path's order.
    const std::vector<Place>& PackageFolders(const std::vector<std::string>& parts) const;
    std::vector<Place> WithVersionFolders(std::vector<Place> places) const;
    TClassInfo* Discover(const std::string& name);
    TClassInfo* Register(const std::vector<Place>& places, const std::string& file);

    /// Hashes a name's text without regard to case, so that names the table takes as the same meet.
    struct UpperHash {
        const TStringTable* Strings;
        size_t operator()(TStrId id) const;
    };
    struct Same {
        const TClassTable* Table;
        bool operator()(TStrId a, TStrId b) const { return Table->SameName(a, b); }
    };
    std::unordered_map<TStrId, TClassInfo*, UpperHash, Same> by_name_;
    std::vector<std::filesystem::path> folders_;
    int swf_version_ = 0;
    /// What has been read of the folders, and the names looked for in vain since a folder was added.
    mutable std::unordered_map<std::string, Listing> listings_;
    /// The folders of each package looked in, by its name in upper case.
    mutable std::unordered_map<std::string, std::vector<Place>> packages_;
    std::unordered_set<std::string> absent_;
    /// The classes of the class path by their place in it.
    std::multimap<std::vector<std::pair<int, std::string>>, TClassInfo*> in_folder_order_;
    /// How far the walk for folders that hold class files has gone: the folders found, those still to enter (the
    /// next last), the next tree, and the folders of this tree already entered.
    struct FolderWalk {
        std::vector<std::filesystem::path> Found;
        std::vector<std::filesystem::path> Pending;
        size_t NextTree = 0;
        std::filesystem::path Tree;
        std::set<std::filesystem::path> Entered;
    };
    FolderWalk walk_;
};

/// Whether a class name is one of the player's own, which are never compiled.
bool IsStandardClass(const std::string& name);

}  // namespace reelpost::movie
