// The export window on Qt's offscreen platform, used as a person would: "ABORT" clicked, Enter
// and Esc pressed, with cameras 3 and 17 recording; each finishes both files and ends the window.
#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <memory>

#include "export/camrelay_dlg.h"
#include "export/camrelay_resources.h"
#include "tests/export/cam_requests.h"
#include "tests/framework_ui/ui_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/win32/served_host.h"

using namespace ui_testing;

namespace {

// The export window with a step that runs once its window is on the screen.
class ScreenDlg : public CCamrelayDlg {
public:
    // Must be set before DoModal, since it is called without a check. It runs once, when the
    // window is exposed.
    std::function<void(ScreenDlg&, QWindow*)> onScreen;

protected:
    // Starts a poll that waits for the window to be exposed and then calls onScreen. The wait
    // cannot happen here, because the window is shown only after this function has returned.
    BOOL OnInitDialog() override
    {
        const BOOL result = CCamrelayDlg::OnInitDialog();
        // The function holds only a weak pointer to itself; a strong one would be a cycle that is
        // never freed. Between two runs the pending timer holds the strong pointer that keeps it
        // alive.
        auto tick = std::make_shared<std::function<void()>>();
        *tick = [this, weak = std::weak_ptr(tick)] {
            QWidget* widget = WidgetOf(this);
            QWindow* window = widget ? widget->windowHandle() : nullptr;
            if (window && window->isExposed()) {
                onScreen(*this, window);
                return;
            }
            // Tries again in 10 ms. After the window has been found nothing is scheduled, so the
            // last strong pointer goes and the function with it.
            if (auto again = weak.lock()) QTimer::singleShot(10, [again] { (*again)(); });
        };
        QTimer::singleShot(0, [tick] { (*tick)(); });
        return result;
    }
};

struct Way {
    const char* name;
    std::function<void(ScreenDlg&, QWindow*)> end;
    // What DoModal must return for this way of ending.
    INT_PTR result;
};

void PrintTo(const Way& c, std::ostream* out)
{
    *out << c.name;
}

class CamrelayScreenTest : public UiTest, public testing::WithParamInterface<Way> {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The window looks for exchange files in the current directory, so the test moves into its
        // own folder. The old one is kept because the directory belongs to the whole process.
        m_previousDir = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override
    {
        // Goes back before `dir` is destroyed, so the process does not stand in a removed folder.
        std::filesystem::current_path(m_previousDir);
        UiTest::TearDown();
    }

    testing_support::PrivateRuntimeFolder runtime;  // the window is reachable only from here
    testing_support::TempDir dir;

private:
    std::filesystem::path m_previousDir;
};

}  // namespace

TEST_P(CamrelayScreenTest, EndsTheServiceWithBothFilesFinished)
{
    for (int cam : {3, 17})
        testing_support::WriteAll(dir.File(std::to_string(cam) + ".tmp"),
                                  cam_requests::OpenRequest("cam" + std::to_string(cam) + ".avi"));
    ScreenDlg dlg;
    // Starts as true so that the check below fails if the step on the screen never ran.
    bool closeBox = true;
    QList<QSize> iconSizes;
    dlg.onScreen = [&](ScreenDlg& d, QWindow* window) {
        closeBox = window->flags() & Qt::WindowCloseButtonHint;
        iconSizes = WidgetOf(&d)->windowIcon().availableSizes();
        for (int cam : {3, 17}) {
            // The open request must be handled before the frame request is written, because both
            // use the same exchange file. SendMessage returns only after the handler, which gives
            // that order.
            d.SendMessage(WM_CAM_OPEN, cam);
            testing_support::WriteAll(dir.File(std::to_string(cam) + ".tmp"),
                                      cam_requests::FrameRequest(camrelay::DefaultFrameFormat(),
                                                                 avi_check::SceneFrame(cam, 320, 240)));
            d.SendMessage(WM_CAM_WRITE, cam, CAM_WRITE_FRAME);
        }
        // Comes last: both cameras are open with one frame each, and only this input can finish
        // their files.
        GetParam().end(d, window);
    };
    EXPECT_EQ(dlg.DoModal(), GetParam().result);
    EXPECT_FALSE(closeBox) << "the caption has no close box";
    EXPECT_EQ(iconSizes, (QList<QSize>{QSize(32, 32), QSize(16, 16)}));
    for (const char* file : {"cam3.avi", "cam17.avi"}) {
        const std::vector<avi_check::Packet> video = avi_check::ProbePackets(dir.File(file), "v");
        EXPECT_EQ(video.size(), 1u) << file;
        avi_check::RiffFile avi(dir.File(file));
        ASSERT_FALSE(avi.Top().empty()) << file;
        // The index is written when a file is finished, so finding it shows that the camera was
        // closed properly and not just abandoned.
        EXPECT_TRUE(avi.Top()[0].Find("idx1")) << file << " is finished";
    }
}

// ABORT and Enter both end with IDOK, Enter by way of the default button. Esc and a close from the
// window system end with IDCANCEL. All four must leave the same files.
INSTANTIATE_TEST_SUITE_P(
    Input, CamrelayScreenTest,
    testing::Values(Way{"AbortClicked", [](ScreenDlg& d, QWindow*) { QueueClick(d.GetDlgItem(IDOK)); }, IDOK},
                    Way{"Enter", [](ScreenDlg&, QWindow* w) { QueueKey(w, Qt::Key_Return); }, IDOK},
                    Way{"Esc", [](ScreenDlg&, QWindow* w) { QueueKey(w, Qt::Key_Escape); }, IDCANCEL},
                    Way{"WindowSystemClose", [](ScreenDlg&, QWindow* w) { QueueClose(w); }, IDCANCEL}),
    [](const auto& test) { return std::string(test.param.name); });
