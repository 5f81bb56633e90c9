// The sealing pass: reads a file once through the buffered reader, feeds the CRC, publishes
// progress, keeps the window alive, stops on request, and appends the trailer at the end.
#include <algorithm>
#include <array>
#include <ctime>
#include <exception>

#include "framework/archive.h"
#include "framework/file.h"
#include "framework/message_box.h"
#include "platform/win32/message_check.h"
#include "seal/crc32.h"
#include "seal/mesker_doc.h"
#include "seal/seal_trailer.h"

namespace {

constexpr int kBufferSize = 4096;
constexpr uint64_t kPumpEvery = 4096;
constexpr UINT kMaxErrorText = 255;  // the exception's own text: at most 254 characters

std::string ErrorTextOf(const CException& e)
{
    char text[kMaxErrorText];
    e.GetErrorMessage(text, kMaxErrorText);
    return text;
}

SealFooter ReadFooter(CFile& file)
{
    BYTE bytes[kSealFooterSize] = {};
    file.Seek(int64_t(file.GetLength()) - int64_t(kSealFooterSize), CFile::begin);
    ReadUpTo(file, bytes, kSealFooterSize);
    return SealFooter::Decode(bytes);
}

// Another program that ignores the share modes may have written to, cut or replaced the file
// while it was read: then the bytes read are not the file, and a seal would not hold for it.
bool UnchangedSinceOpen(const CFile& file, const CFileStamp& atOpen, uint64_t bytesRead)
{
    CFileStamp now;
    return file.GetStamp(now) && now.m_size == bytesRead && now.m_size == atOpen.m_size &&
           now.m_mtimeNs == atOpen.m_mtimeNs && file.IsNamedBy(file.GetFilePath().c_str());
}

// After the trailer went to the end of the file: the file is the bytes read and the trailer,
// and its name still names it.
bool SealedAsRead(const CFile& file, uint64_t bytesRead)
{
    CFileStamp now;
    return file.GetStamp(now) && now.m_size == bytesRead + kSealTrailerSize &&
           file.IsNamedBy(file.GetFilePath().c_str());
}

void ShowChangedWhileSealed(const CString& path)
{
    AfxMessageBox(path + " was changed by another program while it was being sealed.", MB_OK);
}

std::array<BYTE, kSealTrailerSize> TrailerBytes(const SealTrailer& trailer)
{
    std::array<BYTE, kSealTrailerSize> bytes;
    const auto record = trailer.record.Encode();
    const auto footer = trailer.footer.Encode();
    std::copy(record.begin(), record.end(), bytes.begin());
    std::copy(footer.begin(), footer.end(), bytes.begin() + kSealRecordSize);
    return bytes;
}

// Takes the trailer off again where the file ends with it; bytes another program wrote stay.
void UndoTrailer(CFile& file, const std::array<BYTE, kSealTrailerSize>& trailer)
{
    try {
        const uint64_t length = file.GetLength();
        if (length < kSealTrailerSize) return;
        std::array<BYTE, kSealTrailerSize> tail{};
        file.Seek(int64_t(length - kSealTrailerSize), CFile::begin);
        if (ReadUpTo(file, tail.data(), UINT(tail.size())) == tail.size() && tail == trailer)
            file.SetLength(length - kSealTrailerSize);
    } catch (CException* e) {
        e->Delete();  // the change is reported either way
    }
}

void ShowTrailerWriteFailure(int cause)
{
    if (cause == CFileException::accessDenied)
        AfxMessageBox("The file could not be accessed. \n\nThe floppy disk may be locked. (L1)", MB_OK);
    else if (cause == CFileException::diskFull)
        AfxMessageBox("File save fail. \n\nThe floppy disk may be full. (L2)", MB_OK);
    else
        AfxMessageBox("File save fail.", MB_OK);
}

}  // namespace

