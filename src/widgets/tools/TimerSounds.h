#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace wharfside {

// Plays a timer's chime by its name. Main thread.
class TimerSoundPlaying {
  public:
    virtual ~TimerSoundPlaying() = default;
    // Plays the chime once; a name that is none of the chimes plays nothing and reports nothing.
    virtual void play(const std::string& name) = 0;
    // Why the chimes are not heard, once that is known ("" while they are).
    virtual std::string error() const { return {}; }
};

// The chimes a timer offers, in the settings page's order.
inline constexpr std::array<std::string_view, 6> kTimerSoundNames = {"Glass",     "Ping", "Hero",
                                                                     "Submarine", "Funk", "Blow"};

// The built-in sound file of a chime name (exact case); none for any other name. A name is only
// ever looked up in this table, never made into a path.
std::optional<QString> timerSoundResource(std::string_view name);

class SoundOutputs;

// The chimes through the desktop's sound output (the sound plugin, loaded with the first chime).
// Each chime plays on an output of its own; without a sound output nothing is heard and the timer
// goes on as ever. Why a chime is not heard is logged the first time, not at every repeat.
class TimerSoundEffects final : public TimerSoundPlaying {
  public:
    // The sound output, or none with the reason; by default the sound plugin's.
    using Outputs = std::function<SoundOutputs*(std::string& error)>;
    explicit TimerSoundEffects(Outputs outputs = {});

    void play(const std::string& name) override;
    // Known from the first chime asked for on; "" again once a chime plays.
    std::string error() const override { return error_; }

    // The process's one player.
    static TimerSoundEffects& shared();

  private:
    void failed(const std::string& reason);

    Outputs outputs_;
    std::string error_;
    std::set<std::string> logged_;
    // What a failure reported after this player has gone finds expired.
    std::shared_ptr<int> alive_ = std::make_shared<int>();
};

}  // namespace wharfside
