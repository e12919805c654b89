#include "level/coin_store.hpp"

#include "level/saved_values.hpp"

namespace level {

namespace {
constexpr double kPackCoins = 10000;
constexpr double kPurchaseDelayMs = 1000;

// One exchange with the purchase module: what the steps need, none of it owned by a screen.
struct Exchange {
    engine::Runtime& rt;
    app::AppGlobals& globals;
    std::shared_ptr<bool> Buyit;           // the level's flag
    std::weak_ptr<engine::Text> coinText;  // the counter of the screen that opened the store
};

void BuyStep(const std::shared_ptr<Exchange>& x, const std::string* outcome);

void BuyLater(const std::shared_ptr<Exchange>& x) {
    if (!*x->Buyit || !x->globals.iap) return;
    x->globals.iap->buyItem1([x](const std::string& outcome) { BuyStep(x, &outcome); });
}

// A tap passes no outcome; the module's answer passes its word.
void BuyStep(const std::shared_ptr<Exchange>& x, const std::string* outcome) {
    // While a purchase is asked for or waits for its answer, a further tap would start a second
    // one that pays as well: one purchase at a time.
    if (!outcome && *x->Buyit) return;
    *x->Buyit = true;
    if (outcome && *outcome == "purchased") {
        *x->Buyit = false;
        x->globals.RegisterSFX.play();
        storeNumber(x->globals.money, savedNumber(x->globals.money) + kPackCoins);
        if (auto text = x->coinText.lock())
            text->setText(numberText(savedNumber(x->globals.money)));
    } else if (outcome && (*outcome == "cancelled" || *outcome == "failed")) {
        *x->Buyit = false;
    }
    // Every step waits a second, then buys only if the flag still asks for it.
    x->rt.after(kPurchaseDelayMs, [x] { BuyLater(x); });
}

void xBit(LevelScene& s) {
    s.globals.Reset.play();
    for (const engine::ObjectPtr& o :
         std::vector<engine::ObjectPtr>{s.text3, s.Panel, s.Dim, s.xB, s.Purchase}) {
        o->setOpacity(0);
    }
    if (s.solved) return;
    s.IGPage = false;
    s.MoreCoins = false;
    s.openInput();
}
}  // namespace

void MoreC(LevelScene& s) {
    if (s.MoreCoins) return;
    s.MoreCoins = true;
    s.inputOn = false;
    s.IGPage = true;
    s.globals.Click.play();
    s.Screen->insert(s.Dim);
    s.Screen->insert(s.Panel);
    s.Screen->insert(s.text3);
    s.text3->setOpacity(1);
    s.Dim->setOpacity(0.5);
    s.Panel->setOpacity(1);

    const engine::Screen& sc = s.screen();
    s.Purchase = s.rt.newImage(s.Screen.get(), "purchase.png", 167, 40);
    s.Purchase->setName("Purchase");
    s.Purchase->setPosition(sc.width / 2, sc.height / 2 + 25);
    auto exchange = std::make_shared<Exchange>(
        Exchange{s.rt, s.globals, s.modules->Buyit(*s.record), s.CoinText});
    s.Purchase->onTap = [exchange] { BuyStep(exchange, nullptr); };
    s.Purchase->shortcut = engine::Key::Enter;

    s.xB = s.closeButton("xB", xBit);
}

}  // namespace level
