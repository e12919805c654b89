#pragma once
// The templates: what every level of one answer length shares. One table in code, one row per
// template; no level has code of its own.

#include <string>
#include <vector>

namespace level {

struct PlacedSize {
    double x, y, font;
};

struct Template {
    std::string name;  // "Tmpl3" ... "Tmpl13", "Tmpl9Gap", "Tmpl9Flat"
    int N;             // answer length
    double BoxSize;
    PlacedSize inlineKeySize;  // placed letters of the first form
    PlacedSize keyTableSize;   // placed letters of the key-table form; unused where keyColumns is 0
    int keyColumns;            // columns of a key table; 0 where the template has no key-table form
    std::vector<std::vector<double>> slotRows;  // the SlotX rows a level may use
    std::vector<std::vector<int>> hintOrders;   // the HintOrder a level may use
    // The notice that coins are short: shown for a balance below 99 (true) or of 99 or less
    // (false), while the saved hint count is a whole number from 0 to noticeMaxCount.
    bool noticeBelow99;
    int noticeMaxCount;

    bool hasKeyTable() const { return keyColumns > 0; }
};

// The template of that name, or null.
const Template* findTemplate(const std::string& name);
const std::vector<Template>& allTemplates();

}  // namespace level
