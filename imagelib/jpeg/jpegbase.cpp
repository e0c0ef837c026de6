/*
 * Provides the decoder's error texts and CMemoryBuffer, a holder of 64-byte-aligned blocks that
 * colour components use as per-thread working buffers. Each CreateBuffer* call allocates one slice
 * size times the thread count as a single block. The matching Get*BufferPtr call then steps into
 * that block by thread id. The slice size must be set before the CreateBuffer* call and kept
 * unchanged while pointers are taken.
 */
#include "jpegbase.h"
#include "../vgerror_p.h"

#include <cstdint>
#include <cstdlib>

namespace {
const char *const kErrorTexts[] = {
    "no error",
    "requested feature is not implemented",
    "internal error",
    "wrong parameters",
    "buffer too small",
    "file io operation failed",
    "memory allocation failed",
    "bad segment data",
    "bad frame segment",
    "bad quant table segment",
    "bad huffman table segment",
    "bad scan segment",
    "wrong restart marker",
};

int allocateTimes(CMemoryBuffer &buffer, int64_t perThread, int threads)
{
    // Multiplied in 64 bits so an oversized product is rejected here instead of wrapping before
    // Allocate takes an int.
    int64_t n = perThread * threads;
    if (n < 0 || n > INT32_MAX)
        return JPEG_ERR_MEMORY_ALLOCATION;
    return buffer.Allocate(int(n));
}
} // namespace

// Codes run from 0 down to -12, so -code indexes the 13 texts directly; anything outside that
// range gets the fallback text.
const char *GetErrorStr(int code)
{
    if (code > 0 || code < -12)
        return "unknown code";
    return kErrorTexts[-code];
}

int get_num_threads()
{
    return 1;
}

CMemoryBuffer::~CMemoryBuffer()
{
    Delete();
}

int CMemoryBuffer::Allocate(int n)
{
    // The old block is freed first, so after any failure the buffer is left empty rather than
    // holding the previous block.
    Delete();
    if (n < 0)
        return JPEG_ERR_MEMORY_ALLOCATION;
    // Round up so SIMD loads past the last used byte stay inside the block.
    size_t bytes = (size_t(n) + 63u) & ~size_t(63u);
    if (!vgimage::reserve(bytes))
        return JPEG_ERR_MEMORY_ALLOCATION;
    // std::aligned_alloc wants a size that is a multiple of the alignment; the rounding gives that
    // (100 becomes 128), and a zero size is raised to 64.
    m_buffer = static_cast<uint8_t *>(std::aligned_alloc(64, bytes ? bytes : 64));
    if (!m_buffer)
        return JPEG_ERR_MEMORY_ALLOCATION;
    vgimage::preferHugePages(m_buffer, bytes);
    // The recorded size is the requested n, not the rounded byte count.
    m_buffer_size = n;
    return JPEG_ERR_NONE;
}

void CMemoryBuffer::Delete()
{
    std::free(m_buffer);
    m_buffer = nullptr;
    m_buffer_size = 0;
}

CJPEGColorComponent::~CJPEGColorComponent() = default;

int CJPEGColorComponent::CreateBufferCC(int num_threads)
{
    // Stored before allocating because GetCCBufferPtr steps by it; thread 2's slice starts 2 *
    // m_cc_bufsize bytes in.
    m_cc_bufsize = m_cc_height * m_cc_step;
    return allocateTimes(m_cc_buffer, int64_t(m_cc_height) * m_cc_step, num_threads);
}

int CJPEGColorComponent::CreateBufferSS(int num_threads)
{
    m_ss_bufsize = m_ss_height * m_ss_step;
    return allocateTimes(m_ss_buffer, int64_t(m_ss_height) * m_ss_step, num_threads);
}

int CJPEGColorComponent::CreateBufferLNZ(int num_threads)
{
    // m_lnz_bufsize must already be set here, since it is both the slice size allocated and the
    // stride used by GetLNZBufferPtr.
    return allocateTimes(m_lnz_buffer, m_lnz_bufsize, num_threads);
}

int CJPEGColorComponent::DeleteBufferCC()
{
    m_cc_buffer.Delete();
    return JPEG_ERR_NONE;
}

int CJPEGColorComponent::DeleteBufferSS()
{
    m_ss_buffer.Delete();
    return JPEG_ERR_NONE;
}

int CJPEGColorComponent::DeleteBufferLNZ()
{
    m_lnz_buffer.Delete();
    return JPEG_ERR_NONE;
}

uint8_t *CJPEGColorComponent::GetCCBufferPtr(int thread_id)
{
    return m_cc_buffer.m_buffer + int64_t(thread_id) * m_cc_bufsize;
}

uint8_t *CJPEGColorComponent::GetSSBufferPtr(int thread_id)
{
    return m_ss_buffer.m_buffer + int64_t(thread_id) * m_ss_bufsize;
}

uint8_t *CJPEGColorComponent::GetLNZBufferPtr(int thread_id)
{
    return m_lnz_buffer.m_buffer + int64_t(thread_id) * m_lnz_bufsize;
}
