/*
 * Reads XML property lists into a tree of PlistValue. parse() lets tinyxml2 build the document,
 * then parseValue walks it recursively through parseArray and parseDictionary; a malformed or
 * unknown element makes the whole parse fail, not just its branch. A dictionary keeps keys_ and
 * children_ in step, the key at index i naming the child at i. The number and boolean readers
 * convert between those types and give zero or false for the others.
 */
#include "engine/io/PropertyList.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <tinyxml2.h>

namespace eng {

PlistValue PlistValue::string(std::string text, Type type) {
    PlistValue v;
    v.type_ = type;
    v.text_ = std::move(text);
    return v;
}

PlistValue PlistValue::integer(int64_t value) {
    PlistValue v;
    v.type_ = Type::Integer;
    v.integer_ = value;
    return v;
}

PlistValue PlistValue::real(double value) {
    PlistValue v;
    v.type_ = Type::Real;
    v.real_ = value;
    return v;
}

PlistValue PlistValue::boolean(bool value) {
    PlistValue v;
    v.type_ = Type::Boolean;
    v.boolean_ = value;
    return v;
}

PlistValue PlistValue::array() {
    PlistValue v;
    v.type_ = Type::Array;
    return v;
}

PlistValue PlistValue::dictionary() {
    PlistValue v;
    v.type_ = Type::Dictionary;
    return v;
}

int64_t PlistValue::asInteger() const {
    switch (type_) {
    case Type::Integer:
        return integer_;
    case Type::Real:
        if (!std::isfinite(real_)) return 0;
        // Casting a double outside the int64_t range is undefined, so values near the limit of
        // about 9.22e18 are clamped first. Inside it the cast drops the fraction: -2.7 gives -2.
        if (real_ >= 9.2e18) return INT64_MAX;
        if (real_ <= -9.2e18) return INT64_MIN;
        return static_cast<int64_t>(real_);
    case Type::Boolean:
        return boolean_ ? 1 : 0;
    default:
        return 0;
    }
}

double PlistValue::asReal() const {
    switch (type_) {
    case Type::Integer:
        return static_cast<double>(integer_);
    case Type::Real:
        return real_;
    case Type::Boolean:
        return boolean_ ? 1 : 0;
    default:
        return 0;
    }
}

bool PlistValue::asBool() const {
    switch (type_) {
    case Type::Boolean:
        return boolean_;
    case Type::Integer:
        return integer_ != 0;
    case Type::Real:
        return real_ != 0;
    default:
        return false;
    }
}

const PlistValue* PlistValue::find(const std::string& key) const {
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return &children_[i];
    return nullptr;
}

// For arrays. It adds no key, so on a dictionary it would put children_ out of step with keys_.
void PlistValue::append(PlistValue value) {
    children_.push_back(std::move(value));
}

void PlistValue::insert(const std::string& key, PlistValue value) {
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) {
            // A repeated key keeps its first position but takes the newest value.
            children_[i] = std::move(value);
            return;
        }
    }
    keys_.push_back(key);
    children_.push_back(std::move(value));
}

namespace {

std::string trimmed(const char* text) {
    if (!text) return {};
    const char* b = text;
    while (*b == ' ' || *b == '\t' || *b == '\n' || *b == '\r') ++b;
    const char* e = b + std::strlen(b);
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\n' || e[-1] == '\r')) --e;
    return std::string(b, e);
}

bool parseInteger(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would look
    // like a failure here.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The end test makes the number use up the whole text: "12" passes, "12px" and "1.5" fail.
    if (errno == ERANGE || end != text.c_str() + text.size()) return false;
    out = v;
    return true;
}

bool parseReal(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // Tests for leftover text, not for range: 1e999 becomes infinity, which asInteger() later
    // reads as 0.
    if (end != text.c_str() + text.size()) return false;
    out = v;
    return true;
}

// The element's text, which must not contain child elements.
bool plainText(const tinyxml2::XMLElement* e, std::string& out) {
    if (e->FirstChildElement()) return false;
    const char* t = e->GetText();
    out = t ? t : "";
    return true;
}

bool parseValue(const tinyxml2::XMLElement* e, int depth, PlistValue& out);

bool parseArray(const tinyxml2::XMLElement* e, int depth, PlistValue& out) {
    out = PlistValue::array();
    for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
        PlistValue child;
        if (!parseValue(c, depth + 1, child)) return false;
        out.append(std::move(child));
    }
    return true;
}

