#pragma once
// Services for tests and the driver: every call is told to the event sink, and the script
// answers dialogs, the store and advertising. Random numbers come from a seeded generator.

#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/services.hpp"
#include "platform/headless/event_sink.hpp"

namespace headless {

class HeadlessServices : public engine::Audio,
                         public engine::Dialogs,
                         public engine::Browser,
                         public engine::Advertising,
                         public engine::GameNetwork,
                         public engine::Purchases,
                         public engine::Random {
  public:
    HeadlessServices(EventSink& sink, unsigned seed);
    engine::Services services(engine::SystemInfo info);

    // Audio
    void load(const std::string& file) override;
    void play(const std::string& file) override;
    void pause(const std::string& file) override;
    // Dialogs
    void alert(const std::string& title, const std::string& message,
               const std::vector<std::string>& buttons, std::function<void(int)> onButton) override;
    void share(const std::string& service, const std::string& message,
               std::function<void(const std::string&)> onDone) override;
    bool modalOpen() const override { return !alerts_.empty() || bool(shareDone_); }
    // Browser
    void open(const std::string& address) override;
    // Advertising
    void init(const std::string& provider, const std::string& appId,
              std::function<void(const engine::AdEvent&)> listener) override;
    void setCurrentProvider(const std::string& provider) override;
    void show(const std::string& type) override;
    // Game network
    void setHighScore(const std::string& category, double value) override;
    // Purchases
    void buy(std::function<void(const std::string&)> onOutcome) override;
    // Random
    int between(int lo, int hi) override;

    // Answers from the script. Each returns false, with a reason, when there is nothing to answer.
    bool pressAlert(const std::string& label, std::string& why);
    bool answerShare(const std::string& outcome, std::string& why);
    bool answerPurchase(const std::string& outcome, std::string& why);
    bool deliverAd(const engine::AdEvent& ev, std::string& why);

  private:
    struct OpenAlert {
        std::vector<std::string> buttons;
        std::function<void(int)> onButton;
    };
    EventSink& sink_;
    std::mt19937 rng_;
    std::vector<OpenAlert> alerts_;  // the newest is on top and answered first
    std::function<void(const std::string&)> shareDone_;
    std::deque<std::function<void(const std::string&)>> purchases_;
    std::function<void(const engine::AdEvent&)> adListener_;
};

}  // namespace headless
