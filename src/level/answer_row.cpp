#include "level/answer_row.hpp"

#include "level/row_reset.hpp"
#include "level/screen_texts.hpp"
#include "level/win_sequence.hpp"

namespace level {

namespace {
constexpr engine::Rgb kWhite{255, 255, 255};
constexpr engine::Rgb kYellow{255, 255, 0};
constexpr double kGrowMs = 100;

int targetSlot(const LevelScene& s) {
    if (!s.started) return 1;
    for (int k = 2; k <= s.N(); ++k) {
        if (s.nextw[k]) return k;
    }
    return 0;
}

void placeLetter(LevelScene& s, int t, int k) {
    const LevelRecord& r = *s.record;
    engine::ButtonSpec spec;
    spec.normalFile = "resume1.png";
    spec.pressedFile = "resume2.png";
    spec.width = r.ButtonSizeX;
    spec.height = r.ButtonSizeY;
    spec.label = std::string(1, r.Letters[t - 1]);
    spec.labelStyle = {std::string(KeepFont), r.ButtonFont, 0};
    // Tile 1's letter in either of the first two slots answers to the app's hook, as it stands
    // at this moment; every other placed letter reacts to nothing.
    if (t == 1 && k <= 2 && s.globals.che) spec.onPress = s.globals.che;
    auto placed = s.rt.newButton(s.Screen.get(), spec);
    placed->setName("letter" + std::to_string(k));
    placed->setPosition(s.slot[k]->x(), s.slot[k]->y());
    placed->setScale(0.1, 0.1);
    s.rt.transition(
        placed, {{engine::Prop::XScale, 1}, {engine::Prop::YScale, 1}, {engine::Prop::Opacity, 1}},
        kGrowMs);
    // A slot holds one letter at a time: a reset or an erase has taken away the one before.
    s.letter[k] = placed;
}

void judge(LevelScene& s, bool right) {
    if (right) {
        ++s.rightup;
    } else {
        s.wrongup = 1;
    }
}

// Hiding ends any fade-in still running on the tile, so a used tile stays out of play.
void hideTile(LevelScene& s, int t) {
    s.tile[t]->setOpacity(0);
}
}  // namespace

void pick(LevelScene& s, int t) {
    s.Click2SFX.play();
    if (!s.inputOn) return;
    const int N = s.N();
    const int k = targetSlot(s);
    if (k == 0) return;

    placeLetter(s, t, k);
    s.slot[k]->setTint(kWhite);
    if (k < N) s.slot[k + 1]->setTint(kYellow);

    const bool right = s.record->right(t, k);
    if (k == 1) {
        hideTile(s, t);
        s.started = true;
        s.nextw[2] = true;
        judge(s, right);
    } else if (k < N) {
        judge(s, right);
        hideTile(s, t);
        s.nextw[k] = false;
        s.nextw[k + 1] = true;
    } else {
        // The last slot keeps its cursor flag; the wrong check reads it. The tile goes before
        // the checks so that a reset brings it back with all the others.
        judge(s, right);
        hideTile(s, t);
        if (right) CheckWin(s);
        CheckWrong(s);
    }
}

}  // namespace level
