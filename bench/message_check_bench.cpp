// The cost of the message check that long work makes every 4096 bytes, against the work the
// sealing pass does for those 4096 bytes (a byte-at-a-time table CRC-32), on the offscreen
// platform with a shown, reachable dialog and the signal pipe in place.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/dialog.h"
#include "framework/ui/session.h"
#include "platform/win32/message_check.h"

namespace {

using Clock = std::chrono::steady_clock;

// Averages over the whole loop, as one pass is too short to time by itself: 2 ms for 200000 checks
// gives 10 ns.
double NanosPer(Clock::duration d, long n)
{
    return std::chrono::duration<double, std::nano>(d).count() / double(n);
}

// Takes and returns the running value, so consecutive blocks form one long checksum and each call
// depends on the one before.
uint32_t CrcBlock(const std::vector<unsigned char>& block, const uint32_t* table, uint32_t crc)
{
    for (unsigned char b : block) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    fw::ui::Session session;

    fw::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    t.cx = 265;
    t.cy = 175;
    t.caption = "message check bench";
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.controls = {fw::PushButton("Abort", 1006, 132, 139, 73, 18), fw::EditText(130, 82, 28, 156, 14)};
    // The template has to be registered under number 1 before the dialog is created with that
    // number.
    fw::RegisterDialogTemplate(1, kLangEnglish, t);
    CDialog dlg(1);
    dlg.Create(1);
    dlg.ShowWindow(SW_SHOW);
    // Several rounds let the work caused by showing the dialog drain, so that the first loop
    // measures checks that find nothing waiting.
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();

    constexpr long kChecks = 200000;
    const auto c0 = Clock::now();
    for (long i = 0; i < kChecks; ++i) win32::CheckOneMessage();
    const double checkNs = NanosPer(Clock::now() - c0, kChecks);

    uint32_t table[256];
    // Each entry is the remainder after eight shift steps with the reflected CRC-32 polynomial.
    // For 128, seven steps shift the bit down to 1 and the eighth yields 0xEDB88320.
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    std::vector<unsigned char> block(4096);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 31);
    constexpr long kBlocks = 20000;
    // Carried through both block loops and printed at the end, so the optimiser cannot discard the
    // checksum work being timed.
    uint32_t crc = 0xFFFFFFFFu;
    const auto b0 = Clock::now();
    for (long i = 0; i < kBlocks; ++i) crc = CrcBlock(block, table, crc);
    const double blockNs = NanosPer(Clock::now() - b0, kBlocks);

    // The pass as it runs: a block, then a check.
    const auto p0 = Clock::now();
    // Measured as a combined loop and not added up from the two figures above, because code
    // running between checks can change what a check costs.
    for (long i = 0; i < kBlocks; ++i) {
        crc = CrcBlock(block, table, crc);
        win32::CheckOneMessage();
    }
    const double passNs = NanosPer(Clock::now() - p0, kBlocks);

    std::printf("message check in a tight loop, nothing waiting: %.0f ns per check\n", checkNs);
    std::printf("byte-at-a-time CRC-32 of 4096 bytes: %.0f ns (crc %08x)\n", blockNs, crc);
    std::printf("4096 bytes then a check: %.0f ns; ratio to the bytes alone: %.4f (%.2f%% added)\n", passNs,
                passNs / blockNs, 100.0 * (passNs - blockNs) / blockNs);
    // A GiB holds 262144 blocks of 4096 bytes, so 40 ns more per block would come to about 0.010
    // s.
    std::printf("per GiB: %.3f s of checks\n", (passNs - blockNs) * 262144 / 1e9);
    dlg.DestroyWindow();
    return 0;
}
