#include <algorithm>

#include "movie/action_script.h"
#include "movie/ascompiler/compile_context.h"

namespace reelpost::movie {

using namespace swf;

namespace {

constexpr int kSkipCountLimit = 256;

// Generates a part that may be absent.
void Generate(TCompileContext& c, TParseTreeNode* node) {
    if (node != nullptr) c.GenerateStatement(*node);
}

void PlaceAll(TCompileContext& c, TBreakable& node) {
    for (const auto& marker : node.BreakMarkers) c.Place(marker);
}

// Pops the names an enumeration left, down to the null that ends them.
void DrainEnumeration(TCompileContext& c) {
    const auto drain = c.PlaceNew();
    c.PushNull();
    c.EmitSimpleAction(akEquals2);
    c.EmitSimpleAction(akNot);
    c.IfTo(drain);
}

}  // namespace

void TStmtListNode::Generate(TCompileContext& c) {
    for (TParseTreeNode* item : Items) c.GenerateStatement(*item);
}

void TListingStmtNode::Generate(TCompileContext& c) { c.EmitAction(akListing, {.Number = Line, .Text = Text}); }

void TIfStmtNode::Generate(TCompileContext& c) {
    Condition->Generate(c);
    const auto then_label = c.Branch(akIf);
    movie::Generate(c, Else);
    const auto end_label = c.Branch(akJump);
    c.Place(then_label);
    movie::Generate(c, Then);
    c.Place(end_label);
    EmitDiscard(c);
}

void TLoopStmtNode::Generate(TCompileContext& c) {
    c.PushLoop(this);
    std::shared_ptr<TSWFOffsetMarker> body_label;
    if (Has(nfDoWhile)) body_label = c.Branch(akJump);
    Top = c.PlaceNew();
    Condition->Generate(c);
    c.EmitSimpleAction(akNot);
    BreakMarkers.push_back(c.Branch(akIf));
    if (body_label) c.Place(body_label);
    movie::Generate(c, Body);
    c.JumpTo(Top);
    PlaceAll(c, *this);
    c.PopLoop();
}

void TForStmtNode::Generate(TCompileContext& c) {
    movie::Generate(c, Init);
    const auto condition_label = c.Branch(akJump);
    c.PushLoop(this);
    Top = c.PlaceNew();
    movie::Generate(c, Step);
    c.Place(condition_label);
    if (Condition != nullptr) {
        Condition->Generate(c);
        c.EmitSimpleAction(akNot);
        BreakMarkers.push_back(c.Branch(akIf));
    }
    movie::Generate(c, Body);
    c.JumpTo(Top);
    PlaceAll(c, *this);
    c.PopLoop();
}

void TForInStmtNode::Generate(TCompileContext& c) {
    const bool in_register = Ident->Register > 0;
    if (!in_register) {
        c.PushStr(Name);
        c.EmitSimpleAction(akDefineLocal2);
    }
    Object->Generate(c);
    c.EmitSimpleAction(akEnumerate2);
    c.PushLoop(this);
    Top = c.PlaceNew();
    c.EmitSimpleAction(akPushDuplicate);
    c.PushNull();
    c.EmitSimpleAction(akEquals2);
    BreakMarkers.push_back(c.Branch(akIf));
    if (in_register) {
        c.StoreRegister(Ident->Register);
        c.EmitSimpleAction(akPop);
    } else {
        c.PushStr(Name);
        c.EmitSimpleAction(akStackSwap);
        c.EmitSimpleAction(akSetVariable);
    }
    movie::Generate(c, Body);
    c.JumpTo(Top);
    PlaceAll(c, *this);
    // Whatever names a "break" left are popped.
    DrainEnumeration(c);
    c.PopLoop();
}

void TSwitchStmtNode::Generate(TCompileContext& c) {
    if (Cases == nullptr) {
        Value->Generate(c);
        c.EmitSimpleAction(akPop);
        return;
    }
    c.PushSwitch(this);
    const auto dispatch = c.Branch(akJump);
    // Bodies stay in source order, so that each falls through into the next one written.
    TSwitchCaseNode* default_case = nullptr;
    for (TSwitchCaseNode* item : Cases->Cases) {
        item->Marker = c.PlaceNew();
        movie::Generate(c, item->Statements);
        if (item->Value == nullptr && default_case == nullptr) default_case = item;
    }
    BreakMarkers.push_back(c.Branch(akJump));
    c.Place(dispatch);
    if (!c.Flash4()) Value->Generate(c);
    for (TSwitchCaseNode* item : Cases->Cases) {
        if (item->Value == nullptr) continue;
        if (c.Flash4()) {
            Value->Generate(c);
            item->Value->Generate(c);
            c.EmitSimpleAction(akEquals);
        } else {
            c.EmitSimpleAction(akPushDuplicate);
            item->Value->Generate(c);
            c.EmitSimpleAction(akEquals2);
        }
        c.IfTo(item->Marker);
    }
    // Only the dispatch tries the default last.
    if (default_case != nullptr) c.JumpTo(default_case->Marker);
    PlaceAll(c, *this);
    if (!c.Flash4()) c.EmitSimpleAction(akPop);
    c.PopSwitch();
}

void TWaitForFrameNode::Generate(TCompileContext& c) {
    TSWFActionList& list = c.Script().Actions();
    c.Script().WaitForFrame(uint16_t(Frame), 0);
    const size_t at = list.size();
    auto& wait = static_cast<TSWFActionWaitForFrame&>(*list[at - 1]);
    movie::Generate(c, Statement);
    int count = 0;
    for (size_t i = at; i < list.size(); ++i)
        if (list[i]->Code != TSWFOffsetMarker::kCode) ++count;
    if (count >= kSkipCountLimit) throw EActionCompileError("ActionWaitForFrame: invalid SkipCount parameter.");
    wait.SkipCount = uint8_t(count);
}

void TBreakStmtNode::Generate(TCompileContext& c) {
    const std::vector<TBreakable*>& stack = c.Breakables();
    const auto target =
        std::find_if(stack.rbegin(), stack.rend(), [](const TBreakable* node) { return !node->IsBlock(); });
    if (target == stack.rend()) return;
    TBreakable* innermost = c.CurrentLoop();
    if (innermost == nullptr) innermost = c.CurrentSwitch();
    if (innermost == nullptr) return static_cast<TBlockStmtNode*>(stack.back())->Exit(c, this);
    innermost->BreakMarkers.push_back(c.Branch(akJump));
}

void TContinueStmtNode::Generate(TCompileContext& c) {
    // Inside a switch it continues the loop around it, dropping the value of every switch it leaves.
    const std::vector<TBreakable*>& stack = c.Breakables();
    if (std::none_of(stack.begin(), stack.end(), [](const TBreakable* node) { return node->IsLoop(); })) return;
    int switches = 0;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (!(*it)->IsLoop() && !(*it)->IsBlock()) {
            ++switches;
            continue;
        }
        if (!c.Flash4())
            for (int i = 0; i < switches; ++i) c.EmitSimpleAction(akPop);
        if ((*it)->IsBlock()) return static_cast<TBlockStmtNode*>(*it)->Exit(c, this);
        c.JumpTo((*it)->Top);
        return;
    }
}

