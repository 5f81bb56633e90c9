// A controlling application: camera 0 of the Camrelay running in STATION (its current folder)
// records one grey frame and a caption into STATION/cam0.avi.
#include <camrelay/client.h>

#include <cstdint>
#include <cstdio>
#include <vector>

// One request's outcome: for a frame or a caption the bytes Camrelay stored (read back from
// 0.tmp); an open and a close store nothing, so they are only reported done.
static bool Done(const char* what, const camrelay::Result& r, bool stores = true)
{
    if (!r) {
        std::fprintf(stderr, "%s: %s (%s)\n", what, r.message.c_str(), camrelay::ErrorName(r.error));
        return false;
    }
    if (stores)
        std::printf("%s: %d bytes stored\n", what, int(r.bytesStored));
    else
        std::printf("%s: done\n", what);
    return true;
}

int main(int argc, char** argv)
{
    camrelay::Client relay(argc > 1 ? argv[1] : ".");                  // STATION: where 0.tmp goes
    if (!Done("open", relay.Open(0, "cam0.avi"), false)) return 1;      // relative to Camrelay's folder
    const std::vector<uint8_t> grey(camrelay::kFrameImageBytes, 0x80);  // 320 x 240, 24 bits
    if (!Done("frame", relay.WriteFrame(0, grey.data(), grey.size()))) return 1;  // after compression
    if (!Done("caption", relay.WriteCaption(0, "hello"))) return 1;    // 6: the text and a zero byte
    return Done("close", relay.Close(0), false) ? 0 : 1;                // cam0.avi is finished
}
