#ifndef ORRIN_NONCOPYABLE_H
#define ORRIN_NONCOPYABLE_H

namespace orrin {

// Base of objects that own something no copy could share safely (a system
// mutex, a condition variable): copying and assignment are not available.
class noncopyable {
protected:
    noncopyable() = default;
    ~noncopyable() = default;

public:
    noncopyable(const noncopyable&) = delete;
    noncopyable& operator=(const noncopyable&) = delete;
};

} // namespace orrin

#endif
