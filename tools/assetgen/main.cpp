// assetgen: builds the game's pictures, font, sounds and texts from the recipes in assets/.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/assetgen/Generator.h"

int main(int argc, char** argv) {
    std::string recipes, out, headers;
    // Options are read in pairs, so a last option without a value is ignored, and a later repeat
    // replaces an earlier value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--recipes") == 0)
            recipes = argv[i + 1];
        else if (std::strcmp(argv[i], "--out") == 0)
            out = argv[i + 1];
        else if (std::strcmp(argv[i], "--headers") == 0)
            headers = argv[i + 1];
    }
    // The headers directory is optional and reaches Run as an empty string when not given.
    if (recipes.empty() || out.empty()) {
        std::fprintf(stderr, "usage: assetgen --recipes DIR --out DIR [--headers DIR]\n");
        return 2;
    }
    assetgen::Diagnostics diag;
    assetgen::Generator generator;
    // Exit code 1 means the run failed, 2 a wrong command line; diagnostics are printed only on
    // failure.
    if (!generator.Run(recipes, out, diag, headers)) {
        std::fputs(diag.Joined().c_str(), stderr);
        return 1;
    }
    return 0;
}
