// A failure of the AVI library while a camera's file and streams are created.
#pragma once

#include "framework/exception.h"

class AAviException : public CException {
    DECLARE_DYNAMIC(AAviException)
public:
    AAviException(int nKind, HRESULT hr) : CException(TRUE), m_nKind(nKind), m_hr(hr) {}
    ~AAviException() override;

    int m_nKind;   // 1 for every exception the writer raises
    HRESULT m_hr;  // result of the library call that failed
};
