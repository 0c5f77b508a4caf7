/*
 * Hands out numbers for layers and turns them back into layers when the host replies. The map
 * holds plain pointers and owns nothing, so Forget has to run before a layer's memory goes;
 * LayerBase's destructor sees to that.
 */
#include "app/TweetHandleTable.h"

TweetHandleTable& TweetHandleTable::instance() {
    static TweetHandleTable table;
    return table;
}

int TweetHandleTable::HandleFor(LayerBase* layer) {
    for (const auto& [handle, live] : layers_)
        if (live == layer) return handle;
    int handle = next_++;
    if (next_ <= 0) next_ = 1; // after ~2^31 tweets; harmless
    layers_[handle] = layer;
    return handle;
}

LayerBase* TweetHandleTable::Find(int handle) const {
    auto it = layers_.find(handle);
    return it == layers_.end() ? nullptr : it->second;
}

void TweetHandleTable::Forget(LayerBase* layer) {
    for (auto it = layers_.begin(); it != layers_.end();) {
        if (it->second == layer)
            it = layers_.erase(it);
        else
            ++it;
    }
}
