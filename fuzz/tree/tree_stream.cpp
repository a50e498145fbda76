#include <QApplication>
#include <cstdlib>

#include "platform/base/memory_stream.h"
#include "recount.h"

namespace reelpost::tree {
namespace {

void Check(const TBaseLazyTree& tree) {
    if (!Recount(tree).fault.empty()) std::abort();
}

Bytes Save(TBaseLazyTree& tree) {
    TMemoryStream stream;
    tree.SaveTreeToStream(stream);
    return stream.Take();
}

void Load(TBaseLazyTree& tree, ByteSpan bytes) {
    ViewStream stream(bytes);
    tree.LoadTreeFromStream(stream);
}

/// Whatever arrives, even from a stream that is then refused, must be a sound tree that can be worked and saved.
void Exercise(TBaseLazyTree& tree, ByteSpan bytes) {
    tree.SetOption(toMultiSelect, bytes.size() % 2 == 0);
    try {
        Load(tree, bytes);
    } catch (const ELazyTreeError&) {
    }
    Check(tree);
    tree.ExpandAll();
    Check(tree);
    const Bytes saved = Save(tree);
    const uint32_t count = tree.RootNode()->TotalCount;
    Load(tree, saved);
    if (tree.RootNode()->TotalCount != count) std::abort();
    tree.DeleteSelection();
    Check(tree);
    tree.DeleteAllNodes();
}

}  // namespace
}  // namespace reelpost::tree

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    // Never destroyed: Qt cannot be taken down during the process's exit.
    static tree::TBaseLazyTree* const subject = [] {
        static int argc = 1;
        static char name[] = "tree_stream";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
        return new tree::TBaseLazyTree;
    }();
    subject->OnLoadNode = [](auto&, auto, TStream& stream) { stream.ReadValue<uint8_t>(); };
    tree::Exercise(*subject, {data, size});
    return 0;
}
