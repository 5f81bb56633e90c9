/*
 * Supplies the default texts and reporting of exceptions: ErrorText and ReportError both go
 * through the virtual GetErrorMessage, so a derived class needs to override only that.
 */
#include "framework/exception.h"

#include <algorithm>
#include <cstring>

#include "framework/message_box.h"
#include "framework/string_table.h"

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CUserException, CException)

void AfxThrowUserException()
{
    throw new CUserException;
}

void CopyErrorText(const std::string& text, char* buffer, UINT maxChars)
{
    if (!buffer || maxChars == 0) return;
    // One byte is kept for the final zero. For "aé" (3 bytes in UTF-8) and maxChars 3, n starts at
    // 2, finds a continuation byte there and drops to 1, leaving "a".
    size_t n = std::min<size_t>(text.size(), maxChars - 1);
    // Do not cut a multi-byte character in two.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

BOOL CException::GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext) const
{
    if (helpContext) *helpContext = 0;
    if (buffer && maxChars) *buffer = '\0';
    return FALSE;
}

std::string CException::ErrorText() const
{
    char buf[1024];
    return GetErrorMessage(buf, sizeof buf) ? std::string(buf) : std::string();
}

int CException::ReportError(UINT type, UINT messageId) const
{
    char buf[512];
    if (GetErrorMessage(buf, sizeof buf)) return AfxMessageBox(buf, type);
    return AfxMessageBox(messageId ? messageId : AFX_IDP_NO_ERROR_AVAILABLE, type);
}

void CException::Delete()
{
    if (m_bAutoDelete) delete this;
}
