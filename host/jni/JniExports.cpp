// The library's entry points: loading, the host's five callbacks and the renderer's calls.
#include "app/HostCallbacks.h"
#include "engine/core/Director.h"
#include "host/jni/GameRuntime.h"
#include "host/jni/JniEnv.h"
#include <vector>

namespace {

// Metres per second squared in one g; the accelerometer entry divides by it.
constexpr double kStandardGravity = 9.80665;
// Android's key codes for the two keys the game handles itself.
constexpr jint kKeyBack = 4, kKeyMenu = 82;

// Joins three parallel arrays into one list of touch ID and design-space position. A null array
// gives an empty list, and arrays of unequal length are cut to the shortest, so an ID is never
// paired with a missing coordinate.
std::vector<std::pair<int, eng::Vec2>> TouchList(JNIEnv* env, jintArray ids, jfloatArray xs, jfloatArray ys) {
    std::vector<std::pair<int, eng::Vec2>> out;
    if (!ids || !xs || !ys) return out;
    jsize n = std::min({env->GetArrayLength(ids), env->GetArrayLength(xs), env->GetArrayLength(ys)});
    std::vector<jint> id(n);
    std::vector<jfloat> x(n), y(n);
    // The region calls copy into the vectors' own memory, so there are no pinned array elements to
    // release afterwards.
    env->GetIntArrayRegion(ids, 0, n, id.data());
    env->GetFloatArrayRegion(xs, 0, n, x.data());
    env->GetFloatArrayRegion(ys, 0, n, y.data());
    for (jsize i = 0; i < n; ++i) out.emplace_back(id[i], GameRuntime::instance().ToDesign(x[i], y[i]));
    return out;
}

// Begin and end events arrive one finger at a time, while the Director takes lists; this wraps the
// single touch after the same conversion that TouchList applies.
std::vector<std::pair<int, eng::Vec2>> OneTouch(jint id, jfloat x, jfloat y) {
    return {{id, GameRuntime::instance().ToDesign(x, y)}};
}

} // namespace

extern "C" {

// Runs on the thread that loads the library, where the class loader that knows the host class is
// at hand. The VM must be stored first, since Env answers null without it and the class would then
// not be cached. The returned value tells the VM which JNI version the library expects, the same
// one Env asks for.
JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    jni::SetJavaVM(vm);
    jni::CacheHostClass(jni::Env());
    return JNI_VERSION_1_4;
}

// ---- host callbacks ----

JNIEXPORT jstring JNICALL Java_jp_co_brindlecor_marrowgate_ActivityBase_NativeGetTweetText(JNIEnv* env,
                                                                                           jobject) {
    return jni::NewString(env, HostGetTweetText().c_str());
}

JNIEXPORT void JNICALL Java_jp_co_brindlecor_marrowgate_ActivityBase_NativeCallPlayEffectAsync(JNIEnv* env,
                                                                                               jobject,
                                                                                               jstring name) {
    // Stops here because ToUtf8 turns a null string into an empty one, which would go on as a
    // request for an effect without a name.
    if (!name) return;
    // Held in a local so that the pointer passed on the next line stays valid for the whole call.
    std::string effect = jni::ToUtf8(env, name);
    HostCallPlayEffectAsync(effect.c_str());
}

JNIEXPORT void JNICALL Java_jp_co_brindlecor_marrowgate_ActivityBase_NativeSendTweetEnd(JNIEnv*, jobject,
                                                                                        jint handle,
                                                                                        jint result) {
    HostSendTweetEnd(handle, result);
}

