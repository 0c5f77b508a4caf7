/*
 * Gives a page its system.png sprite batch, registered for texture updates.
 */
#include "title/TitleNodeBase.h"

void TitleNodeBase::Init() {
    eng::Layer::init();
    systemBatch = eng::SpriteBatchNode::create("system.png", 40);
    AddUpdateNeedTexture(systemBatch->getTexture());
    addChild(systemBatch, 1);
}
