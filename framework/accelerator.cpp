#include "framework/accelerator.h"

#include <map>
#include <memory>

namespace fw {
namespace {

std::map<UINT, std::unique_ptr<AcceleratorTable>>& Tables()
{
    static std::map<UINT, std::unique_ptr<AcceleratorTable>> tables;
    return tables;
}

}  // namespace

void RegisterAccelerators(UINT id, std::vector<ACCEL> entries)
{
    // Replacing keeps the table's address, so frames that hold it stay valid.
    auto& slot = Tables()[id];
    if (!slot) slot = std::make_unique<AcceleratorTable>();
    slot->id = id;
    slot->entries = std::move(entries);
}

const AcceleratorTable* LoadAccelerators(UINT id)
{
    auto it = Tables().find(id);
    return it == Tables().end() ? nullptr : it->second.get();
}

}  // namespace fw
