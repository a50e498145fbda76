#include "platform/base/component.h"

#include <gtest/gtest.h>

#include "platform/base/form_stream.h"
#include "platform/base/memory_stream.h"

namespace reelpost {
namespace {

struct Label : TComponent {
    void Notification(TComponent&, TOperation operation) override { removals += operation == opRemove; }

    void DefineProperties(TFiler& filer) override {
        filer.DefineProperty(
            "Text", [&](TReader& in) { text = in.ReadWideString(); }, [&](TWriter& out) { out.WriteWideString(text); },
            !text.empty());
    }

    int removals = 0;
    std::u16string text;
};

TEST(Component, TellsLinkedSurvivorsOnceWhicheverGoesFirst) {
    Label watcher;
    {
        TComponent owner;
        auto& owned = owner.AddComponent<Label>();
        owned.FreeNotification(watcher);
        watcher.FreeNotification(owned);
        Label().FreeNotification(owned);
        EXPECT_EQ(owned.removals, 1);
    }
    EXPECT_EQ(watcher.removals, 1);
    EXPECT_THROW(watcher.Assign(TComponent()), EConvertError);
}

TEST(FormStream, StoresTextInItsShortestForm) {
    const std::pair<std::u16string, std::string> cases[] = {
        {u"ab", "06026162"}, {u"aé", "140300000061C3A9"}, {u"日", "1201000000E565"}};
    for (const auto& [text, value] : cases) {
        Label written, read;
        written.text = text;
        TMemoryStream stream;
        TWriter(stream).WriteProperties(written);
        EXPECT_EQ(BytesToHex(stream.Data()), "0454657874" + value + "00");
        stream.SetPosition(0);
        TReader(stream).ReadProperties(read);
        EXPECT_EQ(read.text, text);
    }
}

TEST(FormStream, RefusesUnknownEntriesWrongTypesAndFalseLengths) {
    for (const char* hex : {"0158 0600 00", "0454657874 0201 00", "0454657874 12FFFFFFFF 00"}) {
        TMemoryStream stream(HexToBytes(hex));
        Label label;
        EXPECT_THROW(TReader(stream).ReadProperties(label), EReadError) << hex;
    }
}

}  // namespace
}  // namespace reelpost
