package jp.co.brindlecor.marrowgate;

/** The activity's calls into the game. */
public class ActivityBase {
    public static native String NativeGetTweetText();
    public static native void NativeCallPlayEffectAsync(String name);
    public static native void NativeSendTweetEnd(int handle, int result);
}
