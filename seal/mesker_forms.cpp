// Dialog 100, the About box (English only), and dialog 101, the job form, in English and in
// Traditional Chinese: the same controls and ids, their own texts and places.
#include "framework/controls.h"
#include "framework/dialog_template.h"
#include "platform/win32/window_styles.h"
#include "seal/mesker_resources.h"
#include "seal/resource.h"

namespace seal {
namespace {

// The form sits inside a view, so it is a child window without a caption. DS_SETFONT says that the
// template carries the font name and size set in Form.
constexpr DWORD kFormStyle = WS_CHILD | DS_SETFONT;
constexpr DWORD kReadOnlyEdit = ES_READONLY | ES_AUTOHSCROLL;
// The list stores the strings itself (LBS_HASSTRINGS) although the view paints the lines through
// WM_MEASUREITEM and WM_DRAWITEM. Without LBS_NOINTEGRALHEIGHT the box would shrink to a whole
// number of lines.
constexpr DWORD kFileListStyle = WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT |
                                 LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT;

// Where each control of the form goes, and the texts that differ between the languages.
struct FormPlace {
    // Dialog units, not pixels: they scale with the dialog's font, so another font or point size
    // moves and resizes the whole form.
    int x, y, cx, cy;
};

// Both tables below fill this by position, so a new field must go in at the same place in each;
// two swapped texts or places would still compile. Close has a place but no text because Form
// gives it one caption for both languages.
struct FormLayout {
    int cx, cy;
    const char* open;
    const char* encode;
    const char* abort;
    const char* fileCountLabel;
    const char* fileNameLabel;
    const char* totalSizeLabel;
    const char* exit;
    const char* nameCaption;
    const char* stateCaption;
    // The tables hold these places four to a row, in this order: the first row is Open, Encode,
    // Close and Abort.
    FormPlace openAt, encodeAt, closeAt, abortAt, fileCountLabelAt, fileCountAt, fileNameLabelAt, fileNameAt,
        totalSizeLabelAt, totalSizeAt, progressAt, listAt, exitAt, stateAt, nameCaptionAt, stateCaptionAt;
};

// Builds the form for one language. Ids, styles and control order are set here alone, so the
// view's message map and data exchange, which go by id, work the same in either language.
fw::DialogTemplate Form(const FormLayout& l)
{
    using fw::EditText;
    using fw::LText;
    using fw::PushButton;
    fw::DialogTemplate t;
    t.style = kFormStyle;
    t.cx = l.cx;
    t.cy = l.cy;
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    const FormPlace &o = l.openAt, &e = l.encodeAt, &c = l.closeAt, &a = l.abortAt;
    // The order of the entries is also the tab order. Encode starts greyed until the view's
    // UpdateControls finds the document idle. Labels that the code does not address share
    // IDC_STATIC.
    t.controls = {
        PushButton(l.open, IDC_OPEN, o.x, o.y, o.cx, o.cy),
        PushButton(l.encode, IDC_ENCODE, e.x, e.y, e.cx, e.cy, WS_DISABLED),
        PushButton("Close", IDC_CLOSE, c.x, c.y, c.cx, c.cy, 0, WS_VISIBLE),
        PushButton(l.abort, IDC_ABORT, a.x, a.y, a.cx, a.cy),
        LText(l.fileCountLabel, IDC_STATIC, l.fileCountLabelAt.x, l.fileCountLabelAt.y, l.fileCountLabelAt.cx,
              l.fileCountLabelAt.cy),
        EditText(IDC_FILE_COUNT, l.fileCountAt.x, l.fileCountAt.y, l.fileCountAt.cx, l.fileCountAt.cy, kReadOnlyEdit),
        LText(l.fileNameLabel, IDC_STATIC, l.fileNameLabelAt.x, l.fileNameLabelAt.y, l.fileNameLabelAt.cx,
              l.fileNameLabelAt.cy),
        EditText(IDC_FILE_NAME, l.fileNameAt.x, l.fileNameAt.y, l.fileNameAt.cx, l.fileNameAt.cy, kReadOnlyEdit),
        LText(l.totalSizeLabel, IDC_STATIC, l.totalSizeLabelAt.x, l.totalSizeLabelAt.y, l.totalSizeLabelAt.cx,
              l.totalSizeLabelAt.cy),
        EditText(IDC_TOTAL_SIZE, l.totalSizeAt.x, l.totalSizeAt.y, l.totalSizeAt.cx, l.totalSizeAt.cy, kReadOnlyEdit),
        fw::Control("", IDC_PROGRESS, fw::kProgressClass, PBS_SMOOTH, l.progressAt.x, l.progressAt.y,
                    l.progressAt.cx, l.progressAt.cy),
        fw::Control("", IDC_FILE_LIST, fw::kListBoxClass, kFileListStyle, l.listAt.x, l.listAt.y, l.listAt.cx,
                    l.listAt.cy),
        PushButton(l.exit, IDC_EXIT, l.exitAt.x, l.exitAt.y, l.exitAt.cx, l.exitAt.cy),
        EditText(IDC_STATE, l.stateAt.x, l.stateAt.y, l.stateAt.cx, l.stateAt.cy, kReadOnlyEdit, WS_BORDER),
        LText(l.nameCaption, IDC_FILE_NAME_CAPTION, l.nameCaptionAt.x, l.nameCaptionAt.y, l.nameCaptionAt.cx,
              l.nameCaptionAt.cy),
        LText(l.stateCaption, IDC_STATE_CAPTION, l.stateCaptionAt.x, l.stateCaptionAt.y, l.stateCaptionAt.cx,
              l.stateCaptionAt.cy),
    };
    return t;
}

// The places must be checked by hand for overlap. Here the list starts at 12 and is 193 wide, so
// it ends at 205, left of the button column; Abort ends there too (132 + 73), and the progress bar
// stops before it at 129.
const FormLayout kEnglish = {
    265, 175, "Open", "Encode", "Abort", "Number of File:", "File Name:", "Total Size (Byte):", "Exit",
    "FILE NAME:", "STATE:",
    {213, 82, 40, 19}, {213, 106, 39, 19}, {211, 60, 32, 14}, {132, 139, 73, 18},
    {12, 13, 61, 17}, {82, 11, 67, 14}, {12, 30, 61, 8}, {82, 28, 156, 14},
    {12, 48, 62, 11}, {82, 44, 68, 14}, {13, 141, 116, 8}, {12, 80, 193, 57},
    {214, 138, 39, 18}, {173, 66, 76, 12}, {20, 66, 61, 8}, {138, 66, 33, 8},
};

// The texts are UTF-8 bytes, three for each Chinese character. A hex escape swallows any hex
// digits that follow it, so a digit or a letter from A to F must not come directly after one.
const FormLayout kChinese = {
    266, 165,
    "\xE5\x8F\xA6\xE9\x81\xB8\xE6\x96\xB0\xE6\xAA\x94",      // 另選新檔
    "\xE5\x8A\xA0\xE5\xAF\x86",                              // 加密
    "\xE4\xB8\xAD\xE6\x96\xB7",                              // 中斷
    "\xE6\xAA\x94\xE6\xA1\x88\xE5\x80\x8B\xE6\x95\xB8:",     // 檔案個數:
    "\xE6\xAA\x94\xE6\xA1\x88\xE5\x90\x8D\xE7\xA8\xB1:",     // 檔案名稱:
    "\xE6\xAA\x94\xE6\xA1\x88\xE5\xA4\xA7\xE5\xB0\x8F (Byte):",  // 檔案大小 (Byte):
    "\xE7\xB5\x90\xE6\x9D\x9F",                              // 結束
    "\xE6\xAA\x94\xE5\x90\x8D:",                             // 檔名:
    "\xE7\x8B\x80\xE6\x85\x8B:",                             // 狀態:
    {215, 82, 41, 19}, {215, 105, 41, 18}, {213, 57, 32, 14}, {174, 140, 33, 14},
    {12, 16, 61, 17}, {87, 13, 67, 14}, {12, 32, 61, 8}, {87, 29, 156, 14},
    {12, 48, 69, 11}, {87, 44, 68, 14}, {15, 141, 157, 8}, {14, 80, 193, 57},
    {215, 136, 41, 18}, {174, 65, 79, 12}, {21, 66, 40, 8}, {142, 66, 34, 8},
};

fw::DialogTemplate AboutBox()
{
    fw::DialogTemplate t;
    // DS_FIXEDSYS together with DS_SETFONT lets the "MS Shell Dlg" name below stand for the
    // system's own dialog font.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;
    t.cx = 235;
    t.cy = 55;
    t.caption = "About Mesker";
    t.fontName = "MS Shell Dlg";
    t.pointSize = 8;
    t.controls = {
        fw::Icon(IDR_MAINFRAME, IDC_STATIC, 11, 17, 20, 20),
        fw::LText("Mesker Version 1.0", IDC_STATIC, 40, 10, 119, 8, SS_NOPREFIX),
        fw::LText("Seals AVI files with a CRC-32", IDC_STATIC, 40, 25, 119, 8, SS_NOPREFIX),
        fw::DefPushButton("OK", IDOK, 178, 7, 50, 14, WS_GROUP),
    };
    return t;
}

}  // namespace

// The form goes in twice under one id, told apart by language only, so the view can ask for IDD
// without knowing which language is in use.
void RegisterMeskerForms()
{
    fw::RegisterDialogTemplate(IDD_ABOUTBOX, kLangEnglish, AboutBox());
    fw::RegisterDialogTemplate(IDD_MESKER_FORM, kLangEnglish, Form(kEnglish));
    fw::RegisterDialogTemplate(IDD_MESKER_FORM, kLangChineseTraditional, Form(kChinese));
}

}  // namespace seal
