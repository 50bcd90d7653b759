/*
 * Works out which file a path names without opening it. A path that stat can resolve gives an
 * existing identity of device, inode and mode. Otherwise a dangling symbolic link is read and its
 * target tried in turn. Failing that, the identity is the parent directory's device and inode plus
 * the last component. Any path that fits none of these stays unknown, and the comparisons reject
 * unknown identities.
 */
#include "vexal_file_identity.h"

#include <climits>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace vexal {

namespace {

// As many links as the kernel follows in one path.
constexpr int MAX_LINKS = 40;

// The directory part of a path ("." when it has none) and its last component.
void splitPath(const std::string& path, std::string& directory, std::string& name)
{
    // "a/b" gives directory "a" and name "b", "/x" gives "/" and "x", and "a/" gives an empty
    // name, which the loop later turns into an unknown identity.
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        directory = ".";
        name = path;
        return;
    }
    directory = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
}

} // namespace

FileIdentity FileIdentity::of(const orrin::String& path)
{
    FileIdentity identity;
    std::string current(path.c_str());
    struct stat status;
    // The loop makes MAX_LINKS + 1 passes, so a chain of more than 40 dangling links falls out of
    // it and stays unknown.
    for (int links = 0; links <= MAX_LINKS; ++links) {
        if (::stat(current.c_str(), &status) == 0) {
            identity.kind = EXISTING;
            identity.device = status.st_dev;
            identity.inode = status.st_ino;
            identity.mode = status.st_mode;
            return identity;
        }
        std::string directory;
        std::string name;
        splitPath(current, directory, name);
        // A dangling link is followed: opening it creates the file it names.
        if (::lstat(current.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
            char target[PATH_MAX];
            const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
            // A length that fills the buffer may be truncated, so it is treated like a failed
            // readlink.
            if (length <= 0 || static_cast<size_t>(length) >= sizeof target)
                return identity;
            const std::string link(target, static_cast<size_t>(length));
            // A relative target is resolved against the link's own directory, so link "d/l"
            // pointing at "t" continues with "d/t".
            current = link[0] == '/' ? link : directory + "/" + link;
            continue;
        }
        if (name.empty() || ::stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            return identity;
        identity.kind = TO_BE_MADE;
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
        identity.name = name.c_str();
        return identity;
    }
    return identity;
}

bool FileIdentity::isRegular() const
{
    return kind == EXISTING && S_ISREG(mode);
}

bool FileIdentity::operator==(const FileIdentity& other) const
{
    // An unknown identity equals nothing, not even another unknown one, so two paths with missing
    // directories are never taken for one file.
    return kind != UNKNOWN && kind == other.kind && device == other.device && inode == other.inode &&
           name.equals(other.name);
}

bool FileIdentity::sharesDataWith(const FileIdentity& other) const
{
    return *this == other && !(kind == EXISTING && S_ISCHR(mode));
}

} // namespace vexal
