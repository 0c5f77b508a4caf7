#pragma once
// For the libraries the game opens at first use (dlopen) instead of linking: one function of an opened
// library into a typed pointer.
#include <dlfcn.h>

namespace eng {

// False when the library lacks the symbol; out is then null.
template <typename Fn> bool ResolveSymbol(void* handle, const char* symbol, Fn& out) {
    out = reinterpret_cast<Fn>(dlsym(handle, symbol));
    return out != nullptr;
}

} // namespace eng
