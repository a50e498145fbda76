#pragma once

#include <algorithm>
#include <memory>

#include "platform/base/stream.h"

namespace reelpost::image {

/// A value of a PDF 1.4 file. Any number of arrays and dictionaries, and the document, may hold the same one.
class TRasterPDFObject {
public:
    virtual ~TRasterPDFObject() = default;

    void Write(TStream& stream);

    /// Given by `AddPDFObject`; 0 for an object that only appears inside another.
    int Number = 0;
    /// Where it was last written.
    int64_t Offset = 0;

private:
    virtual void WriteValue(TStream& stream) = 0;
};

using PDFObjectPtr = std::shared_ptr<TRasterPDFObject>;

class TRasterPDFRefObject final : public TRasterPDFObject {
public:
    explicit TRasterPDFRefObject(int number, int generation = 0) : TargetNumber(number), Generation(generation) {}

    int TargetNumber;
    int Generation;

private:
    void WriteValue(TStream& stream) override;
};

/// An object that is a single value.
template <typename T>
class TRasterPDFValueObject : public TRasterPDFObject {
public:
    explicit TRasterPDFValueObject(T value) : Value(std::move(value)) {}

    T Value;
};

class TRasterPDFBooleanObject final : public TRasterPDFValueObject<bool> {
    using TRasterPDFValueObject::TRasterPDFValueObject;
    void WriteValue(TStream& stream) override;
};

class TRasterPDFNumericObject final : public TRasterPDFValueObject<double> {
    using TRasterPDFValueObject::TRasterPDFValueObject;
    void WriteValue(TStream& stream) override;
};

class TRasterPDFStringObject final : public TRasterPDFValueObject<std::string> {
    using TRasterPDFValueObject::TRasterPDFValueObject;
    void WriteValue(TStream& stream) override;
};

/// The value has no leading slash. Blanks and bytes outside ASCII are encoded, but delimiters are not.
class TRasterPDFNameObject final : public TRasterPDFValueObject<std::string> {
    using TRasterPDFValueObject::TRasterPDFValueObject;
    void WriteValue(TStream& stream) override;
};

class TRasterPDFArrayObject final : public TRasterPDFObject {
public:
    std::vector<PDFObjectPtr> Items;

private:
    void WriteValue(TStream& stream) override;
};

class TRasterPDFDictionaryObject final : public TRasterPDFObject {
public:
    /// Keys are written as they are and in this order, also one that is there already.
    void Add(std::string key, PDFObjectPtr value) { entries_.emplace_back(std::move(key), std::move(value)); }
    /// Puts a key at `index` among those there, or last.
    void Insert(size_t index, std::string key, PDFObjectPtr value) {
        entries_.emplace(entries_.begin() + std::min(index, entries_.size()), std::move(key), std::move(value));
    }
    /// Replaces the value of a key, or adds it.
    void Set(std::string key, PDFObjectPtr value);

private:
    void WriteValue(TStream& stream) override;

    std::vector<std::pair<std::string, PDFObjectPtr>> entries_;
};

class TRasterPDFStreamObject final : public TRasterPDFObject {
public:
    explicit TRasterPDFStreamObject(Bytes data = {});

    Bytes Data;
    /// Its "Length" follows `Data` by itself.
    TRasterPDFDictionaryObject Dictionary;

private:
    void WriteValue(TStream& stream) override;
};

PDFObjectPtr PDFRef(int number);
PDFObjectPtr PDFBoolean(bool value);
PDFObjectPtr PDFNumber(double value);
PDFObjectPtr PDFString(std::string text);
PDFObjectPtr PDFName(std::string name);
PDFObjectPtr PDFArray(std::vector<PDFObjectPtr> items);

}  // namespace reelpost::image
