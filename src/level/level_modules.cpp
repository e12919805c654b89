#include "level/level_modules.hpp"

#include <algorithm>
#include <array>

namespace level {

namespace {
// These levels were written around one purchase flag for all of them; every other level has its
// own.
constexpr std::array<int, 6> kSharedFlagLevels = {110, 117, 121, 127, 128, 147};
constexpr int kSharedFlagKey = 0;  // no level has the number 0

int flagKey(int levelNum) {
    bool shared = std::find(kSharedFlagLevels.begin(), kSharedFlagLevels.end(), levelNum) !=
                  kSharedFlagLevels.end();
    return shared ? kSharedFlagKey : levelNum;
}
}  // namespace

std::shared_ptr<bool> LevelModules::Buyit(int levelNum) {
    auto& flag = buyit_[flagKey(levelNum)];
    if (!flag) flag = std::make_shared<bool>(false);  // unset counts as false
    return flag;
}

}  // namespace level
