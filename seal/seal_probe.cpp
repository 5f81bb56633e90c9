// Reading what a file's seal says: the probe looks at the footer only, the verification
// recomputes the CRC over the content and the stamp. Neither changes the file.
#include <algorithm>

#include "framework/archive.h"
#include "framework/file.h"
#include "framework/string_table.h"
#include "seal/crc32.h"
#include "seal/mesker_doc.h"
#include "seal/seal_trailer.h"

namespace {

constexpr int kBufferSize = 4096;

// Nothing was written, so a failing close changes nothing of what was found.
void CloseQuietly(CFile& file)
{
    try {
        file.Close();
    } catch (CException* e) {
        e->Delete();
    }
}

}  // namespace

// Opens the file for reading, others may read but not write; a failure is shown as a failed load.
BOOL CMeskerDoc::OpenForReading(const CString& path, CFile& file)
{
    CFileException openError;
    if (file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite, &openError)) return TRUE;
    ReportSaveLoadException(path.c_str(), &openError, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
}

BOOL CMeskerDoc::ProbeSeal(const CString& path)
{
    CFile file;
    if (!OpenForReading(path, file)) return FALSE;
    try {
        BYTE footer[kSealFooterSize] = {};
        file.Seek(int64_t(file.GetLength()) - int64_t(kSealFooterSize), CFile::begin);
        ReadUpTo(file, footer, kSealFooterSize);
        file.SeekToBegin();
        m_nSealState = SealFooter::Decode(footer).dwMagic == m_dwSealMagic ? SEAL_PRESENT : SEAL_NONE;
    } catch (CException* e) {
        e->ReportError(MB_OK);
        e->Delete();
    }
    CloseQuietly(file);
    return TRUE;
}

BOOL CMeskerDoc::VerifySeal(const CString& path)
{
    CFile file;
    if (!OpenForReading(path, file)) return FALSE;
    CArchive ar(&file, CArchive::load, kBufferSize);
    CCrc32 crc(kCrc32Seed);
    SealRecord record;
    bool readAll = false;
    try {
        BYTE bytes[kSealRecordSize] = {};
        file.Seek(int64_t(file.GetLength()) - int64_t(kSealTrailerSize), CFile::begin);
        if (ReadUpTo(file, bytes, kSealRecordSize) != kSealRecordSize)
            CFileException::Throw(CFileException::endOfFile, 0, path);
        record = SealRecord::Decode(bytes);
        file.SeekToBegin();
        const uint64_t content = file.GetLength() - kSealTrailerSize;
        for (uint64_t count = 0; count < content;) {
            if (ar.Buffered().empty()) ar.FillBuffer();
            const auto run = ar.Buffered();
            const size_t take = size_t(std::min<uint64_t>(run.size(), content - count));
            crc.UpdateRun(run.data(), take);
            ar.Consume(take);
            count += take;
        }
        readAll = true;
    } catch (CException* e) {
        e->Delete();
    }
    if (readAll) {
        for (BYTE b : record.StampBytes()) crc.Update(b);
        m_nSealState = record.dwCrc == ~crc.m_dwCrc ? SEAL_GOOD : SEAL_BAD;
    } else {
        m_nSealState = SEAL_BAD;
    }
    ar.Abort();
    CloseQuietly(file);
    return TRUE;
}
