// The property-list reader on untrusted documents (downloaded ad settings and app lists).
#include "engine/io/PropertyList.h"

#include <string>

namespace {

// Walks the whole tree, touching every accessor.
size_t Walk(const eng::PlistValue& value, int depth) {
    size_t count = 1;
    value.asInteger();
    value.asReal();
    value.asBool();
    value.asString().size();
    for (size_t i = 0; i < value.keys().size(); ++i) value.find(value.keys()[i]);
    for (const auto& child : value.items()) count += Walk(child, depth + 1);
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    if (auto value = eng::PropertyList::parse(xml)) Walk(*value, 0);
    return 0;
}
