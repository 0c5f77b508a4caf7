#include "title/TitleNodeBase.h"

bool TitleNodeBase::Init() {
    if (!eng::Layer::init()) return false;
    systemBatch = eng::SpriteBatchNode::create("system.png", 40);
    if (systemBatch) {
        AddUpdateNeedTexture(systemBatch->getTexture());
        addChild(systemBatch, 1);
    }
    return true;
}
