/*
 * Defines the OIDs used to pick extensions out of a certificate. Each is a cbytes view over a
 * file-static array, so the view remains valid for the whole program run.
 */
#include "orrin_x509_extension_type.h"

namespace orrin {

namespace {

const uint8_t OID_SUBJECT_KEY_ID[] = {0x55, 0x1D, 0x0E};
const uint8_t OID_AUTHORITY_KEY_ID[] = {0x55, 0x1D, 0x23};
const uint8_t OID_OLD_AUTHORITY_KEY_ID[] = {0x55, 0x1D, 0x01};

} // namespace

const cbytes X509ExtensionType::SUBJECT_KEY_ID(OID_SUBJECT_KEY_ID, sizeof OID_SUBJECT_KEY_ID);
const cbytes X509ExtensionType::AUTHORITY_KEY_ID(OID_AUTHORITY_KEY_ID, sizeof OID_AUTHORITY_KEY_ID);
const cbytes X509ExtensionType::OLD_AUTHORITY_KEY_ID(OID_OLD_AUTHORITY_KEY_ID, sizeof OID_OLD_AUTHORITY_KEY_ID);

} // namespace orrin
