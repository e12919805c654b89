// Draws every image and synthesises every sound the game uses into the folder given.

#include <exception>
#include <iostream>

#include "asset_output.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_assets OUTPUT_FOLDER\n";
        return 2;
    }
    try {
        assets::writeAllAssets(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "make_assets: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
