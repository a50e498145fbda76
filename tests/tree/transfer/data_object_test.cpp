#include "../model/letter_tree.h"
#include "../view/shown_tree.h"
#include "tree/transfer/mime_bridge.h"
#include "tree/transfer/tree_data_object.h"

namespace reelpost::tree {
namespace {

using testing::ElementsAre;
using enum TransferResult;

std::vector<std::string> NamesOf(const IDataObject& data) {
    std::vector<std::string> names;
    for (const TFormatEtc& offer : data.OfferedFormats()) names.push_back(ClipboardFormatName(offer.Format));
    return names;
}

TEST(DataObject, OffersTheFormatsOfItsClassAsChosen) {
    LetterTree plain;
    SampleTree strings;
    EXPECT_THAT(NamesOf(TTreeDataObject(plain, false)), ElementsAre("Lazy Tree Data"));
    EXPECT_THAT(NamesOf(TTreeDataObject(strings, false)),
                ElementsAre("Lazy Tree Data", "HTML Format", "Rich Text Format Without Objects", "Rich Text Format",
                            "CSV", "Unicode text", "Plain text"));

    strings.SetClipboardFormats({"csv"});
    strings.OnGetUserClipboardFormats = [](auto&, TFormatEtcArray& formats) {
        formats.push_back({.Format = RegisterClipboardFormat("image/x-own")});
    };
    strings.OnRenderOLEData = [](auto&, const TFormatEtc&, TStgMedium& medium, bool, TransferResult& result) {
        medium = TStgMedium::Of({'x'});
        result = kOk;
    };
    const DataObjectMime mime(std::make_shared<TTreeDataObject>(strings, false));
    EXPECT_EQ(mime.formats().join(' ').toStdString(), "text/csv image/x-own application/x-reelpost-tree-reference");
    EXPECT_EQ(mime.data("image/x-own"), "x");
}

TEST(DataObject, SaysWhatIsWrongWithARequest) {
    LetterTree tree("a");
    TTreeDataObject data(tree, false);
    EXPECT_EQ(data.QueryGetData({.Format = TreeReferenceFormat()}), kWrongFormat);
    EXPECT_EQ(data.QueryGetData({.Format = TreeDataFormat(), .Media = {tmStream}}), kWrongMedium);
    EXPECT_EQ(data.QueryGetData({.Format = TreeDataFormat(), .Aspect = 2}), kWrongAspect);
    EXPECT_EQ(data.QueryGetData({.Format = TreeDataFormat(), .Index = 0}), kWrongIndex);

    TStgMedium medium;
    EXPECT_EQ(data.GetData({.Format = TreeDataFormat()}, medium), kFailed) << "nothing is selected";
    tree.SetNodeSelected(tree['a'], true);
    ASSERT_EQ(data.GetData({.Format = TreeDataFormat()}, medium), kOk);
    EXPECT_EQ(Load<uint32_t>(medium.Memory->data()), medium.Memory->size() - 4);
    tree.OnSaveNode = [](auto&&...) { throw HandlerFailure(); };
    EXPECT_EQ(data.GetData({.Format = TreeDataFormat()}, medium), kFailed);
    EXPECT_TRUE(medium.IsEmpty());
}

TEST(DataObject, StoresDataTellsSinksAndOutlivesItsTree) {
    auto tree = std::make_unique<LetterTree>("a");
    TTreeDataObject data(*tree, true);
    const TFormatEtc text{.Format = kPlainTextFormat};
    std::vector<Bytes> heard;
    int connection = 0;
    data.DAdvise(
        text, [&](auto&, const TStgMedium& medium) { heard.push_back(ContentOf(medium)); }, connection);
    TStgMedium medium = TStgMedium::Of({1});
    data.SetData(text, medium, /*release=*/false);
    medium.Memory->push_back(2);
    EXPECT_THAT(heard, ElementsAre(Bytes{1}));
    EXPECT_EQ(data.DUnadvise(connection), kOk);

    TEnumFormatEtc formats = *data.EnumFormatEtc(DataDirection::kGet);
    EXPECT_FALSE(formats.Skip(3));
    EXPECT_TRUE(formats.Skip(1));
    EXPECT_THAT(formats.Next(5), ElementsAre(text));
    EXPECT_TRUE(formats.Next(1).empty());

    LetterTree other;
    EXPECT_EQ(other.SourceTreeFromDataObject(&data), tree.get());
    tree.reset();
    EXPECT_EQ(other.SourceTreeFromDataObject(&data), nullptr);
    EXPECT_EQ(data.GetData({.Format = TreeDataFormat()}, medium), kFailed);
    ASSERT_EQ(data.GetData(text, medium), kOk);
    EXPECT_EQ(*medium.Memory, Bytes{1});
}

TEST(DataObject, AForgedReferenceLeadsNowhere) {
    LetterTree tree;
    const QString type = "application/x-reelpost-tree-reference";
    QByteArray reference = DataObjectMime(std::make_shared<TTreeDataObject>(tree, false)).data(type);
    const auto source_of = [&](const QByteArray& bytes) {
        QMimeData mime;
        mime.setData(type, bytes);
        return tree.SourceTreeFromDataObject(DataObjectOf(mime).get());
    };
    EXPECT_EQ(source_of(reference), &tree);
    EXPECT_EQ(source_of(reference.left(6)), nullptr);
    for (int field : {0, 4}) {
        QByteArray forged = reference;
        forged[field] = forged[field] ^ 1;
        EXPECT_EQ(source_of(forged), nullptr);
    }
}

}  // namespace
}  // namespace reelpost::tree
