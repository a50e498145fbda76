#include <gmock/gmock.h>
#include <unistd.h>

#include "app/project/media_folder.h"
#include "app/project/project_file.h"
#include "app/project/publisher.h"
#include "platform/base/text.h"
#include "platform/base/xml_document.h"
#include "support/command.h"
#include "support/file_size_limit.h"
#include "support/locations.h"
#include "support/temp_folder.h"

namespace reelpost::app {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

/// The least that passes for a video, or a picture, followed by `tag`.
std::string Video(std::string_view tag) { return std::string("\0\0\0\024ftypisom", 12).append(tag); }
std::string Picture(std::string_view tag) { return std::string("\x89PNG\r\n\x1A\n").append(tag); }

struct Publishing : testing::Test {
    std::u16string File(const Path& name, std::string_view content) {
        return ToUtf16(folder.Write(name, content).string());
    }
    TVideoItem& Add(const Path& name, std::string_view tag) {
        return project.Videos.emplace_back(InitVideoItem(File(name, Video(tag))));
    }
    void Set(std::u16string_view name, std::u16string_view value) {
        project.CurrentStyle().Find(name)->Value.StoreSlotText(value);
    }

    FailedFiles Publish(const PublishOptions& options = {}, const Path& name = "player.swf") {
        std::filesystem::create_directories(folder / "site");
        return PublishPlayer(project, folder / "site" / name, options).Failures;
    }

    /// Every entry's fields, as Python's parser reads them.
    std::string PlayList() {
        const char* script =
            "import sys, xml.etree.ElementTree as x\n"
            "for v in x.parse(sys.argv[1]).getroot(): print('|'.join(f.text or '' for f in v))";
        return test::OutputOf({"python3", "-X", "utf8", "-c", script, folder / "site/player.xml"});
    }

    static std::string Describe(const Path& swf) {
        return test::OutputOf(
            {"python3", "-B", "-X", "utf8", test::SourceFolder() / "tests/app/project/describe_player.py", swf});
    }

