#pragma once
// The base of the game's full-screen layers: a colour layer with its own texture registrations, the
// back key that quits, the hooks the application and the host call, and the per-frame service tick.
#include "app/TextureUpdateWrapper.h"
#include "engine/scene/Scene.h"
#include <vector>

class TickedService;

class LayerBase : public eng::LayerColor, public TextureUpdateWrapper {
public:
    ~LayerBase() override;

    // A tweet view this layer opened has closed.
    virtual void SendTweetEnd(int result);
    // The app came back to the foreground while this layer was on screen.
    virtual void EnterForeground();
    virtual void keyBackClicked();
    virtual void keyMenuClicked();
    // The desktop's back key, which goes back a screen where the phone's quits: leaves this screen as
    // its own home or close button would. False when there is nowhere to go back to (the title), so the
    // desktop asks before it quits.
    virtual bool GoBack() { return false; }

    // Texture refresh, ad mediation, app-info download; the title and in-game layers call it first
    // thing each frame.
    void tick(float dt);

    void onBackKey() override { keyBackClicked(); }
    void onMenuKey() override { keyMenuClicked(); }

protected:
    LayerBase();

    TextureUpdateManager* textureUpdateManager = nullptr;
    // The services' managers ticked with the layer, in the order the services give.
    std::vector<TickedService*> tickedServices;
};
