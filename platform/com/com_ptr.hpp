// An owning COM interface pointer: one reference, released on destruction.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <utility>

namespace zan::com {

template <class T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    // Adds a reference of its own.
    explicit ComPtr(T* p) noexcept : p_(p) {
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr& other) noexcept : ComPtr(other.p_) {}
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ComPtr() { Reset(); }

    // Takes over a reference the caller already holds.
    static ComPtr Adopt(T* p) noexcept {
        ComPtr result;
        result.p_ = p;
        return result;
    }

    T* Get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // For out parameters: releases what is held and hands out the slot.
    T** Put() noexcept {
        Reset();
        return &p_;
    }
    // For [in, out] arguments: the slot with its reference, which the callee
    // may release and replace.
    T** InOut() noexcept { return &p_; }
    // Hands the reference to the caller.
    T* Detach() noexcept { return std::exchange(p_, nullptr); }
    void Reset() noexcept {
        if (auto* p = std::exchange(p_, nullptr)) p->Release();
    }

    // QueryInterface; null when the object does not have the interface.
    template <class U>
    ComPtr<U> As() const noexcept {
        ComPtr<U> result;
        if (p_) p_->QueryInterface(__uuidof(U), reinterpret_cast<void**>(result.Put()));
        return result;
    }

private:
    T* p_ = nullptr;
};

// Two pointers name one object when their IUnknown identities are equal.
template <class A, class B>
bool SameObject(A* a, B* b) noexcept {
    if (!a || !b) return a == nullptr && b == nullptr;
    return ComPtr<A>(a).template As<IUnknown>().Get() == ComPtr<B>(b).template As<IUnknown>().Get();
}

}  // namespace zan::com