    test::TempFolder folder;
    Project project;
};

TEST_F(Publishing, ThePlayerIsItsSkinWithTheSizeAndOptions) {
    EXPECT_EQ(std::pair(project.Styles[0].Params.size(), project.Styles[1].Params.size()), std::pair(68ul, 61ul));
    project.StyleIndex = 1;
    Set(u"movieWidth", u"800");
    Set(u"tooltipPlay", u"<再生 & 😀>");
    Set(u"tooltipMute", std::u16string(253, u'a') + u"😀");
    ASSERT_THAT(Publish(), IsEmpty());

    const std::string skin = Describe(test::BuildFolder() / "skins/Traditional.swf"),
                      player = Describe(folder / "site/player.swf");
    EXPECT_THAT(player, StartsWith("stage 0 16000 0 7840\n" + std::string(Split(skin, '\n')[1]) +
                                   "\nmovieWidth=800\nmovieHeight=392\n"));
    EXPECT_THAT(player, HasSubstr("\ntooltipPlay=<再生 & 😀>\n"));
    EXPECT_THAT(player, HasSubstr("\ntooltipMute=" + std::string(253, 'a') + "\n"));
}

TEST_F(Publishing, WritesThePageAndTheStartUpScriptExactly) {
    ASSERT_THAT(Publish({}, "a \"b\"#é.swf"), IsEmpty());
    EXPECT_EQ(folder.Read("site/a \"b\"#é.html"), ReplaceAll(R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Tessavine Reelpost</title>
</head>
<body>
<div align="center">

<!-- Copy to where you want to display the video player -->
<script type="text/javascript" src="js/jquery.js"></script>
<script type="text/javascript" src="js/tessavineipadvideo.js"></script>
<script type="text/javascript" src="js/initipadvideo.js"></script>
<div id="tessavinereelpost">
<embed src="a%20%22b%22%23%C3%A9.swf" type="application/x-shockwave-flash" pluginspage="https://get.adobe.com/go/getflashplayer"  quality="high" allowscriptaccess="always" wmode="transparent" allowFullScreen="true" align="middle" width="640" height="360"></embed>
</div>
<!-- End of video player codes -->

</div>
</body>
</html>)",
                                                             "\n", "\r\n"));
    EXPECT_EQ(
        folder.Read("site/js/initipadvideo.js"),
        R"($(document).ready(function(){$("#tessavinereelpost").tessavinevideo({ btnSize:120,btnColor:'#333333',arrowColor:'#FFFFFF'});});)");
}

TEST_F(Publishing, GivesFilesOfOneNameDistinctCopiesAndNeverOverwritesASource) {
    Add("a/clip.mp4", "first").Poster = File("a/poster.png", Picture("poster"));
    Add("b/clip.mp4", "other").Poster = u"/missing.png";
    Add("b/../a/clip.mp4", "first");
    Add("site/clip.mp4", "resident");
    Add("a/player.xml", "misnamed");
    EXPECT_THAT(
        Publish({.Subfolder = u"", .SupportHtml5 = false}),
        ElementsAre(Field(&FailedFile::reason, HasSubstr("The poster \"/missing.png\" of \"clip\" is missing"))));
    EXPECT_EQ(PlayList(),
              "clip-2.mp4|poster.png|clip|clip.mp4\nclip-3.mp4||clip|clip.mp4\nclip-2.mp4||clip|clip.mp4\n"
              "clip.mp4||clip|clip.mp4\nplayer-2.xml||player|player.xml\n");
    EXPECT_EQ(folder.Read("site/clip.mp4") + folder.Read("site/clip-2.mp4") + folder.Read("site/clip-3.mp4"),
              Video("resident") + Video("first") + Video("other"));
    EXPECT_FALSE(std::filesystem::exists(folder / "site/js"));
}

TEST_F(Publishing, NeitherWritesThroughALinkNorPassesOneVideoOffAsAMissingOne) {
    Add("a/linked.mp4", "video");
    Add("a/gone.mp4", "another");
    std::filesystem::remove(ToUtf8(Add("site/videos/gone.mp4", "").File));
    std::filesystem::create_symlink(folder.Write("private.txt", "precious"), folder / "site/videos/linked.mp4");
    EXPECT_EQ(Publish().size(), 1u);
    EXPECT_EQ(folder.Read("private.txt"), "precious");
    EXPECT_EQ(folder.Read("site/videos/linked-2.mp4") + folder.Read("site/videos/gone-2.mp4"),
              Video("video") + Video("another"));
    EXPECT_FALSE(std::filesystem::exists(folder / "site/videos/gone.mp4"));
}

TEST_F(Publishing, AProjectNamedLikeADriveFindsItsCopies) {
    Add("a/clip.mp4", "video");
    ASSERT_THAT(SaveProjectFile(project, folder / "Q: answers.qrl", true), IsEmpty());
    EXPECT_TRUE(std::filesystem::exists(ToUtf8(LoadProjectFile(folder / "Q: answers.qrl")->Videos.at(0).File)));
}

TEST_F(Publishing, CopiesAgainOnlyWhatChanged) {
    Add("a/clip.mp4", "first");
    Add("b/clip.mp4", "other");
    std::filesystem::last_write_time(folder / "b/clip.mp4", std::filesystem::last_write_time(folder / "a/clip.mp4"));
    const auto bytes_copied = [&] {
        int64_t copied = 0;
        EXPECT_THAT(PublishPreview(project, folder.Root(), [&](int64_t done, int64_t) { copied = done; }).Failures,
                    IsEmpty());
        return copied;
    };
    EXPECT_EQ(bytes_copied(), 34);
    EXPECT_EQ(bytes_copied(), 0);
    MoveVideoUp(project.Videos, {1});
    EXPECT_EQ(bytes_copied(), 34);
    EXPECT_EQ(folder.Read("preview/videos/clip.mp4"), Video("other"));
}

TEST_F(Publishing, ReportsWhatFailedAndKeepsEarlierFilesWhole) {
    Add("big.mp4", "small");
    ASSERT_THAT(Publish(), IsEmpty());
    const std::string player = folder.Read("site/player.swf");
    File("big.mp4", Video(std::string(1 << 20, 'x')));
    project.Videos.push_back(InitVideoItem(u"/gone.flv"));
    std::filesystem::remove(folder / "site/player.html");
    std::filesystem::create_directory(folder / "site/player.html");
    {
        const test::FileSizeLimit nearly_full(500000);
        const auto reason = [](const char* text) { return testing::Field(&FailedFile::reason, HasSubstr(text)); };
        EXPECT_THAT(Publish(), ElementsAre(reason("videos/big.mp4"), reason("/gone.flv"), reason("player.html")));
    }
    // The old copy of the video that did not fit stays listed; the one that is gone is not.
    EXPECT_EQ(PlayList(), "videos/big.mp4||big|big.mp4\n");
    EXPECT_EQ(folder.Read("site/videos/big.mp4"), Video("small"));
    {
        const test::FileSizeLimit full(100);
        EXPECT_THROW(Publish(), EWriteError);
    }
    EXPECT_EQ(folder.Read("site/player.swf"), player);
    EXPECT_THROW(static_cast<void>(PublishPlayer(project, "/proc/player.swf", {})), EFCreateError);
}

TEST_F(Publishing, AProjectSavedWithCopiesCanBeMovedSavedAgainAndPublished) {
    project.StyleIndex = 1;
    Set(u"tooltipPlay", u"");
    TVideoItem& video = Add("日本 \"&<😀\\.mp4", "video");
    video.Description = u"one\r\ntwo\x01";
    video.Poster = File("p.png", Picture("poster"));
    ASSERT_THAT(Publish(), IsEmpty());
    const std::string player = folder.Read("site/player.swf"), list = PlayList();
    EXPECT_THAT(list, HasSubstr("|日本 \"&<😀\\|one\r\ntwo\n"));

    ASSERT_THAT(SaveProjectFile(project, folder / "old/demo.qrl", true), IsEmpty());
    std::filesystem::rename(folder / "old", folder / "new");
    std::filesystem::remove_all(folder / "site");
    std::filesystem::create_directory(folder / "site");
    ASSERT_THAT(SaveProjectFile(*LoadProjectFile(folder / "new/demo.qrl"), folder / "new/demo.qrl", true), IsEmpty());
    test::OutputOf(
        {test::BuildFolder() / "tools/publish-project", folder / "new/demo.qrl", folder / "site/player.swf"});
    EXPECT_EQ(folder.Read("site/player.swf"), player);
    EXPECT_EQ(PlayList(), list);
    EXPECT_EQ(folder.Read("site/videos/日本 \"&<😀\\.mp4"), Video("video"));
}

TEST_F(Publishing, NamesInTheSavedProjectAndThePlayListOnlyFilesThatExist) {
    Add("a/clip.mp4", "video").Poster = File("a/poster.png", Picture("poster"));
    // Videos and a picture that the players do not show, which a saved project keeps all the same.
    project.Videos.push_back(InitVideoItem(File("a/vp9.webm", "\x1A\x45\xDF\xA3 webm")));
    project.Videos.back().Poster = File("a/fake.jpg", "not a picture");
    project.Videos.push_back(InitVideoItem(File("a/clip.avi", std::string("RIFF\x10\0\0\0AVI LIST", 16))));
    project.Videos.back().Poster = File("a/poster.bmp", "BM" + std::string(12, '\0') + std::string("\x28\0\0\0", 4));
    // Named from the current folder, as a project file written by hand may name it.
    project.Videos.push_back(
        InitVideoItem(ToUtf16(std::filesystem::relative(ToPath(File("a/broken.mp4", "not a video"))).string())));
    project.Videos.push_back(InitVideoItem(ToUtf16((folder / "a/gone.mp4").string())));
    Add("a/third.mp4", "third").Poster = ToUtf16((folder / "a/lost.png").string());
    const auto reasons = [](const FailedFiles& failures) {
        std::vector<std::string> texts;
        for (const FailedFile& failure : failures) texts.push_back(failure.reason);
        return texts;
    };
    // Each stored path, resolved as Python would from the project's folder, and whether a file is there.
    const auto stored = [&](const Path& project_file) {
        const char* script =
            "import os, sys, xml.etree.ElementTree as x\n"
            "for i in x.parse(sys.argv[1]).getroot().find('items'):\n"
            "  for a in ('StrFile', 'StrImage'):\n"
            "    p = i.get(a)\n"
            "    if p: print(a, p, os.path.isfile(os.path.join(os.path.dirname(sys.argv[1]), p)))";
        return test::OutputOf({"python3", "-X", "utf8", "-c", script, project_file});
    };

    const std::string a = (folder / "a").string();
    // The copies, and what could not be copied where it is.
    const std::string kept =
        "StrFile demo_files/clip.mp4 True\nStrImage demo_files/poster.png True\nStrFile demo_files/vp9.webm True\n"
        "StrImage " +
        a +
        "/fake.jpg True\nStrFile demo_files/clip.avi True\nStrImage demo_files/poster.bmp True\n"
        "StrFile " +
        a + "/broken.mp4 True\nStrFile " + a + "/gone.mp4 False\nStrFile demo_files/third.mp4 True\n";
    EXPECT_THAT(reasons(SaveProjectFile(project, folder / "p/demo.qrl", true)),
                ElementsAre("\"" + a +
                                "/fake.jpg\" is not copied: it is neither a video nor a picture. The project "
                                "names it where it is.",
                            HasSubstr("broken.mp4\" is not copied"),
                            HasSubstr("gone.mp4\". No such file or directory. The project names it where it was."),
                            StartsWith("The poster \"" + a + "/lost.png\" of \"third\" is missing")));
    EXPECT_EQ(stored(folder / "p/demo.qrl"), kept);
    EXPECT_EQ(folder.Read("p/demo_files/vp9.webm"), "\x1A\x45\xDF\xA3 webm");
    // Saved again where it is, and published, it still finds each.
    const Project reopened = *LoadProjectFile(folder / "p/demo.qrl");
    EXPECT_EQ(reopened.Videos.at(3).File, ToUtf16(a + "/broken.mp4"));
    EXPECT_THAT(SaveProjectFile(reopened, folder / "p/demo.qrl", true), testing::SizeIs(3));
    EXPECT_EQ(stored(folder / "p/demo.qrl"), kept);

    project = reopened;
    EXPECT_THAT(reasons(PublishPlayer(project, folder / "site/player.swf", {}).Failures),
                ElementsAre(HasSubstr("vp9.webm\" is not published"), HasSubstr("fake.jpg\" is not published"),
                            HasSubstr("clip.avi\" is not published"), HasSubstr("poster.bmp\" is not published"),
                            HasSubstr("broken.mp4\" is not published"), HasSubstr("gone.mp4\". No such file")));
    EXPECT_EQ(PlayList(), "videos/clip.mp4|videos/poster.png|clip|clip.mp4\nvideos/third.mp4||third|third.mp4\n");

    // Without copies the media folder is not made, and what is missing is said.
    EXPECT_THAT(reasons(SaveProjectFile(project, folder / "q/demo.qrl", false)),
                ElementsAre(StartsWith("\"" + a + "/gone.mp4\" is missing")));
    EXPECT_FALSE(std::filesystem::exists(folder / "q/demo_files"));
}

TEST_F(Publishing, ErrorsNameTheUsersFilesAndNeverATemporaryOne) {
    Add("a/clip.mp4", std::string(1 << 20, 'x'));
    folder.Write("file", "");
    const auto message_of = [](const auto& work) {
        try {
            work();
        } catch (const EStreamError& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    const std::string under_a_file = folder.Write("file", "").string() + "/demo.qrl";
    EXPECT_EQ(message_of([&] { static_cast<void>(SaveProjectFile(project, under_a_file, true)); }),
              "Cannot create file \"" + under_a_file + "\". Not a directory");
    const test::FileSizeLimit nearly_full(500000);
    EXPECT_EQ(message_of([&] { static_cast<void>(SaveProjectFile(project, folder / "p/demo.qrl", true)); }),
              "Cannot write file \"" + (folder / "p/demo_files/clip.mp4").string() + "\". File too large");
}

TEST_F(Publishing, RefusesASubfolderOutsideThePlayersFolderAndMakesTheFoldersThatAreMissing) {
    Add("a/clip.mp4", "video");
    for (const std::u16string_view outside : {u"../escaped", u"/tmp/x", u"a/../../b", u"..", u"..\\x", u"C:\\x"}) {
        EXPECT_THAT(CheckSubfolder(outside), HasSubstr("lies outside the player's folder")) << ToUtf8(outside);
        EXPECT_THROW(static_cast<void>(
                         PublishPlayer(project, folder / "refused/player.swf", {.Subfolder = std::u16string(outside)})),
                     EInOutError);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "refused"));
    EXPECT_FALSE(std::filesystem::exists(folder / "escaped"));
    for (const std::u16string_view inside : {u"videos", u"a/b", u"..a", u"a..b/c", u""})
        EXPECT_EQ(CheckSubfolder(inside), "") << ToUtf8(inside);

    ASSERT_THAT(PublishPlayer(project, folder / "new/deep/player.swf", {.Subfolder = u"a/b"}).Failures, IsEmpty());
    EXPECT_EQ(folder.Read("new/deep/a/b/clip.mp4"), Video("video"));
    // The tool publishes beside the project without a player's name.
    ASSERT_THAT(SaveProjectFile(project, folder / "tool/demo.qrl", false), IsEmpty());
    test::OutputOf({test::BuildFolder() / "tools/publish-project", folder / "tool/demo.qrl"});
    EXPECT_TRUE(std::filesystem::exists(folder / "tool/demo.swf"));
    EXPECT_EQ(folder.Read("tool/videos/clip.mp4"), Video("video"));
}

TEST(ProjectFile, ReadsAFileFromWindows) {
    const Project project = ParseProjectFile(R"(<config bSavedFiles="True"><other/>
        <SlideShow><slideshowStyle slideshowName="traditional"><MOVIEWIDTH>99</MOVIEWIDTH><unknown/></slideshowStyle></SlideShow>
        <items><item StrFile="demo_files\a.mp4" StrImage="D:\b.png" StrTitle="" StrDescription=""/></items></config>)",
                                             "/work");
    EXPECT_EQ(project.StyleIndex, 1u);
    EXPECT_EQ(CollectStyleOptions(project.CurrentStyle()).FVideoWidth, 99);
    EXPECT_EQ(project.Videos.at(0).File, u"/work/demo_files/a.mp4");
    EXPECT_EQ(FolderOf(project.Videos[0].Poster), u"D:\\");
}

TEST(ProjectFile, PublishingToolSaysWhyANameHoldsNoProject) {
    const test::TempFolder folder;
    std::filesystem::create_directory(folder / "project.qrl");
    const std::pair<std::string, std::string> cases[] = {
        {folder / "project.qrl", "Is a directory"},
        {folder / "missing.qrl", "No such file or directory"},
        {"/dev/null", "It is not a regular file."},
    };
    for (const auto& [project, reason] : cases) {
        const test::CommandResult result =
            test::RunCommand({test::BuildFolder() / "tools/publish-project", project, folder / "out.swf"});
        EXPECT_EQ(result.status, 1) << project;
        EXPECT_EQ(result.errors, "publish-project: Cannot open file \"" + project + "\". " + reason + "\n");
    }
}

TEST(ProjectFile, SaysWhatIsWrong) {
    const auto with_option = [](const std::string& option) {
        return "<config bSavedFiles='False'><slideshow><slideshowStyle slideshowName='Simplicity'>" + option +
               "</slideshowStyle></slideshow></config>";
    };
    const std::pair<std::string, const char*> cases[] = {
        {"<svg/>", "Element \"svg\" at line 1, column 1 needs an attribute \"bSavedFiles\""},
        {"<config bSavedFiles='True'><items><item StrFile='a' StrTitle='b'/></items></config>", "StrDescription"},
        {with_option("<iPadBtnSize>1});alert(1);//</iPadBtnSize>"), "iPadBtnSize"},
        {with_option("<ctlColor>red</ctlColor>"), "ctlColor"},
        {with_option("<textAlpha>INF</textAlpha>"), "textAlpha"},
        {with_option("<movieWidth>2000000000</movieWidth>"), "movieWidth"},
        {with_option("<tabWidth>-99999999</tabWidth>"), "'-99999999' is not between 0 and 8192"},
        {with_option("<tabMoveSpeed>1e308</tabMoveSpeed>"), "tabMoveSpeed"},
        {with_option("<tabHeight>0x10</tabHeight>"), "tabHeight"},
        {with_option("<ctlColor>0xFF0000zzz</ctlColor>"), "ctlColor"},
        {with_option("<backgroundMode>image</backgroundMode>"), "is not one of \"transparent;color\""},
        {with_option("<randomPlay>maybe</randomPlay>"), "randomPlay"},
        {"<config bSavedFiles='False'><items><item StrFile='a' StrTitle='&#1;' StrDescription=''/></items></config>",
         "U+0001 is not allowed at line 1, column 64 (offset 63)"},
        {"<config bSavedFiles='False'><items><item StrFile='a&#0;' StrTitle='' StrDescription=''/></items></config>",
         "U+0000 is not allowed at line 1, column 52 (offset 51)"},
        {"<config bSavedFiles='False'><items><item StrFile='a' StrTitle='' "
         "StrDescription='&#xDC00;'/></items></config>",
         "U+DC00"},
    };
    for (const auto& bad : cases) {
        EXPECT_THAT([&] { ParseProjectFile(bad.first, "/"); },
                    testing::ThrowsMessage<Exception>(HasSubstr(bad.second)));
    }
}

TEST(ProjectFile, TakesTheValuesThatTheGridWouldTake) {
    const Project project = ParseProjectFile(R"(<config bSavedFiles="False"><slideshow>
        <slideshowStyle slideshowName="Simplicity"><tabWidth>8192</tabWidth><tabMoveSpeed>0.5</tabMoveSpeed>
        <randomPlay>true</randomPlay><backgroundMode>COLOR</backgroundMode><ctlColor>0Xabcdef</ctlColor>
        </slideshowStyle></slideshow></config>)",
                                             "/");
    EXPECT_EQ(project.CurrentStyle().Find(u"randomPlay")->Value.SlotText(), u"true");
}

