// The seal tool's windows on Qt's offscreen platform, driven as a user drives them: clicks on
// Encode and Abort in the middle of a file, the close box during a run, shortcuts, the menus and
// the About box, the list's colours, the Chinese form, the whole start-up in this process, and
// pictures of the window.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "framework/command_ids.h"
#include "framework/command_line.h"
#include "framework/message_queue.h"
#include "framework/string_table.h"
#include "framework/ui/qt_peer.h"
#include "platform/win32/message_check.h"
#include "seal/mesker_doc.h"
#include "tests/framework_ui/ui_test_support.h"
#include "tests/seal_ui/mesker_harness.h"
#include "tests/seal_ui/private_folders.h"
#include "tests/support/recording_presenter.h"

using namespace mesker_testing;
using namespace ui_testing;
using testing_support::TempDir;

namespace {

// Each test runs between a SetUp and a TearDown that mirror each other. The private folders are
// set in the environment before the base class starts its session, and go last, so that nothing of
// the session or the program ever sees the user's own settings.
class MeskerWindowTest : public UiTest {
protected:
    void SetUp() override
    {
        folders = std::make_unique<PrivateFolders>();
        UiTest::SetUp();
        boxes = std::make_unique<testing_support::RecordingPresenter>();  // over the session's
    }
    void TearDown() override
    {
        // A hook refers to locals of the test body, which are gone by now, so it has to be out of
        // the message check before the harness and the session are taken down.
        win32::SetMessageCheck(std::move(realCheck));
        harness.reset();
        boxes.reset();
        UiTest::TearDown();
        // The language override outlives a harness; without this line the picture test's Chinese
        // would carry over to the next test in the process.
        fw::SetLanguageOverride(0);
        folders.reset();
    }

    // The new harness is built before one still held here is destroyed. A test that starts twice
    // therefore resets harness first, as the picture test does at the end of each round.
    MeskerHarness& Start(std::vector<std::string> args = {"/MORVA"})
    {
        harness = std::make_unique<MeskerHarness>(std::move(args));
        return *harness;
    }
    // The ASSERT returns from this helper only; the test that called it goes on after the failure
    // is recorded.
    void Show()
    {
        harness->Main()->ShowWindow(SW_SHOW);
        ASSERT_NE(ShownWindow(harness->Main()), nullptr);
    }
    // Runs `hook` at every message check of the work, after the real check.
    void HookChecks(std::function<void(int)> hook)
    {
        // The count is shared because std::function may be copied, and every copy must go on with
        // the same number. The first check is number 1.
        auto counter = std::make_shared<int>(0);
        // realCheck is read through this at each call, since it is filled only when
        // SetMessageCheck returns the former check. Install one hook at a time: a second would
        // make realCheck the first hook, which would then call itself.
        realCheck = win32::SetMessageCheck([this, hook, counter] {
            // The real check's answer is passed on unchanged, so a hook watches the run and queues
            // input but does not alter how the work reads its messages.
            const bool handled = realCheck ? realCheck() : false;
            hook(++*counter);
            return handled;
        });
    }
    static QImage Grab(const CWnd* wnd) { return WidgetOf(wnd)->grab().toImage(); }

    std::unique_ptr<PrivateFolders> folders;
    std::unique_ptr<MeskerHarness> harness;
    win32::MessageCheck realCheck;
    TempDir dir;
    std::unique_ptr<testing_support::RecordingPresenter> boxes;
};

// Gives what follows the first '=' of a list line: "x=2" gives "2". Without a '=' find returns
// npos, npos + 1 wraps to 0 and the whole line comes back. A line number past the end throws from
// at().
std::string StatusOf(const CMeskerView* view, int line)
{
    const std::string text = Lines(view).at(size_t(line));
    return text.substr(text.find('=') + 1);
}

// Pixels of pure red in rows [top, bottom) of the image.
int RedPixels(const QImage& image, int top, int bottom)
{
    // The rows are clamped to the image, so top -2 and bottom 500 on an image 300 high scan rows 0
    // to 299. Only the exact colour counts; blended pixels at the edges of text do not.
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 0, 0)) ++n;
    return n;
}

}  // namespace

