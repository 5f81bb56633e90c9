// The export window, created headless in a folder of its own that is the current directory
// (where the exchange files live), with its boxes recorded and drive C's free space chosen by
// the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "export/camrelay_dlg.h"
#include "export/camrelay_resources.h"
#include "tests/export/cam_requests.h"
#include "tests/support/recording_presenter.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"

namespace export_testing {

class ExportWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_previousDir = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        dlg = std::make_unique<CCamrelayDlg>();
        dlg->m_freeSpaceOfDriveC = [this](uint64_t* freeBytes) {
            ++guardRuns;
            *freeBytes = freeBytesOnC;
            return spaceKnown ? TRUE : FALSE;
        };
        ASSERT_TRUE(dlg->Create(IDD_CAMRELAY_DIALOG));
    }
    void TearDown() override
    {
        dlg.reset();
        std::filesystem::current_path(m_previousDir);
    }

    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam = 0) { return dlg->SendMessage(message, wParam, lParam); }
    std::string Exchange(int nCamera) const { return dir.File(std::to_string(nCamera) + ".tmp"); }
    void Put(int nCamera, const cam_requests::Bytes& bytes) const { testing_support::WriteAll(Exchange(nCamera), bytes); }
    cam_requests::Bytes Held(int nCamera) const { return testing_support::ReadAll(Exchange(nCamera)); }
    std::optional<int32_t> Result(int nCamera) const { return cam_requests::ResultIn(Exchange(nCamera)); }

    // Opens the camera on `file` in the test's folder; true when its writer is fully open.
    bool Open(int nCamera, const std::string& file)
    {
        Put(nCamera, cam_requests::OpenRequest(file));
        Send(WM_CAM_OPEN, nCamera);
        AAviCvrtInst* camera = dlg->m_pCameras[nCamera];
        return camera && camera->m_pText;
    }
    // Writes scene frame n through the exchange file; returns the result read back.
    std::optional<int32_t> Frame(int nCamera, int n)
    {
        Put(nCamera, cam_requests::FrameRequest(camrelay::DefaultFrameFormat(), avi_check::SceneFrame(n, 320, 240)));
        Send(WM_CAM_WRITE, nCamera, CAM_WRITE_FRAME);
        return Result(nCamera);
    }
    std::optional<int32_t> Text(int nCamera, const std::string& text)
    {
        Put(nCamera, cam_requests::TextRequest(text));
        Send(WM_CAM_WRITE, nCamera, CAM_WRITE_TEXT);
        return Result(nCamera);
    }
    LONG VideoFrames(int nCamera) const { return AVIStreamLength(dlg->m_pCameras[nCamera]->m_pVideo); }
    LONG TextSamples(int nCamera) const { return AVIStreamLength(dlg->m_pCameras[nCamera]->m_pText); }

    testing_support::TempDir dir;
    testing_support::RecordingPresenter boxes;
    std::unique_ptr<CCamrelayDlg> dlg;
    uint64_t freeBytesOnC = uint64_t(1) << 40;
    bool spaceKnown = true;
    int guardRuns = 0;

private:
    std::filesystem::path m_previousDir;
};

}  // namespace export_testing
