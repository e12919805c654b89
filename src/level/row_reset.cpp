#include "level/row_reset.hpp"

#include <algorithm>

namespace level {

namespace {
constexpr engine::Rgb kWhite{255, 255, 255};
constexpr engine::Rgb kYellow{255, 255, 0};
constexpr double kSpinMs = 500;

void spinOut(LevelScene& s, const engine::ObjectPtr& letter, std::function<void()> done) {
    if (!letter) return;
    s.rt.transition(letter, {{engine::Prop::Opacity, 0}, {engine::Prop::Rotation, 360}}, kSpinMs,
                    std::move(done));
}

void fadeTilesIn(LevelScene& s) {
    for (int t = 1; t <= 14; ++t) s.rt.transition(s.tile[t], {{engine::Prop::Opacity, 1}}, kSpinMs);
}

void clearCursor(LevelScene& s) {
    std::fill(s.nextw.begin(), s.nextw.end(), false);
}

// Runs once per spun-out letter; every run leaves the same empty row.
void ClearRow(LevelScene& s) {
    s.wrongup = 0;
    s.started = false;
    clearCursor(s);
    s.rightup = 0;
    s.resetting = false;
    s.inputOn = true;
}
}  // namespace

void CheckWrong(LevelScene& s) {
    const int N = s.N();
    if (s.wrongup != 1 || !s.nextw[N]) return;
    s.WrongSFX.play();
    s.slot[1]->setTint(kYellow);
    fadeTilesIn(s);
    s.inputOn = false;
    s.resetting = true;
    // Spun out, a letter belongs to no slot any more and goes; the next attempt places anew.
    for (int k = 1; k <= N; ++k) {
        std::shared_ptr<engine::Button> letter = s.letter[k];
        spinOut(s, letter, s.then([k, letter](LevelScene& scene) {
            ClearRow(scene);
            if (scene.letter[k] == letter) scene.letter[k] = nullptr;
            letter->removeSelf();
        }));
    }
}

void Eraseit(LevelScene& s) {
    s.ResetSFX.play();
    if (!s.inputOn || !s.started) return;
    const int N = s.N();
    s.started = false;
    s.rightup = 0;
    s.wrongup = 0;
    clearCursor(s);
    s.slot[1]->setTint(kYellow);
    for (int k = 2; k <= N; ++k) s.slot[k]->setTint(kWhite);

    // The erase owns what the slots hold at the press; letters placed while these spin out are
    // not its own and stay.
    std::vector<engine::ObjectPtr> batch;
    for (int k = 1; k <= N; ++k) {
        if (!s.letter[k]) continue;
        spinOut(s, s.letter[k], nullptr);
        batch.push_back(std::move(s.letter[k]));
        s.letter[k] = nullptr;
    }
    fadeTilesIn(s);
    s.rt.after(kSpinMs, [batch = std::move(batch)] {
        for (const auto& l : batch) l->removeSelf();
    });
}

}  // namespace level
