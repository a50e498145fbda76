#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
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

/// Every class of the class path; names compare without regard to case.
class TClassTable : public TBaseIdentTable {
public:
    explicit TClassTable(TStringTable& strings);
    bool SameName(TStrId a, TStrId b) const override;
    /// Registers the "*.as" files of a folder tree; `on_folder` hears of each folder that holds one.
    void ScanFolder(const std::filesystem::path& folder, const std::string& prefix, int swf_version,
                    const std::function<void(const std::filesystem::path&)>& on_folder);

protected:
    TIdentInfo* FindHere(TStrId name) const override;
    TClassInfo* FindClassHere(TStrId name) const override { return dynamic_cast<TClassInfo*>(FindHere(name)); }
    void Index(TIdentInfo& ident) override;

private:
    struct FolderScan {
        int swf_version;
        const std::function<void(const std::filesystem::path&)>& on_folder;
        std::set<std::filesystem::path> entered;
    };
    void ScanFolder(const std::filesystem::path& folder, const std::string& prefix, FolderScan& scan, int depth);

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
};

/// Whether a class name is one of the player's own, which are never compiled.
bool IsStandardClass(const std::string& name);

}  // namespace reelpost::movie
