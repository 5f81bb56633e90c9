/*
 * Checks that a document passes updates on to its attached views but not to the one that sent
 * them, walks its views in the order they were added, and turns a failed load into a message box.
 * Views and a presenter that only record what reaches them stand in for the screen, so the
 * assertions compare plain vectors.
 */
#include <gtest/gtest.h>

#include "framework/document.h"
#include "framework/file_exception.h"
#include "tests/support/recording_presenter.h"

namespace {

class RecordingView : public CView {
public:
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override
    {
        updates.push_back(hint);
        lastSender = sender;
        (void)hintObject;
    }
    std::vector<LPARAM> updates;
    CView* lastSender = nullptr;
};

}  // namespace

TEST(DocumentTest, UpdateAllViewsReachesEveryViewButTheSender)
{
    CDocument doc;
    RecordingView a, b;
    doc.AddView(&a);
    doc.AddView(&b);
    doc.UpdateAllViews(nullptr, 1, nullptr);
    // Only b hears this one, so a ends with one hint and b with two.
    doc.UpdateAllViews(&a, 1, nullptr);
    EXPECT_EQ(a.updates, (std::vector<LPARAM>{1}));
    EXPECT_EQ(b.updates, (std::vector<LPARAM>{1, 1}));
    EXPECT_EQ(b.lastSender, &a);
    EXPECT_EQ(a.GetDocument(), &doc);

    // GetNextView moves pos on by itself, and pos is zero after the last view, which ends the
    // loop.
    POSITION pos = doc.GetFirstViewPosition();
    std::vector<CView*> walked;
    while (pos) walked.push_back(doc.GetNextView(pos));
    EXPECT_EQ(walked, (std::vector<CView*>{&a, &b}));
}

TEST(DocumentTest, ReportSaveLoadExceptionShowsTheFileErrorElseTheFallback)
{
    testing_support::RecordingPresenter rec;
    CDocument doc;
    CFileException notFound(CFileException::fileNotFound, 2, "");
    // The exception was made with an empty name, so the path in the expected text can only come
    // from this first argument.
    doc.ReportSaveLoadException("/x/a.avi", &notFound, FALSE, 61697);
    CFileException none(CFileException::none, 0, "a.avi");
    none.m_cause = 99;  // a cause without a text
    doc.ReportSaveLoadException("/x/a.avi", &none, FALSE, 61697);
    ASSERT_EQ(rec.boxes.size(), 2u);
    EXPECT_EQ(rec.boxes[0].text, "/x/a.avi was not found.");
    EXPECT_EQ(rec.boxes[0].type, MB_ICONEXCLAMATION);
    EXPECT_EQ(rec.boxes[1].text, "Failed to open document.");
}
