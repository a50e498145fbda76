#include <algorithm>
#include <array>
#include <optional>

#include "movie/action_script.h"
#include "movie/ascompiler/compile_context.h"
#include "movie/ascompiler/property_names.h"

namespace reelpost::movie {

using namespace swf;

namespace {

constexpr int kFlash4PathParts = 25;

std::string Lower(std::string text) {
    for (char& ch : text) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

int SpecialKind(TStrId name) {
    if (name == TStringTable::kThis) return 0;
    if (name == TStringTable::kSuper) return 1;
    if (name == TStringTable::kArguments) return 2;
    return -1;
}

// A variable of an enclosing function that a nested one uses stays a named variable in both.
void MakeNamed(TIdentInfo& ident) {
    if (ident.Register < 0) return;
    for (auto& other : ident.Table->Idents)
        if (ident.Table->SameName(other->Name, ident.Name) && other->AsClass() == nullptr) other->Register = -1;
}

// Looks in the scope alone, then through its parents and superclasses.
TIdentInfo* Lookup(TIdentTable* scope, TStrId name) {
    if (TIdentInfo* here = scope->Find(name, srThisOnly)) return here;
    TIdentInfo* found = scope->Find(name, srAll);
    if (found != nullptr && found->ScopeKind == skFunction && found->Table != scope && found->AsClass() == nullptr)
        MakeNamed(*found);
    return found;
}

TLvalueNode* MakeName(TCompileContext& c, TParseTreeNode* object, TStrId name, TIdentTable* scope) {
    auto* node = c.MakeNode<TLvalueNode>(object, c.MakeNode<TStrNode>(name), scope);
    node->Resolved = true;
    return node;
}

}  // namespace

namespace {

/// The lvalues that lead from the global object down the first `count` parts of a dotted name.
TLvalueNode* MakeDottedPath(TCompileContext& c, TCompoundName& name, int count, TIdentTable* scope) {
    TLvalueNode* path = nullptr;
    for (int i = 0; i < count; ++i) path = MakeName(c, path, name.Part(i), scope);
    return path;
}

/// What a bare name inside a class stands for when it names a member: the class for a static one, "this" for any
/// other; null when it names no member. The member's identifier is then no longer the name's.
TParseTreeNode* MemberObject(TCompileContext& c, TIdentTable* scope, TStrId name, TIdentInfo*& ident) {
    if (ident == nullptr || ident->ScopeKind == skGlobal) {
        TBaseIdentTable* start = scope->Kind == skFunction ? scope->Parent : scope->Kind == skClass ? scope : nullptr;
        TIdentInfo* member = start != nullptr ? start->Find(name, srAll) : nullptr;
        if (member != nullptr && member->ScopeKind == skClass) ident = member;
    }
    if (ident == nullptr || ident->ScopeKind != skClass || ident->AsClass() != nullptr) return nullptr;
    // A member belongs to a class scope, never to the class table.
    TCompoundName* class_name = static_cast<TIdentTable*>(ident->Table)->ClassName;
    const bool is_static = (ident->Flags & ifStatic) != 0 && class_name != nullptr;
    ident = nullptr;
    if (is_static) return MakeDottedPath(c, *class_name, class_name->Count(), scope);
    TLvalueNode* self = MakeName(c, nullptr, TStringTable::kThis, scope);
    self->Ident = scope->UseSpecial(0);
    return self;
}

/// Marks the classes that a chain of names begins with as used.
void MarkClassPrefixes(TCompileContext& c, TCompoundName* chain, TIdentTable* scope) {
    if (chain == nullptr) return;
    std::string text;
    for (int i = 0; i < chain->Count(); ++i) {
        text += (i ? "." : "") + c.Text(chain->Part(i));
        if (i == 0 && chain->Count() == 1) break;
        if (TClassInfo* info = scope->FindClass(c.Intern(text))) info->ClassFlags |= cfReferenced;
    }
}

}  // namespace

void TNumberNode::Generate(TCompileContext& c) {
    if (!Has(nfDiscarded)) c.PushNumber(Value);
}

void TStrNode::Generate(TCompileContext& c) {
    if (Has(nfDiscarded)) return;
    switch (Id) {
        case kTrue: return c.PushBool(true);
        case kFalse: return c.PushBool(false);
        case kNull: return c.PushNull();
        case kUndefined: return c.PushUndefined();
        default: return c.PushStr(Id);
    }
}

// Lvalues.

TStrId TLvalueNode::PlainName() const {
    if (Object != nullptr || Computed || IsPath()) return -1;
    const auto* name = dynamic_cast<const TStrNode*>(Name);
    return name != nullptr ? name->Id : -1;
}

TCompoundName* TLvalueNode::DottedName(TCompileContext& c) {
    if (Computed || IsPath()) return nullptr;
    const auto* name = dynamic_cast<const TStrNode*>(Name);
    if (name == nullptr) return nullptr;
    if (Object == nullptr) return c.MakeNode<TCompoundName>(name->Id);
    auto* object = dynamic_cast<TLvalueNode*>(Object);
    TCompoundName* chain = object != nullptr ? object->DottedName(c) : nullptr;
    if (chain != nullptr) chain->Add(name->Id);
    return chain;
}

bool TLvalueNode::HasSideEffects() const {
    auto pure = [](const TParseTreeNode* node, auto& self) -> bool {
        if (node == nullptr || dynamic_cast<const TStrNode*>(node) || dynamic_cast<const TNumberNode*>(node))
            return true;
        if (const auto* lvalue = dynamic_cast<const TLvalueNode*>(node))
            return self(lvalue->Object, self) && self(lvalue->Name, self);
        if (const auto* list = dynamic_cast<const TExprListNode*>(node))
            return list->Has(nfCommaList) && list->Items.size() == 1 && self(list->Items[0], self);
        return false;
    };
    return !(pure(Object, pure) && pure(Name, pure));
}

void TLvalueNode::Bind(TCompileContext& c) {
    if (IsPath()) {
        const std::string& text = c.Text(Path->Whole);
        const size_t colon = text.rfind(':');
        Path->Target = c.Intern(text.substr(0, colon));
        Path->Property = PropertyIndex(std::string_view(text).substr(colon + 1));
        return;
    }
    if (Object != nullptr) {
        if (auto* object = dynamic_cast<TLvalueNode*>(Object)) MarkClassPrefixes(c, object->DottedName(c), Scope);
        return;
    }
    const TStrId name = PlainName();
    if (name < 0 || Resolved) return;
    if (const int special = SpecialKind(name); special >= 0) {
        Resolved = true;
        Ident = Scope->UseSpecial(special);
        return;
    }
    Ident = Lookup(Scope, name);
    if (TClassInfo* info = Ident != nullptr ? Ident->AsClass() : nullptr) {
        info->ClassFlags |= cfReferenced;
        if (info->Name != name) {
            // A short name from an import stands for the full one.
            TCompoundName* full = TCompoundName::CreateFromText(c, info->Name);
            Object = MakeDottedPath(c, *full, full->Count() - 1, Scope);
            Resolved = true;
        }
    }
}

void TLvalueNode::ResolveMember(TCompileContext& c) {
    const TStrId name = PlainName();
    if (name < 0 || Resolved) return;
    Resolved = true;
    Object = MemberObject(c, Scope, name, Ident);
}

void TLvalueNode::MakeFlash4Path(TCompileContext& c) {
    if (!c.Flash4() || Object == nullptr || IsPath()) return;
    TCompoundName* chain = DottedName(c);
    if (chain == nullptr) return;
    if (chain->Count() > kFlash4PathParts) throw EActionCompileError("A path has more than 25 parts.");
    // "_root" is the root "/", "_parent" is "..", and the parts between the first and the last are clips.
    const std::string first = c.Text(chain->Part(0));
    std::string target = first == "_root" ? "/" : first == "_parent" ? ".." : first;
    for (int i = 1; i + 1 < chain->Count(); ++i) {
        if (target.back() != '/') target += '/';
        target += c.Text(chain->Part(i));
    }
    const std::string last = c.Text(chain->LastPart());
    Path = c.Unit().MakeValue<TFl4VarPath>();
    Path->Whole = c.Intern(target + ":" + last);
    Path->Target = c.Intern(target);
    Path->Property = PropertyIndex(last);
    Object = nullptr;
}

void TLvalueNode::Generate(TCompileContext& c) {
    ResolveMember(c);
    MakeFlash4Path(c);
    const bool target = Has(nfTarget);
    if (IsPath()) {
        if (Has(nfDiscarded) && !target) return;
        if (Path->Property < 0) {
            c.PushLiteral(c.Text(Path->Whole));
            if (!target) c.EmitSimpleAction(akGetVariable);
        } else {
            c.PushLiteral(c.Text(Path->Target));
            c.PushInt(Path->Property);
            if (!target) c.EmitSimpleAction(akGetProperty);
        }
        return;
    }
    if (Object == nullptr) {
        if (Has(nfDiscarded) && !target) return;
        if (InRegister()) {
            if (!target) c.PushRegister(Ident->Register);
            return;
        }
        if (Computed)
            Name->Generate(c);
        else
            c.PushStr(PlainName());
        if (!target) c.EmitSimpleAction(akGetVariable);
        return;
    }
    Object->Generate(c);
    if (const auto* name = dynamic_cast<const TStrNode*>(Name); name != nullptr && !Computed)
        c.PushStr(name->Id);
    else
        Name->Generate(c);
    if (!target) c.EmitSimpleAction(akGetMember);
    if (!target) EmitDiscard(c);
}

void TLvalueNode::EmitGet(TCompileContext& c) {
    ResolveMember(c);
    if (IsPath()) return Path->Property < 0 ? c.EmitSimpleAction(akGetVariable) : c.EmitSimpleAction(akGetProperty);
    if (Object != nullptr) return c.EmitSimpleAction(akGetMember);
    if (InRegister()) return c.PushRegister(Ident->Register);
    c.EmitSimpleAction(akGetVariable);
}

void TLvalueNode::EmitSet(TCompileContext& c) {
    ResolveMember(c);
    if (IsPath()) return Path->Property < 0 ? c.EmitSimpleAction(akSetVariable) : c.EmitSimpleAction(akSetProperty);
    if (Object != nullptr) return c.EmitSimpleAction(akSetMember);
    if (InRegister()) {
        c.StoreRegister(Ident->Register);
        return c.EmitSimpleAction(akPop);
    }
    c.EmitSimpleAction(akSetVariable);
}

// Assignments.

namespace {

/// The operator of a compound assignment, 2 for "+=" to 12 for ">>>=".
void EmitCompoundOperator(TCompileContext& c, int code, bool flash4) {
    switch (code) {
        case 2: flash4 ? c.EmitSimpleAction(akAdd) : c.EmitSimpleAction(akAdd2); break;
        case 3: c.EmitSimpleAction(akSubtract); break;
        case 4: c.EmitSimpleAction(akMultiply); break;
        case 5: c.EmitSimpleAction(akDivide); break;
        case 6: c.EmitSimpleAction(akModulo); break;
        case 7: c.EmitSimpleAction(akBitAnd); break;
        case 8: c.EmitSimpleAction(akBitXor); break;
        case 9: c.EmitSimpleAction(akBitOr); break;
        case 10: c.EmitSimpleAction(akBitLShift); break;
        case 11: c.EmitSimpleAction(akBitRShift); break;
        default: c.EmitSimpleAction(akBitURShift); break;
    }
}

}  // namespace

void TAssignNode::Bind(TCompileContext& c) {
    if (Operator == opAssign || c.Flash4() || Target->Object == nullptr || !Target->HasSideEffects()) return;
    temps_ = true;
    if (Scope->Kind == skFunction) Scope->NeedsTemps = true;
}

void TAssignNode::GeneratePrefix(TCompileContext& c, int copies) {
    Target->SetFlag(nfTarget);
    if (!temps_) {
        for (int i = 0; i < copies; ++i) Target->Generate(c);
        return;
    }
    // Object and name are worked out once and kept, so that their side effects happen once.
    Target->Generate(c);
    const int object = Scope->TempRegister(0), name = Scope->TempRegister(1);
    c.StoreRegister(name);
    c.EmitSimpleAction(akPop);
    c.StoreRegister(object);
    c.EmitSimpleAction(akPop);
    for (int i = 0; i < copies; ++i) {
        c.PushRegister(object);
        c.PushRegister(name);
    }
}

void TAssignNode::Generate(TCompileContext& c) {
    Target->ResolveMember(c);
    Target->MakeFlash4Path(c);
    if (c.Flash4()) {
        TCompileContext::Repeating repeating(c);
        return GenerateFlash4(c);
    }
    const bool used = !Has(nfDiscarded);
    if (Operator == tkIncrement || Operator == tkDecrement) {
        GeneratePrefix(c, 2);
        Target->EmitGet(c);
        if (used && Has(nfPostfix)) c.StoreRegister(0);
        Operator == tkIncrement ? c.EmitSimpleAction(akIncrement) : c.EmitSimpleAction(akDecrement);
        if (used && !Has(nfPostfix)) c.StoreRegister(0);
        Target->EmitSet(c);
        if (used) c.PushRegister(0);
        return;
    }
    if (Operator == opAssign) {
        GeneratePrefix(c, 1);
        if (Value->Has(nfMember)) Value->ClearFlag(nfMember);
        Value->Generate(c);
    } else {
        GeneratePrefix(c, 2);
        Target->EmitGet(c);
        Value->Generate(c);
        EmitCompoundOperator(c, Operator, false);
    }
    if (used) c.StoreRegister(0);
    Target->EmitSet(c);
    if (used) c.PushRegister(0);
}

void TAssignNode::GenerateFlash4(TCompileContext& c) {
    const bool used = !Has(nfDiscarded);
    auto current = [&] {
        GeneratePrefix(c, 1);
        Target->EmitGet(c);
    };
    if (Operator == tkIncrement || Operator == tkDecrement) {
        if (used && Has(nfPostfix)) current();
        GeneratePrefix(c, 2);
        Target->EmitGet(c);
        c.PushLiteral("1");
        Operator == tkIncrement ? c.EmitSimpleAction(akAdd) : c.EmitSimpleAction(akSubtract);
        Target->EmitSet(c);
        if (used && !Has(nfPostfix)) current();
        return;
    }
    if (Operator == opAssign) {
        GeneratePrefix(c, 1);
        Value->Generate(c);
    } else if (Operator == 6) {
        GeneratePrefix(c, 2);
        Target->EmitGet(c);
        current();
        Value->Generate(c);
        c.EmitSimpleAction(akDivide);
        c.EmitSimpleAction(akToInteger);
        Value->Generate(c);
        c.EmitSimpleAction(akMultiply);
        c.EmitSimpleAction(akSubtract);
        Target->EmitSet(c);
        if (used) current();
        return;
    } else {
        GeneratePrefix(c, 2);
        Target->EmitGet(c);
        Value->Generate(c);
        EmitCompoundOperator(c, Operator, true);
    }
    Target->EmitSet(c);
    if (used) current();
}

// Operators.

void TBinOpNode::Generate(TCompileContext& c) {
    const bool flash4 = c.Flash4();
    std::optional<TCompileContext::Repeating> repeating;
    if (flash4 && (Operator == tkAnd || Operator == tkOr || Operator == opModulo)) repeating.emplace(c);
    if (Operator == tkAnd || Operator == tkOr) {
        Left->Generate(c);
        if (flash4)
            Left->Generate(c);
        else
            c.EmitSimpleAction(akPushDuplicate);
        if (Operator == tkAnd) c.EmitSimpleAction(akNot);
        const auto end = c.Branch(akIf);
        c.EmitSimpleAction(akPop);
        Right->Generate(c);
        c.Place(end);
        return EmitDiscard(c);
    }
    if (Operator == opModulo && flash4) {
        Left->Generate(c);
        Left->Generate(c);
        Right->Generate(c);
        c.EmitSimpleAction(akDivide);
        c.EmitSimpleAction(akToInteger);
        Right->Generate(c);
        c.EmitSimpleAction(akMultiply);
        c.EmitSimpleAction(akSubtract);
        return EmitDiscard(c);
    }
    Left->Generate(c);
    Right->Generate(c);
    switch (Operator) {
        case opMultiply: c.EmitSimpleAction(akMultiply); break;
        case opPlus: flash4 ? c.EmitSimpleAction(akAdd) : c.EmitSimpleAction(akAdd2); break;
        case opMinus: c.EmitSimpleAction(akSubtract); break;
        case opDivide: c.EmitSimpleAction(akDivide); break;
        case opModulo: c.EmitSimpleAction(akModulo); break;
        case opLess: flash4 ? c.EmitSimpleAction(akLess) : c.EmitSimpleAction(akLess2); break;
        case tkBitOr: c.EmitSimpleAction(akBitOr); break;
        case tkBitAnd: c.EmitSimpleAction(akBitAnd); break;
        case tkBitXor: c.EmitSimpleAction(akBitXor); break;
        case tkEq: flash4 ? c.EmitSimpleAction(akEquals) : c.EmitSimpleAction(akEquals2); break;
        case tkGe:
            flash4 ? c.EmitSimpleAction(akLess) : c.EmitSimpleAction(akLess2);
            c.EmitSimpleAction(akNot);
            break;
        case tkNe:
            flash4 ? c.EmitSimpleAction(akEquals) : c.EmitSimpleAction(akEquals2);
            c.EmitSimpleAction(akNot);
            break;
        case tkStrictEq: flash4 ? c.EmitSimpleAction(akEquals) : c.EmitSimpleAction(akStrictEquals); break;
        case tkStrictNe:
            flash4 ? c.EmitSimpleAction(akEquals) : c.EmitSimpleAction(akStrictEquals);
            c.EmitSimpleAction(akNot);
            break;
        case tkInstanceof: c.EmitSimpleAction(akInstanceOf); break;
        case tkShl: c.EmitSimpleAction(akBitLShift); break;
        case tkShr: c.EmitSimpleAction(akBitRShift); break;
        case tkUShr: c.EmitSimpleAction(akBitURShift); break;
        case tkAdd: c.EmitSimpleAction(akStringAdd); break;
        case tkStrEq: c.EmitSimpleAction(akStringEquals); break;
        case tkStrNe:
            c.EmitSimpleAction(akStringEquals);
            c.EmitSimpleAction(akNot);
            break;
        case tkStrLt: c.EmitSimpleAction(akStringLess); break;
        default:
            c.EmitSimpleAction(akStringLess);
            c.EmitSimpleAction(akNot);
            break;
    }
    EmitDiscard(c);
}

void TUnOpNode::Generate(TCompileContext& c) {
    switch (Operator) {
        case opMinus:
            c.PushInt(0);
            Operand->Generate(c);
            c.EmitSimpleAction(akSubtract);
            break;
        case opBitNot:
            Operand->Generate(c);
            c.PushInt(-1);
            c.EmitSimpleAction(akBitXor);
            break;
        case tkDelete:
            if (auto* target = dynamic_cast<TLvalueNode*>(Operand)) {
                target->ResolveMember(c);
                target->MakeFlash4Path(c);
                if (target->Object == nullptr && target->InRegister()) {
                    // A register is no variable that could be deleted.
                    c.PushBool(false);
                    break;
                }
                target->SetFlag(nfTarget);
                target->Generate(c);
                target->Object != nullptr ? c.EmitSimpleAction(akDelete) : c.EmitSimpleAction(akDelete2);
            } else {
                Operand->Generate(c);
                c.EmitSimpleAction(akDelete2);
            }
            break;
        case tkTypeof:
            Operand->Generate(c);
            c.EmitSimpleAction(akTypeOf);
            break;
        case tkVoid:
            Operand->Generate(c);
            c.EmitSimpleAction(akPop);
            c.PushUndefined();
            break;
        default:
            Operand->Generate(c);
            c.EmitSimpleAction(akNot);
            break;
    }
    EmitDiscard(c);
}

void TExprListNode::Generate(TCompileContext& c) {
    if (Has(nfCommaList)) {
        for (size_t i = 0; i < Items.size(); ++i) {
            if (i + 1 < Items.size() || Has(nfDiscarded)) Items[i]->SetFlag(nfDiscarded);
            Items[i]->Generate(c);
        }
        return;
    }
    for (auto it = Items.rbegin(); it != Items.rend(); ++it) (*it)->Generate(c);
    if (Has(nfObjectLiteral)) {
        c.PushInt(int64_t(Items.size() / 2));
        c.EmitSimpleAction(akInitObject);
        EmitDiscard(c);
    } else if (Has(nfArrayLiteral)) {
        c.PushInt(int64_t(Items.size()));
        c.EmitSimpleAction(akInitArray);
        EmitDiscard(c);
    } else {
        c.PushInt(int64_t(Items.size()));
    }
}

// Calls.

void TFuncCallNode::Bind(TCompileContext& c) {
    if (Object == nullptr) {
        if (Name == TStringTable::kSuper) {
            Resolved = true;
            Scope->UseSpecial(1);
            Scope->ImplicitSuper = false;
            return;
        }
        Ident = Lookup(Scope, Name);
        if (TClassInfo* info = Ident != nullptr ? Ident->AsClass() : nullptr) {
            info->ClassFlags |= cfReferenced;
            Class = info;
            if (info->Name != Name) {
                TCompoundName* full = TCompoundName::CreateFromText(c, info->Name);
                Object = MakeDottedPath(c, *full, full->Count() - 1, Scope);
                Resolved = true;
            }
        }
        return;
    }
    auto* object = dynamic_cast<TLvalueNode*>(Object);
    TCompoundName* chain = object != nullptr ? object->DottedName(c) : nullptr;
    if (chain == nullptr) return;
    MarkClassPrefixes(c, chain, Scope);
    chain->Add(Name);
    if (TClassInfo* info = Scope->FindClass(chain->FullName(c))) {
        info->ClassFlags |= cfReferenced;
        Class = info;
    }
}

void TFuncCallNode::ResolveMember(TCompileContext& c) {
    if (Object != nullptr || Resolved) return;
    Resolved = true;
    if ((!Has(nfNew) && IsBuiltin(c.Text(Name))) || Class != nullptr) return;
    Object = MemberObject(c, Scope, Name, Ident);
}

bool TFuncCallNode::GenerateCast(TCompileContext& c) {
    TClassInfo* info = Class != nullptr ? Class : Ident != nullptr ? Ident->AsClass() : nullptr;
    if (Has(nfNew) || info == nullptr) return false;
    if (Args->Items.size() != 1)
        throw EActionCompileError(
            "Invalid cast operation in line " + std::to_string(Pos->Line) + "\nRequires 1 parameter.",
            Pos->Place(c.Strings()));
    TCompoundName* full = TCompoundName::CreateFromText(c, info->Name);
    c.PushStr(TStringTable::kGlobal);
    c.EmitSimpleAction(akGetVariable);
    for (const TStrId part : full->Parts) {
        c.PushStr(part);
        c.EmitSimpleAction(akGetMember);
    }
    Args->Items[0]->Generate(c);
    c.EmitSimpleAction(akCastOp);
    EmitDiscard(c);
    return true;
}

void TFuncCallNode::Generate(TCompileContext& c) {
    if (Object == nullptr && !Has(nfNew) && GenerateBuiltin(c)) return;
    if (GenerateCast(c)) return;
    ResolveMember(c);
    if (Object != nullptr) {
        Args->Generate(c);
        Object->Generate(c);
        c.PushStr(Name);
        Has(nfNew) ? c.EmitSimpleAction(akNewMethod) : c.EmitSimpleAction(akCallMethod);
        return EmitDiscard(c);
    }
    const bool in_register = Ident != nullptr && Ident->Register > 0;
    if (Has(nfNew)) {
        // "new Array(n)" makes an array of that length: only other counts build the array from the arguments.
        if (Lower(c.Text(Name)) == "array" && Args->Items.size() != 1) {
            Args->Generate(c);
            c.EmitSimpleAction(akInitArray);
            return EmitDiscard(c);
        }
        Args->Generate(c);
        if (in_register) {
            c.PushRegister(Ident->Register);
            c.PushUndefined();
            c.EmitSimpleAction(akNewMethod);
        } else {
            c.PushStr(Name);
            c.EmitSimpleAction(akNewObject);
        }
        return EmitDiscard(c);
    }
    Args->Generate(c);
    if (Name == TStringTable::kSuper) {
        TIdentInfo* super = Scope->UseSpecial(1);
        if (super->Register > 0) {
            c.PushRegister(super->Register);
        } else {
            c.PushStr(TStringTable::kSuper);
            c.EmitSimpleAction(akGetVariable);
        }
        c.PushUndefined();
        c.EmitSimpleAction(akCallMethod);
    } else if (in_register) {
        c.PushRegister(Ident->Register);
        c.PushUndefined();
        c.EmitSimpleAction(akCallMethod);
    } else {
        c.PushStr(Name);
        c.EmitSimpleAction(akCallFunction);
    }
    EmitDiscard(c);
}

}  // namespace reelpost::movie
