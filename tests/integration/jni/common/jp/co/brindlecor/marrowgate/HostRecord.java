package jp.co.brindlecor.marrowgate;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/** What the test host was asked, and the table it answers from. */
public final class HostRecord {
    public static final List<String> calls = new ArrayList<>();
    public static final Map<String, String> texts = new HashMap<>();
    public static boolean internet = false;
    public static boolean sound = true;
    public static int lastTweetHandle = 0;

    private HostRecord() {}

    public static synchronized void record(String call) {
        calls.add(call);
    }

    public static synchronized int count(String prefix) {
        int n = 0;
        for (String c : calls) if (c.startsWith(prefix)) n++;
        return n;
    }
}
