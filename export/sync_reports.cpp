#include "export/sync_reports.h"

#include <utility>

#include "framework/string_table.h"
#include "framework/file_exception.h"
#include "framework/message_box.h"

namespace camrelay {
namespace {

CFileException AsFileError(const vfw::Failure& failure)
{
    return CFileException(CFileException::OsErrorToException(failure.error), failure.error, failure.path);
}

}  // namespace

void ShowSyncFailure(const vfw::Failure& failure)
{
    AsFileError(failure).ReportError(MB_ICONSTOP, AFX_IDP_INTERNAL_FAILURE);
}

void ThrowSyncFailure(const vfw::Failure& failure)
{
    CFileException::Throw(CFileException::OsErrorToException(failure.error), failure.error, failure.path);
}

void SyncReports::Add(vfw::Failure failure)
{
    std::lock_guard lock(m_lock);
    m_waiting.push_back(std::move(failure));
}

void SyncReports::ShowWaiting()
{
    std::vector<vfw::Failure> waiting;
    {
        std::lock_guard lock(m_lock);
        waiting = std::exchange(m_waiting, {});
    }
    // A box's own loop may come back here: what it finds waiting then is its own.
    for (const vfw::Failure& failure : waiting) ShowSyncFailure(failure);
}

}  // namespace camrelay
