// Why a file could not be checked or sealed, as one text that names the file: the job
// document's own message boxes, caught instead of shown, and what sealcheck finds out itself
// where the document says nothing.
#pragma once

#include <string>
#include <vector>

#include "framework/message_box.h"

namespace seal {

// Catches every message box for its lifetime.
class BoxCatcher : public fw::MessagePresenter {
public:
    BoxCatcher();
    ~BoxCatcher() override;
    BoxCatcher(const BoxCatcher&) = delete;
    BoxCatcher& operator=(const BoxCatcher&) = delete;

    int Present(const fw::MessageBoxRequest& request) override;

    void Clear() { m_texts.clear(); }
    bool Empty() const { return m_texts.empty(); }
    // The texts caught since the last Clear, each once, joined into one line about `path`.
    std::string Reason(const std::string& path) const;

private:
    std::vector<std::string> m_texts;
    fw::MessagePresenter* m_previous = nullptr;
};

// One line: line feeds and runs of blanks of a box text become one blank; "PATH: " in front
// when the text does not name the file.
std::string ReasonAbout(const std::string& path, const std::string& text);

// A probe that found no answer: a file too short for a seal's footer is said to be so.
std::string ProbeFailure(const std::string& path, const BoxCatcher& boxes);

// A sealing pass that failed without a word: the file could not be opened for sealing.
std::string WhyNotSealable(const std::string& path);

}  // namespace seal