TEST_F(Publishing, OthersCanReadTheProjectsThatWeWrite) {
    TVideoItem& video = Add("a/clip.mp4", "video");
    video.Title = u"a\x01\x1B\uFFFEb";
    video.Description = u"c\xD800\td";
    Set(u"tooltipPlay", u"\x02<play>");
    ASSERT_THAT(SaveProjectFile(project, folder / "demo.qrl", false), IsEmpty());
    const char* script =
        "import sys, xml.etree.ElementTree as x\n"
        "r = x.parse(sys.argv[1]).getroot(); i = r.find('items')[0]\n"
        "print(i.get('StrTitle'), i.get('StrDescription'), r.find('slideshow/slideshowStyle/tooltipPlay').text)";
    EXPECT_EQ(test::OutputOf({"python3", "-X", "utf8", "-c", script, folder / "demo.qrl"}), "ab c\uFFFD\td <play>\n");
    EXPECT_EQ(LoadProjectFile(folder / "demo.qrl")->Videos.at(0).Title, u"ab");
}

TEST_F(Publishing, NamesCopiesSoThatThePlayListAndTheProjectCanCarryTheirNames) {
    Add("a/x\x01y\x1B.mp4", "video");
    ASSERT_THAT(Publish(), IsEmpty());
    EXPECT_EQ(folder.Read("site/videos/x_y_.mp4"), Video("video"));
    EXPECT_EQ(ParseXml(folder.Read("site/player.xml"), XmlCharacters::kXml10).Child("video").Child("file").Text(),
              "videos/x_y_.mp4");
    ASSERT_THAT(SaveProjectFile(project, folder / "p/demo.qrl", true), IsEmpty());
    const std::u16string reopened = LoadProjectFile(folder / "p/demo.qrl")->Videos.at(0).File;
    EXPECT_EQ(folder.Read(ToPath(reopened)), Video("video"));
    // Without copies there is no other name to give.
    EXPECT_THAT(SaveProjectFile(project, folder / "q/demo.qrl", false),
                ElementsAre(Field(&FailedFile::reason, HasSubstr("xy.mp4\" is named wrongly"))));
}

