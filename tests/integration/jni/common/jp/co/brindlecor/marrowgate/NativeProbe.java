package jp.co.brindlecor.marrowgate;

/** Questions to the running game, answered as short texts. */
public class NativeProbe {
    public static native String query(String command);
}
