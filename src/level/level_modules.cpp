#include "level/level_modules.hpp"

namespace level {

void LevelModules::keepShareButton(std::shared_ptr<engine::Button> made) {
    if (tweetB_ && tweetB_ != made) tweetB_->removeSelf();
    tweetB_ = std::move(made);
}

std::shared_ptr<PackPurchase> LevelModules::Buyit(const LevelRecord& record) {
    // A named flag and a level's own never meet, whatever the name.
    auto key = record.BuyitFlag.empty() ? std::make_pair(false, std::to_string(record.LevelNum))
                                        : std::make_pair(true, record.BuyitFlag);
    auto& flag = buyit_[key];
    if (!flag) flag = std::make_shared<PackPurchase>();
    return flag;
}

}  // namespace level
