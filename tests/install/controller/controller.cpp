// A controlling application: camera 0 of the Camrelay running in STATION (its current folder)
// records one grey frame and a caption into STATION/cam0.avi.
#include <camrelay/client.h>

#include <cstdint>
#include <cstdio>
#include <vector>

static bool Done(const char* what, const camrelay::Result& r)
{
    if (r) std::printf("%s: %d bytes stored\n", what, int(r.bytesStored));  // read back from 0.tmp
    else std::fprintf(stderr, "%s: %s (%s)\n", what, r.message.c_str(), camrelay::ErrorName(r.error));
    return bool(r);
}

int main(int argc, char** argv)
{
    camrelay::Client relay(argc > 1 ? argv[1] : ".");              // STATION: where 0.tmp goes
    if (!Done("open", relay.Open(0, "cam0.avi"))) return 1;         // relative to Camrelay's folder
    const std::vector<uint8_t> grey(camrelay::kFrameImageBytes, 0x80);  // 320 x 240, 24 bits
    if (!Done("frame", relay.WriteFrame(0, grey.data(), grey.size()))) return 1;
    if (!Done("caption", relay.WriteCaption(0, "hello"))) return 1;  // 6: the text and a zero byte
    return Done("close", relay.Close(0)) ? 0 : 1;                    // cam0.avi is finished
}
