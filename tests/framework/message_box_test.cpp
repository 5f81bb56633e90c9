/*
 * Checks where message boxes end up and what caption, text and icon they carry. With no presenter
 * a box becomes a line on standard error and is answered with its default button; while a
 * RecordingPresenter is in scope the boxes collect in it. The caption depends on process-wide
 * state, the command line and a living CWinApp, so tests that set a command line clear it again.
 */
#include <gtest/gtest.h>

#include "framework/command_line.h"
#include "framework/file_exception.h"
#include "framework/message_box.h"
#include "framework/string_table.h"
#include "framework/win_app.h"
#include "tests/support/recording_presenter.h"

using testing_support::RecordingPresenter;

TEST(MessageBoxTest, UnattendedBoxIsOneLineOnStandardError)
{
    testing::internal::CaptureStderr();
    // Each line break turns into one space, so the space and two breaks after "fail." come out as
    // three spaces.
    const int answer = fw::ShowMessageBox("Quorin Tamblex", "File save fail. \n\nThe floppy disk may be full. (L2)", MB_OK);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(err, "[Quorin Tamblex] File save fail.   The floppy disk may be full. (L2)\n");
    EXPECT_EQ(fw::DefaultButton(MB_YESNO), IDYES);
}

TEST(MessageBoxTest, AfxMessageBoxTakesTheTitleAndDefaultIcons)
{
    RecordingPresenter rec;
    fw::SetProcessCommandLine("/usr/bin/Camrelay", {});
    AfxMessageBox("hello");
    AfxMessageBox("stop", MB_OK | MB_ICONSTOP);
    // A numeric first argument selects a text from the string table instead of giving one.
    AfxMessageBox(AFX_IDP_INTERNAL_FAILURE, MB_ICONSTOP);
    ASSERT_EQ(rec.boxes.size(), 3u);
    EXPECT_EQ(rec.boxes[0].caption, "Camrelay");  // no title string: the program's name
    // A type without an icon gets the exclamation mark, while the explicit stop icon in the next
    // box is kept.
    EXPECT_EQ(rec.boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(rec.boxes[1].type, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(rec.boxes[2].text, "Internal application error.");
    fw::SetProcessCommandLine("", {});
}

TEST(MessageBoxTest, ReportErrorFallsBack)
{
    RecordingPresenter rec;
    // A plain CException has no text of its own, so ReportError shows the general sentence.
    CException plain;
    plain.ReportError();
    CFileException(CFileException::fileNotFound, 2, "a.avi").ReportError();
    EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"No error message is available.", "a.avi was not found."}));
}

TEST(MessageBoxTest, TheCaptionIsTheApplicationsNameWhileItExists)
{
    RecordingPresenter rec;
    fw::SetProcessCommandLine("/usr/bin/Camrelay", {});
    {
        // The inner block ends the application's life before the second box, which must not use
        // its name any more.
        CWinApp app("Quorin Tamblex");
        AfxMessageBox("with the application");
    }
    AfxMessageBox("after it");
    ASSERT_EQ(rec.boxes.size(), 2u);
    EXPECT_EQ(rec.boxes[0].caption, "Quorin Tamblex");
    EXPECT_EQ(rec.boxes[1].caption, "Camrelay");  // gone: the program's name again
    fw::SetProcessCommandLine("", {});
}
