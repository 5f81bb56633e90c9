/*
 * Finds the reason to print when a file cannot be probed or sealed. While a BoxCatcher lives it is
 * the message presenter, so message texts raised by the document are collected instead of shown,
 * and Reason joins them for one path. ProbeFailure and WhyNotSealable also look at the file
 * itself, for causes that can be read from its state.
 */
#include "seal/sealcheck_reasons.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "framework/file.h"
#include "framework/file_exception.h"
#include "platform/win32/safe_open.h"
#include "seal/seal_trailer.h"

namespace seal {
namespace {

// Shrinks each run of spaces and line breaks to one space and drops those at both ends, so
// "a\r\n\r\nb\n" becomes "a b".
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

// Replaces one for one, unlike OneLine, so the spaces that separate the path from the text around
// it are kept in ReasonAbout.
std::string Flat(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

std::string FileErrorText(int cause, int osError, const std::string& path)
{
    CFileException e(cause, osError, path);
    return e.ErrorText();
}

}  // namespace

BoxCatcher::BoxCatcher() : m_previous(fw::SetMessagePresenter(this)) {}

BoxCatcher::~BoxCatcher()
{
    // Catchers that overlap must end in reverse order, or an older presenter is put back too
    // early.
    fw::SetMessagePresenter(m_previous);
}

int BoxCatcher::Present(const fw::MessageBoxRequest& request)
{
    m_texts.push_back(request.text);
    // Answers at once with the default button, so no box waits for a user.
    return fw::DefaultButton(request.type);
}

std::string ReasonAbout(const std::string& path, const std::string& text)
{
    // A text that names the file keeps the name as it is, line feeds and all.
    const size_t at = path.empty() ? std::string::npos : text.find(path);
    if (at == std::string::npos) return path + ": " + OneLine(text);
    // Only the first mention of the path is kept untouched; a later one is flattened with the
    // rest.
    return Flat(text.substr(0, at)) + path + Flat(text.substr(at + path.size()));
}

std::string BoxCatcher::Reason(const std::string& path) const
{
    std::vector<std::string> distinct;
    for (const std::string& text : m_texts) {
        const std::string reason = ReasonAbout(path, text);
        // Compared after shaping, so a message raised twice for a file is given once.
        if (std::find(distinct.begin(), distinct.end(), reason) == distinct.end()) distinct.push_back(reason);
    }
    std::string joined;
    for (const std::string& reason : distinct) joined += (joined.empty() ? "" : "; ") + reason;
    return joined.empty() ? path + ": failed without a reason" : joined;
}

std::string ProbeFailure(const std::string& path, const BoxCatcher& boxes)
{
    struct stat st;
    // For a 5-byte file ProbeSeal computes a seek to -3; the size explains that better than the
    // resulting message.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size < off_t(kSealFooterSize))
        return path + " is too short to carry a seal (" + std::to_string(st.st_size) + " bytes).";
    return boxes.Reason(path);
}

std::string WhyNotSealable(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return FileErrorText(CFileException::OsErrorToException(errno), errno, path);
    // Asked before the trial open, which a privileged user may pass in spite of the permission
    // bits.
    if (win32::ReadOnlyByPermission(st))
        return path + " is read-only: a file without write permission is never sealed.";
    // Opening it again as the pass did gives the cause; the file is not written.
    CFile file;
    CFileException error;
    if (!file.Open(path.c_str(), CFile::modeReadWrite | CFile::shareDenyWrite, &error))
        return FileErrorText(error.m_cause, int(error.m_lOsError), path);
    file.Abort();
    // The open worked this time, so the cause of the earlier failure can no longer be named.
    return path + " could not be opened for sealing.";
}

}  // namespace seal
