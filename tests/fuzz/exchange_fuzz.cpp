// Camera requests from arbitrary exchange files, through the export window's real handlers
// (headless): never a crash, never a read or write outside a buffer, and the service goes on.
// Input: requests, each a kind byte, a camera byte, a free-space byte, a 16-bit length and that
// many bytes of exchange file content. Every camera is closed again at the end of an input.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "export/cam_protocol.h"
#include "export/camrelay_dlg.h"
#include "export/camrelay_resources.h"
#include "framework/message_box.h"

namespace {

class QuietPresenter : public fw::MessagePresenter {
public:
    int Present(const fw::MessageBoxRequest& r) override { return fw::DefaultButton(r.type); }
};

uint8_t g_freeMegabytes = 255;

CCamrelayDlg& Window()
{
    static std::unique_ptr<CCamrelayDlg> dlg = [] {
        static QuietPresenter quiet;
        fw::SetMessagePresenter(&quiet);
        // A folder of its own: open requests name files relative to it only (see below).
        const std::string dir = "/tmp/exchange_fuzz." + std::to_string(getpid());
        mkdir(dir.c_str(), 0700);
        if (chdir(dir.c_str()) != 0) std::abort();
        camrelay::RegisterCamrelayResources();
        auto d = std::make_unique<CCamrelayDlg>();
        d->m_freeSpaceOfDriveC = [](uint64_t* freeBytes) {
            *freeBytes = uint64_t(g_freeMegabytes) << 20;
            return g_freeMegabytes != 0 ? TRUE : FALSE;
        };
        if (!d->Create(IDD_CAMRELAY_DIALOG)) std::abort();
        return d;
    }();
    return *dlg;
}

// Writes the exchange file and sends the request.
void Request(CCamrelayDlg& dlg, uint8_t kind, uint8_t cameraByte, uint8_t freeMegabytes, std::string content)
{
    // Mostly real cameras, sometimes an index outside the table.
    const WPARAM camera = (cameraByte & 0x80) ? WPARAM(cameraByte) * 0x01010101u : WPARAM(cameraByte % 4);
    g_freeMegabytes = freeMegabytes;
    // An open request may name any file; keep the fuzzer inside its folder.
    if (kind % 4 == 0) std::replace(content.begin(), content.end(), '/', '_');
    const std::string exchange = std::to_string(camera & 31) + ".tmp";
    if (FILE* f = std::fopen(exchange.c_str(), "wb")) {
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    switch (kind % 4) {
    case 0:
        dlg.SendMessage(WM_CAM_OPEN, camera, 0);
        break;
    case 1:
    case 2:
        dlg.SendMessage(WM_CAM_WRITE, camera, LPARAM((kind >> 2) % 3));
        break;
    default:
        dlg.SendMessage(WM_CAM_CLOSE, camera, 0);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CCamrelayDlg& dlg = Window();
    for (size_t at = 0; at + 5 <= size;) {
        const size_t length = std::min<size_t>(data[at + 3] | (data[at + 4] << 8), size - at - 5);
        Request(dlg, data[at], data[at + 1], data[at + 2], std::string(reinterpret_cast<const char*>(data + at + 5), length));
        at += 5 + length;
    }
    for (WPARAM camera = 0; camera < 4; ++camera) dlg.SendMessage(WM_CAM_CLOSE, camera, 0);
    return 0;
}
