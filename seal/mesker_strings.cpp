// The seal tool's strings in English (1033) and Traditional Chinese (1028). The frames' strings
// read the same in both.
#include "framework/string_table.h"
#include "seal/mesker_resources.h"
#include "seal/resource.h"

namespace seal {

void RegisterMeskerStrings()
{
    // The four leading spaces are part of the frame's caption; the application title below goes
    // without them.
    constexpr const char* kCaption = "    Quorin Tamblex";
    constexpr const char* kTitle = "Quorin Tamblex";
    // Seven fields split by newlines, in the order of an MFC document template string. The first,
    // the window title, is empty, hence the leading newline; dropping it would shift every later
    // field by one.
    constexpr const char* kDocument = "\nMesker\nMesker\navi File(*.avi) \n.avi\nMesker.Document\nMesker.Document";
    for (LANGID lang : {kLangEnglish, kLangChineseTraditional})
        fw::RegisterStrings(lang, {
            {IDR_MAINFRAME, kCaption},
            {AFX_IDS_APP_TITLE, kTitle},
            {IDR_MESKERTYPE, kDocument},
        });
    // The two summary texts start without a number because the view's DoDataExchange puts the
    // count in front.
    fw::RegisterStrings(kLangEnglish, {
        {IDS_ITEM_PROCESSING, "PROCESSING..."},
        {IDS_ITEM_ABORTED, "ABORT."},
        {IDS_ITEM_SUCCESS, "SUCCESS."},
        {IDS_FILE_FAILED, "FILE FAILED."},
        {IDS_FILES_FAILED, "FILES FAILED."},
        {IDS_ITEM_FAILED, "FAIL!"},
    });
    // Both summary ids are needed even with equal texts: the view picks one by the count, whatever
    // the language.
    fw::RegisterStrings(kLangChineseTraditional, {
        {IDS_ITEM_PROCESSING, "\xE5\x9F\xB7\xE8\xA1\x8C\xE4\xB8\xAD..."},                 // 執行中...
        {IDS_ITEM_ABORTED, "\xE4\xB8\xAD\xE6\x96\xB7."},                                 // 中斷.
        {IDS_ITEM_SUCCESS, "\xE5\xAE\x8C\xE6\x88\x90."},                                 // 完成.
        {IDS_FILE_FAILED, "\xE5\x80\x8B\xE6\xAA\x94\xE6\xA1\x88\xE5\xA4\xB1\xE6\x95\x97."},   // 個檔案失敗.
        {IDS_FILES_FAILED, "\xE5\x80\x8B\xE6\xAA\x94\xE6\xA1\x88\xE5\xA4\xB1\xE6\x95\x97."},  // 個檔案失敗.
        {IDS_ITEM_FAILED, "\xE5\xA4\xB1\xE6\x95\x97."},                                  // 失敗.
    });
}

}  // namespace seal
