/*
 * Stores a callable in an aligned byte buffer and reaches it through two function pointers made
 * for its type: one calls it, the other copies, moves or destroys it. The two pointers are set and
 * cleared together, so null means empty. Copy, move and reset go through the second pointer,
 * because after construction the wrapper no longer knows the target's type.
 */
#pragma once
// A callable wrapper like std::function that keeps its target inside itself and never allocates.
// A capture bigger than the buffer is a compile error, so pooled callbacks (tweens, delayed calls)
// stay allocation-free; raise `Capacity` at the use site when a capture really needs more room.

#include <cassert>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, std::size_t Capacity = 48>
class InplaceFunction;

template <class R, class... Args, std::size_t Capacity>
class InplaceFunction<R(Args...), Capacity> {
public:
    InplaceFunction() noexcept = default;
    InplaceFunction(std::nullptr_t) noexcept {}

    // The first condition leaves copies and moves of the wrapper to its own constructors; the
    // second rejects callables that do not match the signature during overload resolution.
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InplaceFunction> && std::is_invocable_r_v<R, D&, Args...>>>
    InplaceFunction(F&& f) {
        static_assert(sizeof(D) <= Capacity, "the callable's captures do not fit in the InplaceFunction buffer");
        static_assert(alignof(D) <= alignof(std::max_align_t), "the callable is over-aligned for InplaceFunction");
        static_assert(std::is_move_constructible_v<D>, "an InplaceFunction target must be movable");
        if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D>) {
            // A null function or member pointer makes an empty wrapper, so the bool test reports
            // it.
            const D target = f;
            if (target == nullptr) return;
        }
        ::new (static_cast<void*>(_storage)) D(std::forward<F>(f));
        _invoke = &Invoke<D>;
        _manage = &Manage<D>;
    }

    InplaceFunction(const InplaceFunction& other) { CopyFrom(other); }
    InplaceFunction(InplaceFunction&& other) noexcept { MoveFrom(other); }
    InplaceFunction& operator=(const InplaceFunction& other) {
        // Old and new target share one buffer, so the old one is destroyed first; without this
        // check self-assignment would destroy its own source.
        if (this != &other) {
            Reset();
            CopyFrom(other);
        }
        return *this;
    }
    InplaceFunction& operator=(InplaceFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    InplaceFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    ~InplaceFunction() { Reset(); }

    R operator()(Args... args) const {
        assert(_invoke && "calling an empty InplaceFunction");
        return _invoke(_storage, std::forward<Args>(args)...);
    }

    explicit operator bool() const noexcept { return _invoke != nullptr; }

    void Reset() noexcept {
        if (_manage) _manage(Op::Destroy, _storage, nullptr);
        _invoke = nullptr;
        _manage = nullptr;
    }

private:
    enum class Op { Copy, Move, Destroy };
    using InvokeFn = R (*)(void*, Args&&...);
    using ManageFn = void (*)(Op, void* self, void* other);

    template <class D>
    static R Invoke(void* storage, Args&&... args) {
        return (*static_cast<D*>(storage))(std::forward<Args>(args)...);
    }

    // For Copy and Move, self is raw storage and other holds the live source. Move also destroys
    // the source, which leaves MoveFrom just the pointers to clear.
    template <class D>
    static void Manage(Op op, void* self, void* other) {
        D* d = static_cast<D*>(self);
        switch (op) {
            case Op::Copy:
                if constexpr (std::is_copy_constructible_v<D>) {
                    ::new (self) D(*static_cast<const D*>(other));
                } else {
                    assert(false && "copying an InplaceFunction that holds a move-only callable");
                }
                break;
            case Op::Move:
                ::new (self) D(std::move(*static_cast<D*>(other)));
                static_cast<D*>(other)->~D();
                break;
            case Op::Destroy:
                d->~D();
                break;
        }
    }

    void CopyFrom(const InplaceFunction& other) {
        if (!other._manage) return;
        other._manage(Op::Copy, _storage, const_cast<unsigned char*>(other._storage));
        _invoke = other._invoke;
        _manage = other._manage;
    }
    void MoveFrom(InplaceFunction& other) noexcept {
        if (!other._manage) return;
        other._manage(Op::Move, _storage, other._storage);
        _invoke = other._invoke;
        _manage = other._manage;
        // The source's target is already destroyed, so its pointers must be cleared or its
        // destructor would destroy it again.
        other._invoke = nullptr;
        other._manage = nullptr;
    }

    // Mutable so that the const call operator can run a target that changes its own captures.
    alignas(std::max_align_t) mutable unsigned char _storage[Capacity];
    InvokeFn _invoke = nullptr;
    ManageFn _manage = nullptr;
};

}  // namespace engine
