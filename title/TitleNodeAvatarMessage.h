/*
 * Declares a box that consumes each touch event by returning true and acts only when the touch
 * ends; the delegate is a plain pointer, so it must outlive the box.
 */
#pragma once
// A message box over the avatar screens, closed by any tap (CloseScreen(0)).
#include "title/TitleNodeAvatarBase.h"
#include "title/TitleNodeAvatarDelegate.h"

class TitleNodeAvatarMessage : public TitleNodeAvatarBase {
public:
    static TitleNodeAvatarMessage* create(TitleNodeAvatarDelegate* delegate, const char* text);
    void Init() override;
    bool ToucheBegan(const eng::TouchSet&) override { return true; }
    bool ToucheMoved(const eng::TouchSet&) override { return true; }
    bool ToucheEnded(const eng::TouchSet& touches) override;
    // Ends in ToucheEnded with no touches, which works because that method ignores its argument.
    bool GoBack() override;
    const std::string& GetText() const { return text; }

protected:
    TitleNodeAvatarMessage() = default;

private:
    TitleNodeAvatarDelegate* delegate = nullptr;
    std::string text;
    eng::RefPtr<eng::LabelTTF> label;
};
