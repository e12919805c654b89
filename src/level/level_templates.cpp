#include "level/level_templates.hpp"

namespace level {

namespace {

constexpr PlacedSize Size25{25, 25, 16};
constexpr PlacedSize Size26{26, 26, 16};  // one unit over the 25 box on each side, on purpose
constexpr PlacedSize Size20{20, 20, 12};
constexpr PlacedSize Size18{18, 18, 10};
constexpr PlacedSize NoKeyTable{0, 0, 0};

// Two-word rows of the long answers: the N slots take N of N + 1 evenly spaced places, centred on
// the screen, and the one place left empty is the word gap. Where the gap falls is each level's
// own, so every split is a row of the template. Places are given in hundredths of W so that each
// value is the same double a record file's "0.38" reads as.
std::vector<std::vector<double>> wordGapRows(int n, int firstHundredths, int stepHundredths) {
    std::vector<std::vector<double>> rows;
    for (int gapAfter = 1; gapAfter < n; ++gapAfter) {
        std::vector<double> row;
        for (int place = 0; place <= n; ++place) {
            if (place == gapAfter) continue;
            row.push_back((firstHundredths + stepHundredths * place) / 100.0);
        }
        rows.push_back(row);
    }
    return rows;
}

template <typename T>
std::vector<T> joined(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Template> buildTable() {
    using Rows = std::vector<std::vector<double>>;
    const std::vector<int> nineA{7, 9, 5, 2, 8, 4, 3, 6, 1};
    const std::vector<int> nineB{6, 5, 1, 7, 3, 9, 2, 4, 8};
    // Per template: name, N, box, placed letter (first form, key-table form), key
    // columns, slot rows, hint orders, notice below 99 (else at 99 or less), notice's top count.
    // clang-format off
    return {
        {"Tmpl3", 3, 25, Size25, NoKeyTable, 0,
         {{0.4, 0.5, 0.6}},
         {{3, 2, 1}}, false, 12},
        {"Tmpl4", 4, 25, Size25, NoKeyTable, 0,
         {{0.35, 0.45, 0.55, 0.65}},
         {{3, 1, 4, 2}}, false, 12},
        {"Tmpl5", 5, 25, Size25, Size26, 11,
         {{0.3, 0.4, 0.5, 0.6, 0.7}},
         {{5, 1, 4, 2, 3}}, false, 12},
        // Only the six-letter levels show the notice for a balance below 99, not at 99 itself.
        {"Tmpl6", 6, 25, Size25, Size26, 11,
         {{0.25, 0.35, 0.45, 0.55, 0.65, 0.75},
          {0.2, 0.3, 0.4, 0.6, 0.7, 0.8}},
         {{2, 5, 3, 4, 1, 6}}, true, 12},
        // The one-word row is not centred: slot 4 stands at 0.48 W.
        {"Tmpl7", 7, 25, Size25, Size26, 11,
         {{0.18, 0.28, 0.38, 0.48, 0.58, 0.68, 0.78},
          {0.15, 0.25, 0.35, 0.55, 0.65, 0.75, 0.85}},
         {{3, 7, 4, 6, 2, 1, 5}}, false, 12},
        {"Tmpl8", 8, 25, Size25, NoKeyTable, 0,
         {{0.15, 0.25, 0.35, 0.45, 0.55, 0.65, 0.75, 0.85}},
         {{7, 4, 1, 3, 5, 2, 6, 8}}, false, 12},
        {"Tmpl9Gap", 9, 20, Size20, NoKeyTable, 0,
         wordGapRows(9, 14, 8),
         {nineA}, false, 12},
        {"Tmpl9Flat", 9, 25, Size25, Size26, 11,
         {{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}},
         {nineA, nineB}, false, 12},
        // Beside the two-word rows, one row without a gap whose middle stands at 0.49 W.
        {"Tmpl10", 10, 20, Size20, Size20, 11,
         joined(wordGapRows(10, 10, 8),
                Rows{{0.13, 0.21, 0.29, 0.37, 0.45, 0.53, 0.61, 0.69, 0.77, 0.85}}),
         {{7, 1, 10, 2, 4, 9, 5, 6, 8, 3}}, false, 12},
        {"Tmpl11", 11, 20, Size20, Size20, 11,
         wordGapRows(11, 6, 8),
         {{11, 6, 9, 1, 3, 5, 2, 10, 7, 4, 8}}, false, 12},
        // The one key table with a column for every slot past the usual eleven.
        {"Tmpl12", 12, 18, Size18, Size18, 12,
         wordGapRows(12, 8, 7),
         {{12, 4, 9, 8, 6, 10, 2, 1, 11, 3, 5, 7}}, false, 12},
        // Its gap is one step of 0.11, not two steps of 0.07, so it has no grid of places to
        // split; and a saved count of 13 is one of its own, so the notice goes up to 13.
        {"Tmpl13", 13, 18, Size18, NoKeyTable, 0,
         {{0.06, 0.13, 0.2, 0.27, 0.34, 0.41, 0.48, 0.55, 0.66, 0.73, 0.8, 0.87, 0.94}},
         {{9, 4, 7, 1, 13, 10, 5, 3, 2, 11, 8, 6, 12}}, false, 13},
    };
    // clang-format on
}

}  // namespace

const std::vector<Template>& allTemplates() {
    static const std::vector<Template> table = buildTable();
    return table;
}

const Template* findTemplate(const std::string& name) {
    for (const auto& t : allTemplates()) {
        if (t.name == name) return &t;
    }
    return nullptr;
}

}  // namespace level
