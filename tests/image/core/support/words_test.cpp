#include <gmock/gmock.h>

#include "image/core/words/localized_words.h"
#include "image_word_resources.h"
#include "platform/base/text.h"

namespace reelpost::image {
namespace {

TEST(Words, EveryLanguageHasItsWords) {
    ASSERT_EQ(kImageWordResources.entries.size(), 18u);
    for (const Resource& file : kImageWordResources.entries) {
        EXPECT_TRUE(IsValidUtf8(AsText(file.bytes))) << file.name;
        EXPECT_EQ(std::ranges::count(file.bytes, '\n'), kWordCount - (file.name == "polish")) << file.name;
    }
    std::set<std::u16string> captions;
    for (int language = msEnglish; language < msUser; ++language) {
        captions.insert(GetLocalizedWord(wdParametersPreview, TMsgLanguage(language)));
    }
    EXPECT_EQ(captions.size(), 18u);
    EXPECT_EQ(GetLocalizedWord(wdFit, msEnglish), u"Fit");
    EXPECT_EQ(GetLocalizedWord(wdCancel, msRussian), u"Отмена");
}

TEST(Words, FallBackOnEnglish) {
    EXPECT_EQ(GetLocalizedWord(wdRate, msPolish), u"Rate");
    SetLocalizedWord(msUser, wdOK, u"Fine");
    EXPECT_EQ(GetLocalizedWord(wdOK, msUser), u"Fine");
    EXPECT_EQ(GetLocalizedWord(wdPreview, msUser), u"Preview");
}

TEST(Words, FollowTheLocale) {
    const std::pair<const char*, TMsgLanguage> cases[] = {
        {"pt_BR.UTF-8", msPortuguese},   {"de@euro", msGerman}, {"zh_CN.UTF-8", msChinese},
        {"zh_TW", msChineseTraditional}, {"ko_KR", msEnglish},  {"fil_PH", msEnglish},
        {"C.UTF-8", msEnglish},
    };
    for (const auto& [locale, language] : cases) EXPECT_EQ(LanguageOfLocale(locale), language) << locale;

    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "sv_SE.UTF-8", 1);
    EXPECT_EQ(GetLocalizedWord(wdCancel, msSystem), u"Avbryt");
    unsetenv("LC_MESSAGES");
}

}  // namespace
}  // namespace reelpost::image
