#pragma once
// The Java VM the library was loaded into, and the small conversions every JNI call needs. Strings
// cross as UTF-16 both ways, so texts outside the Basic Multilingual Plane and zero bytes survive
// (the JNI "modified UTF-8" functions would mangle them).
#include <jni.h>
#include <optional>
#include <string>

namespace jni {

void SetJavaVM(JavaVM* vm);
JavaVM* GetJavaVM();
// The calling thread's environment, attaching the thread when needed; null without a VM.
JNIEnv* Env();

// The host activity class "jp/co/brindlecor/marrowgate/Marrowgate" (a global reference), or null.
jclass HostClass();
// Remembers the host class while the loading class loader is at hand (JNI_OnLoad).
void CacheHostClass(JNIEnv* env);

std::string ToUtf8(JNIEnv* env, jstring text);
// A new local Java string of the UTF-8 text; null text gives a null string.
jstring NewString(JNIEnv* env, const char* utf8);

// A static method of the host class. Failing lookups clear their exception and answer nothing.
struct StaticMethod {
    JNIEnv* env = nullptr;
    jclass cls = nullptr;
    jmethodID id = nullptr;
    explicit operator bool() const { return id != nullptr; }
};
StaticMethod FindHostMethod(const char* name, const char* signature);
// Clears an exception the host threw, so it never crosses into the game.
void ClearException(JNIEnv* env);

} // namespace jni
