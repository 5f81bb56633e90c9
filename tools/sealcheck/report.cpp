/*
 * Writes each outcome as it comes and keeps the totals for the end. Report is called once per
 * file, then Summary and FinishOutput close the run. Results go to m_out and problems to m_err,
 * with the progress line held away meanwhile. The counts have no lock of their own, so calls to
 * Report must not overlap.
 */
#include "tools/sealcheck/report.h"

#include <cerrno>
#include <cstring>

#include "tools/sealcheck/format.h"
#include "tools/sealcheck/progress.h"

namespace sealcheck {
namespace {

// A principal from the allowed-signers file in the state column: no byte of it may forge a
// column or a line.
std::string Printable(std::string text)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 names
    // would turn into question marks.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

}  // namespace

Reporter::Reporter(const SealcheckOptions& options, std::ostream& out, std::ostream& err)
    : m_options(options), m_out(out), m_err(err)
{
}

// When sealing, SKIPPED is not good either, so it shows under -q and counts in the summary.
bool Reporter::Good(const Outcome& outcome) const
{
    if (m_options.seal) return outcome.word == Word::kSealed;
    return outcome.word == Word::kGood || (m_options.ignoreUnsealed && outcome.word == Word::kNone);
}

std::string Reporter::Line(const Outcome& o) const
{
    const std::string word = Text(o.word);
    // Only this form needs Printable; the JSON branch passes the signer on unchanged.
    if (!m_options.json) return TabLine(o.signer.empty() ? word : word + " (" + Printable(o.signer) + ")", o.path);
    JsonObject json;
    json.Add("path", o.path).Add(m_options.seal ? "result" : "state", word);
    if (o.seal) json.Add("sealed_at", IsoUtc(o.seal->stamp)).Add("crc", Hex8(o.seal->crc));
    if (o.signature) json.Add("signature", Text(WordOf(*o.signature)));
    if (!o.signer.empty()) json.Add("signer", o.signer);
    if (!o.error.empty()) json.Add("error", o.error);
    return json.Line();
}

void Reporter::Problem(const std::string& reason)
{
    // Escaped as names are, so a name cannot make one problem look like two lines.
    m_err << "sealcheck: " << EscapeName(reason) << '\n';
}

bool Reporter::Report(const Outcome& outcome)
{
    // Counted before the kStatus return, so the totals cover every file in each output form.
    ++m_total;
    const bool good = Good(outcome);
    if (!good) {
        // A linear search over the few words keeps them in the order first met, which Summary
        // prints.
        auto it = m_notGood.begin();
        while (it != m_notGood.end() && it->first != outcome.word) ++it;
        if (it == m_notGood.end()) m_notGood.emplace_back(outcome.word, 1);
        else ++it->second;
    }
    if (m_options.form == OutputForm::kStatus) return true;
    std::unique_lock<std::mutex> quiet;
    if (m_progress) quiet = m_progress->Quiet();
    // Standard error is tied to standard output: writing a problem may flush the results.
    errno = 0;
    if (!outcome.error.empty()) Problem(outcome.error);
    if (!good || m_options.form != OutputForm::kQuiet) m_out << Line(outcome);
    // Keeps the first cause only; EIO stands in when the stream failed without setting errno.
    if (!m_out && !m_writeErrno) m_writeErrno = errno ? errno : EIO;
    return bool(m_out);
}

void Reporter::Summary()
{
    if (m_options.form == OutputForm::kStatus || m_notGood.empty()) return;
    size_t count = 0;
    std::string parts;
    for (const auto& [word, n] : m_notGood) {
        count += n;
        parts += (parts.empty() ? "" : ", ") + std::to_string(n) + " " + Text(word);
    }
    // For example "2 of 5 files are not GOOD: 1 BAD, 1 NONE".
    m_err << "sealcheck: WARNING: " << count << " of " << m_total << (m_total == 1 ? " file" : " files") << (count == 1 ? " is" : " are")
          << " not " << Text(m_options.seal ? Word::kSealed : Word::kGood) << ": " << parts << '\n';
}

bool Reporter::FinishOutput()
{
    // Buffered results may fail only at this flush. A stream that failed earlier is not flushed,
    // so the errno saved then is the one reported.
    if (m_out) {
        errno = 0;
        m_out.flush();
        if (!m_out && !m_writeErrno) m_writeErrno = errno ? errno : EIO;
    }
    if (m_out) return true;
    m_err << "sealcheck: cannot write the results to standard output: " << std::strerror(m_writeErrno) << '\n';
    return false;
}

}  // namespace sealcheck
