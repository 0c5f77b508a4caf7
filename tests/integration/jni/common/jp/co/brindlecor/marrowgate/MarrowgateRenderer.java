package jp.co.brindlecor.marrowgate;

/** The GL renderer's calls into the game. */
public class MarrowgateRenderer {
    public static native void nativeSetDirectories(String resources, String writable);
    public static native void nativeInit(int width, int height);
    public static native void nativeRender();
    public static native void nativeTouchesBegin(int id, float x, float y);
    public static native void nativeTouchesEnd(int id, float x, float y);
    public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);
    public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);
    public static native void nativeOnAccelerometer(float x, float y, float z, long timestamp);
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    public static native boolean nativeKeyDown(int keyCode);
}
