#pragma once

#include "platform/base/stream.h"
#include "unicode/text/basic_strings.h"

namespace reelpost::unicode {

/// A list of 8-bit strings.
class TStrings : public BasicStrings<char> {
public:
    void Assign(const TPersistent& source) override;

    char Delimiter = ',';
    char QuoteChar = '"';
    char NameValueSeparator = '=';
};

/// An 8-bit list that loads and saves its text in any code page.
class TAnsiStrings : public TStrings {
public:
    virtual void LoadFromStreamEx(TStream& stream, int code_page) = 0;
    virtual void SaveToStreamEx(TStream& stream, int code_page) const = 0;
};

class TUniStrings;

/// Shows a wide list, which must outlive it, as an 8-bit one.
class TAnsiStringsForWideStringsAdapter : public TAnsiStrings {
public:
    /// Code page 0 is the default one.
    explicit TAnsiStringsForWideStringsAdapter(TUniStrings& strings, int code_page = 0)
        : wide_(strings), code_page_(code_page) {}

    virtual int AdapterCodePage() const;
    const TUniStrings& WideStrings() const { return wide_; }

    int GetCount() const override;
    std::string Get(int index) const override;
    void Put(int index, std::string_view text) override;
    void* GetObject(int index) const override;
    void PutObject(int index, void* object) override;
    int Add(std::string_view text) override;
    void Insert(int index, std::string_view text) override;
    void Exchange(int a, int b) override;
    void Move(int from, int to) override;
    void Delete(int index) override;
    void Clear() override;
    void Assign(const TPersistent& source) override;

    void LoadFromStreamEx(TStream& stream, int code_page) override;
    void SaveToStreamEx(TStream& stream, int code_page) const override;

protected:
    void SetUpdateState(bool updating) override;

private:
    TUniStrings& wide_;
    int code_page_;
};

}  // namespace reelpost::unicode
