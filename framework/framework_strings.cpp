// The framework's own texts (English only).
#include "framework/command_ids.h"
#include "framework/string_table.h"

namespace fw {

// Has to run before the first lookup of these texts. Until then CFileException::GetErrorMessage,
// for one, finds no string for its cause and returns FALSE with an empty text.
void RegisterFrameworkStrings()
{
    // For the AFX_IDP_FILE_NONE entries the number added is the CFileException cause, so 13 must
    // stay the text for diskFull; a new cause needs an entry here with the same number. Their %1
    // is where GetErrorMessage puts the file name, and a text without it would not say which file
    // failed. The archive messages are not in this table: CArchiveException keeps its own.
    RegisterStrings(kLangEnglish, {
        {AFX_IDP_FAILED_TO_OPEN_DOC, "Failed to open document."},
        {0xF104, "Failed to create empty document."},
        {AFX_IDS_OPENFILE, "Open"},
        {AFX_IDS_ALLFILTER, "All Files (*.*)"},
        {AFX_IDS_UNTITLED, "Untitled"},
        {AFX_IDP_INTERNAL_FAILURE, "Internal application error."},
        {AFX_IDP_NO_ERROR_AVAILABLE, "No error message is available."},
        {AFX_IDP_PARSE_INT, "Please enter an integer."},
        {AFX_IDP_PARSE_UINT, "Please enter a positive integer."},
        {AFX_IDP_FILE_NONE + 0, "No error occurred."},
        {AFX_IDP_FILE_NONE + 1, "An unknown error occurred while accessing %1."},
        {AFX_IDP_FILE_NONE + 2, "%1 was not found."},
        {AFX_IDP_FILE_NONE + 3, "%1 contains an invalid path."},
        {AFX_IDP_FILE_NONE + 4, "%1 could not be opened because there are too many open files."},
        {AFX_IDP_FILE_NONE + 5, "Access to %1 was denied."},
        {AFX_IDP_FILE_NONE + 6, "An invalid file handle was associated with %1."},
        {AFX_IDP_FILE_NONE + 7, "%1 could not be removed because it is the current directory."},
        {AFX_IDP_FILE_NONE + 8, "%1 could not be created because the directory is full."},
        {AFX_IDP_FILE_NONE + 9, "Seek failed on %1"},
        {AFX_IDP_FILE_NONE + 10, "A hardware I/O error was reported while accessing %1."},
        {AFX_IDP_FILE_NONE + 11, "A sharing violation occurred while accessing %1."},
        {AFX_IDP_FILE_NONE + 12, "A locking violation occurred while accessing %1."},
        {AFX_IDP_FILE_NONE + 13, "Disk full while accessing %1."},
        {AFX_IDP_FILE_NONE + 14, "An attempt was made to access %1 past its end."},
    });
}

}  // namespace fw