TEST_F(Publishing, ASaveThatFailsLeavesTheOldProjectAndItsCopiesWhole) {
    Add("a/clip.mp4", "old");
    Add("a/other.mp4", "old other");
    ASSERT_THAT(SaveProjectFile(project, folder / "p/demo.qrl", true), IsEmpty());
    const std::string saved = folder.Read("p/demo.qrl");
    File("a/clip.mp4", Video(std::string(1 << 20, 'x')));
    project.Videos.at(1).Title = u"changed";
    {
        const test::FileSizeLimit full(500000);
        EXPECT_THROW(static_cast<void>(SaveProjectFile(project, folder / "p/demo.qrl", true)), EWriteError);
    }
    EXPECT_EQ(folder.Read("p/demo.qrl"), saved);
    EXPECT_EQ(folder.Read("p/demo_files/clip.mp4") + folder.Read("p/demo_files/other.mp4"),
              Video("old") + Video("old other"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "p"), {}), 2);

    project.Videos.pop_back();
    ASSERT_THAT(SaveProjectFile(project, folder / "p/demo.qrl", true), IsEmpty());
    EXPECT_EQ(folder.Read("p/demo_files/clip.mp4").size(), Video(std::string(1 << 20, 'x')).size());
    EXPECT_FALSE(std::filesystem::exists(folder / "p/demo_files/other.mp4"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "p"), {}), 2);
}

