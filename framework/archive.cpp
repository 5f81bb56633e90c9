/*
 * Hands out the bytes between m_cur and m_max and refills the buffer from the file when the two
 * meet. The file's position therefore runs ahead of the reader: Close seeks it back over the
 * unread bytes, while Abort and the destructor leave it where it is.
 */
#include "framework/archive.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_file(file), m_buffer(size_t(std::max(bufferSize, 1)))
{
    if (mode != load) throw std::invalid_argument("storing archives are not supported");
    m_cur = m_max = m_buffer.data();
}

CArchive::~CArchive()
{
    Abort();
}

void CArchive::FillBuffer()
{
    if (!m_file) throw new CArchiveException(CArchiveException::genericException);
    const UINT n = m_file->Read(m_buffer.data(), UINT(m_buffer.size()));
    m_cur = m_buffer.data();
    m_max = m_cur + n;
    if (n == 0) throw new CArchiveException(CArchiveException::endOfFile, m_file->GetFilePath());
}

void CArchive::Flush()
{
    const auto unread = m_max - m_cur;
    m_cur = m_max = m_buffer.data();
    // With 4096 bytes read and 100 taken, this seeks back 3996.
    if (unread > 0 && m_file) m_file->Seek(-int64_t(unread), CFile::current);
}

void CArchive::Close()
{
    Flush();
    m_file = nullptr;
}

void CArchive::Abort()
{
    m_cur = m_max = m_buffer.data();
    m_file = nullptr;
}
