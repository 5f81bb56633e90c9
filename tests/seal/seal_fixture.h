// A job document over a folder of its own, with boxes recorded, progress updates traced and a
// scripted message check.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/command_line.h"
#include "platform/win32/message_check.h"
#include "seal/mesker_doc.h"
#include "tests/support/recording_presenter.h"
#include "tests/support/temp_dir.h"

namespace seal_testing {

// Remembers the document's progress at every update with hint 1.
class ProgressView : public CView {
public:
    void OnUpdate(CView*, LPARAM hint, CObject*) override
    {
        if (hint != 1) return;
        const auto* doc = static_cast<const CMeskerDoc*>(GetDocument());
        progress.push_back(doc->m_nProgress);
        if (onUpdate) onUpdate();
    }
    std::vector<int> progress;
    std::function<void()> onUpdate;
};

class SealFixture : public ::testing::Test {
protected:
    SealFixture()
    {
        fw::SetProcessCommandLine("Mesker", {});
        doc.OnNewDocument();
        doc.AddView(&view);
        win32::SetMessageCheck([this] {
            ++checks;
            if (onCheck) onCheck(checks);
            return true;
        });
    }
    ~SealFixture() override { win32::SetMessageCheck({}); }

    std::string MakeFile(const std::string& name, size_t size, unsigned seed = 7)
    {
        const std::string path = dir.File(name);
        testing_support::WriteAll(path, testing_support::PatternBytes(size, seed));
        return path;
    }

    testing_support::TempDir dir;
    testing_support::RecordingPresenter boxes;
    CMeskerDoc doc;
    ProgressView view;
    int checks = 0;
    std::function<void(int)> onCheck;
};

}  // namespace seal_testing