TEST_F(Publishing, ASaveKeepsTheCopiesOfVideosThatAreGone) {
    Add("a/clip.mp4", "only copy");
    ASSERT_THAT(SaveProjectFile(project, folder / "p/demo.qrl", true), IsEmpty());
    std::filesystem::remove(ToPath(project.Videos[0].File));
    EXPECT_EQ(SaveProjectFile(project, folder / "p/demo.qrl", true).size(), 1u);
    EXPECT_EQ(folder.Read("p/demo_files/clip.mp4"), Video("only copy"));
}

/// Leaves p/demo.qrl as a save of a new version of the project leaves it when it is stopped between its project file
/// and its copies: the project file is new, the new copies wait beside it, the old ones are in place.
void StageStoppedSave(Publishing& test) {
    namespace fs = std::filesystem;
    test.Add("a/clip.mp4", "old");
    ASSERT_THAT(SaveProjectFile(test.project, test.folder / "p/demo.qrl", true), IsEmpty());
    test.File("a/clip.mp4", Video("new"));
    test.project.Videos[0].Title = u"new";
    ASSERT_THAT(SaveProjectFile(test.project, test.folder / "q/demo.qrl", true), IsEmpty());
    fs::copy(test.folder / "q/demo_files", test.folder / "p/.reelpost-0000beef.tmp");
    test.folder.Write("p/.reelpost-0000beef.tmp/.reelpost-project", "demo.qrl\n" + test.folder.Read("q/demo.qrl"));
    fs::copy(test.folder / "q/demo.qrl", test.folder / "p/demo.qrl", fs::copy_options::overwrite_existing);
}

