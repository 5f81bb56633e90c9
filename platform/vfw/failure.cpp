/*
 * Keeps one failure record per thread, replaced whole by each SetFailure, so threads do not
 * overwrite each other's cause.
 */
#include "platform/vfw/failure.h"

namespace vfw {
namespace {

thread_local Failure t_failure;

}  // namespace

void SetFailure(std::string operation, std::string path, int error, std::string detail)
{
    t_failure = {std::move(operation), std::move(path), error, std::move(detail)};
}

void ClearFailure()
{
    t_failure = {};
}

Failure LastFailure()
{
    return t_failure;
}

}  // namespace vfw
