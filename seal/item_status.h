// Per-file status of a run, and the sink the runner reports it to.
#pragma once

#include "platform/win32/types.h"

enum ItemStatus : UINT {
    ITEM_BLANK = 0,
    ITEM_PROCESSING = 1,
    ITEM_ABORTED = 2,
    ITEM_SUCCESS = 3,
    ITEM_FAILED = 4,
};

class IItemStatusSink {
public:
    // index: the 0-based position of the file in the job; status: an item status code.
    virtual void SetItemStatus(int index, int status) = 0;

protected:
    ~IItemStatusSink() = default;
};
