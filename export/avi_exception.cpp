/*
 * Defines the exception's run-time class information, based on CException, and its destructor.
 */
#include "export/avi_exception.h"

IMPLEMENT_DYNAMIC(AAviException, CException)

AAviException::~AAviException() = default;
