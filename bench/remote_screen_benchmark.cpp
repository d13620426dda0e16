// The screen window's full repaint while stretching: a 1920 x 1080 frame
// scaled into a 960 x 540 client area (goal: under 5 ms), and the repaint of
// one stretched 64 x 64 band's rectangle, on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "admin/remote_screen/testing/recording_screen_link.h"
#include "admin/remote_screen_ui/remote_screen_form.h"
#include "admin/screen/band_testing.h"

namespace {

using qvn::admin::TRemoteScreen_FRM;

QApplication& Application() {
    static int argc = 1;
    static char name[] = "qvn_remote_screen_benchmark";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(argc, argv);
    return application;
}

// A window showing a noisy 1920 x 1080 screen, stretched into 960 x 540.
std::unique_ptr<TRemoteScreen_FRM> StretchedWindow() {
    Application();
    auto window = std::make_unique<TRemoteScreen_FRM>(
        std::make_unique<qvn::admin::testing::RecordingScreenLink>(),
        qvn::admin::RemoteScreenHost{"bench", {2, false}, {}});
    window->Open(false);
    std::vector<uint8_t> rows(size_t(1920) * 1080 * 4);
    uint32_t state = 1;
    for (uint8_t& octet : rows) {
        state = state * 1664525u + 1013904223u;
        octet = uint8_t(state >> 24);
    }
    window->ApplyBand({0, 0, 1920, 1080, 1920, 1080, 3}, qvn::admin::testing::CompressBand(rows));
    window->Session().SetStretching(true);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->resize(960, 540);
    return window;
}

void BM_StretchedFullRepaint(benchmark::State& state) {
    const std::unique_ptr<TRemoteScreen_FRM> window = StretchedWindow();
    QImage target(960, 540, QImage::Format_RGB32);
    for (auto _ : state) {
        window->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_StretchedFullRepaint)->Unit(benchmark::kMillisecond);

void BM_StretchedBandRepaint(benchmark::State& state) {
    const std::unique_ptr<TRemoteScreen_FRM> window = StretchedWindow();
    QImage target(960, 540, QImage::Format_RGB32);
    // A 64 x 64 band at (640, 320) covers (320, 160), 33 x 33 of the window.
    const QRegion band(320, 160, 33, 33);
    for (auto _ : state) {
        window->render(&target, QPoint(320, 160), band);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_StretchedBandRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
