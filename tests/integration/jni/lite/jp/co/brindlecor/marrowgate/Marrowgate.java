package jp.co.brindlecor.marrowgate;

/** A host activity for tests: records every call and answers from HostRecord's table. */
public class Marrowgate {
    public static String LocalizedString(String key, int lang) {
        HostRecord.record("LocalizedString " + key + " " + lang);
        return HostRecord.texts.get(key);
    }
    public static void ShowSendTweetView() { HostRecord.record("ShowSendTweetView"); }
    public static void SendTweetText(String text, int handle) {
        HostRecord.record("SendTweetText " + text + " " + handle);
        HostRecord.lastTweetHandle = handle;
    }
    public static void ShowPostFacebookView() { HostRecord.record("ShowPostFacebookView"); }
    public static void showAdBanner() { HostRecord.record("showAdBanner"); }
    public static void hideAdBanner() { HostRecord.record("hideAdBanner"); }
    public static void SelectViewAd(String name) { HostRecord.record("SelectViewAd " + name); }
    public static void ShowPopupAdView(int type) { HostRecord.record("ShowPopupAdView " + type); }
    public static void ShowGameFeatAdView() { HostRecord.record("ShowGameFeatAdView"); }
    public static void ShowIMobileIconAdView(boolean show, String spot, int x, int y, int count) {
        HostRecord.record("ShowIMobileIconAdView " + show + " " + spot + " " + x + " " + y + " " + count);
    }
    public static void ShowHideIMobileIconAdView(boolean show) { HostRecord.record("ShowHideIMobileIconAdView " + show); }
    public static boolean IsSoundPlayEnable() {
        HostRecord.record("IsSoundPlayEnable");
        return HostRecord.sound;
    }
    // This host offers no internet check.
    public static boolean IsInstalledApp(String name) {
        HostRecord.record("IsInstalledApp " + name);
        return false;
    }
    public static void moreGames(int page) { HostRecord.record("moreGames " + page); }
    public static void OpenURL(String url) { HostRecord.record("OpenURL " + url); }
    public static String GetCachesPath() {
        HostRecord.record("GetCachesPath");
        return HostRecord.texts.get("@caches");
    }
    public static void ShowMyAppWebView() { HostRecord.record("ShowMyAppWebView"); }
    public static void PlayEffectAsync(int loop, String file) { HostRecord.record("PlayEffectAsync " + loop + " " + file); }
    public static void PlayBackgroundMusicAsync(String file) { HostRecord.record("PlayBackgroundMusicAsync " + file); }
    public static void LoadAndPauseBackgroundMusicAsync(String file) {
        HostRecord.record("LoadAndPauseBackgroundMusicAsync " + file);
    }
    public static void CopySaveDataToSDCard(String path, String name) {
        HostRecord.record("CopySaveDataToSDCard " + path + " " + name);
    }
    public static boolean CopySaveDataFromSDCard(String path, String name) {
        HostRecord.record("CopySaveDataFromSDCard " + path + " " + name);
        return false;
    }
}
