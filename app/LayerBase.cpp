#include "app/LayerBase.h"

#include "ads/AdMediationManager.h"
#include "ads/CAppInfoDownloadManager.h"
#include "app/GameAppBase.h"
#include "app/TextureUpdateManager.h"
#include "app/TweetHandleTable.h"
#include "engine/core/Director.h"

LayerBase::LayerBase() {
    setKeypadEnabled(true);
    if (app_) {
        textureUpdateManager_ = app_->GetTextureUpdateManager();
        appInfoDownloadManager_ = app_->GetAppInfoDownloadManager();
        adMediationManager_ = app_->GetAdMediationManager();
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
    if (textureUpdateManager_) textureUpdateManager_->tick(dt);
    if (adMediationManager_) adMediationManager_->tick(dt);
    if (appInfoDownloadManager_) appInfoDownloadManager_->tick(dt);
}