TEST_F(MeskerWindowTest, AbortInTheMiddleOfAFileLeavesItUnchangedAndEncodeThenSealsIt)
{
    const std::string big = MakeFile(dir, "big.avi", 24u << 20);
    const auto original = testing_support::ReadAll(big);
    Start();
    CMeskerView* view = harness->OpenJob(big);
    Show();
    CMeskerDoc* doc = view->GetDocument();
    // Stays -1 if the run never gets to check 2000, and the lower bound below then fails.
    int progressAtAbort = -1;
    HookChecks([&](int check) {
        if (check == 2000) {  // 8 MiB into the file: the user clicks Abort
            QueueClick(view->GetDlgItem(IDC_ABORT));
            progressAtAbort = doc->m_nProgress;
        }
    });
    // The clicks and the work share this thread: the run starts from the loop below, and the hook
    // is called from inside it.
    QueueClick(view->GetDlgItem(IDC_ENCODE));
    ASSERT_TRUE(RunLoopUntil([&] { return StatusOf(view, 0) == "2"; }, 20000));
    // 8 MiB of 24 is about 33 percent. The wide bounds only prove that the click came in the
    // middle of the file, not before the first block or after the last.
    EXPECT_GT(progressAtAbort, 10);
    EXPECT_LT(progressAtAbort, 90);
    EXPECT_EQ(testing_support::ReadAll(big), original);
    EXPECT_FALSE(doc->m_bCompleted);
    EXPECT_EQ(TextOf(view, IDC_STATE), "");
    // The buttons must be back as they were before the run, or the user could neither try again
    // nor choose other files.
    EXPECT_TRUE(WidgetOf(view->GetDlgItem(IDC_ENCODE))->isEnabled());
    EXPECT_FALSE(WidgetOf(view->GetDlgItem(IDC_ABORT))->isEnabled());
    EXPECT_TRUE(WidgetOf(view->GetDlgItem(IDC_OPEN))->isEnabled());

    win32::SetMessageCheck(std::move(realCheck));
    // The same job is run again without being reopened. The result is checked against the bytes
    // read before the first run, so anything the aborted run had left in the file would show.
    QueueClick(view->GetDlgItem(IDC_ENCODE));
    ASSERT_TRUE(RunLoopUntil([&] { return StatusOf(view, 0) == "3"; }, 20000));
    EXPECT_TRUE(SealedOnceOver(big, original));
    EXPECT_EQ(TextOf(view, IDC_STATE), " 0 FILE FAILED.");
    // The text is read twice, once through the view and once from the Qt line edit, so that a
    // value which never reached the screen is noticed.
    EXPECT_EQ(qobject_cast<QLineEdit*>(WidgetOf(view->GetDlgItem(IDC_STATE)))->text(), " 0 FILE FAILED.");
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(MeskerWindowTest, TheCloseBoxDuringARunStopsItAndTheWindowClosesAfterIt)
{
    const std::string big = MakeFile(dir, "big.avi", 16u << 20);
    const auto original = testing_support::ReadAll(big);
    Start();
    CMeskerView* view = harness->OpenJob(big);
    Show();
    QWindow* window = ShownWindow(harness->Main());
    bool openDuringRun = false;
    HookChecks([&](int check) {
        if (check == 1000) QueueClose(window);
        // Overwritten at each later check, so it ends up telling whether the window was still
        // there at the last one. It starts as false, so the test also fails if no check follows
        // the close.
        if (check > 1000) openDuringRun = harness->MainAlive();
    });
    QueueClick(view->GetDlgItem(IDC_ENCODE));
    ASSERT_TRUE(RunLoopUntil([&] { return !harness->MainAlive(); }, 20000));
    EXPECT_TRUE(openDuringRun);
    // Closing in the middle of a run must act as an abort: the file keeps its old bytes.
    EXPECT_EQ(testing_support::ReadAll(big), original);
    // The loop stops as soon as the window is gone, at which point the quit may have been taken
    // already or may still wait in the queue. Either is accepted.
    EXPECT_TRUE(fw::QuitRequested() || fw::PostedMessageCount() > 0);
}

TEST_F(MeskerWindowTest, AShortcutPressedDuringARunTakesEffectAfterIt)
{
    const std::string big = MakeFile(dir, "big.avi", 8u << 20);
    Start();
    CMeskerView* view = harness->OpenJob(big);
    Show();
    QWindow* window = ShownWindow(harness->Main());
    window->requestActivate();
    // The result is not asserted; if the key is lost for want of focus, the wait for a second job
    // below fails.
    RunLoopUntil([&] { return QGuiApplication::focusWindow() == window; }, 2000);
    auto jobs = [&] {
        int n = 0;
        // GetNextDoc moves pos on to the next document and sets it to 0 after the last, which ends
        // the count.
        for (POSITION pos = harness->Template()->GetFirstDocPosition(); pos; harness->Template()->GetNextDoc(pos)) ++n;
        return n;
    };
    int jobsAtEndOfRun = -1;
    HookChecks([&](int check) {
        if (check == 100) QueueKey(window, Qt::Key_N, {}, Qt::ControlModifier);
        // Each check overwrites the count, so the value of the last check remains. It must still
        // be 1 although the key was queued at check 100: no job may open underneath a running one.
        jobsAtEndOfRun = jobs();
    });
    QueueClick(view->GetDlgItem(IDC_ENCODE));
    ASSERT_TRUE(RunLoopUntil([&] { return jobs() == 2; }, 20000));
    EXPECT_EQ(jobsAtEndOfRun, 1);
    // The first job's status shows that the shortcut did not cut its run short.
    EXPECT_EQ(StatusOf(view, 0), "3");
}

TEST_F(MeskerWindowTest, FailuresAreDrawnWhiteOnRedAndOtherLinesBlackOnWhite)
{
    for (const char* name : {"a.avi", "b.avi", "c.avi"}) MakeFile(dir, name, 10);
    Start();
    CMeskerView* view = harness->OpenJob(dir.File("*.avi"));
    Show();
    view->SetItemStatus(0, ITEM_FAILED);
    view->SetItemStatus(1, 99);
    view->SetItemStatus(2, ITEM_SUCCESS);
    CListBox* list = ListOf(view);
    const QImage image = Grab(list);
    ASSERT_FALSE(image.isNull());
    const RECT area = list->ItemArea();
    const int border = 1;
    for (int i = 0; i < 3; ++i) {
        const RECT r = list->ItemRect(i, area);
        // The picture includes the list's border, so rows shift down by 1, and one more row is
        // trimmed at each end to keep a neighbour's colour out. An item from 16 to 32 is scanned
        // from row 18 up to, not including, 32.
        const int red = RedPixels(image, r.top + border + 1, r.bottom + border - 1);
        if (i < 2)
            EXPECT_GT(red, (r.right - r.left) * 6) << "line " << i;  // the row's band, bar its white text
        else
            EXPECT_EQ(red, 0) << "line " << i;
    }
}

// Pixels darker than mid grey in columns [left, right) of rows [top, bottom): drawn text.
int TextPixels(const QImage& image, int left, int right, int top, int bottom)
{
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
        for (int x = std::max(left, 0); x < std::min(right, image.width()); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++n;
    return n;
}

// A name too long for its column ends with an ellipsis before the state column, which keeps
// its word whole. MESKER_SCREENSHOT_DIR keeps the picture (docs/ of the source tree).
TEST_F(MeskerWindowTest, ALongNameEndsWithAnEllipsisBeforeTheStateColumn)
{
    const std::string folder = dir.File("recordings");
    std::filesystem::create_directory(folder);
    MakeFile(dir, "recordings/cam01-0930.avi", 2000);
    MakeFile(dir, "recordings/cam02-north-entrance-and-loading-bay-2026-12-18-0930.avi", 4000);
    MakeFile(dir, "recordings/cam03-0930.avi", 6000);
    Start();
    CMeskerView* view = harness->OpenJob(folder + "/*.avi");
    view->GetDlgItem(IDC_ENCODE)->SendMessage(BM_CLICK);
    CMenu* menu = harness->Main()->GetMenu();
    while (menu->GetMenuItemCount() > 0) menu->DeleteMenu(0, MF_BYPOSITION);
    harness->Main()->DrawMenuBar();
    Show();
    RunLoopFor(50);
    ASSERT_EQ(StatusOf(view, 1), "3");

    CListBox* list = ListOf(view);
    const QImage image = Grab(list);
    const RECT area = list->ItemArea();
    const RECT line = list->ItemRect(1, area);
    const int border = 1;
    // The cell rectangle the view draws in (the line less 5 pixels each side), its columns at
    // two thirds.
    const int left = line.left + 5 + border, width = line.right - line.left - 10;
    const int stateColumn = left + 2 * width / 3;
    const int top = line.top + border + 2, bottom = line.bottom + border - 2;
    EXPECT_GT(TextPixels(image, left, stateColumn - 4, top, bottom), 100) << "the name";
    EXPECT_EQ(TextPixels(image, stateColumn - 3, stateColumn, top, bottom), 0) << "a gap before the state";
    EXPECT_GT(TextPixels(image, stateColumn, line.right, top, bottom), 50) << "the state";
    // The ellipsis: three dots just before the gap, low in the line.
    EXPECT_GT(TextPixels(image, stateColumn - 16, stateColumn - 4, top, bottom), 0);

    if (const char* keep = std::getenv("MESKER_SCREENSHOT_DIR")) {
        EXPECT_TRUE(Grab(harness->Main()).save(QString::fromStdString(std::string(keep) + "/mesker-long-name-en.png")));
    }
}

TEST_F(MeskerWindowTest, TheChineseFormAndItsStringsUnderATraditionalChineseLocale)
{
    // The locale alone decides: LC_ALL and LC_MESSAGES would come before LANG.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "zh_TW.UTF-8", 1);
    MakeFile(dir, "a.avi", 10);
    Start();
    CMeskerView* view = harness->OpenJob(dir.File("*.avi"));
    Show();
    // Reads the label from the Qt button itself, so the check covers what the user sees and not
    // just the string table.
    auto text = [&](int id) { return qobject_cast<QPushButton*>(WidgetOf(view->GetDlgItem(id)))->text().toStdString(); };
    EXPECT_EQ(text(IDC_OPEN), "\xE5\x8F\xA6\xE9\x81\xB8\xE6\x96\xB0\xE6\xAA\x94");  // 另選新檔
    EXPECT_EQ(text(IDC_ABORT), "\xE4\xB8\xAD\xE6\x96\xB7");                         // 中斷
    EXPECT_EQ(text(IDC_EXIT), "\xE7\xB5\x90\xE6\x9D\x9F");                          // 結束
    EXPECT_EQ(AfxLoadString(IDS_ITEM_SUCCESS), "\xE5\xAE\x8C\xE6\x88\x90.");        // 完成.
    const SIZE units = view->GetBaseUnits();
    // The form's size is given in dialog units, a quarter of the base width and an eighth of the
    // base height. With base units of 8 by 16, 266 by 165 becomes 532 by 330 pixels.
    EXPECT_EQ(view->GetTotalSize().cx, MulDiv(266, units.cx, 4));
    EXPECT_EQ(view->GetTotalSize().cy, MulDiv(165, units.cy, 8));
    // The environment belongs to the whole process, so the Chinese locale must not stay for the
    // tests that follow.
    setenv("LANG", "C.UTF-8", 1);
}

TEST_F(MeskerWindowTest, TheJobWindowsMenuShowsSaveGreyAndTheAboutBoxClosesWithEscape)
{
    Start();
    harness->NewJob();
    Show();
    auto* bar = WidgetOf(harness->Main())->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction* a : bar->actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Window", "&Help"}));

    QMenu* file = bar->actions()[0]->menu();
    // The menu is never popped up here, so the test sends the signal that Qt gives before a menu
    // opens, and reads the items after it.
    emit file->aboutToShow();
    QStringList grey;
    for (QAction* a : file->actions())
        if (!a->isSeparator() && !a->isEnabled()) grey << a->text();
    EXPECT_EQ(grey, (QStringList{"&Save\tCtrl+S", "Save &As...", "Recent File"}));

    QMenu* help = bar->actions()[4]->menu();
    emit help->aboutToShow();
    ASSERT_EQ(help->actions().size(), 1);
    QString caption;
    bool iconShown = false;
    // Must be armed before the trigger below, which blocks until the box is closed. The timer
    // fires inside the box's own event loop, and the locals it refers to are still alive then.
    QTimer::singleShot(50, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
                caption = d->windowTitle();
                for (QLabel* label : d->findChildren<QLabel*>()) iconShown |= !label->pixmap().isNull();
                QueueKey(d->windowHandle(), Qt::Key_Escape);
            }
    });
    help->actions()[0]->trigger();  // returns once the box is closed
    // The caption is filled only if a visible dialog was found, so this also proves that the box
    // appeared.
    EXPECT_EQ(caption, "About Mesker");
    EXPECT_TRUE(iconShown);

    // With no job window left, the main window's own menu is back.
    harness->Main()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_CLOSE, 0));
    titles.clear();
    // The bar found at the start is used again: the menus change within one QMenuBar, which is not
    // replaced.
    for (QAction* a : bar->actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&View", "&Help", "test"}));
    EXPECT_EQ(bar->height(), 20);
}