void TReturnStmtNode::Generate(TCompileContext& c) {
    if (Value != nullptr)
        Value->Generate(c);
    else
        c.PushUndefined();
    // The player's stack is the caller's too: what the switches and enumerations being left hold below the value
    // is dropped, so that the caller finds only the result.
    const std::vector<TBreakable*>& stack = c.Breakables();
    const auto holds = [&](const TBreakable* node) {
        return dynamic_cast<const TForInStmtNode*>(node) != nullptr ||
               (!node->IsLoop() && !node->IsBlock() && !c.Flash4());
    };
    if (std::any_of(stack.begin(), stack.end(), holds)) {
        c.StoreRegister(0);
        c.EmitSimpleAction(akPop);
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (!holds(*it)) continue;
            if ((*it)->IsLoop())
                DrainEnumeration(c);
            else
                c.EmitSimpleAction(akPop);
        }
        c.PushRegister(0);
    }
    c.EmitSimpleAction(akReturn);
}

void TSetTargetNode::Generate(TCompileContext& c) {
    Target->Generate(c);
    c.EmitSimpleAction(akSetTarget2);
    movie::Generate(c, Statement);
    c.PushStr(TStringTable::kEmpty);
    c.EmitSimpleAction(akSetTarget2);
}

void TWithStmtNode::Generate(TCompileContext& c) {
    Object->Generate(c);
    const auto end = c.Branch(akWith);
    BeginBlocks(c);
    movie::Generate(c, Statement);
    EndBlock(c);
    c.Place(end);
    c.PopBlock();
    FinishBlocks(c);
}

