#ifndef ORRIN_MONTGOMERY_WORDS_H
#define ORRIN_MONTGOMERY_WORDS_H

#include <cstddef>
#include <cstdint>

namespace orrin {

// Owner of a zero-filled array of 64-bit limbs that is wiped before it is
// freed, for residues of modular arithmetic. Raises ErrorCode::OUT_OF_MEMORY when memory is
// exhausted.
class MontgomeryWords {
public:
    explicit MontgomeryWords(size_t count);
    ~MontgomeryWords();
    MontgomeryWords(const MontgomeryWords&) = delete;
    MontgomeryWords& operator=(const MontgomeryWords&) = delete;
    uint64_t* get() noexcept { return data; }
    uint64_t* operator+(size_t i) noexcept { return data + i; }

private:
    size_t size;
    uint64_t* data;
};

} // namespace orrin

#endif
