// The export window's value fields on Qt's offscreen platform, read from the labels on the
// screen: the destination folder, drive C's free megabytes, the open cameras and the frames
// stored, refreshed by a quarter-second timer rather than by every request.
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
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

// A whole recording session is played inside the dialog's own modal loop. OnInitDialog queues a
// step that waits for the window, sends requests for two cameras, takes snapshots of the labels
// and finally queues the click that ends DoModal; the snapshots are compared once the loop has
// returned. The fixture makes a temporary folder the working directory, where the numbered
// exchange files and the relative AVI paths are found.
constexpr uint64_t kMegabyte = uint64_t(1) << 20;

// The export window with a step that runs once it is on the screen.
class FieldsDlg : public CCamrelayDlg {
public:
    // Must be set before DoModal, since calling an empty std::function throws.
    std::function<void(FieldsDlg&)> onScreen;

protected:
    BOOL OnInitDialog() override
    {
        const BOOL result = CCamrelayDlg::OnInitDialog();
        // Queued rather than called, because the window is not yet on the screen while
        // OnInitDialog runs. The step still waits for it, as the timer may fire first.
        QTimer::singleShot(0, [this] {
            RunLoopUntil([this] { return ShownWindow(this) != nullptr; });
            onScreen(*this);
        });
        return result;
    }
};

class CamrelayFieldsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        m_previousDir = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        std::filesystem::create_directory(dir.path() / "sub");
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_previousDir);
        UiTest::TearDown();
    }
    void Put(int nCamera, const cam_requests::Bytes& bytes) const
    {
        testing_support::WriteAll(dir.File(std::to_string(nCamera) + ".tmp"), bytes);
    }
    void Frame(CCamrelayDlg& d, int nCamera, int n) const
    {
        Put(nCamera, cam_requests::FrameRequest(camrelay::DefaultFrameFormat(), avi_check::SceneFrame(n, 320, 240)));
        d.SendMessage(WM_CAM_WRITE, nCamera, CAM_WRITE_FRAME);
    }
    static QLabel* LabelOf(const CCamrelayDlg& d, int id) { return qobject_cast<QLabel*>(WidgetOf(d.GetDlgItem(id))); }
    // Destination, Remaining, Cameras, Frames as the labels show them (a text cut to fit as its
    // tooltip gives it whole).
    static std::vector<std::string> Shown(const CCamrelayDlg& d)
    {
        std::vector<std::string> texts;
        for (int id : {IDC_DESTINATION, IDC_REMAINING, IDC_CAMERAS, IDC_FRAMES}) {
            const QLabel* label = LabelOf(d, id);
            texts.push_back(!label                        ? "(no label)"
                            : label->toolTip().isEmpty() ? label->text().toStdString()
                                                         : label->toolTip().toStdString());
        }
        return texts;
    }

    testing_support::PrivateRuntimeFolder runtime;
    testing_support::TempDir dir;
    // The extra 12345 bytes check that the label drops the part below a megabyte: it shows 1500
    // MB.
    uint64_t freeBytes = 1500 * kMegabyte + 12345;
    int measures = 0;

private:
    std::filesystem::path m_previousDir;
};

}  // namespace

