#pragma once
// Layers waiting for a tweet view to close, by small integer handle. The host only ever sees the
// handle; a handle that is unknown, or whose layer has gone, finds nothing. Handles are never reused.
#include <cstddef>
#include <map>

class LayerBase;

class TweetHandleTable {
public:
    static TweetHandleTable& instance();

    // The layer's handle (above 0), the same one while the layer lives.
    int HandleFor(LayerBase* layer);
    // The live layer of the handle, or null.
    LayerBase* Find(int handle) const;
    // Drops the layer's handle (the layer is going away).
    void Forget(LayerBase* layer);
    size_t size() const { return layers_.size(); }

private:
    std::map<int, LayerBase*> layers_;
    int next_ = 1;
};