// Lengths and counts are 64-bit, so files of 2 GiB and more get true progress and seals; below
// 2 GiB every figure is the same as with 32-bit arithmetic.
BOOL CMeskerDoc::SealFile(const CString& path)
{
    CFile file;
    CFileException openError;
    if (!file.Open(path.c_str(), CFile::modeReadWrite | CFile::shareDenyWrite, &openError)) return FALSE;
    CFileStamp atOpen;
    file.GetStamp(atOpen);

    BOOL result = TRUE;
    {
        CArchive ar(&file, CArchive::load, kBufferSize);
        CCrc32 crc(kCrc32Seed);
        uint64_t bytesRead = 0;
        try {
            const SealFooter footer = ReadFooter(file);
            if (footer.dwMagic != m_dwSealMagic || m_bForceReseal) result = ReadToEnd(ar, file, crc, bytesRead);
        } catch (CArchiveException* e) {
            if (e->m_cause != CArchiveException::endOfFile) {
                AfxMessageBox("I/O error 2: " + ErrorTextOf(*e), MB_OK);
                result = FALSE;
            } else if (UnchangedSinceOpen(file, atOpen, bytesRead)) {
                result = AppendTrailer(file, crc, bytesRead);
            } else {
                ShowChangedWhileSealed(path);
                result = FALSE;
            }
            e->Delete();
        } catch (CFileException* e) {
            AfxMessageBox("I/O error: " + ErrorTextOf(*e), MB_OK);
            result = FALSE;
            e->Delete();
        } catch (CException* e) {
            AfxMessageBox("I/O error 2: " + ErrorTextOf(*e), MB_OK);
            result = FALSE;
            e->Delete();
        } catch (const std::exception& e) {
            AfxMessageBox(std::string("I/O error 2: ") + e.what(), MB_OK);
            result = FALSE;
        }
        try {
            ar.Flush();
            ar.Close();
            file.Flush();
            file.Close();
        } catch (CException* e) {
            // The seal may not be durable: the file counts as failed and the job goes on.
            AfxMessageBox("I/O error: " + ErrorTextOf(*e), MB_OK);
            result = FALSE;
            e->Delete();
        }
    }
    return result;
}

// Feeds every byte to the CRC until the reader raises the end of the file, or returns TRUE when
// m_bContinue was found cleared. Runs of bytes between two events (the next progress mark, the
// next message check, the end of the buffer) go to the CRC in one block: nothing can clear
// m_bContinue in between on this one thread, so marks, checks and stops fall where a byte-by-byte
// loop would put them.
BOOL CMeskerDoc::ReadToEnd(CArchive& ar, CFile& file, CCrc32& crc, uint64_t& count)
{
    uint64_t length = file.GetLength();
    const uint64_t step = length / 10;
    uint64_t mark = step / 4;
    uint64_t pumpAt = kPumpEvery;
    count = 0;
    file.SeekToBegin();

    while (m_bContinue) {
        if (ar.Buffered().empty()) ar.FillBuffer();  // raises the end of the file
        const auto run = ar.Buffered();
        uint64_t take = std::min<uint64_t>(run.size(), pumpAt - count);
        if (mark > count) take = std::min(take, mark - count);
        crc.UpdateRun(run.data(), size_t(take));
        ar.Consume(size_t(take));
        count += take;

        if (count == mark) {
            length = file.GetLength();
            m_nProgress = int(double(mark) / double(length) * 100.0);
            UpdateAllViews(nullptr, kRefreshHint, nullptr);
            mark += step;
        }
        if (count == pumpAt) {
            win32::CheckOneMessage();
            pumpAt += kPumpEvery;
        }
    }
    return TRUE;
}

// The whole file, `contentLength` bytes, has been read: append the record and the footer at its
// end. When that fails, the file is cut back to those bytes so no stray trailer bytes stay in the
// recording; when the file turns out to have changed meanwhile, the trailer is taken off again.
BOOL CMeskerDoc::AppendTrailer(CFile& file, CCrc32& crc, uint64_t contentLength)
{
    SealTrailer trailer;
    trailer.footer.dwMagic = m_dwSealMagic;
    trailer.footer.dwRecordSize = kSealRecordSize;
    trailer.record.dwSize = kSealRecordSize;
    trailer.record.dwTimeStamp = DWORD(uint64_t(std::time(nullptr)));
    for (BYTE b : trailer.record.StampBytes()) crc.Update(b);
    trailer.record.dwCrc = ~crc.m_dwCrc;
    const auto bytes = TrailerBytes(trailer);

    try {
        // Record and footer in one write, so a killed process leaves a whole trailer or none; at
        // the end as it is then, so bytes that another program added are not overwritten.
        file.Append(bytes.data(), UINT(bytes.size()));
        if (!SealedAsRead(file, contentLength)) {
            UndoTrailer(file, bytes);
            ShowChangedWhileSealed(file.GetFilePath());
            return FALSE;
        }
        m_nProgress = 100;
        return TRUE;
    } catch (CFileException* e) {
        ShowTrailerWriteFailure(e->m_cause);
        e->Delete();
    }
    try {
        file.SetLength(contentLength);
        file.Seek(int64_t(contentLength), CFile::begin);
    } catch (CException* e) {
        e->Delete();  // the failure is already reported; the length could not be restored
    }
    m_nProgress = 0;
    m_bContinue = FALSE;
    return FALSE;
}
