/*
 * Turns system error numbers into causes, and causes into message texts, for file and archive
 * errors. ThrowOsError maps the number and hands cause, number and file name to Throw. When a
 * handler asks for the message, the cause picks a text and WithFileName puts the stored name into
 * it, for both exception classes.
 */
#include "framework/file_exception.h"

#include <cerrno>
#include <iterator>

#include "framework/string_table.h"

IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {

std::string WithFileName(std::string text, const CString& fileName)
{
    const std::string name = fileName.empty() ? "an unnamed file" : fileName;
    // The search resumes behind the inserted name, so a name that itself contains %1 is not
    // expanded again: with "a%1" put in at 0 it goes on from 3.
    for (auto at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + name.size()))
        text.replace(at, 2, name);
    return text;
}

}  // namespace

int CFileException::OsErrorToException(int err)
{
    switch (err) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case ESPIPE:
        return badSeek;
    case EIO:
        return hardIO;
    case EAGAIN:
        return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    default:
        return genericException;
    }
}

void CFileException::ThrowOsError(int err, const CString& fileName)
{
    Throw(OsErrorToException(err), err, fileName);
}

void CFileException::Throw(int cause, LONG osError, const CString& fileName)
{
    // Thrown as a pointer, so a handler must catch CFileException*, not a reference.
    throw new CFileException(cause, osError, fileName);
}

BOOL CFileException::GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext) const
{
    if (helpContext) *helpContext = 0;
    std::string text;
    // Cause 2 looks up string 61858; a cause without a string gives FALSE and an empty text.
    if (!fw::LoadString(AFX_IDP_FILE_NONE + UINT(m_cause), text)) {
        CopyErrorText({}, buffer, maxChars);
        return FALSE;
    }
    CopyErrorText(WithFileName(text, m_strFileName), buffer, maxChars);
    return TRUE;
}

BOOL CArchiveException::GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext) const
{
    if (helpContext) *helpContext = 0;
    // Indexed by the cause, so the texts must keep the enum's order: eight entries serve causes 0
    // to 7, and the range check below refuses -1 or 8.
    static const char* const kTexts[] = {
        "No error occurred.",
        "An unexpected error occurred while reading %1.",
        "Tried to write to %1 while it was being read.",
        "An attempt was made to read %1 past its end.",
        "Tried to read from %1 while it was being written.",
        "%1 has an invalid format.",
        "%1 contained an unexpected object.",
        "%1 contains an incorrect schema.",
    };
    if (m_cause < 0 || m_cause >= int(std::size(kTexts))) {
        CopyErrorText({}, buffer, maxChars);
        return FALSE;
    }
    CopyErrorText(WithFileName(kTexts[m_cause], m_strFileName), buffer, maxChars);
    return TRUE;
}
