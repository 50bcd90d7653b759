#ifndef VEXAL_FILE_IDENTITY_H
#define VEXAL_FILE_IDENTITY_H

#include "orrin_string.h"

#include <sys/types.h>

namespace vexal {

// Which file a path names, so that two names of one file (a link, another
// spelling of the path) are told apart from two files before either is
// opened. An existing file is known by its device and inode; a name that
// does not exist yet by the device and inode of its directory and its last
// component, once dangling symbolic links are followed, so that `x.pcap`,
// `./x.pcap` and `sub/../x.pcap` are one file. A path whose directory does
// not exist is unknown and equals nothing.
class FileIdentity {
public:
    // The identity of the file at path, relative to the working directory.
    static FileIdentity of(const orrin::String& path);

    // The path names an existing regular file.
    bool isRegular() const;
    // Both name the same file, existing or yet to be made.
    bool operator==(const FileIdentity& other) const;
    // Both name the same file, and what is written through one is read or
    // overwritten through the other: anything but a character device (two
    // outputs to /dev/null or to one terminal lose nothing).
    bool sharesDataWith(const FileIdentity& other) const;

private:
    enum Kind { UNKNOWN, EXISTING, TO_BE_MADE };

    Kind kind = UNKNOWN;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    // The last component of a name yet to be made; empty for an existing file.
    orrin::String name;
};

} // namespace vexal

#endif
