// Records every message box instead of showing it, answering with the default button.
#pragma once

#include <string>
#include <vector>

#include "framework/message_box.h"

namespace testing_support {

// Installs itself as the presenter for its lifetime and puts the previous one back at the end.
// Nested recorders must therefore end in the reverse order of their creation.
class RecordingPresenter : public fw::MessagePresenter {
public:
    RecordingPresenter() { m_previous = fw::SetMessagePresenter(this); }
    ~RecordingPresenter() override { fw::SetMessagePresenter(m_previous); }

    int Present(const fw::MessageBoxRequest& request) override
    {
        boxes.push_back(request);
        // Answers at once, so the code that asked carries on as if the user had accepted the
        // default.
        return fw::DefaultButton(request.type);
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const auto& b : boxes) out.push_back(b.text);
        return out;
    }

    std::vector<fw::MessageBoxRequest> boxes;

private:
    fw::MessagePresenter* m_previous = nullptr;
};

}  // namespace testing_support
