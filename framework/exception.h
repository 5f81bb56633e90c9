// The framework's exceptions: thrown as pointers to heap objects, deleted by whoever handles them.
#pragma once

#include <string>

#include "framework/object.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}

    // Copies the exception's text (at most maxChars - 1 bytes, then a zero byte) into buffer.
    // FALSE when it has none; the base class has none.
    virtual BOOL GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext = nullptr) const;
    // Shows the text in a message box, else string messageId, else "No error message is available."
    virtual int ReportError(UINT type = MB_OK, UINT messageId = 0) const;

    // Frees the exception when it was made to be freed by its handler.
    void Delete();

    // The whole text, or an empty text when there is none.
    std::string ErrorText() const;

    BOOL m_bAutoDelete;
};

// Raised once the user has been told what went wrong (a data exchange that failed); nobody
// reports it again.
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
};
[[noreturn]] void AfxThrowUserException();

// Copies text into a caller's buffer of maxChars bytes, cut at a character boundary.
void CopyErrorText(const std::string& text, char* buffer, UINT maxChars);
