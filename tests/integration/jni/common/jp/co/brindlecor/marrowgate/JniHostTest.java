package jp.co.brindlecor.marrowgate;

/**
 * Drives libgame.so inside this JVM: start-up and the launch scene's frames, host texts reaching the
 * game, effects through the host, tweets with live and stale handles, and a re-created GL context.
 * Arguments: the library's path, the assets directory, a directory to make this run's writable
 * directory in, "full" or "lite".
 */
public final class JniHostTest {
    private static int failures = 0;

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures++;
    }

    private static String field(String state, String name) {
        for (String part : state.split(" ")) if (part.startsWith(name + "=")) return part.substring(name.length() + 1);
        return "";
    }

    private static String state() { return NativeProbe.query("state"); }

    private static void frames(int n) {
        for (int i = 0; i < n; i++) MarrowgateRenderer.nativeRender();
    }

    public static void main(String[] args) throws java.io.IOException {
        System.load(args[0]);
        // A first launch every run, also when the test is repeated over the same writable directory.
        java.nio.file.Path base = java.nio.file.Paths.get(args[2]);
        java.nio.file.Files.createDirectories(base);
        String writable = java.nio.file.Files.createTempDirectory(base, "run-").toString();
        boolean lite = args.length > 3 && args[3].equals("lite");

        HostRecord.texts.put("langCode", "1");
        HostRecord.texts.put("AppID", "jp.co.brindlecor.marrowgate");
        HostRecord.texts.put("AppURLFormatGoogle", "https://play.example/store/apps/details?id=%s");
        HostRecord.texts.put("tweetFormat", "I escaped from Marrowgate! %s");
        HostRecord.texts.put("ButtonTitleTweet", "Tweet \u2605 \uD83D\uDEAA");
        HostRecord.internet = false;

        // One frame per draw callback, so frame counts below do not depend on how fast this runs.
        NativeProbe.query("steppedClock");
        MarrowgateRenderer.nativeSetDirectories(args[1], writable);
        MarrowgateRenderer.nativeInit(640, 960);
        String s = state();
        check(field(s, "apps").equals("1"), "start-up makes one GameApp: " + s);
        check(HostRecord.count("LocalizedString langCode -1") >= 1, "the settings asked the host for langCode");
        check(HostRecord.count("CopySaveDataToSDCard ") == 1, "the first save was handed to the host");

        if (lite) {
            check(NativeProbe.query("internet").equals("1"), "a host without IsInternetConnection counts as online");
        } else {
            check(NativeProbe.query("internet").equals("0"), "the host's internet answer reaches the game");
            HostRecord.internet = true;
            check(NativeProbe.query("internet").equals("1"), "and follows the host");
        }

        // The splash waits 0.5 s; then the loading picture, the preload and the scene change take one
        // frame each.
        frames(1);
        check(field(state(), "scene").equals("launch") && field(state(), "launchState").equals("0"),
              "the launch scene runs first: " + state());
        int waited = 1;
        while (!field(state(), "launchState").equals("1") && waited < 60) {
            frames(1);
            waited++;
        }
        check(waited >= 30 && waited <= 32, "the splash stays half a second: " + waited + " frames");
        frames(1);
        check(field(state(), "launchState").equals("2"), "the loading picture goes up");
        frames(1);
        check(field(state(), "launchState").equals("3"), "atlases and effects preloaded: " + state());
        frames(1);
        check(field(state(), "scene").equals("transition"),
              "the scene change is asked for and the fade to the title begins: " + state());
        frames(40);
        check(field(state(), "scene").equals("title"), "the title scene follows: " + state());

        check(NativeProbe.query("string ButtonTitleTweet").equals("Tweet \u2605 \uD83D\uDEAA"),
              "a localized text reaches the game whole");

        ActivityBase.NativeCallPlayEffectAsync("se00");
        check(HostRecord.count("PlayEffectAsync 0 se00.ogg") == 1, "an effect is played through the host as se00.ogg");

        String tweet = ActivityBase.NativeGetTweetText();
        check(tweet.equals("I escaped from Marrowgate! https://play.example/store/apps/details?id=jp.co.brindlecor.marrowgate"),
              "the tweet text: " + tweet);
        HostRecord.texts.put("tweetFormat", "%d%n%s%s");
        tweet = ActivityBase.NativeGetTweetText();
        check(tweet.equals("%d%nhttps://play.example/store/apps/details?id=jp.co.brindlecor.marrowgate%s"),
              "a stray conversion in a host text stays literal: " + tweet);

        NativeProbe.query("tweet hello");
        int handle = HostRecord.lastTweetHandle;
        check(handle > 0 && HostRecord.count("SendTweetText hello " + handle) == 1, "the tweet carries a small handle");
        ActivityBase.NativeSendTweetEnd(handle, 1);
        ActivityBase.NativeSendTweetEnd(handle + 77, 2);
        ActivityBase.NativeSendTweetEnd(0, 2);
        check(NativeProbe.query("tweetResults").equals("1"), "only the live handle reaches its layer");
        NativeProbe.query("dropLayer");
        ActivityBase.NativeSendTweetEnd(handle, 2);
        ActivityBase.NativeSendTweetEnd(0x7fffffff, 0);
        ActivityBase.NativeSendTweetEnd(-1, 0);
        check(NativeProbe.query("tweetResults").equals("1"), "a stale or unknown handle does nothing");

        AdActivity.NativeCallRotateAd();
        check(!AdActivity.NativeCallIsEnableGameFeat(), "GameFeat stays off on this platform");

        MarrowgateRenderer.nativeTouchesBegin(0, 320, 480);
        MarrowgateRenderer.nativeTouchesMove(new int[] {0}, new float[] {330}, new float[] {490});
        MarrowgateRenderer.nativeTouchesEnd(0, 330, 490);
        MarrowgateRenderer.nativeTouchesBegin(1, 10, 10);
        MarrowgateRenderer.nativeTouchesCancel(new int[] {1}, new float[] {10}, new float[] {10});
        MarrowgateRenderer.nativeOnAccelerometer(0f, 9.80665f, 0f, 1000000000L);
        frames(1);

        // Background, then a re-created GL context on return.
        MarrowgateRenderer.nativeOnPause();
        long framesBefore = Long.parseLong(field(state(), "frames"));
        frames(3);
        check(Long.parseLong(field(state(), "frames")) == framesBefore, "no frames run in the background");
        MarrowgateRenderer.nativeInit(640, 960);
        MarrowgateRenderer.nativeOnResume();
        frames(2);
        s = state();
        check(field(s, "apps").equals("1"), "a re-created context makes no second GameApp: " + s);
        check(field(s, "launchLayers").equals("1") && field(s, "scene").equals("title"), "and no launch scene");
        check(field(s, "reloads").equals("1"), "textures were reloaded once");

        check(MarrowgateRenderer.nativeKeyDown(4) && field(state(), "ended").equals("1"), "the back key quits");

        System.out.println(failures == 0 ? "all checks passed" : failures + " checks failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