TEST_F(Publishing, ASaveKeepsTheUsersOwnFilesInTheMediaFolder) {
    folder.Write("p/holiday_files/my photo.txt", "precious");
    folder.Write("p/holiday_files/sub/deep.txt", "deep");
    Add("a/clip.mp4", "video");
    for (int save = 0; save < 2; ++save) {
        ASSERT_THAT(SaveProjectFile(project, folder / "p/holiday.qrl", true), IsEmpty());
        EXPECT_EQ(folder.Read("p/holiday_files/my photo.txt") + folder.Read("p/holiday_files/sub/deep.txt"),
                  "preciousdeep");
        EXPECT_EQ(folder.Read("p/holiday_files/clip.mp4"), Video("video"));
    }
}

TEST_F(Publishing, ASaveStoppedBetweenItsProjectFileAndItsCopiesIsFinishedOnOpening) {
    namespace fs = std::filesystem;
    StageStoppedSave(*this);
    // And as saves stopped before their project file was written leave them.
    fs::copy(folder / "q/demo_files", folder / "p/.reelpost-00000001.tmp");
    folder.Write("p/.reelpost-00000001.tmp/.reelpost-project", "demo.qrl\n<config/>");
    fs::copy(folder / "q/demo_files", folder / "p/.reelpost-00000002.tmp");

    EXPECT_EQ(LoadProjectFile(folder / "p/demo.qrl")->Videos.at(0).Title, u"new");
    EXPECT_EQ(folder.Read("p/demo_files/clip.mp4"), Video("new"));
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "p"))
        left.push_back(fs::relative(entry.path(), folder / "p"));
    std::ranges::sort(left);
    EXPECT_THAT(left, ElementsAre("demo.qrl", "demo_files", "demo_files/clip.mp4"));
}

