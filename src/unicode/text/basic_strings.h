#pragma once

#include <memory>
#include <string_view>

#include "platform/base/persistent.h"
#include "platform/base/scope_exit.h"
#include "unicode/text/errors.h"
#include "unicode/text/resource_string.h"

namespace reelpost::unicode {

/// What every family of string lists shares: numbered strings, each with an object that the list does not own.
/// A descendant supplies `Get`, `GetCount`, `Insert`, `Delete` and `Clear`; the rest is built on those.
template <typename Char>
class BasicStrings : public TPersistent {
public:
    using String = std::basic_string<Char>;
    using View = std::basic_string_view<Char>;

    BasicStrings() = default;
    BasicStrings(const BasicStrings&) = delete;
    BasicStrings& operator=(const BasicStrings&) = delete;

    virtual int GetCount() const = 0;
    virtual String Get(int index) const = 0;
    virtual void Put(int index, View text);
    virtual void* GetObject(int /*index*/) const { return nullptr; }
    virtual void PutObject(int /*index*/, void* /*object*/) {}
    virtual int GetCapacity() const { return GetCount(); }
    virtual void SetCapacity(int /*capacity*/) {}

    /// Both answer the string's index.
    virtual int Add(View text);
    virtual int AddObject(View text, void* object);
    virtual void AddStrings(const BasicStrings& strings);
    virtual void Insert(int index, View text) = 0;
    virtual void InsertObject(int index, View text, void* object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int a, int b);
    virtual void Move(int from, int to);

    /// The first match by `CompareStrings`, or -1.
    virtual int IndexOf(View text) const;
    virtual int IndexOfObject(const void* object) const;
    /// The user's collation, ignoring case.
    virtual int CompareStrings(View a, View b) const;
    /// The same strings exactly, whatever the objects.
    bool Equals(const BasicStrings& other) const;

    /// Every string followed by CR LF.
    virtual String GetTextStr() const;
    /// Replaces the strings with the lines of `text`, which ends at its first zero unit.
    virtual void SetTextStr(View text);
    /// The same text as a zero-terminated buffer.
    virtual std::unique_ptr<Char[]> GetText() const;
    virtual void SetText(const Char* text) { SetTextStr(text != nullptr ? View(text) : View()); }

    /// Brackets a batch of changes. Brackets nest.
    void BeginUpdate();
    void EndUpdate();
    /// A bracket that lasts as long as the returned object.
    auto Updating() {
        BeginUpdate();
        return ScopeExit([this] { EndUpdate(); });
    }

    /// Throws `EStringListError`, with `number` in place of the message's "%d".
    [[noreturn]] static void Error(std::string_view message, int number = 0);
    [[noreturn]] static void Error(const TResStringRec* message, int number = 0);

protected:
    /// Called when the outermost bracket opens and closes.
    virtual void SetUpdateState(bool /*updating*/) {}
    /// The characters that end a line. Each may follow those before it within one line break.
    virtual View LineBreaks() const;

    /// Throws unless `index` is from 0 to below `limit`.
    static void CheckIndex(int index, int limit);
    /// Whether a form must store this list, given the object that it inherits from.
    bool DiffersFrom(const TPersistent* ancestor) const;

private:
    int update_count_ = 0;
};

extern template class BasicStrings<char>;
extern template class BasicStrings<char16_t>;

}  // namespace reelpost::unicode
