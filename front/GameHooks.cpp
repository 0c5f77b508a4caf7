/*
 * Keeps the current GameHooks set and implements the registry of named conditions. Until
 * InstallGameHooks runs, and again after ResetGameHooks, the set is the one from MakeDemoHooks.
 * Installing or resetting replaces the whole object, so a reference from CurrentGameHooks must not
 * be kept across either.
 */
#include "front/GameHooks.h"

#include "front/DemoHooks.h"

#include <memory>

namespace front {

void ConditionRegistry::add(const std::string& name, int arity, ConditionCheck check) {
    entries_[name] = Entry{arity, std::move(check)};
}

void ConditionRegistry::remove(const std::string& name) {
    entries_.erase(name);
}

bool ConditionRegistry::arity(const std::string& name, int& out) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) return false;
    out = it->second.arity;
    return true;
}

bool ConditionRegistry::evaluate(const std::string& name, const ConditionArgs& args,
                                 std::string& found) const {
    auto it = entries_.find(name);
    if (it == entries_.end() || !it->second.check) {
        found = "no condition \"" + name + "\" (the game has not registered it)";
        return false;
    }
    // A check that sets nothing then leaves no stale text.
    found.clear();
    return it->second.check(args, found);
}

std::vector<std::string> ConditionRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : entries_) out.push_back(name);
    return out;
}

namespace {
struct HookState {
    std::unique_ptr<GameHooks> hooks;
    bool installed = false;
};

HookState& state() {
    static HookState s;
    // Made on first use. MakeDemoHooks must not ask for the current hooks: the pointer is still
    // null then, so it would come back here without end.
    if (!s.hooks) s.hooks = std::make_unique<GameHooks>(MakeDemoHooks());
    return s;
}
} // namespace

void InstallGameHooks(GameHooks hooks) {
    state().hooks = std::make_unique<GameHooks>(std::move(hooks));
    state().installed = true;
}

GameHooks& CurrentGameHooks() {
    return *state().hooks;
}

bool GameHooksInstalled() {
    return state().installed;
}

void ResetGameHooks() {
    state().hooks = std::make_unique<GameHooks>(MakeDemoHooks());
    state().installed = false;
}

} // namespace front
