/*
 * Keeps the process-wide VM pointer and host class reference, and converts text between Java's
 * UTF-16 and the game's UTF-8. The VM is stored first, because everything else reaches Java
 * through it. FindHostMethod then takes the thread's environment from Env, the class from
 * HostClass and last the method ID, stopping at the first one that is null.
 */
#include "host/jni/JniEnv.h"

#include <vector>

namespace jni {

namespace {
JavaVM* gVM = nullptr;
jclass gHostClass = nullptr;
constexpr const char* kHostClassName = "jp/co/brindlecor/marrowgate/Marrowgate";

// The lead byte tells the length and holds the top bits; each later byte holds six more. U+20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes UTF-8 into UTF-16; invalid bytes become U+FFFD.
std::vector<jchar> ToUtf16(const std::string& s) {
    std::vector<jchar> out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        // These defaults stand for a stray continuation byte or a lead of F8 and above: one
        // replacement character, one byte consumed, so the loop always advances.
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            // Tested before the loop reads on, so a sequence cut off by the end of the text never
            // indexes past it.
            bool ok = i + len <= s.size();
            // Strips the length marker from the lead byte: for three bytes the mask is 0x0F, so E2
            // gives 2.
            uint32_t v = c & (0xFF >> (len + 1));
            for (size_t k = 1; ok && k < len; ++k) {
                unsigned char n = s[i + k];
                if ((n & 0xC0) != 0x80) ok = false;
                v = (v << 6) | (n & 0x3F);
            }
            // The smallest value each length may encode, which rejects overlong forms. C0 80
            // decodes to 0, below 0x80, so it fails; only C0 is consumed and decoding resumes at
            // 80.
            static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && v >= kMin[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
            } else {
                cp = 0xFFFD;
                len = 1;
            }
        }
        // Above the BMP a character needs a surrogate pair: U+1F600 leaves 0xF600, giving D83D and
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(jchar(0xD800 + (cp >> 10)));
            out.push_back(jchar(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(jchar(cp));
        }
        i += len;
    }
    return out;
}

} // namespace

void SetJavaVM(JavaVM* vm) {
    gVM = vm;
}
JavaVM* GetJavaVM() {
    return gVM;
}

JNIEnv* Env() {
    if (!gVM) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = gVM->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (rc == JNI_EDETACHED) {
        if (gVM->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    } else if (rc != JNI_OK) {
        return nullptr;
    }
    return env;
}

// Does nothing once the class is held. A failed lookup leaves the global null, so HostClass tries
// again on its next call.
void CacheHostClass(JNIEnv* env) {
    if (gHostClass || !env) return;
    jclass local = env->FindClass(kHostClassName);
    if (!local) {
        env->ExceptionClear();
        return;
    }
    // A local reference ends with the native call and belongs to one thread; the global one can be
    // used later and from other threads.
    gHostClass = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
}

jclass HostClass() {
    if (!gHostClass) CacheHostClass(Env());
    return gHostClass;
}

void ClearException(JNIEnv* env) {
    if (env && env->ExceptionCheck()) env->ExceptionClear();
}

StaticMethod FindHostMethod(const char* name, const char* signature) {
    StaticMethod m;
    m.env = Env();
    if (!m.env) return m;
    m.cls = HostClass();
    if (!m.cls) return m;
    m.id = m.env->GetStaticMethodID(m.cls, name, signature);
    // A failed lookup leaves a Java exception pending, and further JNI calls must not be made
    // until it is cleared.
    if (!m.id) m.env->ExceptionClear();
    return m;
}

std::string ToUtf8(JNIEnv* env, jstring text) {
    if (!env || !text) return "";
    jsize n = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) return "";
    std::string out;
    for (jsize i = 0; i < n; ++i) {
        uint32_t cp = chars[i];
        // The bound on i + 1 comes first, so a high surrogate at the very end is treated as
        // unpaired and becomes U+FFFD below.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    env->ReleaseStringChars(text, chars);
    return out;
}

jstring NewString(JNIEnv* env, const char* utf8) {
    if (!env || !utf8) return nullptr;
    std::vector<jchar> units = ToUtf16(utf8);
    return env->NewString(units.data(), jsize(units.size()));
}

} // namespace jni