void TCatchNode::Bind(TCompileContext&) {
    // The player stores what was thrown under the name, so a local of that name cannot live in a register.
    if (Scope == nullptr || Scope->Kind != skFunction) return;
    for (auto& ident : Scope->Idents)
        if (Scope->SameName(ident->Name, Name) && ident->AsClass() == nullptr) ident->Register = -1;
}

void TBlockStmtNode::Exit(TCompileContext& c, TParseTreeNode* statement) {
    // A jump out of the block would only end the block in the player; so the block ends, telling which exit to take.
    exits_.push_back(statement);
    c.PushInt(int64_t(exits_.size()));
    exit_jumps_.push_back(c.Branch(akJump));
}

void TBlockStmtNode::BeginBlocks(TCompileContext& c) {
    exits_.clear();
    exit_jumps_.clear();
    block_ends_.clear();
    c.PushBlock(this);
}

void TBlockStmtNode::EndBlock(TCompileContext& c) {
    // The normal end of the block gets its "no exit" value later, once it is known whether there are exits.
    block_ends_.push_back(c.PlaceNew());
    for (const auto& jump : exit_jumps_) c.Place(jump);
    exit_jumps_.clear();
}

void TBlockStmtNode::FinishBlocks(TCompileContext& c) {
    if (exits_.empty()) return;
    TSWFActionList& list = c.Script().Actions();
    for (auto end = block_ends_.rbegin(); end != block_ends_.rend(); ++end) {
        auto push = std::make_shared<TSWFActionPush>();
        push->GetValueInfo(push->AddValue(int64_t{0})).SetValueType(PushType::kInteger);
        list.insert(std::find(list.begin(), list.end(), *end), std::move(push));
    }
    // Once the statement has ended, the exit taken goes on to its loop or switch.
    std::vector<std::shared_ptr<TSWFOffsetMarker>> taken;
    for (size_t k = 1; k <= exits_.size(); ++k) {
        c.EmitSimpleAction(akPushDuplicate);
        c.PushInt(int64_t(k));
        c.EmitSimpleAction(akStrictEquals);
        taken.push_back(c.Branch(akIf));
    }
    c.EmitSimpleAction(akPop);
    const auto end = c.Branch(akJump);
    for (size_t k = 0; k < exits_.size(); ++k) {
        c.Place(taken[k]);
        c.EmitSimpleAction(akPop);
        exits_[k]->Generate(c);
    }
    c.Place(end);
}

void TTryStmtNode::Generate(TCompileContext& c) {
    auto& action = static_cast<TSWFActionTry&>(*c.EmitAction(akTry));
    const auto try_label = action.GetTryLabel();
    action.CatchBlock = Catch != nullptr;
    action.FinallyBlock = HasFinally;
    BeginBlocks(c);
    movie::Generate(c, Body);
    EndBlock(c);
    c.Place(try_label);
    if (Catch != nullptr) {
        action.CatchInRegister = false;
        action.CatchName = c.Text(Catch->Name);
        const auto catch_label = action.GetCatchLabel();
        movie::Generate(c, Catch->Body);
        EndBlock(c);
        c.Place(catch_label);
    }
    c.PopBlock();
    if (HasFinally) {
        const auto finally_label = action.GetFinallyLabel();
        movie::Generate(c, Finally);
        c.Place(finally_label);
    }
    FinishBlocks(c);
}

void TThrowStmtNode::Generate(TCompileContext& c) {
    Value->Generate(c);
    c.EmitSimpleAction(akThrow);
}

}  // namespace reelpost::movie
