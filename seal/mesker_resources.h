// The seal tool's resources held in code: dialogs 100 and 101 (the form in English and
// Traditional Chinese), the strings in both languages, menus 128 and 129, accelerator table 128
// and icons 128 and 129.
#pragma once

namespace seal {

// Registers every resource; calling it again changes nothing.
void RegisterMeskerResources();

void RegisterMeskerForms();
void RegisterMeskerStrings();
void RegisterMeskerMenus();
void RegisterMeskerIcons();

}  // namespace seal
