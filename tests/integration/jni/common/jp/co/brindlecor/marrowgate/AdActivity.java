package jp.co.brindlecor.marrowgate;

/** The ad activity's calls into the game. */
public class AdActivity {
    public static native boolean NativeCallIsEnableGameFeat();
    public static native void NativeCallRotateAd();
}
