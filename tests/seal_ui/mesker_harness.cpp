/*
 * Builds the seal tool's windows inside the test process and lets tests read them and check its
 * output. The constructor sets the command line, then makes the application, the job template and
 * the main frame. OpenJob goes through the application and NewJob straight to the template, and
 * both return the document's first view. The file helpers make input, seal it with a document of
 * their own and check the result with zlib.
 */
#include "tests/seal_ui/mesker_harness.h"

#include <zlib.h>

#include "framework/command_ids.h"
#include "framework/command_line.h"
#include "framework/message_queue.h"
#include "seal/child_frame.h"
#include "seal/mesker_doc.h"
#include "seal/engine/seal_trailer.h"

namespace mesker_testing {

MeskerHarness::MeskerHarness(std::vector<std::string> args)
{
    fw::SetProcessCommandLine("Mesker", std::move(args));
    app = std::make_unique<CMeskerApp>();
    m_template = new CMultiDocTemplate(IDR_MESKERTYPE, RUNTIME_CLASS(CMeskerDoc), RUNTIME_CLASS(CChildFrame),
                                       RUNTIME_CLASS(CMeskerView));
    app->AddDocTemplate(m_template);
    m_main = new CMainFrame;
    // A failed load leaves m_main null, so MainAlive answers false and the destructor has no
    // window to destroy.
    if (m_main->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE))
        app->m_pMainWnd = m_main;
    else
        m_main = nullptr;
}

MeskerHarness::~MeskerHarness()
{
    // The window goes while the application object still exists; leftover messages are dropped
    // last, so the next harness in this process starts with an empty queue.
    if (MainAlive()) m_main->DestroyWindow();
    app.reset();
    fw::ResetMessageQueue();
}

bool MeskerHarness::MainAlive() const
{
    // The pointer is looked up among the live windows before m_hWnd is read through it, since
    // m_main keeps its address after the frame is closed.
    return m_main && fw::IsLiveWindow(m_main) && m_main->m_hWnd;
}

namespace {
CMeskerView* FirstView(CDocument* doc)
{
    if (!doc) return nullptr;
    POSITION pos = doc->GetFirstViewPosition();
    return dynamic_cast<CMeskerView*>(doc->GetNextView(pos));
}
}  // namespace

CMeskerView* MeskerHarness::OpenJob(const std::string& pattern)
{
    return FirstView(app->OpenDocumentFile(pattern.c_str()));
}

CMeskerView* MeskerHarness::NewJob()
{
    return FirstView(m_template->OpenDocumentFile(nullptr));
}

CListBox* ListOf(const CMeskerView* view)
{
    return dynamic_cast<CListBox*>(view->GetDlgItem(IDC_FILE_LIST));
}

CString TextOf(const CWnd* view, int id)
{
    CString text;
    view->GetDlgItemText(id, text);
    return text;
}

bool Enabled(const CWnd* view, int id)
{
    return view->GetDlgItem(id)->IsWindowEnabled() != FALSE;
}

std::vector<std::string> Lines(const CMeskerView* view)
{
    CListBox* list = ListOf(view);
    std::vector<std::string> lines;
    for (int i = 0; i < list->GetCount(); ++i) {
        char text[512] = {};
        list->SendMessage(LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        lines.push_back(std::string(text) + "=" + std::to_string(list->SendMessage(LB_GETITEMDATA, WPARAM(i))));
    }
    return lines;
}

std::string MakeFile(const testing_support::TempDir& dir, const std::string& name, size_t size, unsigned seed)
{
    const std::string path = dir.File(name);
    testing_support::WriteAll(path, testing_support::PatternBytes(size, seed));
    return path;
}

void SealNow(const std::string& path)
{
    CMeskerDoc doc;
    doc.ResetJob();
    doc.m_bForceReseal = FALSE;
    doc.SealFile(path);
}

bool SealedOnceOver(const std::string& path, const std::vector<unsigned char>& original)
{
    const std::vector<unsigned char> bytes = testing_support::ReadAll(path);
    // The exact length rules out a second trailer: 4000 content bytes must come back as 4056. It
    // also keeps the reads below inside the buffer.
    if (bytes.size() != original.size() + kSealTrailerSize) return false;
    if (!std::equal(original.begin(), original.end(), bytes.begin())) return false;
    const unsigned char* trailer = bytes.data() + original.size();
    const SealRecord record = SealRecord::Decode(trailer);
    const SealFooter footer = SealFooter::Decode(trailer + kSealRecordSize);
    if (footer.dwMagic != kSealMagic || footer.dwRecordSize != kSealRecordSize) return false;
    // zlib carries the running value from call to call, so the two calls give the CRC of the
    // content followed directly by bytes 4 to 7 of the trailer.
    uLong crc = crc32(0, original.data(), uInt(original.size()));
    crc = crc32(crc, trailer + 4, 4);  // the stamp bytes
    return record.dwCrc == DWORD(crc);
}

}  // namespace mesker_testing
