// String resources by id, in English (1033) and Traditional Chinese (1028).
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/win32/types.h"

using LANGID = WORD;
constexpr LANGID kLangEnglish = 1033;
constexpr LANGID kLangChineseTraditional = 1028;

// Framework string ids the programs use.
constexpr UINT AFX_IDS_APP_TITLE = 57344;
constexpr UINT AFX_IDP_FAILED_TO_OPEN_DOC = 61697;
constexpr UINT AFX_IDP_INTERNAL_FAILURE = 61704;
constexpr UINT AFX_IDP_NO_ERROR_AVAILABLE = 61705;
constexpr UINT AFX_IDP_PARSE_INT = 61712;
constexpr UINT AFX_IDP_PARSE_UINT = 61722;
constexpr UINT AFX_IDP_FILE_NONE = 61856;  // file error texts: this id plus the cause

namespace fw {

// The user's language from the locale: zh_TW, zh_HK, zh_MO and zh_Hant give 1028, all else 1033.
LANGID UserLanguage();
LANGID LanguageFromLocale(const std::string& locale);

// Overrides the locale's choice (tests); 0 goes back to the locale.
void SetLanguageOverride(LANGID lang);

using StringEntry = std::pair<UINT, const char*>;
void RegisterStrings(LANGID lang, std::initializer_list<StringEntry> entries);

// The text of string `id` in the user's language, else in English; false when neither has it.
bool LoadString(UINT id, std::string& out);

}  // namespace fw

// The text of string `id`, or an empty text when there is none.
std::string AfxLoadString(UINT id);
