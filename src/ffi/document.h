// The opaque document of the C interface: its node store.
#pragma once

#include "store/node_store.h"

struct vesk_doc {
    vesk::NodeStore store;
};