TEST_F(MeskerWindowTest, TheWholeStartUpShowsTheJobAtItsPlaceAndCtrlNStillOpensJobs)
{
    const std::string a = MakeFile(dir, "a.avi", 100);
    const std::string pattern = dir.File("*.avi");
    // Takes the place of a real command line, and has to be set before InitInstance. This test
    // does without the harness and builds the application itself.
    fw::SetProcessCommandLine("Mesker", {"/morva", "/AOT", pattern});
    CMeskerApp app;
    ASSERT_TRUE(app.InitInstance());
    CWnd* main = app.m_pMainWnd;
    ASSERT_NE(main, nullptr);
    QWidget* window = WidgetOf(main);
    ASSERT_NE(ShownWindow(main), nullptr);
    RECT r;
    main->GetWindowRect(&r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    // Place and topmost state are each checked twice, in the framework's window and in the Qt
    // widget, because the two could drift apart.
    EXPECT_EQ(window->pos(), QPoint(100, 100));
    EXPECT_TRUE(main->IsTopMost());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());  // no sizing border
    EXPECT_EQ(main->GetIcon(FALSE), fw::LoadIconResource(IDR_MAINFRAME));
    auto* bar = window->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    // The bar exists but holds no menus, so Ctrl+N below has to work without a menu item to carry
    // it.
    EXPECT_TRUE(bar->actions().isEmpty());
    EXPECT_EQ(window->windowTitle(), "    Quorin Tamblex");

    QueueKey(ShownWindow(main), Qt::Key_N, {}, Qt::ControlModifier);
    ASSERT_TRUE(RunLoopUntil([&] {
        POSITION pos = 0;
        POSITION t = app.GetFirstDocTemplatePosition();
        CDocTemplate* docTemplate = app.GetNextDocTemplate(t);
        pos = docTemplate->GetFirstDocPosition();
        // Steps over the first document; pos is then nonzero only if a second one exists, which is
        // what the wait is for.
        docTemplate->GetNextDoc(pos);
        return pos != 0;
    }));
    main->GetWindowRect(&r);
    // With the second job open the window stands at the left edge instead of at 100.
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(window->windowTitle(), "    Quorin Tamblex");
    EXPECT_TRUE(bar->actions().isEmpty());

    QueueClose(ShownWindow(main));
    ASSERT_TRUE(RunLoopUntil([&] { return app.m_pMainWnd == nullptr; }));
    // Called by hand, as no Run does it here. The settings are read only afterwards.
    app.ExitInstance();
    QSettings settings("Local AppWizard-Generated Applications", "Quorin Tamblex");
    // The recent list holds the pattern as it was typed, not the file that matched it.
    EXPECT_EQ(settings.value("Recent File List/File1").toString().toStdString(), pattern);
    EXPECT_TRUE(std::filesystem::exists(folders->ConfigHome() + "/Local AppWizard-Generated Applications/Quorin Tamblex.conf"));
}

