// A job of 10,000 small files sealed by Mesker's window (the job form view on the offscreen
// platform, its main window shown) against sealcheck sealing the same files.
// Goal: Mesker's run takes at most 2 times sealcheck's. Usage: mesker_job_bench [FILES [BYTES]]
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "framework/command_ids.h"
#include "framework/command_line.h"
#include "framework/doc_template.h"
#include "framework/ui/session.h"
#include "seal/child_frame.h"
#include "seal/main_frame.h"
#include "seal/mesker_app.h"
#include "seal/mesker_doc.h"
#include "seal/mesker_view.h"
#include "seal/resource.h"
#include "tools/sealcheck/sealcheck.h"

namespace {

using Clock = std::chrono::steady_clock;
int kFiles = 10000;  // or the first argument
size_t kFileSize = 2000;  // or the second argument

double Since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Byte k of file i is (31 * i + 7 * k) mod 256, so file 1 starts 31, 38, 45. Neighbouring bytes
// always differ by 7, so no file starts with RIFF, and sealcheck needs --any-file to take them.
// Exits the program when a file cannot be opened or written whole.
void MakeFolder(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    std::string bytes(kFileSize, '\0');
    for (int i = 0; i < kFiles; ++i) {
        for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = char((i * 31 + k * 7) & 0xFF);
        char name[32];
        std::snprintf(name, sizeof name, "clip%05d.avi", i);
        FILE* f = std::fopen((folder / name).c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::exit(1);
        std::fclose(f);
    }
}

// Null when the document did not open or its first view is not a CMeskerView; main ends with
// status 3 on either.
CMeskerView* FirstView(CDocument* doc)
{
    if (!doc) return nullptr;
    POSITION pos = doc->GetFirstViewPosition();
    return dynamic_cast<CMeskerView*>(doc->GetNextView(pos));
}

}  // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is no number; max raises that to 1 file, which also keeps perFile
    // from dividing by zero.
    if (argc > 1) kFiles = std::max(1, std::atoi(argv[1]));
    if (argc > 2) kFileSize = size_t(std::max(8, std::atoi(argv[2])));
    // The 0 keeps a platform already set in the environment. Qt reads the variable when the
    // QApplication is made, so this must come first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qt(argc, argv);
    fw::ui::Session session;
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path root =
        std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("mesker_job_bench." + std::to_string(getpid()));
    std::printf("Making two folders of %d files of %zu bytes in %s ...\n", kFiles, kFileSize, root.c_str());
    // Sealing changes the files, so each contender gets its own unsealed set with the same
    // contents.
    MakeFolder(root / "a");
    MakeFolder(root / "b");
    ::sync();  // neither run pays for writing back the other's new files

    std::ostringstream out, err;
    // SealcheckMain runs inside this process and prints into string streams, so its time holds no
    // process start and no terminal output.
    auto t0 = Clock::now();
    const std::string pattern = (root / "a" / "*.avi").string();
    const char* const sealArgs[] = {"sealcheck", "--seal", "--any-file", pattern.c_str()};
    std::istringstream noInput;
    const int sealcheckStatus = sealcheck::SealcheckMain(4, sealArgs, noInput, out, err);
    const double sealcheck = Since(t0);

    fw::SetProcessCommandLine("Mesker", {"/MORVA"});
    CMeskerApp app;
    auto* docTemplate = new CMultiDocTemplate(IDR_MESKERTYPE, RUNTIME_CLASS(CMeskerDoc), RUNTIME_CLASS(CChildFrame),
                                              RUNTIME_CLASS(CMeskerView));
    app.AddDocTemplate(docTemplate);
    auto* main = new CMainFrame;
    if (!main->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) return 2;
    app.m_pMainWnd = main;
    main->ShowWindow(SW_SHOW);
    // Handles the events of showing the window now, so that they are not charged to the listing.
    QCoreApplication::processEvents();

    t0 = Clock::now();
    CMeskerView* view = FirstView(app.OpenDocumentFile((root / "b" / "*.avi").c_str()));
    if (!view) return 3;
    QCoreApplication::processEvents();
    const double listing = Since(t0);

    ::sync();
    // Restarted after the listing and the sync, so the ratio covers the Encode run alone. Events
    // the run leaves queued are handled before its time is taken.
    t0 = Clock::now();
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ENCODE, BN_CLICKED), 0);
    QCoreApplication::processEvents();
    const double mesker = Since(t0);
    const CMeskerDoc* doc = view->GetDocument();
    // The count is checked too, because a job that listed too few files could complete without a
    // failure and look fast.
    const bool allSealed = doc->m_bCompleted && doc->m_nFailedCount == 0 && doc->m_nFileCount == UINT(kFiles);

    main->DestroyWindow();
    std::filesystem::remove_all(root);

    auto perFile = [](double s) { return 1000.0 * s / kFiles; };
    std::printf("sealcheck --seal (pattern)      %7.3f s  %6.3f ms a file\n", sealcheck, perFile(sealcheck));
    std::printf("Mesker: job opened and listed   %7.3f s  %6.3f ms a file\n", listing, perFile(listing));
    std::printf("Mesker: Encode, the run         %7.3f s  %6.3f ms a file  ratio to sealcheck %.2f\n", mesker,
                perFile(mesker), mesker / sealcheck);
    // Judged after the figures are printed but before the goal, so a partial run cannot report the
    // goal as met.
    if (sealcheckStatus != 0 || !allSealed) {
        std::printf("a file was not sealed (sealcheck %d, Mesker %s)\n", sealcheckStatus, allSealed ? "all" : "not all");
        return 4;
    }
    // With sealcheck at 1.5 s, Mesker may take up to 3.0 s. A missed goal is only printed; the
    // exit status stays 0.
    std::printf("goal (Mesker's run at most 2 x sealcheck): %s\n", mesker <= 2 * sealcheck ? "met" : "NOT met");
    return 0;
}
