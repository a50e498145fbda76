#include <QClipboard>
#include <QGuiApplication>

#include "../view/shown_tree.h"
#include "other_program.h"
#include "tree/transfer/clipboard_text.h"

namespace reelpost::tree {
namespace {

using testing::HasSubstr;

/// Two columns, and the rows "parent", its child, and "last".
class ExportTest : public testing::Test {
protected:
    ExportTest() {
        tree.OnInitNode = [](auto&, PLazyNode parent, PLazyNode node, TLazyNodeInitStates& states) {
            states.Set(ivsHasChildren, parent == nullptr && node->Index == 0);
        };
        tree.OnInitChildren = [](auto&, PLazyNode, uint32_t& count) { count = 1; };
        tree.OnGetText = [this](auto&, PLazyNode node, TColumnIndex column, auto, std::u16string& text) {
            text = cells[tree.GetNodeLevel(node) + 2 * node->Index][std::max(0, column)];
        };
        tree.Columns()[0].SetText(u"Name, full");
        tree.Columns()[1].SetText(u"Note");
        tree.SetFont({.Name = u"Sans", .Height = -12, .Color = clBlack});
        tree.Header().SetFont(tree.Font());
        tree.EnsureNodeInitialized(tree.GetFirstNode(), /*recursive=*/true);
    }

    static std::string Python(const std::string& script, std::string_view input) {
        return test::OutputOf({"python3", "-X", "utf8", "-c", script}, input);
    }

