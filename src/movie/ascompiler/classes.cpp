#include <map>

#include "movie/action_script.h"
#include "movie/ascompiler/compile_context.h"
#include "movie/ascompiler/parser.h"
#include "movie/ascompiler/scanner.h"
#include "platform/base/file_stream.h"

namespace reelpost::movie {

using namespace swf;

namespace {

// The player's property dictionary has this many buckets; accessors are registered in its order.
constexpr TStrId kPropertyBuckets = 113;
constexpr int kInheritanceLimit = 1000;

// How far the superclasses that are not read yet are followed through their files' first lines.
constexpr int kDeclaredChainLimit = 32;

/// The superclass that a class file names in its first definition, read without compiling the file; none when it
/// names none, or the file cannot be read.
std::optional<TStrId> DeclaredSuperclass(TCompileContext& c, const TClassInfo& info) {
    try {
        const Bytes bytes = ReadFileBytes(info.File);
        TScanner scanner(c.Strings(), DecodeSource(std::string(bytes.begin(), bytes.end())), c.Flash4(), nullptr,
                         [](const std::string&, const std::filesystem::path&) { return TIncludedFile(); });
        int token = scanner.ScanToken();
        while (token != tkEnd && token != tkClass && token != tkInterface) token = scanner.ScanToken();
        const auto dotted_name = [&] {
            std::string name;
            while ((token = scanner.ScanToken()) == tkIdent) {
                name += c.Text(scanner.Value().Id);
                if ((token = scanner.ScanToken()) != '.') break;
                name += '.';
            }
            return name;
        };
        if (token == tkEnd || dotted_name().empty() || token != tkExtends) return std::nullopt;
        const std::string super = dotted_name();
        return super.empty() ? std::nullopt : std::optional(c.Intern(super));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// A class whose superclass is not read yet is found in a circle by the names the files declare, before its body
/// is read.
void CheckDeclaredChain(TCompileContext& c, TClassInfo& info, TClassInfo* super) {
    for (int steps = 0; super != nullptr && super->Scope == nullptr && !super->File.empty() &&
                        (super->ClassFlags & cfStandard) == 0 && steps < kDeclaredChainLimit;
         ++steps) {
        const std::optional<TStrId> declared = DeclaredSuperclass(c, *super);
        if (!declared) return;
        TClassInfo* next = c.Classes().FindClass(*declared);
        if (next == &info)
            throw EActionCompileError("Class " + c.Text(info.Name) + " inherits from itself through " +
                                      c.Text(super->Name) + ".");
        super = next;
    }
}

/// Follows the chain of superclasses from `super` up; `scope` met on the way is a circle.
void FollowChain(TCompileContext& c, const TIdentTable* scope, const TBaseIdentTable* super, TStrId name) {
    int steps = 0;
    for (const TBaseIdentTable* t = super; t != nullptr; t = t->Inherited) {
        if (t == scope) throw EActionCompileError("Class " + c.Text(name) + " inherits from itself.");
        // Every name in a class is looked for up the chain, so its length is bounded.
        if (++steps > kInheritanceLimit)
            throw EActionCompileError("Class " + c.Text(name) + " has more than " + std::to_string(kInheritanceLimit) +
                                      " superclasses.");
    }
}

void LinkInherited(TCompileContext& c, TIdentTable* scope, TIdentTable* super, TStrId name) {
    FollowChain(c, scope, super, name);
    scope->Inherited = super;
}

}  // namespace

TIdentTable* RegisterClass(TCompileContext& c, TCompoundName* name, TCompoundName*& super) {
    TClassInfo* super_info = nullptr;
    if (super != nullptr) {
        const TStrId written = super->FullName(c);
        super_info = c.CurrentScope()->FindClass(written);
        if (super_info == nullptr) throw EActionCompileError("Superclass " + c.Text(written) + " not found.");
        if (super_info->Name != written) super = TCompoundName::CreateFromText(c, super_info->Name);
    }
    TClassInfo* info = c.CurrentScope()->FindOrAddClass(name->FullName(c));
    if (info->File.empty()) c.Unit().Defined.push_back(info->Name);
    if (super_info != nullptr) {
        // Before the superclass is marked, so that a circle refused now is not read by the next compilation.
        if (super_info != info) CheckDeclaredChain(c, *info, super_info);
        super_info->ClassFlags |= cfReferenced;
    }
    TIdentTable* scope = c.PushScope(skClass);
    info->Scope = scope;
    scope->ClassName = name;
    if (super_info != nullptr && super_info->Scope != nullptr) LinkInherited(c, scope, super_info->Scope, info->Name);
    return scope;
}

TStrIdArray TClassDefNode::DependencyList(TCompileContext& c) {
    if (Super == nullptr) return {};
    return {Super->FullName(c)};
}

void TClassDefNode::LinkSuperScope(TCompileContext& c) {
    if (Super == nullptr || Scope->Inherited != nullptr) return;
    TClassInfo* info = c.Classes().FindClass(Super->FullName(c));
    if (info != nullptr && info->Scope != nullptr) LinkInherited(c, Scope, info->Scope, Name->FullName(c));
}

void TClassDefNode::CheckSuperclasses(TCompileContext& c) const {
    // Classes are linked as they are met, so a chain is whole only once its superclasses are.
    FollowChain(c, Scope, Scope->Inherited, Name->FullName(c));
}

void TClassDefNode::PushGlobalPath(TCompileContext& c, TCompoundName& name) {
    c.PushStr(TStringTable::kGlobal);
    c.EmitSimpleAction(akGetVariable);
    for (const TStrId part : name.Parts) {
        c.PushStr(part);
        c.EmitSimpleAction(akGetMember);
    }
}

std::shared_ptr<TSWFOffsetMarker> TClassDefNode::GenerateDefinitionStart(TCompileContext& c) {
    GeneratePackagePath(c);
    // A class that already exists is left alone.
    c.PushStr(Name->LastPart());
    c.EmitSimpleAction(akGetMember);
    c.EmitSimpleAction(akNot);
    c.EmitSimpleAction(akNot);
    const auto end = c.Branch(akIf);
    c.PushRegister(1);
    c.PushStr(Name->LastPart());
    return end;
}

void TClassDefNode::GeneratePackagePath(TCompileContext& c) {
    c.PushStr(TStringTable::kGlobal);
    c.EmitSimpleAction(akGetVariable);
    c.StoreRegister(1);
    for (int i = 0; i + 1 < Name->Count(); ++i) {
        const TStrId part = Name->Part(i);
        c.PushStr(part);
        c.EmitSimpleAction(akGetMember);
        c.EmitSimpleAction(akNot);
        c.EmitSimpleAction(akNot);
        const auto exists = c.Branch(akIf);
        c.PushRegister(1);
        c.PushStr(part);
        c.PushInt(0);
        c.PushStr(TStringTable::kObject);
        c.EmitSimpleAction(akNewObject);
        c.EmitSimpleAction(akSetMember);
        c.Place(exists);
        c.PushRegister(1);
        c.PushStr(part);
        c.EmitSimpleAction(akGetMember);
        c.StoreRegister(1);
    }
}

void TClassBodyNode::AddMember(TParseTreeNode* member) {
    member->SetFlag(nfMember);
    if (auto* variables = dynamic_cast<TVarDeclListNode*>(member))
        Variables.push_back(variables);
    else
        Methods.push_back(static_cast<TFuncDefNode*>(member));
}

TClassImplNode::TClassImplNode(TCompileContext& c, TCompoundName* name, TCompoundName* super, TIdentTable* scope,
                               TClassBodyNode* body, TClassImplListNode* interfaces)
    : TClassDefNode(name, super, scope), Body(body), Interfaces(interfaces) {
    auto& methods = Body->Methods;
    const auto found = std::find_if(methods.begin(), methods.end(), [&](const TFuncDefNode* method) {
        return method->Name == Name->LastPart() && !method->Has(nfGetter) && !method->Has(nfSetter);
    });
    if (found != methods.end()) {
        Constructor = *found;
        methods.erase(found);
    } else {
        TIdentTable* function_scope = c.RegisterNode(std::make_unique<TIdentTable>(skFunction, scope));
        Constructor =
            c.MakeNode<TFuncDefNode>(TStringTable::kEmpty, TStringTable::kEmpty, c.MakeNode<TArgDeclListNode>(),
                                     c.MakeNode<TStmtListNode>(), function_scope);
        Constructor->SetFlag(nfMember);
    }
    // Inside the class and its subclasses its own name is the class, as it is outside, not the constructor's
    // member: the name declared last wins.
    if (TClassInfo* info = scope->FindClass(Name->FullName(c))) scope->AddAlias(Name->LastPart(), info);
}

TStrIdArray TClassImplNode::DependencyList(TCompileContext& c) {
    TStrIdArray list = TClassDefNode::DependencyList(c);
    if (Interfaces != nullptr)
        for (TCompoundName* name : Interfaces->Names) list.push_back(name->FullName(c));
    return list;
}

namespace {

struct Accessors {
    TStrId Getter = TStringTable::kEmpty;
    TStrId Setter = TStringTable::kEmpty;
    int Order = 0;
};
using AccessorTable = std::map<TStrId, Accessors>;

void Collect(TCompileContext& c, AccessorTable& table, TFuncDefNode& method) {
    if (!method.Has(nfGetter) && !method.Has(nfSetter)) return;
    const bool added = table.count(method.Name) == 0;
    Accessors& entry = table[method.Name];
    if (added) entry.Order = int(table.size());
    (method.Has(nfGetter) ? entry.Getter : entry.Setter) = method.MemberName(c);
}

void PushAccessor(TCompileContext& c, TStrId member) {
    if (member == TStringTable::kEmpty) return c.PushNull();
    c.PushRegister(1);
    c.PushStr(member);
    c.EmitSimpleAction(akGetMember);
}

// Registers each property on the object in register 1, in the order of the player's own dictionary: by bucket,
// and within a bucket the latest first.
void AddProperties(TCompileContext& c, const AccessorTable& table) {
    std::vector<std::pair<TStrId, const Accessors*>> order;
    for (const auto& [name, entry] : table) order.emplace_back(name, &entry);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        const TStrId bucket_a = a.first % kPropertyBuckets, bucket_b = b.first % kPropertyBuckets;
        return bucket_a != bucket_b ? bucket_a < bucket_b : a.second->Order > b.second->Order;
    });
    for (const auto& [name, entry] : order) {
        PushAccessor(c, entry->Setter);
        PushAccessor(c, entry->Getter);
        c.PushStr(name);
        c.PushInt(3);
        c.PushRegister(1);
        c.PushStr(c.Intern("addProperty"));
        c.EmitSimpleAction(akCallMethod);
        c.EmitSimpleAction(akPop);
    }
}

void GenerateMethod(TCompileContext& c, TFuncDefNode& method) {
    c.PushRegister(1);
    c.PushStr(method.MemberName(c));
    c.GenerateStatement(method);
    c.EmitSimpleAction(akSetMember);
}

bool IsStatic(const TFuncDefNode& method) { return method.Ident != nullptr && (method.Ident->Flags & ifStatic) != 0; }

}  // namespace

void TClassImplNode::Generate(TCompileContext& c) {
    const auto end = GenerateDefinitionStart(c);
    c.GenerateAt(*Constructor, [&] { Constructor->GenerateConstructor(c, Body->Variables, Super != nullptr); });
    c.StoreRegister(1);
    c.EmitSimpleAction(akSetMember);
    if (Super != nullptr) {
        c.PushRegister(1);
        PushGlobalPath(c, *Super);
        c.EmitSimpleAction(akExtends);
    }
    if (Interfaces != nullptr) {
        for (TCompoundName* name : Interfaces->Names) PushGlobalPath(c, *name);
        c.PushInt(int64_t(Interfaces->Names.size()));
        c.PushRegister(1);
        c.EmitSimpleAction(akImplementsOp);
    }
    for (TVarDeclListNode* list : Body->Variables)
        if (list->Static) c.GenerateStatement(*list);
    // Static accessors are properties of the constructor, which register 1 holds until the prototype replaces it.
    AccessorTable statics;
    for (TFuncDefNode* method : Body->Methods) {
        if (!IsStatic(*method)) continue;
        GenerateMethod(c, *method);
        Collect(c, statics, *method);
    }
    AddProperties(c, statics);
    c.PushRegister(1);
    c.PushStr(TStringTable::kPrototype);
    c.EmitSimpleAction(akGetMember);
    c.StoreRegister(1);
    c.EmitSimpleAction(akPop);
    AccessorTable instance;
    for (TFuncDefNode* method : Body->Methods) {
        if (IsStatic(*method)) continue;
        GenerateMethod(c, *method);
        Collect(c, instance, *method);
    }
    AddProperties(c, instance);
    c.Place(end);
}

void TClassIntfNode::Generate(TCompileContext& c) {
    const auto end = GenerateDefinitionStart(c);
    BranchAction& function = c.EmitFunctionDefinition(akDefineFunction, TStringTable::kEmpty, nullptr, 0);
    c.PushUndefined();
    c.EmitSimpleAction(akReturn);
    c.Place(function.GetLabel());
    c.StoreRegister(1);
    c.EmitSimpleAction(akSetMember);
    if (Super != nullptr) {
        PushGlobalPath(c, *Super);
        c.PushInt(1);
        c.PushRegister(1);
        c.EmitSimpleAction(akImplementsOp);
    }
    c.Place(end);
}

}  // namespace reelpost::movie
