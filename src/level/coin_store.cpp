#include "level/coin_store.hpp"

#include "level/saved_values.hpp"

namespace level {

namespace {
constexpr double kPackCoins = 10000;
constexpr double kPurchaseDelayMs = 1000;

// One opening's hold on its level's purchase: what the steps need, none of it owned by a screen.
struct Exchange {
    engine::Runtime& rt;
    app::AppGlobals& globals;
    std::shared_ptr<PackPurchase> Buyit;   // the level's purchase
    std::weak_ptr<engine::Text> coinText;  // the counter of the screen that opened the store
};

void BuyLater(const std::shared_ptr<Exchange>& x, unsigned ticket);

// Arms the one wait before the next request; any ticket given out before is void from now on.
void armWait(const std::shared_ptr<Exchange>& x) {
    PackPurchase& p = *x->Buyit;
    p.phase = PackPurchase::Phase::Waiting;
    const unsigned ticket = ++p.ticket;
    x->rt.after(kPurchaseDelayMs, [x, ticket] { BuyLater(x, ticket); });
}

void endPurchase(PackPurchase& p) {
    p.phase = PackPurchase::Phase::Idle;
    ++p.ticket;
}

// The answer to the request that was given `ticket`.
void BuyStep(const std::shared_ptr<Exchange>& x, unsigned ticket, const std::string& outcome) {
    PackPurchase& p = *x->Buyit;
    if (p.phase != PackPurchase::Phase::Asked || p.ticket != ticket) return;
    if (outcome == "purchased") {
        endPurchase(p);
        x->globals.RegisterSFX.play();
        storeNumber(x->globals.money, savedNumber(x->globals.money) + kPackCoins);
        if (auto text = x->coinText.lock())
            text->setText(numberText(savedNumber(x->globals.money)));
    } else if (outcome == "cancelled" || outcome == "failed") {
        endPurchase(p);
    } else {
        armWait(x);  // "restored": asked again a second later
    }
}

void BuyLater(const std::shared_ptr<Exchange>& x, unsigned ticket) {
    PackPurchase& p = *x->Buyit;
    if (p.phase != PackPurchase::Phase::Waiting || p.ticket != ticket) return;
    if (!x->globals.iap) {
        endPurchase(p);
        return;
    }
    // Asked before the call: a module that answers at once finds its request out.
    p.phase = PackPurchase::Phase::Asked;
    const unsigned asked = ++p.ticket;
    x->globals.iap->buyItem1(
        [x, asked](const std::string& outcome) { BuyStep(x, asked, outcome); });
}

// A tap starts the exchange; while one is under way (waiting, asked, or retrying after
// "restored"), a further tap would start a second purchase that pays as well.
void tapPurchase(const std::shared_ptr<Exchange>& x) {
    if (x->Buyit->phase == PackPurchase::Phase::Idle) armWait(x);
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
    s.Purchase->onTap = [exchange] { tapPurchase(exchange); };
    s.Purchase->shortcut = engine::Key::Enter;

    s.xB = s.closeButton("xB", xBit);
}

}  // namespace level
