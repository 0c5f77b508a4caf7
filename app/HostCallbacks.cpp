/*
 * Takes calls from the host: the tweet text is built from localized strings, while the others go
 * to the current application or to a layer looked up by handle, and are dropped or answered with
 * false when that target is absent.
 */
#include "app/HostCallbacks.h"

#include "app/AdRotation.h"
#include "app/GameAppBase.h"
#include "app/LayerBase.h"
#include "app/NativeBridge.h"
#include "app/TextFormat.h"
#include "app/TweetHandleTable.h"

std::string HostGetTweetText() {
    std::string link, format;
    NativeGetMyAppURL(link);
    NativeLocalizedString("tweetFormat", format, -1);
    return FormatTextWithString(format, link);
}

void HostCallPlayEffectAsync(const char* name) {
    if (GameAppBase* app = GameAppBase::current()) app->PlayEffectAsync(name, false);
}

void HostSendTweetEnd(int handle, int result) {
    // Handle 0 is what NativeSendTweetText sends when it was given no layer, so nobody waits for
    // the result.
    if (handle == 0) return;
    if (LayerBase* layer = TweetHandleTable::instance().Find(handle)) layer->SendTweetEnd(result);
}

bool HostCallIsEnableGameFeat() {
    GameAppBase* app = GameAppBase::current();
    return app && app->IsEnableGameFeat();
}

void HostCallRotateAd() {
    if (GameAppBase* app = GameAppBase::current())
        if (AdRotation* ads = app->GetAdRotation()) ads->RotateAd();
}
