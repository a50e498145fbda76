#include <QGridLayout>

#include "pages.h"
#include "platform/base/text.h"
#include "tree/header/header.h"
#include "tree/lazy_string_tree.h"

namespace reelpost::gallery {

namespace {

using namespace tree;

constexpr std::u16string_view kCaptions[] = {u"Title", u"Length", u"Remarks"};
constexpr TNodeCheckType kCheckTypes[] = {ctCheckBox, ctRadio, ctPushButton};

void InitNode(TBaseLazyTree&, PLazyNode parent, PLazyNode node, TLazyNodeInitStates& states) {
    states.Set(ivsHasChildren, TBaseLazyTree::GetNodeLevel(node) < 2 && node->Index % 2 == 0);
    states.Set(ivsExpanded, parent == nullptr && node->Index == 0);
    states.Set(ivsSelected, parent != nullptr && parent->Index == 0 && node->Index == 1);
    states.Set(ivsDisabled, node->Index == 3);
    node->CheckType = parent == nullptr ? ctTriStateBox : kCheckTypes[node->Index];
    node->CheckState = node->Index == 0 && parent == nullptr ? csMixedNormal : csCheckedNormal;
}

void GetText(TBaseLazyTree&, PLazyNode node, TColumnIndex column, TStringTreeTextType type, std::u16string& text) {
    const std::u16string number = ToUtf16(std::to_string(node->Index + 1));
    if (type == ttStatic) {
        text = u"(draft)";
    } else if (column <= 0) {
        text = (TBaseLazyTree::GetNodeLevel(node) == 0 ? u"Reel " : u"Scene ") + number;
    } else {
        text = column == 1 ? number + u":30" : u"Shot in 東京 over three long evenings";
    }
}

TLazyStringTree* NewTree(uint32_t rows, bool with_columns) {
    auto* tree = new TLazyStringTree;
    tree->OnInitNode = InitNode;
    tree->OnInitChildren = [](auto&, auto, uint32_t& count) { count = std::size(kCheckTypes); };
    tree->OnGetText = GetText;
    tree->SetOption(toCheckSupport);
    tree->SetOption(toMultiSelect);
    tree->SetOption(toEditable);
    tree->SetRootNodeCount(rows);
    tree->setMinimumSize(300, 200);
    if (!with_columns) return tree;

    TTreeHeader& header = tree->Header();
    for (std::u16string_view caption : kCaptions) header.Columns().Add().SetText(std::u16string(caption));
    header.Columns()[0].SetWidth(130);
    header.Columns()[1].SetWidth(70);
    header.Columns()[1].SetAlignment(taRightJustify);
    header.Columns()[2].SetWidth(160);
    header.SetHeight(22);
    header.SetSortColumn(0);
    header.SetOptions(header.Options() + TTreeHeaderOptions{hoVisible, hoShowSortGlyphs, hoHotTrack, hoDblClickResize});
    return tree;
}

TLazyStringTree* Unthemed(TLazyStringTree* tree, TTreeHeaderStyle style, TCheckImageKind checks) {
    tree->SetOption(toThemeAware, false);
    tree->Header().SetStyle(style);
    tree->SetCheckImageKind(checks);
    return tree;
}

TLazyStringTree* MillionRows() {
    TLazyStringTree* tree = NewTree(1'000'000, /*with_columns=*/true);
    tree->Header().Columns()[0].SetOptions(kDefaultColumnOptions + TTreeColumnOptions{coFixed, coSmartResize});
    tree->SetOption(toFullRowSelect);
    tree->SetOption(toPopupMode);
    return tree;
}

TLazyStringTree* Grid() {
    TLazyStringTree* tree = Unthemed(NewTree(4, /*with_columns=*/true), hsThickButtons, ckLightCheck);
    for (auto option : {toShowHorzGridLines, toShowVertGridLines, toFullVertGridLines}) tree->SetOption(option);
    tree->SetLineStyle(lsSolid);
    tree->Header().SetAutoSizeIndex(2);
    tree->Header().SetOptions(tree->Header().Options() + TTreeHeaderOptions{hoAutoResize});
    return tree;
}

TLazyStringTree* RightToLeft() {
    TLazyStringTree* tree = Unthemed(NewTree(20, /*with_columns=*/true), hsPlates, ckDarkTick);
    tree->SetOption(toAutoBidiColumnOrdering);
    tree->SetBiDiMode(bdRightToLeft);
    tree->SetButtonStyle(bsTriangle);
    return tree;
}

TLazyStringTree* Shaded() {
    TLazyStringTree* tree = Unthemed(NewTree(20, /*with_columns=*/true), hsXPStyle, ckXP);
    tree->Header().SetFont({.Color = clBlack});
    tree->SetButtonFillMode(fmShaded);
    tree->SetOption(toUseBlendedSelection);
    tree->SetOption(toPopupMode);
    return tree;
}

TLazyStringTree* Bands() {
    TLazyStringTree* tree = Unthemed(NewTree(4, /*with_columns=*/true), hsFlatButtons, ckFlat);
    tree->SetLineMode(lmBands);
    tree->SetOption(toShowHorzGridLines);
    tree->Colors().SetGridLineColor(clBtnShadow);
    tree->SetBorderStyle(bsNone);
    tree->SetBevel({.Kind = bkTile, .BorderWidth = 3});
    return tree;
}

TLazyStringTree* WithoutColumns() {
    TLazyStringTree* tree = Unthemed(NewTree(6, /*with_columns=*/false), hsThickButtons, ckSystem);
    tree->TreeOptions().SetStringOptions({toShowStaticText});
    tree->SetSelectionCurveRadius(8);
    return tree;
}

}  // namespace

void FillTreesPage(QWidget& page) {
    auto* layout = new QGridLayout(&page);
    int place = 0;
    for (auto make : {MillionRows, Grid, RightToLeft, Shaded, Bands, WithoutColumns}) {
        layout->addWidget(make(), place / 3, place % 3);
        ++place;
    }
}

}  // namespace reelpost::gallery
