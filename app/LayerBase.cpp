#include "app/LayerBase.h"

#include "ads/AdMediationManager.h"
#include "ads/CAppInfoDownloadManager.h"
#include "app/GameAppBase.h"
#include "app/TextureUpdateManager.h"
#include "app/TweetHandleTable.h"
#include "engine/core/Director.h"

LayerBase::LayerBase() {
    setKeypadEnabled(true);
    if (GameAppBase* services = GameAppBase::current()) {
        textureUpdateManager = services->GetTextureUpdateManager();
        appInfoDownloadManager = services->GetAppInfoDownloadManager();
        adMediationManager = services->GetAdMediationManager();
    }
}

LayerBase::~LayerBase() {
    TweetHandleTable::instance().Forget(this);
}

void LayerBase::SendTweetEnd(int) {}
void LayerBase::EnterForeground() {}
void LayerBase::keyBackClicked() {
    eng::Director::instance().end();
}
void LayerBase::keyMenuClicked() {}

void LayerBase::tick(float dt) {
    if (textureUpdateManager) textureUpdateManager->tick(dt);
    if (adMediationManager) adMediationManager->tick(dt);
    if (appInfoDownloadManager) appInfoDownloadManager->tick(dt);
}
