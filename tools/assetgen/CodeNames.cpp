#include "tools/assetgen/CodeNames.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace assetgen {

namespace {

// C++20 keywords and alternative tokens, sorted.
const char* const kKeywords[] = {
    "alignas",     "alignof",  "and",        "and_eq",    "asm",       "auto",         "bitand",
    "bitor",       "bool",     "break",      "case",      "catch",     "char",         "char16_t",
    "char32_t",    "char8_t",  "class",      "co_await",  "co_return", "co_yield",     "compl",
    "concept",     "const",    "const_cast", "consteval", "constexpr", "constinit",    "continue",
    "decltype",    "default",  "delete",     "do",        "double",    "dynamic_cast", "else",
    "enum",        "explicit", "export",     "extern",    "false",     "float",        "for",
    "friend",      "goto",     "if",         "inline",    "int",       "long",         "mutable",
    "namespace",   "new",      "noexcept",   "not",       "not_eq",    "nullptr",      "operator",
    "or",          "or_eq",    "private",    "protected", "public",    "register",     "reinterpret_cast",
    "requires",    "return",   "short",      "signed",    "sizeof",    "static",       "static_assert",
    "static_cast", "struct",   "switch",     "template",  "this",      "thread_local", "throw",
    "true",        "try",      "typedef",    "typeid",    "typename",  "union",        "unsigned",
    "using",       "virtual",  "void",       "volatile",  "wchar_t",   "while",        "xor",
    "xor_eq",
};

std::string Number(int v) {
    return std::to_string(v);
}

const char* const kBanner =
    "// Made by the asset generator (tools/assetgen) from the recipes in assets/: do not edit.\n"
    "#pragma once\n";

} // namespace

bool IsCodeName(const std::string& name) {
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return std::none_of(std::begin(kKeywords), std::end(kKeywords), [&](const char* k) { return name == k; });
}

std::string PictureNamespace(const std::string& file) {
    const std::string suffix = ".png";
    if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    std::string name = file.substr(0, file.size() - suffix.size());
    return IsCodeName(name) ? name : std::string();
}

std::string ArtRectsHeader(const ArtBook& book) {
    std::string out = kBanner;
    out += "\n#include \"engine/core/Geometry.h\"\n\n"
           "// Every named rectangle of the pictures, in atlas pixels (origin top-left), per picture.\n"
           "namespace art {\n";
    for (const auto& [file, canvas] : book.Canvases()) {
        out += "\n// " + file + "\nnamespace " + PictureNamespace(file) + " {\n";
        for (const ArtRect& r : canvas.rects)
            out += "inline constexpr eng::Rect " + r.name + "{" + Number(r.rect.x) + ", " + Number(r.rect.y) +
                   ", " + Number(r.rect.w) + ", " + Number(r.rect.h) + "};\n";
        out += "} // namespace " + PictureNamespace(file) + "\n";
    }
    out += "\n} // namespace art\n";
    return out;
}

std::string SoundsHeader(const SoundBook& sounds) {
    std::string out = kBanner;
    out += "\n// The key of every effect and tune (its file is KEY.ogg), by what it sounds like.\n"
           "namespace sound {\n\n";
    std::string effects;
    for (const SoundRecipe& s : sounds.Sounds()) {
        out += "inline constexpr char " + s.codeName + "[] = \"" + s.name + "\";" +
               (s.music ? " // music" : "") + "\n";
        if (!s.music) effects += "    " + s.codeName + ",\n";
    }
    if (!effects.empty())
        out += "\n// Every effect, in recipe order (the launch preloads them).\n"
               "inline constexpr const char* kEffects[] = {\n" +
               effects + "};\n";
    out += "\n} // namespace sound\n";
    return out;
}

} // namespace assetgen
