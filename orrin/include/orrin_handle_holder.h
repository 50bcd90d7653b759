#ifndef ORRIN_HANDLE_HOLDER_H
#define ORRIN_HANDLE_HOLDER_H

#include "orrin_platform.h"
#include "orrin_scoped_lock.h"
#include "orrin_system.h"

#include <cstdint>
#include <exception>
#include <new>

namespace orrin {

// Shared holder of an operating-system handle (descriptor, stream, ...):
// copies share one context, and the last holder to go closes the handle. A
// subclass supplies its table of handle operations; a holder without a
// handle opens it lazily, once, under the System lock, on first use.
template <class T>
class HandleHolder {
public:
    struct HandleOps {
        T (*open)(void* user, bool calmly); // may be null
        void (*close)(T handle, void* user); // may be null
        T invalid;                           // the value that stands for no handle
    };

    struct Context {
        T (*open)(void* user, bool calmly);
        void (*close)(T handle, void* user);
        T invalid;
        uint8_t flags;
        int32_t refcount;
        T handle;
        void* user;

        // Opens the handle through open. Not calmly: a missing open raises
        // ErrorCode::ILLEGAL_STATE "OpenHandle function is required.", a standard exception
        // from open passes on, any other failure or an invalid result raises
        // ErrorCode::INIT_FAILED "Failed in opening of handle.". Calmly: failures leave the
        // handle as open returned it, exceptions are swallowed.
        void openHandle(bool calmly)
        {
            if (calmly) {
                if (open == nullptr)
                    return;
                try {
                    storeHandle(open(user, true));
                } catch (...) {
                    // A calm open answers with the handle state only.
                }
                return;
            }
            if (open == nullptr)
                ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "OpenHandle function is required.");
            T opened;
            try {
                opened = open(user, false);
            } catch (const std::exception&) {
                throw;
            } catch (...) {
                ORRIN_RAISE(ErrorCode::INIT_FAILED, "Failed in opening of handle.");
            }
            if (opened == invalid)
                ORRIN_RAISE(ErrorCode::INIT_FAILED, "Failed in opening of handle.");
            storeHandle(opened);
        }

        // The handle may be read by threads that do not hold the System lock
        // while the lazy open stores it under that lock.
        T loadHandle() const { return __atomic_load_n(&handle, __ATOMIC_ACQUIRE); }
        void storeHandle(T value) { __atomic_store_n(&handle, value, __ATOMIC_RELEASE); }
    };

    virtual const HandleOps& getHandleOps() const = 0;
    virtual ~HandleHolder() { drop(); }

    HandleHolder(const HandleHolder& other) noexcept : context(other.context) { acquire(); }
    HandleHolder& operator=(const HandleHolder& other) noexcept
    {
        if (context != other.context) {
            Context* previous = context;
            context = other.context;
            acquire();
            drop(previous);
        }
        return *this;
    }

    // The handle, opened on first use; raises ErrorCode::NOT_FOUND "This instance does
    // not hold the handle." without a context or without a way to open it.
    T getHandle() const
    {
        if (context == nullptr || Platform::atomicLoad(&context->refcount) == 0)
            ORRIN_RAISE(ErrorCode::NOT_FOUND, "This instance does not hold the handle.");
        T current = context->loadHandle();
        if (current != context->invalid)
            return current;
        if (context->open == nullptr)
            ORRIN_RAISE(ErrorCode::NOT_FOUND, "This instance does not hold the handle.");
        ScopedLock guard(*System::getInstance());
        if (context->loadHandle() == context->invalid)
            context->openHandle(false);
        return context->loadHandle();
    }

    // True when a handle is open (without opening one).
    bool isOpen() const { return context != nullptr && context->loadHandle() != context->invalid; }

protected:
    HandleHolder() noexcept : context(nullptr) {}

    // Makes this holder hold handle (invalid: opened lazily through open).
    // The last holder of the previous context closes the previous handle and
    // reuses the context; otherwise the others keep it and a new context is
    // made. When no context can be made the new handle is closed and
    // ErrorCode::OUT_OF_MEMORY raised.
    void setHandle(T handle, void* user = nullptr)
    {
        const HandleOps& ops = getHandleOps();
        if (context != nullptr) {
            int32_t left = Platform::atomicDecrement(&context->refcount);
            if (left == 0 || left == -1) {
                if (left == 0 && context->loadHandle() != context->invalid && context->close != nullptr)
                    context->close(context->loadHandle(), context->user);
                fill(context, ops, handle, user);
                return;
            }
            context = nullptr;
        }
        Context* created = new (std::nothrow) Context;
        if (created == nullptr) {
            if (handle != ops.invalid && ops.close != nullptr)
                ops.close(handle, user);
            ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, NO_MESSAGE);
        }
        fill(created, ops, handle, user);
        context = created;
    }

    Context* getContext() const { return context; }

private:
    static void fill(Context* target, const HandleOps& ops, T handle, void* user)
    {
        target->open = ops.open;
        target->close = ops.close;
        target->invalid = ops.invalid;
        target->flags = 0;
        target->refcount = 1;
        target->handle = handle;
        target->user = user;
    }

    void acquire() noexcept
    {
        if (context != nullptr)
            Platform::atomicIncrement(&context->refcount);
    }

    void drop() noexcept
    {
        drop(context);
        context = nullptr;
    }

    static void drop(Context* held) noexcept
    {
        if (held == nullptr)
            return;
        int32_t left = Platform::atomicDecrement(&held->refcount);
        if (left == 0) {
            if (held->close != nullptr && held->loadHandle() != held->invalid) {
                try {
                    held->close(held->loadHandle(), held->user);
                } catch (...) {
                    // Closing is the last act of the last holder; nobody is
                    // left to hear of a failure.
                }
            }
            held->storeHandle(held->invalid);
            delete held;
        } else if (left == -1) {
            delete held;
        }
    }

    Context* context;
};

} // namespace orrin

#endif
