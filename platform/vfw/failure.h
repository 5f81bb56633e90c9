// The cause of the last failing call of this thread (operation, path, errno), kept beside the
// result codes, which cannot carry it.
#pragma once

#include <string>

#include "platform/vfw/vfw.h"

namespace vfw {

void SetFailure(std::string operation, std::string path, int error, std::string detail = {});
void ClearFailure();

}  // namespace vfw
