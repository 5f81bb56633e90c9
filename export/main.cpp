// Camrelay, the camera export service.
#include "export/camrelay_app.h"
#include "framework/ui/session.h"

CCamrelayApp theApp;

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
