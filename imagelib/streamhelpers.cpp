/*
 * Stream and byte helpers shared by the codec front ends. Position and size queries return 0 on
 * failure, and reads and writes count only when every byte moves. PositionKeeper seeks an input
 * back to where it stood when it goes out of scope. putU32 and getU32 fix a little-endian byte
 * order. writeTextBlock and readTextBlock are the two sides of a text block, laid out as a 12-byte
 * head of three such values (head size, first text size, second text size) followed by the two
 * texts.
 */
#include "vgformat_p.h"
#include "vgerror_p.h"
#include "cdct.h"

#include <cstdlib>
#include <cstring>

namespace vgimage {

uint64_t inputPosition(CVGBaseStreamInput *input)
{
    uint64_t position = 0;
    // A failed query reads as 0, the same value as the start of the stream.
    if (input->Position(position) != 0)
        return 0;
    return position;
}

uint64_t outputPosition(CVGBaseStreamOutput *output)
{
    uint64_t position = 0;
    if (output->Position(position) != 0)
        return 0;
    return position;
}

bool readExact(CVGBaseStreamInput *input, void *buffer, uint64_t length)
{
    uint64_t got = 0;
    // A short read counts as a failure even though the bytes that did arrive are in buffer.
    return input->Read(buffer, length, got) == 0 && got == length;
}

bool writeExact(CVGBaseStreamOutput *output, const void *buffer, uint64_t length)
{
    uint64_t put = 0;
    return output->Write(buffer, length, put) == 0 && put == length;
}

uint64_t bytesLeft(CVGBaseStreamInput *input)
{
    uint64_t size = 0;
    uint64_t position = 0;
    // This returns 0 when either query fails or the position lies past the end. An unknown
    // remainder is therefore treated as nothing left. Example: size 100 at position 40 gives 60.
    if (input->Size(size) != 0 || input->Position(position) != 0 || position > size)
        return 0;
    return size - position;
}

PositionKeeper::PositionKeeper(CVGBaseStreamInput *input)
{
    // Nothing is recorded for a null or uninitialised input, and in that case the destructor does
    // not seek.
    if (input && input->IsInited()) {
        m_input = input;
        m_start = inputPosition(input);
    }
}

PositionKeeper::~PositionKeeper()
{
    if (m_input)
        m_input->Seek(int64_t(m_start), CVGBaseStream::SeekBegin);
}

bool streamStartsWith(CVGBaseStreamInput *input, const char *tag, size_t length)
{
    if (!input || !input->IsInited())
        return false;
    PositionKeeper keep(input);
    char bytes[32];
    // A tag longer than the 32-byte buffer always yields false.
    return length <= sizeof bytes && readExact(input, bytes, length) && std::memcmp(bytes, tag, length) == 0;
}

void putU32(unsigned char *at, uint32_t value)
{
    // The byte order is fixed to little-endian whatever the host uses. Example: 0x01020304 is
    // stored as 04 03 02 01.
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
    at[2] = uint8_t(value >> 16);
    at[3] = uint8_t(value >> 24);
}

uint32_t getU32(const unsigned char *at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void resetDecoded(int &srcWidth, int &srcHeight, _VG_IM_COLOR &srcLayout, lvgptr_2 &image, int &outWidth,
                  int &outHeight, _VG_IM_COLOR &outLayout)
{
    srcWidth = srcHeight = outWidth = outHeight = 0;
    srcLayout = outLayout = VG_IM_NONE;
    image.reset();
}

uint64_t writeTextBlock(CVGBaseStreamOutput *output, const CCDCTData &texts)
{
    // The sizes written are those of the texts that follow, so the block
    // always matches its bytes.
    const uint32_t size1 = texts.text1 ? texts.size1 : 0;
    // A null text is written with size 0. Example: a 5-byte text1 and no text2 return 12 + 5 = 17.
    const uint32_t size2 = texts.text2 ? texts.size2 : 0;
    unsigned char head[12];
    putU32(head, texts.headSize);
    putU32(head + 4, size1);
    putU32(head + 8, size2);
    if (!writeExact(output, head, sizeof head))
        return 0;
    if (size1 > 0 && !writeExact(output, texts.text1, size1))
        return 0;
    if (size2 > 0 && !writeExact(output, texts.text2, size2))
        return 0;
    return sizeof head + uint64_t(size1) + size2;
}

namespace {

// Reads `size` bytes of a stored text; a text lacking its zero ends at its length.
char *readText(CVGBaseStreamInput *input, uint32_t size, const char *readError)
{
    // One extra zeroed byte is allocated, so a text read without its own terminating zero still
    // ends at size.
    auto *text = static_cast<char *>(std::calloc(size_t(size) + 1, 1));
    if (!text)
        riseError("%s", readError);
    if (!readExact(input, text, size)) {
        std::free(text);
        riseError("%s", readError);
    }
    return text;
}

// The old field is freed first. The copy stops at the first zero byte, so size becomes strlen + 1,
// and an embedded zero shortens the text. If calloc fails, the field is left null with size 0.
void storeText(char *&field, uint32_t &size, char *text)
{
    std::free(field);
    field = nullptr;
    size = 0;
    if (!text)
        return;
    const size_t length = std::strlen(text);
    field = static_cast<char *>(std::calloc(length + 1, 1));
    if (!field)
        return;
    std::memcpy(field, text, length);
    size = uint32_t(length + 1);
}

} // namespace

void readTextBlock(CVGBaseStreamInput *input, CCDCTData &texts, const char *readError)
{
    unsigned char head[12];
    if (!readExact(input, head, sizeof head))
        riseError("%s", readError);
    const uint32_t size1 = getU32(head + 4);
    const uint32_t size2 = getU32(head + 8);
    // A block cannot claim more bytes than the stream still holds.
    const uint64_t left = bytesLeft(input);
    // The sum is taken in 64 bits, so two sizes near 4 GiB cannot wrap past the check. When
    // bytesLeft fails it returns 0, and then any non-zero size is refused before anything is
    // allocated.
    if (uint64_t(size1) + size2 > left)
        riseError("%s", readError);

    char *text1 = size1 ? readText(input, size1, readError) : nullptr;
    char *text2 = nullptr;
    if (size2) {
        try {
            text2 = readText(input, size2, readError);
        } catch (...) {
            // readText raises after freeing its own buffer, so only text1 is still owned here and
            // must be freed before rethrowing.
            std::free(text1);
            throw;
        }
    }
    // texts is changed only after both reads succeed; a failure leaves it as it was.
    texts.headSize = getU32(head);
    storeText(texts.text1, texts.size1, text1);
    storeText(texts.text2, texts.size2, text2);
    // storeText made its own copies, so the read buffers are released here.
    std::free(text1);
    std::free(text2);
}

} // namespace vgimage
