/*
 * Gives full-screen layers their default answers to keys and host events, and lets tick drive the
 * texture manager and the services that the constructor fetched from the application.
 */
#include "app/LayerBase.h"

#include "app/GameAppBase.h"
#include "app/TextureUpdateManager.h"
#include "app/TickedService.h"
#include "app/TweetHandleTable.h"
#include "engine/core/Director.h"

LayerBase::LayerBase() {
    setKeypadEnabled(true);
    if (GameAppBase* services = GameAppBase::current()) {
        // Without an application both members keep their empty defaults, and tick then has nothing
        // to do.
        textureUpdateManager = services->GetTextureUpdateManager();
        tickedServices = services->GetTickedServices();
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
    for (TickedService* service : tickedServices) service->tick(dt);
}