namespace {

// A finished job of five camera files, one of which failed, as the window shows it.
void FillForPicture(MeskerHarness& mesker, const TempDir& dir)
{
    const std::string folder = dir.File("recordings");
    std::filesystem::create_directory(folder);
    for (int i = 1; i <= 4; ++i)
        testing_support::WriteAll(folder + "/cam0" + std::to_string(i) + "-0930.avi",
                                  testing_support::PatternBytes(2000 * size_t(i)));
    std::filesystem::create_directory(folder + "/cam05-0930.avi");  // cannot be sealed
    CMeskerView* view = mesker.OpenJob(folder + "/*.avi");
    // SendMessage returns only when the click has been handled, so the picture is not taken of a
    // job yet to start.
    view->GetDlgItem(IDC_ENCODE)->SendMessage(BM_CLICK);
    CMenu* menu = mesker.Main()->GetMenu();
    while (menu->GetMenuItemCount() > 0) menu->DeleteMenu(0, MF_BYPOSITION);
    mesker.Main()->DrawMenuBar();
}

}  // namespace

TEST_F(MeskerWindowTest, PicturesOfTheWindowInEnglishAndChinese)
{
    // MESKER_SCREENSHOT_DIR names a folder to keep the pictures in (docs/ of the source tree).
    const char* keep = std::getenv("MESKER_SCREENSHOT_DIR");
    for (LANGID lang : {kLangEnglish, kLangChineseTraditional}) {
        fw::SetLanguageOverride(lang);
        // Each language gets fresh files, because the first round has already sealed its own.
        TempDir jobs;
        Start();
        FillForPicture(*harness, jobs);
        Show();
        // Gives the loop time for pending layout and painting before the picture is taken.
        RunLoopFor(50);
        const QImage picture = Grab(harness->Main());
        CMeskerView* view = nullptr;
        {
            // FillForPicture does not hand its view back, so it is fetched again as the first view
            // of the only job.
            POSITION pos = harness->Template()->GetFirstDocPosition();
            CDocument* doc = harness->Template()->GetNextDoc(pos);
            POSITION v = doc->GetFirstViewPosition();
            view = static_cast<CMeskerView*>(doc->GetNextView(v));
        }
        EXPECT_EQ(picture.width(), view->GetTotalSize().cx);
        // The 20 is the height of the menu bar, which is there even with its menus deleted.
        EXPECT_EQ(picture.height(), view->GetTotalSize().cy + 20);
        EXPECT_GT(RedPixels(picture, 0, picture.height()), 100);  // the failed file's line
        if (keep) {
            const std::string name = lang == kLangEnglish ? "/mesker-en.png" : "/mesker-zh.png";
            EXPECT_TRUE(picture.save(QString::fromStdString(keep + name)));
        }
        // Ends the program while its folder still exists, and before the next round builds a new
        // one.
        harness.reset();
    }
}
