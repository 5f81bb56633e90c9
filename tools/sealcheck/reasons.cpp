/*
 * Turns what the engine found into one message about one file. CheckReason and SealReason choose
 * by the step that failed: some steps have a wording of their own, the others take the engine's
 * text. That text goes through ReasonAbout, which makes sure the path is in it.
 */
#include "tools/sealcheck/reasons.h"

#include <algorithm>

#include "seal/engine/failure_text.h"

namespace sealcheck {
namespace {

using seal::Step;

// Leading and trailing blanks go and runs shrink to one: "a", a carriage return, a line feed, two
// blanks and "b" become "a b".
std::string OneLine(const std::string& text)
{
    std::string line;
    for (char c : text) {
        const bool blank = c == '\n' || c == '\r' || c == ' ';
        if (blank && (line.empty() || line.back() == ' ')) continue;
        line += blank ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// Replaces one for one and trims nothing, unlike OneLine, because the blank between the text and
// the path beside it must survive.
std::string Flat(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

std::string TooShort(const std::string& path, uint64_t length)
{
    return path + " is too short to carry a seal (" + std::to_string(length) + " bytes).";
}

}  // namespace

// An empty path would be found at the start of every text, so it counts as not named. Only the
// first mention of the path is kept untouched; a later one is flattened with the rest.
std::string ReasonAbout(const std::string& path, const std::string& text)
{
    // A text that names the file keeps the name as it is, line feeds and all.
    const size_t at = path.empty() ? std::string::npos : text.find(path);
    if (at == std::string::npos) return path + ": " + OneLine(text);
    return Flat(text.substr(0, at)) + path + Flat(text.substr(at + path.size()));
}

std::string CheckReason(const std::string& path, const seal::Finding& finding)
{
    const seal::Failure& failure = finding.failure;
    switch (failure.step) {
    // Reporter prints no problem for an empty reason.
    case Step::kNone:
        return {};
    case Step::kTooShort:
        return TooShort(path, finding.length);
    case Step::kChanged:
        return path + " was changed by another program while it was being checked.";
    default:
        return ReasonAbout(path, seal::FileErrorText(failure));
    }
}

std::string SealReason(const std::string& path, const seal::SealOutcome& outcome)
{
    const seal::Failure& failure = outcome.failure;
    // Added only for kChanged and kWriteTrailer; it may be empty, and then no blank is added
    // either.
    const std::string left = seal::RecordLeftText(outcome);
    switch (failure.step) {
    case Step::kOpen:
        if (failure.refusal == win32::OpenFailure::kReadOnly)
            return path + " is read-only: a file without write permission is never sealed.";
        return ReasonAbout(path, seal::FileErrorText(failure));
    case Step::kTooShort:
        return TooShort(path, outcome.length);
    case Step::kNotAvi:
        return path + " is not a RIFF AVI file: without --any-file only recordings are sealed.";
    case Step::kChanged:
        return ReasonAbout(path, seal::ChangedText(failure.path) + (left.empty() ? "" : " " + left));
    case Step::kWriteTrailer:
        return ReasonAbout(path, seal::TrailerWriteText(failure) + (left.empty() ? "" : " " + left));
    case Step::kAfterTrailer:
        // Says "sealed" first, so the failure is not read as a missing seal.
        return ReasonAbout(path, "sealed, but the step after the seal failed: " + seal::FileErrorText(failure));
    default:
        return ReasonAbout(path, "I/O error: " + seal::FileErrorText(failure));
    }
}

}  // namespace sealcheck
