#include "player_resources.h"

#include <gmock/gmock.h>

#include "support/command.h"

namespace reelpost {
namespace {

std::string_view Text(std::string_view name) { return AsText(kPlayerResources.Get(name)); }

TEST(PlayerResources, AreBuiltInWholeUnderTheirNames) {
    for (const char* skin : {"Simplicity", "Traditional"}) EXPECT_THAT(Text(skin), testing::StartsWith("CWS\x09"));

    const std::vector<std::string> identify{"identify-im6", "-regard-warnings", "-format", "%m %wx%h", "-"};
    EXPECT_EQ(test::OutputOf(identify, Text("Simplicity_GIF")), "GIF 280x40");
    EXPECT_EQ(test::OutputOf(identify, Text("Traditional_GIF")), "GIF 280x32");

    for (const auto& [script, mark] :
         {std::pair{"jquery_js", "jQuery v3"}, {"tessavineipadvideo_js", "tessavinevideo"}}) {
        EXPECT_THAT(Text(script), testing::HasSubstr(mark));
        EXPECT_EQ(test::RunCommand({"node", "--check"}, Text(script)).errors, "");
    }
}

}  // namespace
}  // namespace reelpost
