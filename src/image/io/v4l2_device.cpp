// Capture formats and inputs of a video device, asked of its driver.

#include "image/io/v4l2_device.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace reelpost::image {
namespace {

class Device {
public:
    explicit Device(const std::string& name) : fd_(::open(name.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
    ~Device() {
        if (fd_ >= 0) ::close(fd_);
    }
    Device(const Device&) = delete;
    bool IsOpen() const { return fd_ >= 0; }

    template <typename T>
    bool Ask(unsigned long request, T& value) const {
        int result;
        do result = ::ioctl(fd_, request, &value);
        while (result < 0 && errno == EINTR);
        return result == 0;
    }

private:
    int fd_;
};

/// The platform's analog standards, in the numbering that capture formats report.
uint32_t StandardsOf(v4l2_std_id id) {
    constexpr std::pair<v4l2_std_id, uint32_t> kMap[] = {
        {V4L2_STD_NTSC_M, 0x1},       {V4L2_STD_NTSC_M_JP, 0x2},   {V4L2_STD_NTSC_443, 0x4},
        {V4L2_STD_PAL_B, 0x10},       {V4L2_STD_PAL_D, 0x20},      {V4L2_STD_PAL_H, 0x80},
        {V4L2_STD_PAL_I, 0x100},      {V4L2_STD_PAL_M, 0x200},     {V4L2_STD_PAL_N, 0x400},
        {V4L2_STD_PAL_60, 0x800},     {V4L2_STD_SECAM_B, 0x1000},  {V4L2_STD_SECAM_D, 0x2000},
        {V4L2_STD_SECAM_G, 0x4000},   {V4L2_STD_SECAM_H, 0x8000},  {V4L2_STD_SECAM_K, 0x10000},
        {V4L2_STD_SECAM_K1, 0x20000}, {V4L2_STD_SECAM_L, 0x40000}, {V4L2_STD_SECAM_LC, 0x80000},
        {V4L2_STD_PAL_Nc, 0x100000}};
    uint32_t flags = 0;
    for (const auto& [bit, value] : kMap)
        if (id & bit) flags |= value;
    return flags;
}

std::string FourCCName(uint32_t code) {
    const char text[5] = {char(code), char(code >> 8), char(code >> 16), char(code >> 24), 0};
    // The driver's names for the two that the subtype table knows under others.
    if (std::string_view(text) == "RGB3") return "RGB24";
    if (std::string_view(text) == "BGR4") return "RGB32";
    return MediaSubtypeName(FourCCSubtype(text));
}

}  // namespace

std::vector<TRasterVideoFormat> ReadDeviceFormats(const std::string& name) {
    const Device device(name);
    std::vector<TRasterVideoFormat> formats;
    if (!device.IsOpen()) return formats;
    uint32_t standards = 0;
    int current = 0;
    v4l2_input input{};
    if (device.Ask(VIDIOC_G_INPUT, current)) {
        input.index = uint32_t(current);
        if (device.Ask(VIDIOC_ENUMINPUT, input)) standards = StandardsOf(input.std);
    }
    for (uint32_t i = 0; i < 256; ++i) {
        v4l2_fmtdesc description{.index = i, .type = V4L2_BUF_TYPE_VIDEO_CAPTURE};
        if (!device.Ask(VIDIOC_ENUM_FMT, description)) break;
        TRasterVideoFormat format{.SubtypeName = FourCCName(description.pixelformat),
                                  .Standards = VideoStandardNames(standards)};
        v4l2_frmsizeenum size{.index = 0, .pixel_format = description.pixelformat};
        if (device.Ask(VIDIOC_ENUM_FRAMESIZES, size)) {
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                // Discrete sizes give one format each.
                for (uint32_t s = 0; s < 256 && device.Ask(VIDIOC_ENUM_FRAMESIZES, size); size.index = ++s) {
                    format.MinOutputWidth = format.MaxOutputWidth = int32_t(size.discrete.width);
                    format.MinOutputHeight = format.MaxOutputHeight = int32_t(size.discrete.height);
                    formats.push_back(format);
                }
                continue;
            }
            format.MinOutputWidth = int32_t(size.stepwise.min_width);
            format.MinOutputHeight = int32_t(size.stepwise.min_height);
            format.MaxOutputWidth = int32_t(size.stepwise.max_width);
            format.MaxOutputHeight = int32_t(size.stepwise.max_height);
            format.OutputStepX = int32_t(size.stepwise.step_width);
            format.OutputStepY = int32_t(size.stepwise.step_height);
        }
        formats.push_back(format);
    }
    return formats;
}

std::vector<DeviceInput> ReadDeviceInputs(const std::string& name) {
    const Device device(name);
    std::vector<DeviceInput> inputs;
    if (!device.IsOpen()) return inputs;
    for (uint32_t i = 0; i < 256; ++i) {
        v4l2_input input{.index = i};
        if (!device.Ask(VIDIOC_ENUMINPUT, input)) break;
        inputs.push_back({reinterpret_cast<const char*>(input.name), input.type == V4L2_INPUT_TYPE_TUNER});
    }
    return inputs;
}

void SelectDeviceInput(const std::string& name, int index) {
    const Device device(name);
    if (device.IsOpen()) device.Ask(VIDIOC_S_INPUT, index);
}

}  // namespace reelpost::image
