// The file dialog as the platform's, on Qt's offscreen platform: the filters under the names the
// program gives, and names typed into an Open dialog that asks only for the folder.
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "framework/ui/platform_file_dialog.h"
#include "framework/ui/profile_qt.h"
#include "tests/framework_ui/ui_test_support.h"
#include "tests/support/temp_dir.h"

using namespace ui_testing;

namespace {

// Each test starts with a temporary folder holding one listed file and one subfolder. The helpers
// build a request, drive the dialog, and leave what happened in `box` and `openEnabled` for the
// test to check.
class PlatformFileDialogTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // This file and "sub" are the two rows TypeAndOpen waits for, so another entry that the
        // dialog lists would mean changing the count there.
        testing_support::WriteAll(dir.File("a.avi"), {1, 2, 3});
        std::filesystem::create_directory(dir.path() / "sub");
    }
    // Mesker's Open button: several files, only the folder must exist.
    static fw::FileDialogRequest OpenButtonRequest()
    {
        fw::FileDialogRequest request;
        request.title = "Open";
        request.defaultExtension = "AVI";
        // OFN_FILEMUSTEXIST is left out, which is why a missing file can be accepted as long as
        // its folder exists.
        request.flags = OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_EXPLORER;
        // Names and patterns alternate between the bars and a double bar ends the list, so this
        // text gives two filters.
        request.filters = fw::ParseFilterText("(AVI file) *.AVI|*.AVI|All Files (*.*)|*.*||");
        return request;
    }
    // Types `text` into the name box and clicks Open when it can be clicked; a box the dialog
    // shows is answered and its text kept.
    bool TypeAndOpen(fw::ui::PlatformFileDialog& dialog, const QString& text)
    {
        dialog.setDirectory(QString::fromStdString(dir.path().string()));
        dialog.show();
        auto* list = dialog.findChild<QAbstractItemView*>("listView");
        // Qt fills the file list in the background, so the name is typed only after the folder has
        // been read.
        RunLoopUntil([&] { return list->model()->rowCount(list->rootIndex()) == 2; });  // a.avi and sub
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(text);
        // Gives the dialog time to react to the text before the state of its Open button is read.
        RunLoopFor(50);
        box.clear();
        QPushButton* open = dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open);
        openEnabled = open->isEnabled();
        // Armed before the click because a modal box would keep click() from returning; the timer
        // then fires inside the box's own loop.
        QTimer::singleShot(50, [this] {
            if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box = shown->text().toStdString();
                shown->accept();
            }
        });
        if (openEnabled) open->click();
        // Outlasts the 50 ms timer, so its callback, which uses this fixture, has run before the
        // helper returns.
        RunLoopFor(100);
        // A dialog that stays open still has the result Rejected, so staying open counts as a
        // refusal.
        return dialog.result() == QDialog::Accepted;
    }

    testing_support::TempDir dir;
    std::string box;
    bool openEnabled = false;
};

}  // namespace

TEST_F(PlatformFileDialogTest, TheFiltersShowTheirOwnNames)
{
    fw::ui::PlatformFileDialog dialog(OpenButtonRequest());
    const auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(types->itemText(0), "(AVI file) *.AVI");
    EXPECT_EQ(types->itemText(1), "All Files (*.*)");
    EXPECT_TRUE(dialog.testOption(QFileDialog::HideNameFilterDetails));
}

TEST_F(PlatformFileDialogTest, TheOpenButtonsDialogTakesTypedNamesWhoseFolderExists)
{
    // Full paths, because Chosen() is compared with whole paths even when only a bare name was
    // typed.
    const std::string a = dir.File("a.avi"), missing = dir.File("missing.avi");
    // Quotes separate several names in one entry. For "missing", the expected path drops the four
    // characters of ".avi" and adds ".AVI", the request's default extension in its own letter
    // case.
    struct Case {
        QString typed;
        bool accepted;
        std::vector<std::string> chosen;
    } cases[] = {
        {"missing.avi", true, {missing}},
        {"\"a.avi\" \"missing.avi\"", true, {a, missing}},
        {"a.avi", true, {a}},
        {"missing", true, {missing.substr(0, missing.size() - 4) + ".AVI"}},  // the default extension
        {"nofolder/x.avi", false, {}},
    };
    for (const Case& c : cases) {
        // A new dialog for each case keeps text, folder and result from carrying over.
        fw::ui::PlatformFileDialog dialog(OpenButtonRequest());
        EXPECT_EQ(TypeAndOpen(dialog, c.typed), c.accepted) << c.typed.toStdString();
        if (c.accepted) {
            EXPECT_EQ(dialog.Chosen(), c.chosen) << c.typed.toStdString();
        }
    }
}

TEST_F(PlatformFileDialogTest, AFolderTypedIsOpenedInTheDialog)
{
    fw::ui::PlatformFileDialog dialog(OpenButtonRequest());
    // The name of an existing folder moves the dialog into it instead of ending the dialog, so the
    // result is a refusal and the directory has changed.
    EXPECT_FALSE(TypeAndOpen(dialog, "sub"));
    EXPECT_EQ(dialog.directory().absolutePath().toStdString(), (dir.path() / "sub").string());
}

TEST_F(PlatformFileDialogTest, ADialogThatAsksForExistingFilesRefusesAMissingOne)
{
    fw::FileDialogRequest request = OpenButtonRequest();
    request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER;  // the framework's File Open
    fw::ui::PlatformFileDialog dialog(request);
    EXPECT_FALSE(TypeAndOpen(dialog, "missing.avi"));
    // The refusal shows as a disabled button, so TypeAndOpen never clicked.
    EXPECT_FALSE(openEnabled);
}

namespace {

// A configuration folder of the test's own, set before Qt first looks for one.
class DialogStateTest : public PlatformFileDialogTest {
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) m_old = old;
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        PlatformFileDialogTest::SetUp();
    }
    void TearDown() override
    {
        PlatformFileDialogTest::TearDown();
        if (m_old)
            setenv("XDG_CONFIG_HOME", m_old->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    testing_support::TempDir config;

private:
    std::optional<std::string> m_old;
};

}  // namespace

// Qt's dialog keeps nothing of its own (QtProject.conf) in the user's folder; the program's
// settings written while it is open still land there.
TEST_F(DialogStateTest, TheDialogStoresNothingAndTheProgramsSettingsStillLandInTheUsersFolder)
{
    const fw::ProfileKey key{"Local AppWizard-Generated Applications", "Probe", "Recent File List", "File1"};
    fw::ui::QtProfileStore profile;
    {
        fw::ui::PlatformFileDialog dialog(OpenButtonRequest());
        EXPECT_FALSE(TypeAndOpen(dialog, "sub"));  // a folder typed: the dialog goes into it
        const std::string value = dir.File("a.avi");
        EXPECT_TRUE(profile.Write(key, &value));
        dialog.reject();
    }
    std::vector<std::string> stored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(config.path()))
        if (entry.is_regular_file()) stored.push_back(std::filesystem::relative(entry.path(), config.path()).string());
    EXPECT_EQ(stored, std::vector<std::string>{"Local AppWizard-Generated Applications/Probe.conf"});
    EXPECT_EQ(profile.Read(key), dir.File("a.avi"));
}
