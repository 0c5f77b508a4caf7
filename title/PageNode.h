#pragma once
// One entry of a pager: the page and its two neighbours. The title scroller links its two entries
// into a ring; the page collection leaves the links of its row empty.
#include "engine/core/Ref.h"

class TitleNodeBase;

struct PageNode {
    eng::RefPtr<TitleNodeBase> node;
    PageNode* next = nullptr;
    PageNode* prev = nullptr;
};
