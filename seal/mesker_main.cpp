// Mesker, the seal tool.
#include "framework/ui/session.h"
#include "seal/mesker_app.h"

CMeskerApp theApp;

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
