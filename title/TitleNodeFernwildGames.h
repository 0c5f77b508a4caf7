#pragma once
// The page of the maker's games site: three buttons that open a category of the site in the host's
// confirmation pop-up. A button lights while pressed and opens only when released over it.
#include "app/SpriteUnRetina.h"
#include "title/TitleNodeBase.h"

#include <array>
#include <string>

class TitleNodeFernwildGames : public TitleNodeBase {
public:
    static constexpr int kButtons = 3;
    static constexpr float kButtonMargin = 16;

    static TitleNodeFernwildGames* create();

    void Init() override;
    bool ToucheBegan(const eng::TouchSet& touches) override;
    bool ToucheEnded(const eng::TouchSet& touches) override;
    void ScrollStart() override;
    void TouchCancel() override { ScrollStart(); }

    // The site page of a button (0..2).
    static std::string CategoryURL(int button);
    int GetPressedButton() const { return pressedButton; }
    SpriteUnRetina* GetButton(int i) const { return buttons[static_cast<size_t>(i)]; }

protected:
    TitleNodeFernwildGames() = default;

private:
    // Button index 0..2 whose enlarged rectangle holds the GL point, -1 for none.
    int ButtonAt(const eng::Vec2& glPoint) const;
    void Release();

    eng::RefPtr<eng::SpriteBatchNode> dotBatch;
    std::array<SpriteUnRetina*, kButtons> buttons{}; // owned by the batch
    int pressedButton = -1;
};
