/*
 * Ties numeric handles to live reference-counted objects and carries formats and samples from a
 * stream to the file's writer. The constructor enters an object in the table and the destructor
 * takes it out, so a handle resolves just while its object lives. A file stream passes data to the
 * writer under its own index; a compressing stream runs each frame through its compressor first
 * and stores the result through the file stream it holds. A compressing stream needs its format
 * set before the first frame, because that call begins the compressor.
 */
#include "platform/vfw/objects.h"

#include <unordered_map>

#include "platform/vfw/bitmap_format.h"
#include "platform/vfw/failure.h"

namespace vfw {
namespace {

// Handles are numbers that are never given out twice, so a stale one can only miss.
std::unordered_map<uintptr_t, Object*>& Table()
{
    static std::unordered_map<uintptr_t, Object*> table;
    return table;
}
// Starts at 1, which leaves 0 free to mean a null handle.
uintptr_t g_nextHandle = 1;

HRESULT Refuse(HRESULT hr, const char* why)
{
    SetFailure("stream", "", 0, why);
    return hr;
}

}  // namespace

Object::Object() : m_handle(g_nextHandle++)
{
    Table()[m_handle] = this;
}

Object::~Object()
{
    Table().erase(m_handle);
}

ULONG Object::Release()
{
    // Kept in a local because no member may be read after `delete this`.
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

Object* FindObject(uintptr_t handle)
{
    auto it = Table().find(handle);
    return it == Table().end() ? nullptr : it->second;
}

FileStream::FileStream(FileObject* file, int index) : m_file(file), m_index(index)
{
    m_file->AddRef();
}

FileStream::~FileStream()
{
    // If this was the last reference, the file is destroyed here and its destructor finishes the
    // writer.
    m_file->Release();
}

HRESULT FileStream::SetFormat(LONG position, const uint8_t* format, size_t size)
{
    if (position != 0) return Refuse(AVIERR_UNSUPPORTED, "format changes within a stream");
    return m_file->Writer().SetFormat(m_index, format, size);
}

HRESULT FileStream::Store(LONG position, const uint8_t* data, size_t size, bool key)
{
    LONG placedAt = 0;
    return m_file->Writer().Write(m_index, position, data, size, key, placedAt);
}

HRESULT FileStream::Write(LONG start, LONG samples, const uint8_t* data, LONG size, DWORD flags, LONG& bytesWritten)
{
    if (samples != 1) return Refuse(AVIERR_BADPARAM, "one sample per write");
    if (size < 0) return Refuse(AVIERR_BADSIZE, "negative size");
    // A null buffer with size 0 passes, so an empty sample can be stored.
    if (!data && size > 0) return Refuse(AVIERR_BADPARAM, "no buffer");
    const HRESULT hr = Store(start, data, size_t(size), (flags & AVIIF_KEYFRAME) != 0);
    if (hr == AVIERR_OK) bytesWritten = size;
    return hr;
}

CompressedStream::CompressedStream(FileStream* source, std::unique_ptr<Compressor> compressor, DWORD handler,
                                   DWORD quality)
    : m_source(source), m_compressor(std::move(compressor)), m_handler(handler), m_quality(quality)
{
    m_source->AddRef();
}

CompressedStream::~CompressedStream()
{
    m_source->Release();
}

HRESULT CompressedStream::SetFormat(LONG position, const uint8_t* format, size_t size)
{
    if (position != 0) return Refuse(AVIERR_UNSUPPORTED, "format changes within a stream");
    std::vector<uint8_t> input(format, format + size);
    // After the first compressed frame the same format bytes are accepted without further work.
    // Before it, a new format begins the compressor again.
    if (m_started) return input == m_input ? AVIERR_OK : Refuse(AVIERR_UNSUPPORTED, "format change after frames");
    BitmapFormat bitmap;
    if (!ReadBitmapFormat(input.data(), input.size(), bitmap)) return Refuse(AVIERR_BADFORMAT, "not a bitmap format");
    std::vector<uint8_t> stored;
    HRESULT hr = m_compressor->Begin(bitmap, stored);
    if (hr == AVIERR_OK) hr = m_source->SetFormat(0, stored.data(), stored.size());
    if (hr == AVIERR_OK) hr = m_source->SetCompression(m_handler, m_quality);
    // Left empty after a failure, so Write refuses frames until a later SetFormat succeeds.
    m_input = hr == AVIERR_OK ? std::move(input) : std::vector<uint8_t>();
    return hr;
}

HRESULT CompressedStream::Write(LONG start, LONG samples, const uint8_t* data, LONG size, DWORD, LONG& bytesWritten)
{
    if (samples != 1) return Refuse(AVIERR_BADPARAM, "one frame per write");
    if (size < 0) return Refuse(AVIERR_BADSIZE, "negative size");
    if (!data) return Refuse(AVIERR_BADPARAM, "no buffer");
    if (m_input.empty()) return Refuse(AVIERR_BADFORMAT, "no format set");
    CompressedFrame frame;
    HRESULT hr = m_compressor->Compress(data, size_t(size), frame);
    if (hr != AVIERR_OK) return hr;
    // Set before storing: the compressor has taken the frame, so the format is fixed even if the
    // store fails.
    m_started = true;
    hr = m_source->Store(start, frame.data, frame.size, frame.key);
    if (hr != AVIERR_OK) {
        // The decoder never sees this frame, so the next one must not refer to it.
        m_compressor->ForceKeyFrame();
        return hr;
    }
    // Counts the compressed bytes, not the size of the image passed in.
    bytesWritten = LONG(frame.size);
    return AVIERR_OK;
}

}  // namespace vfw
