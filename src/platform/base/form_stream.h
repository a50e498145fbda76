#pragma once

#include <functional>
#include <optional>

#include "platform/base/persistent.h"
#include "platform/base/stream.h"

namespace reelpost::inline platform {

// A form stream is a run of entries closed by a zero byte. An entry is a name (8-bit length, bytes) and a value;
// a value is one of these type bytes and its data.
enum TValueType : uint8_t {
    vaNull = 0,  ///< Ends a list.
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaString = 6,
    vaFalse = 8,
    vaTrue = 9,
    vaSet = 11,
    vaLString = 12,
    vaWString = 18,
    vaUTF8String = 20,
};

class TReader;
class TWriter;

/// What `TPersistent::DefineProperties` declares its entries to, whether they are being read or written.
class TFiler {
public:
    using ReadProc = std::function<void(TReader&)>;
    using WriteProc = std::function<void(TWriter&)>;

    virtual ~TFiler() = default;

    /// The entry is written only when it has a writer and `has_data`.
    virtual void DefineProperty(std::string_view name, const ReadProc& read, const WriteProc& write = {},
                                bool has_data = false) = 0;

    /// The object that this one inherits its values from, which need not be stored again.
    const TPersistent* Ancestor = nullptr;
};

/// A value of the wrong type throws `EReadError`.
class TReader : public TFiler {
public:
    explicit TReader(TStream& stream) : stream_(stream) {}

    /// Reads entries up to the closing zero. One that `instance` does not declare throws.
    void ReadProperties(TPersistent& instance);
    void DefineProperty(std::string_view name, const ReadProc& read, const WriteProc& write = {},
                        bool has_data = false) override;

    TValueType NextValue();
    bool ReadBoolean();
    int32_t ReadInteger();
    /// Both accept all four string types.
    std::string ReadString();
    std::u16string ReadWideString();
    /// The names of a set's members.
    std::vector<std::string> ReadSet();

    void ReadListBegin() { Expect(vaList); }
    bool EndOfList() { return NextValue() == vaNull; }
    void ReadListEnd() { Expect(vaNull); }

    [[noreturn]] static void PropertyValueError();

private:
    TValueType ReadType();
    void Expect(TValueType type);
    std::string ReadText(int64_t length);
    std::string ReadName();

    TStream& stream_;
    std::optional<std::string> unread_entry_;
};

class TWriter : public TFiler {
public:
    explicit TWriter(TStream& stream) : stream_(stream) {}

    /// Writes the entries that `instance` has data for, and the closing zero.
    void WriteProperties(TPersistent& instance);
    void DefineProperty(std::string_view name, const ReadProc& read, const WriteProc& write = {},
                        bool has_data = false) override;

    void WriteBoolean(bool value) { WriteType(value ? vaTrue : vaFalse); }
    void WriteInteger(int32_t value);
    void WriteString(std::string_view text);
    /// Picks the shortest of the plain, UTF-8 and UTF-16 forms.
    void WriteWideString(std::u16string_view text);
    /// Always the UTF-16 form.
    void WriteUtf16String(std::u16string_view text);
    void WriteSet(const std::vector<std::string>& names);

    void WriteListBegin() { WriteType(vaList); }
    void WriteListEnd() { WriteType(vaNull); }

private:
    void WriteType(TValueType type) { stream_.WriteValue<uint8_t>(type); }
    void WriteName(std::string_view name);
    void WriteLongText(TValueType type, std::string_view text);

    TStream& stream_;
};

}  // namespace reelpost::inline platform