    SampleTree tree{{100, 51}, 2};
    std::u16string cells[3][2] = {{u"say \"hi\"", u"a<b>&"}, {u"two\r\nlines", u"中文"}, {u"tab\t\"q\"", u""}};
};

TEST_F(ExportTest, ACsvReaderRecoversEveryCell) {
    const std::string read =
        "import csv,io,sys;print(list(csv.reader(io.StringIO(sys.stdin.buffer.read().decode(),newline=''))))";
    EXPECT_EQ(Python(read, tree.ExportText(esAll, ',')),
              R"([['Name, full', '', 'Note'], ['say "hi"', '', 'a<b>&'], ['', 'two\r\nlines', '中文'], )"
              R"(['tab\t"q"', '', '']])"
              "\n");
}

TEST_F(ExportTest, WideTextQuotesOnlyWhatWouldSplit) {
    EXPECT_EQ(tree.ExportUnicodeText(esAll, u'\t'),
              u"Name, full\t\tNote\r\nsay \"hi\"\t\ta<b>&\r\n\t\"two\r\nlines\"\t中文\r\n\"tab\t\"\"q\"\"\"\t\t\r\n");
}

TEST_F(ExportTest, WritesTheChosenNodesAndTheVisibleColumnsAsArranged) {
    cells[0][0] = u"p", cells[1][0] = u"c", cells[2][0] = u"l";
    tree.Columns()[0].SetText(u"N");
    tree.Columns()[1].SetPosition(0);
    EXPECT_EQ(tree.ExportText(esVisible, ';'), "Note;N\r\na<b>&;p\r\n;l\r\n");
    tree.Columns().Clear();
    EXPECT_EQ(tree.ExportText(esAll, ';'), "p\r\n;c\r\nl\r\n");
    EXPECT_EQ(tree.ContentForClipboard(kPlainTextFormat, esSelected), Bytes{0});
    EXPECT_EQ(tree.ContentForClipboard(TreeDataFormat(), esAll), std::nullopt);
    tree.SetNodeSelected(tree.Row(1), true);
    EXPECT_EQ(tree.ExportText(esSelected, ';'), "l\r\n");
}

TEST_F(ExportTest, AnHtmlReaderRecoversCellsSpansAndStyles) {
    tree.OnPaintText = [](auto&, TCanvas& canvas, PLazyNode, TColumnIndex column, auto) {
        if (column == 1) canvas.Font = {.Name = u"A\"B", .Height = -16, .Style = {fsBold}, .Color = clRed};
    };
    const std::string html = tree.ExportHtml(esAll, u"a \"title\"");
    const auto query = [&](const std::string& path) {
        std::string page = html;
        WrapHtmlFragment(page);
        return std::string(Trim(test::OutputOf({"xmllint", "--html", "--xpath", "string(" + path + ")", "-"},
                                               WithoutHtmlDescription(page))));
    };
    EXPECT_EQ(query("//table/@caption"), "a \"title\"");
    EXPECT_EQ(query("//th[1]/@colspan"), "2");
    EXPECT_EQ(query("//tr[2]/td[1]"), "say \"hi\"");
    EXPECT_EQ(query("//tr[2]/td[2]"), "a<b>&");
    EXPECT_EQ(query("//tr[3]/td[2]"), "two\r\nlines");
    EXPECT_EQ(query("//tr[3]/td[3]"), "中文");
    EXPECT_EQ(query("//tr[2]/td[2]/@style"), "{font: bold 12pt 'A\\000022 B';color:#FF0000;}");
    EXPECT_THAT(html,
                HasSubstr(R"( <td height="18px">&nbsp;</td> <td class="normalborder"  height="18px" align=left>two)"));
}

TEST_F(ExportTest, AnRtfReaderRecoversTheCells) {
    const std::string html = test::OutputOf({"unrtf", "--html"}, tree.ExportRtf(esAll));
    const std::string text =
        Python("import html,re,sys;print(html.unescape(re.sub('<[^>]*>','',sys.stdin.read())))", html);
    // This reader shows the stand-in for readers without Unicode as well.
    for (const char* cell : {"say \"hi\"", "a<b>&", "中文", "lines"})
        EXPECT_THAT(ReplaceAll(text, "?", ""), HasSubstr(cell));
}

TEST_F(ExportTest, RtfNamesFontsAndColoursOnlyAsTheyChange) {
    cells[0][0] = u"é", cells[0][1] = u"\uFF01";
    tree.Columns()[0].SetText(u"N");
    tree.Columns()[1].SetText(u"");
    tree.Columns()[1].SetAlignment(taCenter);
    tree.OnPaintText = [](auto&, TCanvas& canvas, PLazyNode, TColumnIndex column, auto) {
        if (column == 1) canvas.Font = {.Name = u"SANS", .Height = -12, .Style = {fsBold}, .Color = clRed};
    };
    tree.SetNodeSelected(tree.Row(0), true);
    EXPECT_EQ(tree.ExportRtf(esSelected),
              R"({\rtf1\ansi\ansicpg1252\deff0\deflang1043{\fonttbl{\f0 Sans;}})"
              R"({\colortbl;\red0\green0\blue0;\red255\green0\blue0;}\uc1\trowd\trgaph70\cellx1500\cellx2265)"
              R"(\pard\intbl\f0\cf1\fs18 \u78\'3f\cell\qc\cell\row)"
              R"(\pard\intbl \u233\'3f\cell\pard\intbl\qc\b\cf2 \u-255\'3f\b0\cell\row\pard\par})");
}

TEST(ClipboardText, TheHtmlDescriptionPointsAtTheFragment) {
    std::string html = "<b>x</b>";
    WrapHtmlFragment(html);
    EXPECT_EQ(
        html.substr(0, 97),
        "Version:1.0\r\nStartHTML:00000097\r\nEndHTML:00000309\r\nStartFragment:00000269\r\nEndFragment:00000277\r\n");
    EXPECT_EQ(html.substr(269, 8), "<b>x</b>");
    EXPECT_EQ(html.size(), 309);
}

TEST(ClipboardText, LoneSurrogatesAreDropped) {
    EXPECT_EQ(WideToUtf8(std::u16string{0xDC00, u'a', 0xD83D, 0xD83D, 0xDE00, 0xD800}), "a😀");
}

TEST_F(ExportTest, AnotherProgramReadsTheClipboard) {
    tree.Show();
    tree.SetNodeSelected(tree.Row(0), true);
    tree.CopySelectionToClipboard();
    const auto read = [](const std::string& type) {
        return OutputWhileServing({"xclip", "-o", "-selection", "clipboard", "-t", type});
    };
    EXPECT_THAT(read("TARGETS"), HasSubstr("application/x-reelpost-tree-data\n"));
    EXPECT_EQ(read("UTF8_STRING"), "Name, full\tNote\r\nsay \"hi\"\ta<b>&\r\n");
    EXPECT_EQ(read("text/csv"), tree.ExportText(esSelected, ','));
    EXPECT_EQ(read("text/rtf"), tree.ExportRtf(esSelected));
    EXPECT_THAT(read("text/html"),
                testing::AllOf(testing::StartsWith("<!DOCTYPE"), HasSubstr(tree.ExportHtml(esSelected))));
}

}  // namespace
}  // namespace reelpost::tree