TEST_F(CamrelayFieldsTest, TheFieldsFollowTheRecordingAFewTimesASecond)
{
    FieldsDlg dlg;
    dlg.m_freeSpaceOfDriveC = [this](uint64_t* out) {
        // Counts the free-space queries, which stand for refreshes in the idle check below.
        ++measures;
        *out = freeBytes;
        return TRUE;
    };
    const std::string sub = (dir.path() / "sub").string();
    std::vector<std::string> beforeRefresh, recording, afterGuard;
    int idleMeasures = 0;
    dlg.onScreen = [&](FieldsDlg& d) {
        // Waits for the first refresh, so the snapshot before the next one holds known values.
        RunLoopUntil([&] { return Shown(d)[3] == "0"; });
        Put(3, cam_requests::OpenRequest("cam3.avi"));
        d.SendMessage(WM_CAM_OPEN, 3);
        // The detour checks that the destination is shown in its simplest form, as sub.
        Put(17, cam_requests::OpenRequest("sub/../sub/cam17.avi"));
        d.SendMessage(WM_CAM_OPEN, 17);
        Frame(d, 3, 0);
        Frame(d, 3, 1);
        Frame(d, 17, 0);
        Put(17, cam_requests::TextRequest("a caption is no frame"));
        d.SendMessage(WM_CAM_WRITE, 17, CAM_WRITE_TEXT);
        beforeRefresh = Shown(d);  // requests alone never repaint the fields
        // Two frames from camera 3 and one from camera 17; the caption adds nothing.
        RunLoopUntil([&] { return Shown(d)[3] == "3"; });
        recording = Shown(d);

        freeBytes = 10 * kMegabyte;  // the guard closes camera 3 after its next frame
        Frame(d, 3, 2);
        RunLoopUntil([&] { return Shown(d)[2] == "1"; });
        // The closed camera's frames stay in the total: 3 + 1 = 4.
        afterGuard = Shown(d);

        const int before = measures;
        // A quarter-second timer fires about four times in this second; the limit of 5 allows for
        // one at the edge.
        RunLoopFor(1000);
        idleMeasures = measures - before;
        QueueClick(d.GetDlgItem(IDOK));
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(beforeRefresh, (std::vector<std::string>{"", "1500 MB", "0", "0"}));
    EXPECT_EQ(recording, (std::vector<std::string>{sub, "1500 MB", "2", "3"}));
    EXPECT_EQ(afterGuard, (std::vector<std::string>{sub, "10 MB", "1", "4"}));
    EXPECT_LE(idleMeasures, 5) << "at most four refreshes a second";
    EXPECT_GE(idleMeasures, 1);
}

// A destination too long for its field keeps its start and its last folder around an ellipsis,
// the whole path as the field's tooltip. CAMRELAY_SCREENSHOT_DIR keeps the picture (docs/ of the
// source tree).
TEST_F(CamrelayFieldsTest, ALongDestinationIsCutInItsMiddleWithTheWholeAsItsTooltip)
{
    const std::filesystem::path folder = dir.path() / "recordings" / "station-07" / "2026-12-18" / "north-entrance";
    std::filesystem::create_directories(folder);
    FieldsDlg dlg;
    dlg.m_freeSpaceOfDriveC = [this](uint64_t* out) {
        *out = freeBytes;
        return TRUE;
    };
    QString text, tooltip;
    int textWidth = 0, fieldWidth = 0;
    QImage picture;
    dlg.onScreen = [&](FieldsDlg& d) {
        for (int cam : {0, 1}) {
            Put(cam, cam_requests::OpenRequest((folder / ("cam" + std::to_string(cam) + ".avi")).string()));
            d.SendMessage(WM_CAM_OPEN, cam);
            for (int n = 0; n < 21; ++n) Frame(d, cam, n);
        }
        RunLoopUntil([&] { return Shown(d)[3] == "42"; });
        const QLabel* field = LabelOf(d, IDC_DESTINATION);
        text = field->text();
        tooltip = field->toolTip();
        textWidth = field->fontMetrics().horizontalAdvance(text);
        fieldWidth = field->contentsRect().width();
        picture = WidgetOf(&d)->grab().toImage();
        QueueClick(d.GetDlgItem(IDOK));
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_GE(folder.string().size(), 60u);
    EXPECT_EQ(tooltip.toStdString(), folder.string());
    EXPECT_TRUE(text.startsWith(QString::fromStdString(folder.string().substr(0, 3)))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString(QChar(0x2026)) + "/north-entrance")) << text.toStdString();
    EXPECT_LE(textWidth, fieldWidth);
    if (const char* keep = std::getenv("CAMRELAY_SCREENSHOT_DIR")) {
        EXPECT_TRUE(picture.save(QString::fromStdString(std::string(keep) + "/camrelay-long-destination-en.png")));
    }
}
