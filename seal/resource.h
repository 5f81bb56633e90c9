// The seal tool's resource, control and command ids.
#pragma once

#include "platform/win32/types.h"

// Dialogs, the main frame's resources (menu, accelerators, icon, caption) and the job template's.
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDD_MESKER_FORM = 101;
constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT IDR_MESKERTYPE = 129;

// The form's controls.
constexpr int IDC_FILE_NAME = 130;
constexpr int IDC_TOTAL_SIZE = 131;
constexpr int IDC_FILE_COUNT = 132;
constexpr int IDC_FILE_NAME_CAPTION = 133;
constexpr int IDC_STATE = 134;
constexpr int IDC_STATE_CAPTION = 135;
constexpr int IDC_OPEN = 1000;
constexpr int IDC_PROGRESS = 1001;
constexpr int IDC_ENCODE = 1002;
constexpr int IDC_ABORT = 1006;
constexpr int IDC_CLOSE = 1007;
constexpr int IDC_FILE_LIST = 1010;
constexpr int IDC_EXIT = 1011;

// The "test" menu of the main frame.
constexpr UINT ID_TEST_FILENAME = 130;
constexpr UINT ID_TEST_FILESIZE = 131;
constexpr UINT ID_TEST_FILENUMBER = 132;

// Strings of the list's status column and the failure summary.
constexpr UINT IDS_ITEM_PROCESSING = 59394;
constexpr UINT IDS_ITEM_ABORTED = 59395;
constexpr UINT IDS_ITEM_SUCCESS = 59396;
constexpr UINT IDS_FILE_FAILED = 59397;
constexpr UINT IDS_FILES_FAILED = 59398;
constexpr UINT IDS_ITEM_FAILED = 59399;