JNIEXPORT jboolean JNICALL Java_jp_co_brindlecor_marrowgate_AdActivity_NativeCallIsEnableGameFeat(JNIEnv*,
                                                                                                  jobject) {
    // Maps the answer to the two values JNI defines for a boolean.
    return HostCallIsEnableGameFeat() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_jp_co_brindlecor_marrowgate_AdActivity_NativeCallRotateAd(JNIEnv*, jobject) {
    HostCallRotateAd();
}

// ---- the renderer ----

JNIEXPORT void JNICALL Java_jp_co_brindlecor_marrowgate_MarrowgateRenderer_nativeSetDirectories(
    JNIEnv* env, jclass, jstring resources, jstring writable) {
    // A null path arrives at the runtime as an empty string, because ToUtf8 does not tell the two
    // apart.
    GameRuntime::instance().SetDirectories(jni::ToUtf8(env, resources), jni::ToUtf8(env, writable));
}

// May come more than once in one process, since Android can discard the GL context; the runtime
// decides whether to start the game or only reload.
JNIEXPORT void JNICALL Java_jp_co_brindlecor_marrowgate_MarrowgateRenderer_nativeInit(JNIEnv*, jclass,
                                                                                      jint width,
                                                                                      jint height) {
    GameRuntime::instance().InitRenderer(width, height);
}

JNIEXPORT void JNICALL Java_jp_co_brindlecor_marrowgate_MarrowgateRenderer_nativeRender(JNIEnv*, jclass) {
    GameRuntime::instance().DrawFrame();
}

// Touches go straight to the Director; the runtime is asked only to convert surface pixels to
// design points.
JNIEXPORT void JNICALL Java_jp_co_brindlecor_marrowgate_MarrowgateRenderer_nativeTouchesBegin(JNIEnv*, jclass,
                                                                                              jint id,
                                                                                              jfloat x,
                                                                                              jfloat y) {
    eng::Director::instance().handleTouchesBegin(OneTouch(id, x, y));
}

JNIEXPORT void JNICALL Java_jp_co_brindlecor_marrowgate_MarrowgateRenderer_nativeTouchesEnd(JNIEnv*, jclass,
                                                                                            jint id, jfloat x,
                                                                                            jfloat y) {
    eng::Director::instance().handleTouchesEnd(OneTouch(id, x, y));
}

// Several fingers can move in one event, so moves and cancels come as parallel arrays, and the
// Director gets them in a single call.
JNIEXPORT void JNICALL Java_jp_co_brindlecor_marrowgate_MarrowgateRenderer_nativeTouchesMove(
    JNIEnv* env, jclass, jintArray ids, jfloatArray xs, jfloatArray ys) {
    eng::Director::instance().handleTouchesMove(TouchList(env, ids, xs, ys));
}

JNIEXPORT void JNICALL Java_jp_co_brindlecor_marrowgate_MarrowgateRenderer_nativeTouchesCancel(
    JNIEnv* env, jclass, jintArray ids, jfloatArray xs, jfloatArray ys) {
    eng::Director::instance().handleTouchesCancel(TouchList(env, ids, xs, ys));
}

// Android reports the force that holds the phone up, in m/s^2; the game takes gravity's direction in g.
JNIEXPORT void JNICALL Java_jp_co_brindlecor_marrowgate_MarrowgateRenderer_nativeOnAccelerometer(
    JNIEnv*, jclass, jfloat x, jfloat y, jfloat z, jlong timestamp) {
    eng::Acceleration sample;
    // The sign flips because the supporting force points opposite to gravity. A phone lying face
    // up reports z near +9.80665, which becomes -1: gravity points into the screen.
    sample.x = -x / kStandardGravity;
    sample.y = -y / kStandardGravity;
    sample.z = -z / kStandardGravity;
    // Nanoseconds to seconds: 1500000000 becomes 1.5.
    sample.timestamp = double(timestamp) / 1e9;
    eng::Director::instance().handleAcceleration(sample);
}

JNIEXPORT void JNICALL Java_jp_co_brindlecor_marrowgate_MarrowgateRenderer_nativeOnPause(JNIEnv*, jclass) {
    GameRuntime::instance().Pause();
}

JNIEXPORT void JNICALL Java_jp_co_brindlecor_marrowgate_MarrowgateRenderer_nativeOnResume(JNIEnv*, jclass) {
    GameRuntime::instance().Resume();
}

// The result tells the host whether the game took the key. Back and menu are reported as taken
// whatever the Director does with them; other keys, such as volume, answer false.
JNIEXPORT jboolean JNICALL Java_jp_co_brindlecor_marrowgate_MarrowgateRenderer_nativeKeyDown(JNIEnv*, jclass,
                                                                                             jint keyCode) {
    if (keyCode == kKeyBack) {
        eng::Director::instance().handleBackKey();
        return JNI_TRUE;
    }
    if (keyCode == kKeyMenu) {
        eng::Director::instance().handleMenuKey();
        return JNI_TRUE;
    }
    return JNI_FALSE;
}

} // extern "C"
