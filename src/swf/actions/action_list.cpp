#include "swf/actions/action_list.h"

#include <map>
#include <unordered_map>

#include "platform/base/number_text.h"
#include "platform/base/text.h"
#include "swf/actions/action_table.h"
#include "swf/actions/branch_actions.h"
#include "swf/actions/value_memory.h"

namespace reelpost::swf {

namespace {

using Marker = std::shared_ptr<TSWFOffsetMarker>;

/// Starts the text of a label that would lie inside an action. The distance follows, so that it is not lost.
constexpr std::string_view kUnplacedLabel = "Error Size offset: ";

Marker AsMarker(const std::shared_ptr<TSWFAction>& action) {
    return action->Code == TSWFOffsetMarker::kCode ? std::static_pointer_cast<TSWFOffsetMarker>(action) : nullptr;
}

template <typename Visit>
void ForEachTarget(TSWFAction& action, Visit visit) {
    BranchAction* branch = action.AsBranch();
    if (branch == nullptr) return;
    for (BranchTarget* target : branch->Targets()) {
        if (target != nullptr) visit(*target);
    }
}

/// An action that is unknown, or whose body is not what its kind has, is kept as its bytes.
std::shared_ptr<TSWFAction> ReadAction(TBitsEngine& engine, uint8_t code, ActionArena& arena) {
    auto action = code < TSWFActionByteCode::kCode ? CreateActionObject(code, arena) : nullptr;
    if (code < TSWFAction::kFirstLongCode) {
        // Returned by name, so that it moves.
        if (action) return action;
        return std::make_shared<TSWFActionByteCode>(Bytes{code});
    }
    const int64_t start = engine.Position() - 1;
    const uint16_t length = engine.ReadWord();
    if (action) {
        action->BodyLength = length;
        if (action->ReadFromStream(engine)) return action;
    }
    engine.Stream().SetPosition(start);
    return std::make_shared<TSWFActionByteCode>(engine.Stream().ReadBytes(length + 3));
}

/// Puts labels between freshly read actions, at the places that their branches lead to. The labels are made in the
/// actions' arena.
class LabelPlacer {
public:
    LabelPlacer(TSWFActionList& actions, ActionArena& arena) : actions_(actions), arena_(arena) {
        starts_.reserve(actions.size() + 1);
        starts_.push_back(0);
        for (const auto& action : actions) starts_.push_back(starts_.back() + action->TotalSize());
    }

    void MoveInto(TSWFActionList& list) {
        for (size_t i = 0; i < actions_.size(); ++i) {
            if (BranchAction* branch = actions_[i]->AsBranch()) LabelBranch(*branch, starts_[i + 1]);
        }
        std::ranges::stable_sort(labels_, {}, &Placed::first);
        list.reserve(list.size() + actions_.size() + labels_.size());
        auto label = labels_.begin();
        for (size_t i = 0; i <= actions_.size(); ++i) {
            for (; label != labels_.end() && label->first == i; ++label) list.push_back(std::move(label->second));
            if (i < actions_.size()) list.push_back(std::move(actions_[i]));
        }
    }

private:
    using Placed = std::pair<size_t, Marker>;

    void LabelBranch(BranchAction& branch, int64_t end) {
        constexpr const char* kBlockNames[] = {"Try ", "Catch ", "Finally "};
        const bool is_try = branch.Code == TSWFActionTry::kCode;
        const auto targets = branch.Targets();
        if (!is_try && targets[0]->Distance == 0) return;
        const std::string number = std::to_string(++counter_);
        std::array<int64_t, 3> distances{};
        std::array<std::optional<size_t>, 3> places;
        int64_t distance = 0;
        for (size_t i = 0; i < targets.size(); ++i) {
            if (targets[i] == nullptr) continue;
            distance += targets[i]->Distance;
            distances[i] = distance;
            places[i] = ActionAt(end + distance);
        }
        // The blocks of a try are measured one from the end of another, so the labels of its blocks stand in for
        // their sizes only when every block ends between two actions.
        bool placed = true;
        for (size_t i = 0; i < targets.size(); ++i) placed &= targets[i] == nullptr || places[i].has_value();
        for (size_t i = 0; i < targets.size(); ++i) {
            if (targets[i] == nullptr) continue;
            if (!targets[i]->Label) targets[i]->Label = AsMarker(CreateActionObject(TSWFOffsetMarker::kCode, arena_));
            const Marker& label = targets[i]->Label;
            if (placed) PlaceBranchLabel(*places[i], label);
            if (placed) label->Beyond = std::max<int64_t>(end + distances[i] - starts_.back(), 0);
            label->LabelText = placed ? (is_try ? kBlockNames[i] : "label ") + number
                                      : std::string(kUnplacedLabel) + std::to_string(distances[i]);
        }
        if (!placed && !is_try) --counter_;
    }

