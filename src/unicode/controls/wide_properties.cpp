#include "unicode/controls/wide_properties.h"

#include <QMetaProperty>

#include "unicode/text/encodings.h"

namespace reelpost::unicode {

namespace {

bool MustStore(const TFiler& filer, const QObject& instance, const QMetaProperty& property) {
    if (!property.isStored() || !property.isWritable()) return false;
    const QVariant value = property.read(&instance);
    const auto* ancestor = dynamic_cast<const QObject*>(filer.Ancestor);
    if (const QVariant inherited = ancestor != nullptr ? ancestor->property(property.name()) : QVariant();
        inherited.isValid())
        return value != inherited;
    const int declared = instance.metaObject()->indexOfClassInfo(QByteArray(property.name()) + "Default");
    return declared < 0 || value.toChar().unicode() != std::atoi(instance.metaObject()->classInfo(declared).value());
}

void DefineWideCharProperty(TFiler& filer, QObject& instance, const QMetaProperty& property) {
    const auto set = [&](const std::u16string& text) {
        property.write(&instance, QChar(text.empty() ? u'\0' : text[0]));
    };
    const auto read = [&](TReader& reader) {
        if (reader.NextValue() != vaString && reader.NextValue() != vaWString) TReader::PropertyValueError();
        const std::u16string text = reader.ReadWideString();
        if (text.size() > 1) TReader::PropertyValueError();
        set(text);
    };
    const auto write = [&](TWriter& writer) {
        writer.WriteUtf16String(std::u16string(1, property.read(&instance).toChar().unicode()));
    };
    const std::string name = property.name();
    filer.DefineProperty(name + "W", read, write, MustStore(filer, instance, property));
    filer.DefineProperty(name + "_UTF7", [&](TReader& reader) { set(DecodeUtf7(reader.ReadString())); });
}

}  // namespace

void DefineWideStringProperty(TFiler& filer, const std::string& name) {
    for (const char* suffix : {"W", "_UTF7"})
        filer.DefineProperty(name + suffix, [](TReader& reader) { reader.ReadString(); });
}

void DefineWideProperties(TFiler& filer, QObject& instance) {
    for (int i = 0; i < instance.metaObject()->propertyCount(); ++i) {
        const QMetaProperty property = instance.metaObject()->property(i);
        if (!QChar(property.name()[0]).isUpper()) continue;
        if (property.typeId() == QMetaType::QString) DefineWideStringProperty(filer, property.name());
        if (property.typeId() == QMetaType::QChar) DefineWideCharProperty(filer, instance, property);
    }
}

}  // namespace reelpost::unicode
