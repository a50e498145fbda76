#include <sys/mman.h>

#include <cstdlib>

#include "platform/base/form_stream.h"
#include "platform/base/memory_stream.h"
#include "unicode/text/encodings.h"
#include "unicode/text/mem_ini_file.h"
#include "unicode/text/sorted_strings.h"

namespace {

using namespace reelpost;
using namespace reelpost::unicode;

void Require(bool holds) {
    if (!holds) std::abort();
}

void TryCodecs(ByteSpan bytes) {
    const std::u16string units = DecodeUtf16(bytes);
    Require(DecodeUtf7(EncodeUtf7(units)) == units);
    Require(DecodeUtf8(EncodeUtf8(units)) == units);
    const std::u16string strict = DecodeUtf8(AsText(bytes)), lenient = DecodeUtf8Leniently(AsText(bytes));
    Require(strict == lenient || (strict.empty() && lenient.find(u'\uFFFD') != lenient.npos));
    try {
        DecodeUtf7(AsText(bytes));
    } catch (const EUniGeneralError&) {
    }
}

template <typename List>
void TryList(ByteSpan bytes) {
    List list;
    ViewStream stream(bytes);
    list.LoadFromStream(stream);
    list.SetSorted(true);
    stream.SetPosition(0);
    try {
        TReader(stream).ReadProperties(list);
    } catch (const EReadError&) {
    }
}

void TryIniFile(ByteSpan bytes) {
    static const std::string path = "/proc/self/fd/" + std::to_string(::memfd_create("ini", 0));
    TFileStream(path, fmCreate).WriteBytes(bytes);
    TUniMemIniFile ini(ToUtf16(path));
    TUniStringList sections, names;
    ini.ReadSections(sections);
    for (int s = 0; s < std::min(sections.GetCount(), 8); ++s) {
        const std::u16string section = sections.Get(s);
        ini.ReadSection(section, names);
        for (int n = 0; n < std::min(names.GetCount(), 8); ++n) {
            const std::u16string name = names.Get(n);
            TMemoryStream stream;
            Require(ini.ReadBinaryStream(section, name, stream) == stream.Size());
            ini.ReadInteger(section, name, 0);
            ini.ReadFloat(section, name, 0);
            ini.ReadDateTime(section, name, {});
            ini.WriteString(section, name, u"new");
            Require(ini.ReadString(section, name, u"") == u"new");
            ini.DeleteKey(section, name);
        }
        ini.EraseSection(section);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TryCodecs({data, size});
    TryList<TUniStringList>({data, size});
    TryList<TWideStringList>({data, size});
    TryIniFile({data, size});
    return 0;
}
