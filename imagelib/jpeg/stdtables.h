// Standard JPEG tables shared by the decoder and the encoder: zig-zag order and
// the example quantisation and Huffman tables of ITU-T T.81 Annex K.
#ifndef STDTABLES_H
#define STDTABLES_H

#include <cstdint>

namespace jpegtables {

// Natural (row-major) index of the coefficient at each zig-zag position; 16
// extra entries of 63 keep a corrupt run length from indexing past the block.
extern const int kZigzagToNatural[64 + 16];

// Annex K.1 / K.2 quantisation tables in natural order.
extern const uint16_t kLumaQuant[64];
extern const uint16_t kChromaQuant[64];

// Annex K.3 Huffman tables: 16 code-length counts, then the symbols.
struct HuffmanTableDef {
    uint8_t bits[16];
    const uint8_t *values;
    int count;
};
extern const HuffmanTableDef kDcLuma;
extern const HuffmanTableDef kDcChroma;
extern const HuffmanTableDef kAcLuma;
extern const HuffmanTableDef kAcChroma;

} // namespace jpegtables

#endif // STDTABLES_H
