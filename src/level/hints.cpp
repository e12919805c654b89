/*
 * Sells hint letters for coins and puts bought ones back on the row. AskHint shuts input and opens
 * the offer; its reveal button runs Revealit, which can buy a letter and close the offer, or show
 * a notice that fades by itself when coins are short. The saved hint count alone records what was
 * bought: that many entries from the start of HintOrder name the slots to show. Both endings go
 * through release, which reopens input unless the level is solved.
 */
#include "level/hints.hpp"

#include "level/level_templates.hpp"
#include "level/saved_values.hpp"
#include "level/screen_texts.hpp"

namespace level {

namespace {
constexpr double kPrice = 99;
constexpr double kNoticeStandsMs = 1000;
constexpr double kNoticeFadeMs = 1000;

void makeClue(LevelScene& s, int k) {
    if (k < 1 || k > s.N() || s.clue[k]) return;  // one hint letter per slot
    auto clue = s.rt.newText(s.Screen.get(), std::string(1, s.record->Answers[k - 1]),
                             {std::string(KeepFont), 20, 0});
    clue->setName("clue" + std::to_string(k));
    clue->setPosition(s.slot[k]->x(), s.slot[k]->y() + 25);
    s.clue[k] = clue;
}

// MoreC returns at once while MoreCoins is true, so closed gates keep the coin store from opening
// over the offer.
void setGates(LevelScene& s, bool closed) {
    s.VidF = closed;
    s.MoreCoins = closed;
    s.IGPage = closed;
}

// Gives input and the gates back, except on a solved level, where they stay closed for good.
void release(LevelScene& s) {
    if (s.solved) return;
    s.openInput();
    setGates(s, false);
}

void closeOffer(LevelScene& s) {
    for (const engine::ObjectPtr& o :
         std::vector<engine::ObjectPtr>{s.RevealB, s.text4, s.Panel, s.Dim, s.xB3}) {
        o->setOpacity(0);
    }
    s.HintB->setOpacity(1);
    s.Badge->setOpacity(1);
    release(s);
}

void xBit3(LevelScene& s) {
    s.ResetSFX.play();
    closeOffer(s);
}

void Doneit(LevelScene& s) {
    release(s);
}

void RemD(LevelScene& s) {
    s.rt.transition(s.text6, {{engine::Prop::Opacity, 0}}, kNoticeFadeMs);
    s.rt.transition(s.Panel, {{engine::Prop::Opacity, 0}}, kNoticeFadeMs);
    // Only this last fade carries Doneit, so input comes back once, about two seconds after the
    // notice appeared.
    s.rt.transition(s.Dim, {{engine::Prop::Opacity, 0}}, kNoticeFadeMs, s.then(Doneit));
}

void RanOut(LevelScene& s) {
    s.Panel->setOpacity(1);
    s.text6->setOpacity(1);
    s.Screen->insert(s.text6);
}

// The notice stands while the gates stay as the offer set them.
void xit2(LevelScene& s) {
    s.HintB->setOpacity(1);
    s.Badge->setOpacity(1);
    s.RevealB->setOpacity(0);
    s.text4->setOpacity(0);
    s.xB3->setOpacity(0);
    s.after(kNoticeStandsMs, RemD);
}

bool coinsShort(const LevelScene& s, double balance) {
    const Template* t = s.record->tmpl;
    bool below = t ? t->noticeBelow99 : true;
    // The two tests differ at exactly 99 coins. Revealit sells first at that balance, so the
    // choice matters only once the count has reached s.N().
    return below ? balance < kPrice : balance <= kPrice;
}

int noticeMaxCount(const LevelScene& s) {
    const Template* t = s.record->tmpl;
    return t ? t->noticeMaxCount : (s.N() >= 13 ? 13 : 12);
}

void Revealit(LevelScene& s) {
    const double c = savedNumber(s.globals.money);
    const std::optional<int> k = savedCount(s.globals.hint);
    if (!k) return;  // a damaged count buys nothing
    const int N = s.N();
    if (c >= kPrice && *k < N) {
        s.ResetSFX.play();
        // The old count is the index of the next hint: with 2 bought and 250 coins, 3 is stored,
        // HintOrder[2] is shown and 151 coins remain.
        storeNumber(s.globals.hint, *k + 1);
        makeClue(s, s.record->HintOrder[*k]);
        storeNumber(s.globals.money, c - kPrice);
        s.showBalance();
        closeOffer(s);
    } else if (coinsShort(s, c) && *k <= noticeMaxCount(s)) {
        RanOut(s);
        xit2(s);
        s.ResetSFX.play();
    }
    // Otherwise nothing is left to buy: the offer stays open and its close button closes it.
}

}  // namespace

void UpClue(LevelScene& s) {
    const std::optional<int> count = savedCount(s.globals.hint);
    if (!count || *count < 1 || *count > s.N()) return;
    // makeClue skips slots that already have a hint letter, so a repeated call adds nothing twice.
    for (int i = 0; i < *count; ++i) makeClue(s, s.record->HintOrder[i]);
}

void AskHint(LevelScene& s) {
    s.Click2SFX.play();
    if (!s.inputOn) return;
    s.Screen->insert(s.Dim);
    s.Screen->insert(s.Panel);
    s.Screen->insert(s.text4);
    s.Dim->setOpacity(0.5);
    s.Panel->setOpacity(1);
    s.text4->setOpacity(1);
    s.inputOn = false;
    setGates(s, true);
    s.HintB->setOpacity(0);
    s.Badge->setOpacity(0);
    const double px = s.Panel->x(), py = s.Panel->y();
    s.xB3 = s.closeButton("xB3", xBit3);
    s.RevealB =
        s.overlayButton("RevealB", "reveal.png", "reveal2.png", 167, 40, px, py + 25, Revealit);
    s.RevealB->shortcut = engine::Key::Enter;
}

}  // namespace level
