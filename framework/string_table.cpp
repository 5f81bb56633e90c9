/*
 * Keeps texts in one map per language and looks an id up in the user's language first, then in
 * English. The language is worked out anew at each lookup, so an override or a changed environment
 * takes effect at once.
 */
#include "framework/string_table.h"

#include <cstdlib>
#include <map>

namespace fw {

void RegisterFrameworkStrings();

namespace {

std::map<LANGID, std::map<UINT, std::string>>& Tables()
{
    // Made on first use, so strings registered during static initialisation elsewhere find a
    // constructed map.
    static std::map<LANGID, std::map<UINT, std::string>> tables;
    return tables;
}

LANGID g_override = 0;

bool Find(LANGID lang, UINT id, std::string& out)
{
    auto t = Tables().find(lang);
    if (t == Tables().end()) return false;
    auto s = t->second.find(id);
    if (s == t->second.end()) return false;
    out = s->second;
    return true;
}

}  // namespace

LANGID LanguageFromLocale(const std::string& locale)
{
    // Only the start has to match, so "zh_TW.UTF-8" gives 1028.
    for (const char* prefix : {"zh_TW", "zh_HK", "zh_MO", "zh_Hant", "zh-TW", "zh-HK", "zh-MO", "zh-Hant"})
        if (locale.rfind(prefix, 0) == 0) return kLangChineseTraditional;
    return kLangEnglish;
}

LANGID UserLanguage()
{
    if (g_override) return g_override;
    // The same precedence as the C library's message catalogue.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // An empty variable counts as unset; the first non-empty one decides, even when it leads
        // to English.
        if (v && *v) return LanguageFromLocale(v);
    }
    return kLangEnglish;
}

void SetLanguageOverride(LANGID lang)
{
    g_override = lang;
}

void RegisterStrings(LANGID lang, std::initializer_list<StringEntry> entries)
{
    auto& table = Tables()[lang];
    for (const auto& [id, text] : entries) table[id] = text;
}

bool LoadString(UINT id, std::string& out)
{
    // The static initialiser runs the registration once, before the first search.
    static const bool registered = (RegisterFrameworkStrings(), true);
    (void)registered;
    return Find(UserLanguage(), id, out) || Find(kLangEnglish, id, out);
}

}  // namespace fw

std::string AfxLoadString(UINT id)
{
    std::string s;
    fw::LoadString(id, s);
    return s;
}
