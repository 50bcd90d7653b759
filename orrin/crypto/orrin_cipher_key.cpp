#include "orrin_cipher_key.h"

namespace orrin {

CipherKey::~CipherKey() = default;

} // namespace orrin