TEST_F(Publishing, WhatWritesIntoTheFolderOfAStoppedSaveLeavesItsCopiesForTheProgramToFinish) {
    StageStoppedSave(*this);
    const Path p = folder / "p";
    const std::string tools = test::BuildFolder() / "tools";
    test::OutputOf({"convert-im6", "rose:", p / "rose.png"});
    const Path description =
        folder.Write("p/movie.xml", R"(<Flash XMin="0" YMin="0" XMax="9" YMax="9"><Frame/></Flash>)");
    const std::vector<std::vector<std::string>> commands = {
        {tools + "/image-convert", p / "rose.png", p / "rose.bmp"},
        {tools + "/movie-build", description, p / "movie.swf"},
    };
    for (const auto& command : commands) {
        const test::CommandResult run = test::RunCommand(command);
        EXPECT_EQ(run.status, 0) << command[0] << ": " << run.errors;
    }
    // Publishing and the preview clear their folders the same way.
    EXPECT_THAT(PublishPlayer(project, p / "player.swf", {.Subfolder = u""}).Failures, IsEmpty());

    EXPECT_EQ(LoadProjectFile(p / "demo.qrl")->Videos.at(0).Title, u"new");
    EXPECT_EQ(folder.Read("p/demo_files/clip.mp4"), Video("new"));
    EXPECT_FALSE(std::filesystem::exists(p / ".reelpost-0000beef.tmp"));
}

TEST_F(Publishing, ASaveWhoseCopiesCannotTakeTheirPlaceIsFinishedOnOpening) {
    Add("a/clip.mp4", "old");
    ASSERT_THAT(SaveProjectFile(project, folder / "p/demo.qrl", true), IsEmpty());
    File("a/clip.mp4", Video("new"));
    project.Videos[0].Title = u"new";
    // A folder that may not be moved: immutable even for the superuser, and without write permission for others.
    const Path old_copies = folder / "p/demo_files";
    const bool as_root = ::geteuid() == 0;
    if (as_root && test::RunCommand({"chattr", "+i", old_copies}).status != 0) GTEST_SKIP() << "no chattr here";
    if (!as_root)
        std::filesystem::permissions(old_copies,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_THROW(static_cast<void>(SaveProjectFile(project, folder / "p/demo.qrl", true)), EFCreateError);
    if (as_root) test::RunCommand({"chattr", "-i", old_copies});
    std::filesystem::permissions(old_copies, std::filesystem::perms::owner_all);

    EXPECT_EQ(LoadProjectFile(folder / "p/demo.qrl")->Videos.at(0).Title, u"new");
    EXPECT_EQ(folder.Read("p/demo_files/clip.mp4"), Video("new"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "p"), {}), 2);
}

