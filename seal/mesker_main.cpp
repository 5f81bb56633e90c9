// Mesker, the seal tool.
#include "framework/ui/session.h"
#include "platform/win32/standard_descriptors.h"
#include "seal/mesker_app.h"

CMeskerApp theApp;

int main(int argc, char** argv)
{
    if (!win32::MakeStandardDescriptorsValid()) return 1;
    return AfxWinMain(argc, argv);
}
