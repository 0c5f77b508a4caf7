#pragma once
// The host's localized texts: one table per language from "key = value" lines ("#" starts a comment
// line; "\n", "\t" and "\\" in a value are a line break, a tab and a backslash). A table is chosen by its own
// "langCode" text.
#include <map>
#include <optional>
#include <string>

class LocalizedStrings {
public:
    // Reads <dir>/<name>.txt as the table of that language name ("en", "ja"). False when unreadable.
    bool LoadFile(const std::string& path, const std::string& language);
    bool LoadText(const std::string& text, const std::string& language);

    void SetHostLanguage(const std::string& language) { hostLanguage_ = language; }
    const std::string& HostLanguage() const { return hostLanguage_; }

    // lang -1: the host's language; otherwise the table whose "langCode" is lang (the host's when none).
    std::optional<std::string> Lookup(const std::string& key, int lang) const;
    bool HasLanguage(const std::string& language) const { return tables_.count(language) != 0; }

private:
    const std::map<std::string, std::string>* TableFor(int lang) const;
    std::map<std::string, std::map<std::string, std::string>> tables_;
    std::string hostLanguage_ = "en";
};
