#include "platform/ui/effects/fade.h"

#include "platform/ui/effects/timed_steps.h"
#include "platform/ui/window.h"

#include <memory>
#include <optional>

namespace vd::ui {
namespace {

constexpr int kSteps = 51;
constexpr int kFirstFade = 1;  // step n takes 255 - (kFirstFade + n * kFadePerStep)
constexpr int kFadePerStep = 5;
constexpr std::uint32_t kStepMs = 1;

}  // namespace

void fadeOutAndHide(Window& window) {
    struct Fade {
        std::uint32_t windowId;
        std::optional<std::uint64_t> appearance;  // as the fade last left the window
    };
    auto fade = std::make_shared<Fade>(Fade{window.id(), window.appearance()});
    // One more step than there are alphas: the last one hides the window.
    runTimedSteps(kSteps + 1, kStepMs, [fade](int index) {
        // Looked up afresh at each step: the window may be gone by then.
        Window* w = findWindow(fade->windowId);
        if (!w) return false;
        if (index == kSteps) {
            w->hideIf(*fade->appearance);
            return false;
        }
        fade->appearance = w->showWithAlphaIf(*fade->appearance, 255 - (kFirstFade + index * kFadePerStep));
        return fade->appearance.has_value();
    });
}

}  // namespace vd::ui
