#pragma once
// The platform's services, as interfaces. The headless backend records every call and lets a
// script answer it; the window backend gives the desktop forms. Every callback arrives later on
// the one event thread, never inside the call that asked for it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Audio {
  public:
    virtual ~Audio() = default;
    // Loading twice is cheap; a file that cannot be read plays as silence.
    virtual void load(const std::string& file) = 0;
    virtual void play(const std::string& file) = 0;
    virtual void pause(const std::string& file) = 0;
};

// A loaded sound, as the game holds it: the file it plays.
class Sound {
  public:
    Sound() = default;
    Sound(Audio* audio, std::string file) : audio_(audio), file_(std::move(file)) {
        if (audio_) audio_->load(file_);
    }
    void play() const {
        if (audio_) audio_->play(file_);
    }
    void pause() const {
        if (audio_) audio_->pause(file_);
    }
    const std::string& file() const { return file_; }

  private:
    Audio* audio_ = nullptr;
    std::string file_;
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // A modal alert; onButton gets the 1-based index of the button pressed.
    virtual void alert(const std::string& title, const std::string& message,
                       const std::vector<std::string>& buttons,
                       std::function<void(int)> onButton) = 0;
    // The share sheet of a social service; onDone gets "sent" or "cancelled".
    virtual void share(const std::string& service, const std::string& message,
                       std::function<void(const std::string&)> onDone) = 0;
    // While true, touches do not reach the game.
    virtual bool modalOpen() const = 0;
};

class Browser {
  public:
    virtual ~Browser() = default;
    virtual void open(const std::string& address) = 0;
};

struct AdEvent {
    std::string type;  // "adStart", "adEnd", ...
    std::optional<bool> isError;
};

class Advertising {
  public:
    virtual ~Advertising() = default;
    // A repeated init replaces the listener: only the latest one hears later events.
    virtual void init(const std::string& provider, const std::string& appId,
                      std::function<void(const AdEvent&)> listener) = 0;
    virtual void setCurrentProvider(const std::string& provider) = 0;
    virtual void show(const std::string& type) = 0;
};

class GameNetwork {
  public:
    virtual ~GameNetwork() = default;
    virtual void setHighScore(const std::string& category, double value) = 0;
};

class Purchases {
  public:
    virtual ~Purchases() = default;
    // Starts the purchase of the one coin pack; onOutcome later gets the store's answer.
    virtual void buy(std::function<void(const std::string&)> onOutcome) = 0;
};

class Random {
  public:
    virtual ~Random() = default;
    virtual int between(int lo, int hi) = 0;  // a whole number in [lo, hi], both ends included
};

struct SystemInfo {
    std::string platformName;  // "Android", "iPhone OS", "Linux", ...
    std::string model;
    int pixelWidth = 640, pixelHeight = 960;  // the screen held upright
};

// Everything a backend supplies beside the display list and the clock.
struct Services {
    Audio* audio = nullptr;
    Dialogs* dialogs = nullptr;
    Browser* browser = nullptr;
    Advertising* ads = nullptr;
    GameNetwork* network = nullptr;
    Purchases* purchases = nullptr;
    Random* random = nullptr;
    SystemInfo info;
};

}  // namespace engine
