#include "host/connection/screen_devices.h"

namespace qvn::host {
namespace {

class SilentScanner final : public ConnectionScanner {
  public:
    void SetColorDepth(uint8_t) override {}
};

}  // namespace

std::unique_ptr<ConnectionScanner> NullScreenDevices::StartScanner(uint16_t, ScreenUpdateSender) {
    return std::make_unique<SilentScanner>();
}

std::unique_ptr<ConnectionInput> NullScreenDevices::OpenInput() {
    return nullptr;
}

}  // namespace qvn::host
