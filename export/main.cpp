// Camrelay, the camera export service.
#include "export/camrelay_app.h"
#include "framework/ui/session.h"
#include "platform/win32/standard_descriptors.h"

CCamrelayApp theApp;

int main(int argc, char** argv)
{
    if (!win32::MakeStandardDescriptorsValid()) return 1;
    return AfxWinMain(argc, argv);
}