    /// Puts the label before the action of that index, or at the end.
    void PlaceBranchLabel(size_t index, const Marker& label) { labels_.emplace_back(index, label); }

    /// The index of the action that starts at that position, if one does. Players end the list at a branch that
    /// leads past it, so such a branch leads to the end.
    std::optional<size_t> ActionAt(int64_t position) const {
        const auto start = std::ranges::lower_bound(starts_, position);
        if (start == starts_.end()) return actions_.size();
        return *start == position ? std::optional<size_t>(start - starts_.begin()) : std::nullopt;
    }

    TSWFActionList& actions_;
    ActionArena& arena_;
    std::vector<int64_t> starts_;
    std::vector<Placed> labels_;
    int counter_ = 0;
};

/// Leads each branch to the label of its name. Of several labels with one name each branch takes the next,
/// and the last is shared by the branches that remain.
void BindLabels(TSWFActionList& list, size_t first) {
    std::multimap<std::string, Marker> labels;
    for (size_t i = first; i < list.size(); ++i) {
        if (const Marker label = AsMarker(list[i])) labels.emplace(UpperCase(label->LabelText), label);
    }
    for (size_t i = first; i < list.size(); ++i) {
        int64_t fixed_so_far = 0;
        ForEachTarget(*list[i], [&](BranchTarget& target) {
            if (!target.Label) return target.SetDistance(0);
            const std::string text = target.Label->LabelText;
            const auto [label, end] = labels.equal_range(UpperCase(text));
            if (label != end) {
                target.Label = label->second;
                if (std::next(label) != end) labels.erase(label);
            } else if (text.starts_with(kUnplacedLabel)) {
                target.SetDistance(Narrow<int>(StrToInt(text.substr(kUnplacedLabel.size())) - fixed_so_far));
                fixed_so_far += target.Distance;
            } else {
                throw ESWFError("No label is named \"" + text + "\"");
            }
        });
    }
}

void ReadElements(XmlMap& xml, TSWFActionList& list) {
    const size_t first = list.size();
    xml.ForEachChild([&](XmlMap& element) {
        const int code = ActionCodeByName(element.Node().Name());
        if (code >= 0) list.emplace_back(CreateActionObject(code))->MapXml(element);
    });
    BindLabels(list, first);
}

/// Only names carry branches through XML, so labels made in code get one, and a fixed distance without a label
/// is spelled out. Spelled out distances add up as reading takes them apart: over the fixed ones alone.
void NameLabels(TSWFActionList& list) {
    int unnamed = 0;
    for (const auto& action : list) {
        int64_t distance = 0;
        ForEachTarget(*action, [&](BranchTarget& target) {
            if (!target.Label && target.Distance != 0) {
                distance += target.Distance;
                target.GetLabel()->LabelText = std::string(kUnplacedLabel) + std::to_string(distance);
            }
            if (target.Label && target.Label->LabelText.empty())
                target.Label->LabelText = "target " + std::to_string(++unnamed);
        });
    }
}

void WriteElements(XmlMap& xml, TSWFActionList& list) {
    NameLabels(list);
    for (const auto& action : list) WriteActionToXML(*action, xml.Target(), xml.Settings());
}

}  // namespace

TSWFActionList::TSWFActionList(const TSWFActionList& source) : vector() { CopyActionList(source, *this); }

int TSWFActionList::MinVersion() const {
    int version = 3;
    for (const auto& action : *this) version = std::max(version, action->MinVersion());
    return version;
}

void TSWFActionList::WriteToStream(TBitsEngine& engine) const {
    for (const auto& action : *this) action->WriteToStream(engine);
    for (const auto& action : *this) {
        if (BranchAction* branch = action->AsBranch()) branch->WriteOffsetFields(engine);
    }
    // A label that leaves the list must not be found at its old place next time.
    for (const auto& action : *this) {
        if (action->Code == TSWFOffsetMarker::kCode) static_cast<TSWFOffsetMarker&>(*action).RecordedPosition.reset();
    }
}

void ReadActionList(TBitsEngine& engine, TSWFActionList& list, int64_t count) {
    // An action takes a few bytes in a file, and a few dozen in memory. Both guesses are kept modest.
    constexpr int64_t kMemoryPerByte = 16, kBytesPerAction = 8, kMostActionsGuessed = 1 << 16;
    // An action's object, its share of the arena's books and its place in the list.
    constexpr int64_t kActionCost = 48;
    const ActionArena::Handle arena = ActionArena::Open(std::max<int64_t>(count, 0) * kMemoryPerByte);
    const PushValueMemory::ArenaScope lending(*arena);
    TSWFActionList actions;
    const int64_t guessed = std::clamp<int64_t>(count / kBytesPerAction, 0, kMostActionsGuessed);
    ChargeModel(guessed * int64_t{sizeof(TSWFActionList::value_type)});
    actions.reserve(guessed);
    for (int64_t used = 0; used < count; used += actions.back()->TotalSize()) {
        const uint8_t code = engine.ReadByte();
        if (code == 0) break;
        ChargeModel(kActionCost);
        actions.push_back(ReadAction(engine, code, *arena));
    }
    LabelPlacer(actions, *arena).MoveInto(list);
}

int64_t FindActionListEnd(TBitsEngine& engine) {
    const int64_t start = engine.Position();
    PositionRestorer restorer(engine.Stream());
    while (!engine.AtEnd()) {
        const uint8_t code = engine.ReadByte();
        if (code == 0) return engine.Position();
        if (code < TSWFAction::kFirstLongCode) continue;
        if (engine.Remaining() < 2) break;
        engine.Stream().Seek(engine.ReadWord(), soCurrent);
    }
    return start;
}

void CopyActionList(const TSWFActionList& source, TSWFActionList& target) {
    std::unordered_map<TSWFAction*, Marker> copied_labels;
    const size_t first = target.size(), count = source.size();
    for (size_t i = 0; i < count; ++i) {
        target.push_back(CreateActionObject(source[i]->Code));
        target.back()->Assign(*source[i]);
        if (Marker label = AsMarker(target.back())) copied_labels[source[i].get()] = std::move(label);
    }
    for (size_t i = first; i < target.size(); ++i) {
        ForEachTarget(*target[i], [&](BranchTarget& branch) {
            if (!branch.Label) return;
            const auto copy = copied_labels.find(branch.Label.get());
            if (copy == copied_labels.end() && !branch.IsStatic)
                throw ESWFError("A branch's label is not in its action list");
            branch.Label =
                copy != copied_labels.end() ? copy->second : std::make_shared<TSWFOffsetMarker>(*branch.Label);
        });
    }
}

void MapActions(BodyMap& body, TSWFActionList& list, bool parse) {
    TBitsEngine& engine = body.Engine();
    if (!body.Reading()) {
        list.WriteToStream(engine);
        return engine.WriteByte(0);
    }
    if (parse) return ReadActionList(engine, list, engine.Remaining());
    const int64_t length = FindActionListEnd(engine) - engine.Position();
    list.push_back(
        std::make_shared<TSWFActionByteCode>(engine.Stream().ReadBytes(length > 0 ? length - 1 : engine.Remaining())));
    if (length > 0) engine.ReadByte();
}

void MapActions(XmlMap& xml, TSWFActionList& list) {
    if (!xml.Reading() && list.empty()) return;
    xml.Children(
        DataKind::kActions,
        [&](XmlMap& holder) { holder.Reading() ? ReadElements(holder, list) : WriteElements(holder, list); },
        [&] { return BytesWrittenBy([&](TBitsEngine& engine) { list.WriteToStream(engine); }); },
        [&](Bytes bytes) { list.push_back(std::make_shared<TSWFActionByteCode>(std::move(bytes))); });
}

void WriteActionToXML(TSWFAction& action, XmlNode& parent, TXMLReadWriteSettings& settings) {
    AddChargedChild(parent,
                    action.Code == TSWFOffsetMarker::kCode ? std::string(kLabelElement) : ActionName(action.Code),
                    [&](XmlNode& element) { action.WriteToXML(element, settings); });
}

void ReadActionListFromXML(const XmlNode& node, TSWFActionList& list, TXMLReadWriteSettings& settings) {
    XmlMap xml = XmlMap::From(node, settings);
    MapActions(xml, list);
}

void WriteActionListToXML(XmlNode& node, TSWFActionList& list, TXMLReadWriteSettings& settings) {
    XmlMap xml = XmlMap::To(node, settings);
    MapActions(xml, list);
}

}  // namespace reelpost::swf
