// The objects behind the library's handles: files, the streams of a file, compressing streams.
// Each is reference counted; a stream holds a reference to its file and a compressing stream
// one to the stream it feeds, so a file is finished only after all of them are gone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vfw/avi_writer.h"
#include "platform/vfw/compressor.h"
#include "platform/vfw/vfw.h"

namespace vfw {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ULONG AddRef() { return ++m_refs; }
    // At 0 the object leaves the handle table and is destroyed.
    ULONG Release();
    uintptr_t Handle() const { return m_handle; }

private:
    ULONG m_refs = 1;
    uintptr_t m_handle;
};

// The live object behind a handle, or null for a released, foreign or null handle.
Object* FindObject(uintptr_t handle);

class FileObject : public Object {
public:
    explicit FileObject(std::unique_ptr<AviWriter> writer) : m_writer(std::move(writer)) {}
    ~FileObject() override { m_writer->Finish(); }
    AviWriter& Writer() { return *m_writer; }

private:
    std::unique_ptr<AviWriter> m_writer;
};

class StreamObject : public Object {
public:
    virtual HRESULT SetFormat(LONG position, const uint8_t* format, size_t size) = 0;
    virtual HRESULT Write(LONG start, LONG samples, const uint8_t* data, LONG size, DWORD flags, LONG& bytesWritten) = 0;
    virtual const AVISTREAMINFOA& Info() const = 0;
    LONG Start() const { return LONG(Info().dwStart); }
    LONG Length() const { return LONG(Info().dwLength); }
};

// A stream of the file, storing samples as they are given.
class FileStream : public StreamObject {
public:
    FileStream(FileObject* file, int index);
    ~FileStream() override;

    HRESULT SetFormat(LONG position, const uint8_t* format, size_t size) override;
    HRESULT Write(LONG start, LONG samples, const uint8_t* data, LONG size, DWORD flags, LONG& bytesWritten) override;
    const AVISTREAMINFOA& Info() const override { return m_file->Writer().Info(m_index); }
    HRESULT SetCompression(DWORD handler, DWORD quality) { return m_file->Writer().SetCompression(m_index, handler, quality); }
    HRESULT Store(LONG position, const uint8_t* data, size_t size, bool key);

private:
    FileObject* m_file;  // holds a reference
    int m_index;
};

// A stream that compresses each frame written to it and stores the result in its source.
class CompressedStream : public StreamObject {
public:
    CompressedStream(FileStream* source, std::unique_ptr<Compressor> compressor, DWORD handler, DWORD quality);
    ~CompressedStream() override;

    HRESULT SetFormat(LONG position, const uint8_t* format, size_t size) override;
    HRESULT Write(LONG start, LONG samples, const uint8_t* data, LONG size, DWORD flags, LONG& bytesWritten) override;
    const AVISTREAMINFOA& Info() const override { return m_source->Info(); }

private:
    FileStream* m_source;  // holds a reference
    std::unique_ptr<Compressor> m_compressor;
    DWORD m_handler;
    DWORD m_quality;
    std::vector<uint8_t> m_input;  // the frame format set, empty until then
    bool m_started = false;        // a frame has been compressed
};

}  // namespace vfw
