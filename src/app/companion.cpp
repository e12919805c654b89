/*
 * Fills in and reads a saved table's money field; a null table or one that is not an object is
 * left alone or read as the fallback.
 */
#include "app/companion.hpp"

#include <cstdlib>

namespace app {

void defaultMoney(const SaveTable& table) {
    if (table && table->is_object() && !table->contains("money")) (*table)["money"] = 0;
}

double moneyValue(const SaveTable& table, double fallback) {
    if (!table || !table->is_object() || !table->contains("money")) return fallback;
    const auto& v = (*table)["money"];
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        char* end = nullptr;
        double d = std::strtod(s.c_str(), &end);
        // The whole text must parse: "12" gives 12, "12x" the fallback.
        if (!s.empty() && end && *end == '\0') return d;
    }
    return fallback;
}

}  // namespace app