TEST_F(Publishing, PublishesAndCopiesOnlyVideosAndPicturesAndNeverWidensTheirPermissions) {
    using std::filesystem::perms;
    const std::u16string secret = File("home/.ssh/id_ed25519", "-----BEGIN OPENSSH PRIVATE KEY-----");
    std::filesystem::permissions(ToPath(secret), perms::owner_read | perms::owner_write);
    std::filesystem::create_symlink(ToPath(secret), folder / "home/key.mp4");
    project.Videos = {InitVideoItem(u"/etc/hostname"), InitVideoItem(ToUtf16((folder / "home/key.mp4").string())),
                      InitVideoItem(File("home/private.flv", std::string("FLV\x01", 4) + "private"))};
    project.Videos[2].Poster = File("home/notes.png", "not a picture");
    std::filesystem::permissions(ToPath(project.Videos[2].File), perms::owner_read | perms::owner_write);

    const auto names = [](const FailedFiles& failures) {
        std::vector<std::string> files;
        for (const FailedFile& failure : failures) files.push_back(failure.file.filename());
        return files;
    };
    const auto copies = [&](const Path& in) {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder / in)) {
            EXPECT_EQ(entry.status().permissions(), perms::owner_read | perms::owner_write) << entry.path();
            files.push_back(entry.path().filename());
        }
        return files;
    };
    // As an earlier version would have left it.
    std::filesystem::copy_file("/etc/hostname", folder.Write("site/videos/hostname", ""),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::last_write_time(folder / "site/videos/hostname",
                                     std::filesystem::last_write_time("/etc/hostname"));
    EXPECT_THAT(names(Publish()), ElementsAre("hostname", "key.mp4", "notes.png"));
    EXPECT_THAT(copies("site/videos"), ElementsAre("private.flv"));
    EXPECT_THAT(names(SaveProjectFile(project, folder / "p/demo.qrl", true)),
                ElementsAre("hostname", "key.mp4", "notes.png"));
    EXPECT_THAT(copies("p/demo_files"), ElementsAre("private.flv"));
}

TEST_F(Publishing, NarrowsTheCopiesThatAreMoreReadableThanTheirSourcesAndKeepsAPrivateFolderPrivate) {
    using std::filesystem::perms;
    const Path source = ToPath(Add("a/clip.mp4", "private").File);
    ASSERT_THAT(Publish(), IsEmpty());
    ASSERT_THAT(SaveProjectFile(project, folder / "p/demo.qrl", true), IsEmpty());
    // As an earlier version left them, or as they became when the source was made private.
    std::filesystem::permissions(source, perms::owner_read | perms::owner_write);
    std::filesystem::permissions(folder / "site/videos/clip.mp4", perms::all);
    ASSERT_THAT(Publish(), IsEmpty());
    std::filesystem::permissions(folder / "p/demo_files", perms::owner_all);
    ASSERT_THAT(SaveProjectFile(project, folder / "p/demo.qrl", true), IsEmpty());
    for (const char* copy : {"site/videos/clip.mp4", "p/demo_files/clip.mp4"})
        EXPECT_EQ(std::filesystem::status(folder / copy).permissions(), perms::owner_read | perms::owner_write) << copy;
    EXPECT_EQ(std::filesystem::status(folder / "p/demo_files").permissions(), perms::owner_all);
}

TEST_F(Publishing, ReplacesLinksInItsFolderAndRemovesWhatAKilledPublishLeft) {
    Add("a/clip.mp4", "video");
    for (const char* name : {"outside/js/jquery.js", "outside/videos/clip.mp4", "outside/player.xml"})
        folder.Write(name, "mine");
    std::filesystem::create_directory(folder / "site");
    for (const char* name : {"js", "videos", "player.xml"})
        std::filesystem::create_symlink(folder / "outside" / name, folder / "site" / name);
    folder.Write("site/.reelpost-0000abcd.tmp", "left by a killed publish");
    ASSERT_THAT(Publish(), IsEmpty());
    for (const char* name : {"outside/js/jquery.js", "outside/videos/clip.mp4", "outside/player.xml"})
        EXPECT_EQ(folder.Read(name), "mine") << name;
    EXPECT_EQ(folder.Read("site/videos/clip.mp4"), Video("video"));
    EXPECT_THAT(PlayList(), StartsWith("videos/clip.mp4|"));
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "site/js"));

    for (const char* name :
         {"site/.reelpost-0000abcd.tmp", "site/js/.reelpost-0000abcd.tmp", "site/videos/.reelpost-0000abcd.tmp"})
        folder.Write(name, "left by a killed publish");
    ASSERT_THAT(Publish(), IsEmpty());
    for (const char* name : {"site", "site/js", "site/videos"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder / name))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".reelpost-")) << entry.path();
    }
}

TEST(VideoList, MovesTheOuterRowsOfASelectionAndSelectsANeighbourAfterRemoving) {
    VideoList videos{{u"0"}, {u"1"}, {u"2"}, {u"3"}, {u"4"}};
    EXPECT_EQ(MoveVideoDown(videos, {1, 3}), 4u);
    EXPECT_EQ(MoveVideoUp(videos, {1, 3}), 0u);
    EXPECT_EQ(MoveVideoDown(videos, {4}), std::nullopt);
    EXPECT_EQ(RemoveVideos(videos, {3, 4}), 2u);
    EXPECT_EQ(videos[0].File + videos[1].File + videos[2].File, u"102");
    EXPECT_EQ(RemoveVideos(videos, {0, 1, 2}), std::nullopt);
}

}  // namespace
}  // namespace reelpost::app
