#pragma once

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace reelpost::test {

/// PCRE2's interpreter, set to our defaults: "." matches everything, and "$" only at the very end.
class PcreJudge {
public:
    explicit PcreJudge(const std::string& expression) {
        int error;
        PCRE2_SIZE position;
        code_.reset(pcre2_compile(Units(expression), expression.size(), PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY, &error,
                                  &position, nullptr));
        if (!code_) throw std::runtime_error("PCRE2 refuses " + expression);
    }

    bool Search(const std::string& input, size_t start = 0) {
        groups_ = pcre2_match(code_.get(), Units(input), input.size(), start, PCRE2_NO_JIT, data_.get(), nullptr);
        if (groups_ < PCRE2_ERROR_NOMATCH) throw std::runtime_error("PCRE2 gave up");
        return groups_ > 0;
    }

    /// -1 for a group that took no part.
    ptrdiff_t MatchStart(int group) const { return Offset(group, 0); }
    ptrdiff_t MatchEnd(int group) const { return Offset(group, 1); }

private:
    static PCRE2_SPTR Units(const std::string& text) { return reinterpret_cast<PCRE2_SPTR>(text.data()); }

    ptrdiff_t Offset(int group, int side) const {
        return group < groups_ ? pcre2_get_ovector_pointer(data_.get())[2 * group + side] : PCRE2_UNSET;
    }

    std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code_{nullptr, pcre2_code_free};
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data_{pcre2_match_data_create(16, nullptr),
                                                                              pcre2_match_data_free};
    int groups_ = 0;
};

}  // namespace reelpost::test
