#include "image/proc/image_proc.h"
#include "platform/base/memory_stream.h"

namespace reelpost::image {

namespace {

/// Layers that the stream lacks keep their state; records of layers that are gone are skipped.
void RestoreLayers(ProcessingHost& host, TStream& stream) {
    while (stream.Remaining() > 0) {
        const int64_t start = stream.Position();
        const auto length = stream.ReadValue<uint32_t>();
        TLayerId id;
        stream.ReadBuffer(id.data(), id.size());
        const int64_t end = std::max(start + length, stream.Position());
        for (int index = 0; index < host.LayerCount(); ++index) {
            if (host.LayerId(index) != id) continue;
            stream.SetPosition(start);
            host.RestoreLayer(index, stream);
            break;
        }
        stream.SetPosition(end);
    }
}

}  // namespace

void TImageProc::SaveUndo(TRasterUndoSource source) {
    if (Push(undo_, source) && OnSaveUndo) OnSaveUndo(this, source);
}

void TImageProc::SaveRedo(TRasterUndoSource source) { Push(redo_, source); }

void TImageProc::SaveUndoCaptioned(const std::string& caption, TRasterUndoSource source) {
    if (!MakeConsistentBitmap() || !IsWorthASnapshot()) return;
    const auto before = undo_.At(0);
    SaveUndo(source);
    if (const auto newest = undo_.At(0); newest && newest != before) newest->Caption = caption;
}

void TImageProc::UndoAt(int position, bool save_redo) {
    const auto entry = undo_.At(position);
    if (!entry || !MakeConsistentBitmap()) return;
    if (save_redo) SaveRedo(entry->Source);
    Restore(*entry);
}

void TImageProc::RedoAt(int position) {
    if (const auto entry = redo_.At(position); entry && MakeConsistentBitmap()) Restore(*entry);
}

std::string TImageProc::UndoCaptionAt(int position) const {
    const auto entry = undo_.At(position);
    return entry ? entry->Caption : std::string();
}

TRasterUndoSource TImageProc::UndoSourceAt(int index) const {
    return index >= 0 && index < UndoCount() ? undo_.At(UndoCount() - 1 - index)->Source : rauUnknown;
}

bool TImageProc::Push(UndoStack& stack, TRasterUndoSource source) {
    if (UndoLimit <= 0 || (source == rauImage && !MakeConsistentBitmap())) return false;
    if (auto entry = TakeSnapshot(source)) stack.Push(std::move(entry), UndoLimit);
    return true;
}

std::shared_ptr<UndoEntry> TImageProc::TakeSnapshot(TRasterUndoSource source) {
    auto entry = std::make_shared<UndoEntry>();
    entry->Source = source;
    ProcessingHost* host = Host();
    auto* objects = dynamic_cast<ObjectHost*>(view_);
    TMemoryStream state;
    if (source == rauImage && IsWorthASnapshot()) {
        if (UndoSnapshotStorage == raFile) entry->Image.MemoryThreshold = 0;
        entry->Image.SetLocation(UndoSnapshotStorage);
        entry->Image.Assign(*image_);
        if (host) entry->LayerIndex = host->CurrentLayer();
    } else if (source == rauSelection && host) {
        host->SaveSelection(state);
    } else if (source == rauObject && objects) {
        objects->SaveObjects(state);
    } else if ((source == rauLayer || source == rauFullLayer) && host) {
        for (int index = 0; index < host->LayerCount(); ++index)
            host->SaveLayer(index, state, source == rauFullLayer && index == host->CurrentLayer());
    } else {
        return nullptr;
    }
    entry->State = state.Take();
    return entry;
}

void TImageProc::Restore(const UndoEntry& entry) {
    ProcessingHost* host = Host();
    auto* objects = dynamic_cast<ObjectHost*>(view_);
    ViewStream state(entry.State);
    if (entry.Source == rauImage) {
        const int layer = host ? std::min(entry.LayerIndex, host->LayerCount() - 1) : -1;
        (layer >= 0 ? host->LayerImage(layer) : *image_).Assign(entry.Image);
        ImageChanged();
    } else if (entry.Source == rauSelection && host) {
        host->RestoreSelection(state);
    } else if (entry.Source == rauObject && objects) {
        objects->RestoreObjects(state);
    } else if ((entry.Source == rauLayer || entry.Source == rauFullLayer) && host) {
        RestoreLayers(*host, state);
        view_->Update();
    }
}

}  // namespace reelpost::image
