#include "host/app/display_devices.h"

#include "host/screen/screen_scanner.h"
#include "host/screen/x11_screen_source.h"

namespace qvn::host {
namespace {

class X11Scanner final : public ConnectionScanner {
  public:
    X11Scanner(const std::shared_ptr<screen::ScreenSourcePool>& screens, uint16_t console_platform,
               ScreenUpdateSender send)
        : scanner_([screens] { return screens->Take(); }, console_platform,
                   [send = std::move(send)](const screen::ScreenUpdateGeometry& band,
                                            const uint8_t* payload, size_t size) {
                       const protocol::ScreenUpdateGeometry geometry = {band.x,
                                                                        band.y,
                                                                        band.band_width,
                                                                        band.band_height,
                                                                        band.screen_width,
                                                                        band.screen_height,
                                                                        band.depth_code};
                       return send(geometry, std::span(payload, size));
                   },
                   [screens](std::unique_ptr<screen::ScreenSource> source) {
                       screens->Return(std::move(source));
                   }) {
        scanner_.Start();
    }
    void SetColorDepth(uint8_t depth_code) override { scanner_.SetColorDepth(depth_code); }

  private:
    screen::TScreenScan_Thrd scanner_;
};

class XTestInput final : public ConnectionInput {
  public:
    explicit XTestInput(std::unique_ptr<input::InputInjector> injector)
        : injector_(std::move(injector)) {}
    void InjectRecords(std::span<const uint8_t> payload) override {
        injector_->InjectRecords(payload);
    }
    void ReleaseHeldInput() override { injector_->ReleaseHeldInput(); }

  private:
    std::unique_ptr<input::InputInjector> injector_;
};

}  // namespace

DisplayScreenDevices::DisplayScreenDevices(input::HostRunMode run_mode)
    : run_mode_(run_mode),
      screens_(std::make_shared<screen::ScreenSourcePool>(screen::X11ScreenSourceFactory())) {}

std::unique_ptr<ConnectionScanner> DisplayScreenDevices::StartScanner(uint16_t console_platform,
                                                                      ScreenUpdateSender send) {
    return std::make_unique<X11Scanner>(screens_, console_platform, std::move(send));
}

void DisplayScreenDevices::Prepare() {
    screens_->WarmUp();
}

std::unique_ptr<ConnectionInput> DisplayScreenDevices::OpenInput() {
    std::unique_ptr<input::InputInjector> injector = input::InputInjector::OpenDisplay(run_mode_);
    if (!injector) {
        return nullptr;
    }
    return std::make_unique<XTestInput>(std::move(injector));
}

}  // namespace qvn::host
