// The window flip's 20 frames of the album window (556 x 430) and the search
// results (338 x 435), beside one plain blit of the same window per frame into
// the same frame buffer. Both are timed by the thread's CPU clock, so a busy
// machine does not count against either. Goal: the 20 frames well under 100 ms.
#include "platform/ui/effects/flip_animation.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::nanoseconds;
    static time_point now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }
};

// A window's picture: opaque, with gradients and edges in it as a window has.
QImage windowPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb((x * 255) / width, (y * 255) / height, ((x / 16 + y / 16) % 2) * 200));
    return picture;
}

// The flip's frame angles and directions, as the animation draws them.
template <typename Draw>
void twentyFrames(QImage& frame, Draw draw) {
    for (int angle = 1; angle <= 100; angle += 10) {
        frame.fill(Qt::transparent);
        draw(angle, false);
    }
    for (int angle = 100; angle >= 1; angle -= 10) {
        frame.fill(Qt::transparent);
        draw(angle, true);
    }
}

void FlipTwentyFrames(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const QImage source = windowPicture(width, height);
    QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
    Clock::duration flip{}, blit{};
    for (auto _ : state) {
        auto start = Clock::now();
        twentyFrames(frame, [&](int angle, bool direction) {
            vd::ui::drawFlipFrame(source, width, height, angle, direction, frame);
        });
        auto middle = Clock::now();
        twentyFrames(frame, [&](int, bool) {
            QPainter painter(&frame);
            painter.drawImage(0, 0, source);
        });
        auto end = Clock::now();
        flip += middle - start;
        blit += end - middle;
        benchmark::DoNotOptimize(frame.constBits());
    }
    using ms = std::chrono::duration<double, std::milli>;
    const double runs = static_cast<double>(state.iterations());
    state.counters["flip_ms"] = ms(flip).count() / runs;
    state.counters["blit_ms"] = ms(blit).count() / runs;
    state.counters["flip_over_blit"] = ms(flip).count() / ms(blit).count();
}
BENCHMARK(FlipTwentyFrames)->Args({556, 430})->Args({338, 435})->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace
