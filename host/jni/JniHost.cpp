/*
 * Carries the game's requests to static methods of the host activity. Each call looks its method
 * up by name and signature, wraps text arguments in LocalString, makes the call and clears any
 * Java exception before returning to the game. Calls with an answer also choose a default for a
 * missing method or an exception, and that default differs from call to call. Looking up per call
 * also gives each call the environment of the thread it runs on.
 */
#include "host/jni/JniHost.h"

#include "host/jni/JniEnv.h"

namespace {

// A local Java string that deletes itself.
class LocalString {
public:
    // Null text makes s_ null, and Java then receives null rather than an empty string.
    LocalString(JNIEnv* env, const char* utf8) : env_(env), s_(jni::NewString(env, utf8)) {}
    LocalString(JNIEnv* env, const std::string& utf8) : LocalString(env, utf8.c_str()) {}
    // Local references are otherwise freed only when control returns to Java, so a long native
    // call or an attached native thread would pile them up.
    ~LocalString() {
        if (s_) env_->DeleteLocalRef(s_);
    }
    // A copy would delete the same reference a second time.
    LocalString(const LocalString&) = delete;
    LocalString& operator=(const LocalString&) = delete;
    jstring get() const { return s_; }

private:
    JNIEnv* env_;
    jstring s_;
};

// Serves methods without arguments or result. The exception is cleared straight after the call
// because a pending one would make the next JNI call invalid.
void CallVoid(const char* name) {
    if (auto m = jni::FindHostMethod(name, "()V")) {
        m.env->CallStaticVoidMethod(m.cls, m.id);
        jni::ClearException(m.env);
    }
}

void CallVoidString(const char* name, const std::string& arg) {
    if (auto m = jni::FindHostMethod(name, "(Ljava/lang/String;)V")) {
        // Declared inside the branch so that the Java string outlives the call and is deleted on
        // leaving it.
        LocalString s(m.env, arg);
        m.env->CallStaticVoidMethod(m.cls, m.id, s.get());
        jni::ClearException(m.env);
    }
}

// The fallback covers both a missing method and one that throws. The exception check comes before
// r is used, since the value returned by a throwing call means nothing.
bool CallBool(const char* name, bool fallback) {
    auto m = jni::FindHostMethod(name, "()Z");
    if (!m) return fallback;
    jboolean r = m.env->CallStaticBooleanMethod(m.cls, m.id);
    if (m.env->ExceptionCheck()) {
        m.env->ExceptionClear();
        return fallback;
    }
    return r != JNI_FALSE;
}

// A returned Java string, or nothing (missing method, null answer, exception).
std::optional<std::string> TakeString(JNIEnv* env, jobject result) {
    // Has to come first: after an exception the result is not usable, and ToUtf8 must not call JNI
    // with one pending.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return std::nullopt;
    }
    if (!result) return std::nullopt;
    std::string out = jni::ToUtf8(env, static_cast<jstring>(result));
    // Takes over the caller's local reference; it must not be used after this function.
    env->DeleteLocalRef(result);
    return out;
}

} // namespace

std::optional<std::string> JniHost::LocalizedString(const std::string& key, int lang) {
    auto m = jni::FindHostMethod("LocalizedString", "(Ljava/lang/String;I)Ljava/lang/String;");
    if (!m) return std::nullopt;
    // A named local, so the key's reference stays valid through the call. An empty text from Java
    // still counts as an answer; only the failures handled in TakeString and a missing method give
    // nothing.
    LocalString k(m.env, key);
    return TakeString(m.env, m.env->CallStaticObjectMethod(m.cls, m.id, k.get(), jint(lang)));
}

void JniHost::ShowSendTweetView() {
    CallVoid("ShowSendTweetView");
}

// The handle goes out beside the text as a plain int, so no native pointer crosses into Java.
void JniHost::SendTweetText(const char* text, int handle) {
    if (auto m = jni::FindHostMethod("SendTweetText", "(Ljava/lang/String;I)V")) {
        LocalString s(m.env, text);
        m.env->CallStaticVoidMethod(m.cls, m.id, s.get(), jint(handle));
        jni::ClearException(m.env);
    }
}

void JniHost::ShowPostFacebookView() {
    CallVoid("ShowPostFacebookView");
}
void JniHost::ShowAdBanner() {
    // Java names are matched exactly, case included: this method, hideAdBanner and moreGames start
    // in lower case, unlike the others here.
    CallVoid("showAdBanner");
}
void JniHost::HideAdBanner() {
    CallVoid("hideAdBanner");
}
void JniHost::SelectViewAd(const std::string& name) {
    CallVoidString("SelectViewAd", name);
}

void JniHost::ShowPopupAdView(int type) {
    // The signature must match the Java declaration exactly; otherwise the lookup fails and the
    // request is dropped without an error.
    if (auto m = jni::FindHostMethod("ShowPopupAdView", "(I)V")) {
        m.env->CallStaticVoidMethod(m.cls, m.id, jint(type));
        jni::ClearException(m.env);
    }
}

void JniHost::ShowGameFeatAdView() {
    CallVoid("ShowGameFeatAdView");
}

void JniHost::ShowIMobileIconAdView(bool show, const std::string& spotId, int x, int y, int count) {
    if (auto m = jni::FindHostMethod("ShowIMobileIconAdView", "(ZLjava/lang/String;III)V")) {
        LocalString s(m.env, spotId);
        // Arguments pass through a variadic call that checks no types, so their order and casts
        // must follow the signature: Z, String, then three I.
        m.env->CallStaticVoidMethod(m.cls, m.id, jboolean(show), s.get(), jint(x), jint(y), jint(count));
        jni::ClearException(m.env);
    }
}

void JniHost::ShowHideIMobileIconAdView(bool show) {
    if (auto m = jni::FindHostMethod("ShowHideIMobileIconAdView", "(Z)V")) {
        m.env->CallStaticVoidMethod(m.cls, m.id, jboolean(show));
        jni::ClearException(m.env);
    }
}

// A host that cannot answer counts as allowing sound; the connection query below likewise assumes
// a connection.
bool JniHost::IsSoundPlayEnable() {
    return CallBool("IsSoundPlayEnable", true);
}
bool JniHost::IsInternetConnection() {
    return CallBool("IsInternetConnection", true);
}

// Answers true when the host lacks the method or throws, so false means that Java really said the
// package is absent.
bool JniHost::IsInstalledApp(const char* package) {
    auto m = jni::FindHostMethod("IsInstalledApp", "(Ljava/lang/String;)Z");
    if (!m) return true;
    LocalString s(m.env, package);
    jboolean r = m.env->CallStaticBooleanMethod(m.cls, m.id, s.get());
    if (m.env->ExceptionCheck()) {
        m.env->ExceptionClear();
        return true;
    }
    return r != JNI_FALSE;
}

void JniHost::MoreGames(int page) {
    if (auto m = jni::FindHostMethod("moreGames", "(I)V")) {
        m.env->CallStaticVoidMethod(m.cls, m.id, jint(page));
        jni::ClearException(m.env);
    }
}

void JniHost::OpenURL(const std::string& url) {
    CallVoidString("OpenURL", url);
}

std::optional<std::string> JniHost::GetCachesPath() {
    auto m = jni::FindHostMethod("GetCachesPath", "()Ljava/lang/String;");
    if (!m) return std::nullopt;
    return TakeString(m.env, m.env->CallStaticObjectMethod(m.cls, m.id));
}

void JniHost::ShowMyAppWebView() {
    CallVoid("ShowMyAppWebView");
}

void JniHost::PlayEffectAsync(int loop, const std::string& file) {
    if (auto m = jni::FindHostMethod("PlayEffectAsync", "(ILjava/lang/String;)V")) {
        LocalString s(m.env, file);
        m.env->CallStaticVoidMethod(m.cls, m.id, jint(loop), s.get());
        jni::ClearException(m.env);
    }
}

void JniHost::PlayBackgroundMusicAsync(const std::string& file) {
    CallVoidString("PlayBackgroundMusicAsync", file);
}
void JniHost::LoadAndPauseBackgroundMusicAsync(const std::string& file) {
    CallVoidString("LoadAndPauseBackgroundMusicAsync", file);
}

void JniHost::CopySaveDataToSDCard(const std::string& path, const std::string& fileName) {
    if (auto m = jni::FindHostMethod("CopySaveDataToSDCard", "(Ljava/lang/String;Ljava/lang/String;)V")) {
        // Two separate references, each deleted when the branch ends.
        LocalString p(m.env, path), n(m.env, fileName);
        m.env->CallStaticVoidMethod(m.cls, m.id, p.get(), n.get());
        jni::ClearException(m.env);
    }
}

// Unlike the other yes-or-no queries, this one defaults to false, so a copy that could not be
// attempted or that threw is never reported as done.
bool JniHost::CopySaveDataFromSDCard(const std::string& path, const std::string& fileName) {
    auto m = jni::FindHostMethod("CopySaveDataFromSDCard", "(Ljava/lang/String;Ljava/lang/String;)Z");
    if (!m) return false;
    LocalString p(m.env, path), n(m.env, fileName);
    jboolean r = m.env->CallStaticBooleanMethod(m.cls, m.id, p.get(), n.get());
    if (m.env->ExceptionCheck()) {
        m.env->ExceptionClear();
        return false;
    }
    return r != JNI_FALSE;
}
