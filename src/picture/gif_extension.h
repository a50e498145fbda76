#pragma once

#include <array>

#include "picture/gif_item.h"

namespace reelpost::picture {

class TGIFSubImage;
struct TGIFExtensionClass;

/// A block introduced by "!" and a label byte.
class TGIFExtension : public TGIFItem {
public:
    explicit TGIFExtension(TGIFSubImage& frame);

    TGIFSubImage& Frame() const { return frame_; }
    TGIFVersionKind GetVersion() const override { return ver89a; }
    virtual uint8_t GetExtensionType() const = 0;

    /// Writes "!" and the label.
    void SaveToStream(TStream& stream) override;
    /// Reads and checks "!" and the label.
    void LoadFromStream(TStream& stream) override;

private:
    TGIFSubImage& frame_;
};

/// Transparency, timing and disposal of the frame that follows.
class TGIFGraphicControlExtension : public TGIFExtension {
public:
    explicit TGIFGraphicControlExtension(TGIFSubImage& frame);
    ~TGIFGraphicControlExtension() override;

    uint8_t GetExtensionType() const override { return 0xF9; }
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;

    bool Transparent() const { return packed_ & 1; }
    void SetTransparent(bool transparent);
    uint8_t TransparentColorIndex() const { return transparent_index_; }
    void SetTransparentColorIndex(int index);
    /// In hundredths of a second.
    uint16_t Delay() const { return delay_; }
    void SetDelay(uint16_t delay) { delay_ = delay; }
    bool UserInput() const { return packed_ & 2; }
    void SetUserInput(bool user_input) { packed_ = (packed_ & ~2) | (user_input ? 2 : 0); }
    /// 0 none given, 1 leave in place, 2 restore to background, 3 restore to previous.
    uint8_t Disposal() const { return packed_ >> 2 & 7; }
    void SetDisposal(uint8_t disposal) { packed_ = (packed_ & ~0x1C) | (disposal & 7) << 2; }

    void Assign(const TPersistent& source) override;

private:
    uint8_t packed_ = 0;
    uint16_t delay_ = 0;
    uint8_t transparent_index_ = 0;
};

/// Text drawn in a grid of character cells.
class TGIFTextExtension : public TGIFExtension {
public:
    using TGIFExtension::TGIFExtension;

    uint8_t GetExtensionType() const override { return 0x01; }
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;

    uint16_t Left = 0, Top = 0, GridWidth = 0, GridHeight = 0;
    uint8_t CharWidth = 0, CharHeight = 0, ForegroundIndex = 0, BackgroundIndex = 0;
    std::vector<std::string> Text;
};

class TGIFCommentExtension : public TGIFExtension {
public:
    using TGIFExtension::TGIFExtension;

    uint8_t GetExtensionType() const override { return 0xFE; }
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;

    std::vector<std::string> Text;
};

/// Eight bytes that name an application, three that authenticate it, then its own data.
using TGIFApplicationIdent = std::array<uint8_t, 11>;

class TGIFApplicationExtension : public TGIFExtension {
public:
    using TGIFExtension::TGIFExtension;

    uint8_t GetExtensionType() const override { return 0xFF; }
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;

    TGIFApplicationIdent Ident{};

protected:
    virtual void SaveData(TStream& stream) = 0;
    virtual void LoadData(TStream& stream) = 0;
};

/// Data sub-blocks of an application that nothing here understands, kept as they were.
class TGIFUnknownAppExtension : public TGIFApplicationExtension {
public:
    using TGIFApplicationExtension::TGIFApplicationExtension;

    /// One data sub-block, as it was read.
    using TGIFBlock = std::vector<uint8_t>;
    std::vector<TGIFBlock> Blocks;

protected:
    void SaveData(TStream& stream) override;
    void LoadData(TStream& stream) override;
};

/// How often an animation plays.
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
public:
    explicit TGIFAppExtNSLoop(TGIFSubImage& frame);

    /// 0 plays without end.
    uint16_t LoopCount = 1;
    uint32_t BufferSize = 0;

protected:
    void SaveData(TStream& stream) override;
    void LoadData(TStream& stream) override;
};

/// What the registries keep for a class: how to make one and how to find a more specific class.
struct TGIFExtensionClass {
    std::unique_ptr<TGIFExtension> (*create)(TGIFSubImage& frame);
    /// Reads from just after the label; answers this class when it knows no better.
    const TGIFExtensionClass* (*find_sub_extension)(const TGIFExtensionClass& self, TStream& stream);
};

/// Of two registrations of one label, or one identifier, the later wins. The class must outlive every lookup.
void RegisterExtension(uint8_t label, const TGIFExtensionClass& extension_class);
void RegisterApplicationExtension(const TGIFApplicationIdent& ident, const TGIFExtensionClass& extension_class);

/// The class for the extension whose label follows the stream's position, just after "!"; nil when none.
/// The position is left as it was.
const TGIFExtensionClass* FindExtension(TStream& stream);

/// A frame's extensions, in file order.
class TGIFExtensionList : public TGIFList<TGIFExtension> {
public:
    using TGIFList::TGIFList;
    /// Reads extensions until the next "," or ";", and leaves that byte to be read.
    void LoadFromStream(TStream& stream, TGIFSubImage& parent);
};

}  // namespace reelpost::picture