bool parseDictionary(const tinyxml2::XMLElement* e, int depth, PlistValue& out) {
    out = PlistValue::dictionary();
    for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
        if (std::strcmp(c->Name(), "key") != 0) return false;
        std::string key;
        if (!plainText(c, key)) return false;
        const tinyxml2::XMLElement* valueElement = c->NextSiblingElement();
        if (!valueElement) return false;
        PlistValue value;
        if (!parseValue(valueElement, depth + 1, value)) return false;
        out.insert(key, std::move(value));
        // Each round uses up a key and its value. For key a, integer 1, key b, this leaves c on
        // integer 1, and the loop's own step moves on to b.
        c = valueElement;
    }
    return true;
}

bool parseValue(const tinyxml2::XMLElement* e, int depth, PlistValue& out) {
    const char* name = e->Name();
    bool container = std::strcmp(name, "dict") == 0 || std::strcmp(name, "array") == 0;
    // Bounds the recursion. The top value has depth 1, so kMaxDepth nested containers pass and one
    // more fails; plain values are not limited.
    if (container && depth > PropertyList::kMaxDepth) return false;
    if (std::strcmp(name, "dict") == 0) return parseDictionary(e, depth, out);
    if (std::strcmp(name, "array") == 0) return parseArray(e, depth, out);
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        // Any child node counts here, so even text inside the tag fails.
        if (e->FirstChild()) return false;
        out = PlistValue::boolean(name[0] == 't');
        return true;
    }
    std::string text;
    if (!plainText(e, text)) return false;
    if (std::strcmp(name, "string") == 0) {
        out = PlistValue::string(std::move(text));
        return true;
    }
    if (std::strcmp(name, "date") == 0) {
        // Whitespace around a date is dropped, while string and data text is not trimmed; data is
        // not decoded either.
        out = PlistValue::string(trimmed(text.c_str()), PlistValue::Type::Date);
        return true;
    }
    if (std::strcmp(name, "data") == 0) {
        out = PlistValue::string(std::move(text), PlistValue::Type::Data);
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        int64_t v = 0;
        if (!parseInteger(trimmed(text.c_str()), v)) return false;
        out = PlistValue::integer(v);
        return true;
    }
    if (std::strcmp(name, "real") == 0) {
        double v = 0;
        if (!parseReal(trimmed(text.c_str()), v)) return false;
        out = PlistValue::real(v);
        return true;
    }
    return false;
}

} // namespace

std::optional<PlistValue> PropertyList::parse(const std::string& xml) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return std::nullopt;
    const tinyxml2::XMLElement* top = doc.RootElement();
    if (!top) return std::nullopt;
    // The plist wrapper is optional, but when present it must hold exactly one value.
    if (std::strcmp(top->Name(), "plist") == 0) {
        top = top->FirstChildElement();
        if (!top || top->NextSiblingElement()) return std::nullopt;
    }
    PlistValue value;
    if (!parseValue(top, 1, value)) return std::nullopt;
    return value;
}

std::optional<PlistValue> PropertyList::dictionaryFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buffer[16384];
    // The last read usually comes up short and sets the fail bit, yet gcount() still reports its
    // bytes, so they are appended before the loop tests the stream.
    while (in) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<size_t>(in.gcount()));
        // Tested after each chunk, so a huge file is given up at most one buffer past the cap.
        if (text.size() > kMaxFileBytes) return std::nullopt;
    }
    if (in.bad()) return std::nullopt;
    auto value = parse(text);
    if (!value || !value->isDictionary()) return std::nullopt;
    return value;
}

} // namespace eng
