#pragma once
// The little of COM the web view backend needs, without WRL (mingw-w64 has none): an owning
// interface pointer, callback objects for WebView2's completion and event handlers, and
// texts the runtime allocates. Interfaces are asked for by their IID_* constants from
// WebView2.h; mingw cannot resolve __uuidof for them.

#include <windows.h>
// After windows.h:
#include <objbase.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "core/windows.wide.hpp"

namespace tavrin::platform::com {

// An HRESULT as Windows writes it, for error texts: 0x80070002.
inline std::string hresult_text(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

template <class T>
class ptr {
  public:
    ptr() = default;
    ptr(std::nullptr_t) {}
    // Takes a reference the caller already holds.
    static ptr adopt(T* raw) {
        ptr p;
        p.raw_ = raw;
        return p;
    }
    // Adds a reference of its own.
    static ptr share(T* raw) {
        if (raw) raw->AddRef();
        return adopt(raw);
    }
    ptr(const ptr& other) : raw_(other.raw_) {
        if (raw_) raw_->AddRef();
    }
    ptr(ptr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
    ptr& operator=(ptr other) noexcept {
        std::swap(raw_, other.raw_);
        return *this;
    }
    ~ptr() { reset(); }

    void reset() {
        if (auto* r = std::exchange(raw_, nullptr)) r->Release();
    }
    [[nodiscard]] T* get() const { return raw_; }
    T* operator->() const { return raw_; }
    explicit operator bool() const { return raw_ != nullptr; }
    // For an out parameter: drops what it held.
    T** put() {
        reset();
        return &raw_;
    }

    // The same object as another interface; empty when it does not have it.
    template <class U>
    [[nodiscard]] ptr<U> as(const IID& iid) const {
        ptr<U> other;
        if (raw_) raw_->QueryInterface(iid, reinterpret_cast<void**>(other.put()));
        return other;
    }

  private:
    T* raw_ = nullptr;
};

// The IUnknown part of an object of ours that answers as `Interface` (and IUnknown),
// counted from 1 and deleted at its last Release.
template <class Interface>
class object : public Interface {
  public:
    explicit object(const IID& iid) : iid_(iid) {}
    virtual ~object() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

  private:
    const IID& iid_;
    std::atomic<ULONG> refs_{1};
};

namespace detail {
template <class>
struct invoke_args;
template <class C, class... A>
struct invoke_args<HRESULT (STDMETHODCALLTYPE C::*)(A...)> {
    template <class Interface, class F>
    class handler final : public object<Interface> {
      public:
        handler(const IID& iid, F f) : object<Interface>(iid), f_(std::move(f)) {}
        HRESULT STDMETHODCALLTYPE Invoke(A... args) override { return f_(args...); }

      private:
        F f_;
    };
};
}  // namespace detail

// A WebView2 handler (completion or event) calling `f` with Invoke's arguments; `f`
// returns the HRESULT Invoke answers.
template <class Interface, class F>
ptr<Interface> handler(const IID& iid, F f) {
    using made = typename detail::invoke_args<decltype(&Interface::Invoke)>::template handler<Interface, F>;
    return ptr<Interface>::adopt(new made(iid, std::move(f)));
}

// A text the runtime handed over (CoTaskMemAlloc'd), freed when this goes.
class co_string {
  public:
    co_string() = default;
    co_string(const co_string&) = delete;
    co_string& operator=(const co_string&) = delete;
    ~co_string() { ::CoTaskMemFree(text_); }
    LPWSTR* put() {
        ::CoTaskMemFree(text_);
        text_ = nullptr;
        return &text_;
    }
    [[nodiscard]] std::wstring_view view() const { return text_ ? std::wstring_view(text_) : std::wstring_view(); }
    // nullopt when there is none or it is not valid UTF-16.
    [[nodiscard]] std::optional<std::string> utf8() const {
        if (!text_) return std::nullopt;
        return wide::to_utf8(text_);
    }

  private:
    LPWSTR text_ = nullptr;
};

// A copy of `text` the runtime may free (CoTaskMemAlloc), for get_ properties.
inline HRESULT copy_out(std::wstring_view text, LPWSTR* out) {
    if (!out) return E_POINTER;
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(::CoTaskMemAlloc(bytes));
    if (!copy) return E_OUTOFMEMORY;
    text.copy(copy, text.size());
    copy[text.size()] = L'\0';
    *out = copy;
    return S_OK;
}

}  // namespace tavrin::platform::com
