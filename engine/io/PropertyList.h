#pragma once
// XML property lists read into a small value tree: dictionaries, arrays, strings, integers, reals and
// booleans; dates and data are kept as their text. Files are untrusted (they come from downloads): a
// missing, oversized, malformed or too deeply nested file gives no value, never a crash.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class PlistValue {
public:
    enum class Type { String, Integer, Real, Boolean, Date, Data, Array, Dictionary };

    PlistValue() = default;
    static PlistValue string(std::string text, Type type = Type::String);
    static PlistValue integer(int64_t value);
    static PlistValue real(double value);
    static PlistValue boolean(bool value);
    static PlistValue array();
    static PlistValue dictionary();

    Type type() const { return type_; }
    bool isDictionary() const { return type_ == Type::Dictionary; }
    bool isArray() const { return type_ == Type::Array; }
    bool isString() const { return type_ == Type::String; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }
    bool isBoolean() const { return type_ == Type::Boolean; }

    // The text of a string, date or data value; empty for the other types.
    const std::string& asString() const { return text_; }
    // Numbers convert between integer and real; a boolean reads as 0 or 1.
    int64_t asInteger() const;
    int asInt() const { return static_cast<int>(asInteger()); }
    double asReal() const;
    bool asBool() const;

    // Arrays and dictionaries: the children in file order.
    size_t size() const { return children_.size(); }
    const PlistValue& at(size_t index) const { return children_.at(index); }
    const std::vector<PlistValue>& items() const { return children_; }
    // Dictionaries: the keys, parallel to items(); null when the key is absent.
    const std::vector<std::string>& keys() const { return keys_; }
    const PlistValue* find(const std::string& key) const;

    void append(PlistValue value);
    // A key given twice keeps its last value, as the usual readers do.
    void insert(const std::string& key, PlistValue value);

private:
    Type type_ = Type::String;
    std::string text_;
    int64_t integer_ = 0;
    double real_ = 0;
    bool boolean_ = false;
    std::vector<std::string> keys_;
    std::vector<PlistValue> children_;
};

class PropertyList {
public:
    static constexpr size_t kMaxFileBytes = 1u << 20;
    // Dictionaries and arrays nested deeper than this make the document unreadable.
    static constexpr int kMaxDepth = 64;

    // The top-level dictionary of the file; nothing when the file is missing, larger than
    // kMaxFileBytes, does not parse or does not hold a dictionary.
    static std::optional<PlistValue> dictionaryFromFile(const std::string& path);
    // The top-level value of a property list document; nothing when it does not parse.
    static std::optional<PlistValue> parse(const std::string& xml);
};

} // namespace eng
