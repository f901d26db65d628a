#pragma once
// A comparable delegate: a list of (receiver, operation) pairs. Two callbacks are equal when they
// call the same operations on the same receivers, in the same order; `Combine` appends, `Remove`
// takes out the last occurrence of another callback's pairs, as a multicast delegate does.
// std::function cannot be compared, so the game's callback lists use this instead.

#include <cstring>
#include <vector>

namespace engine {

class Callback {
public:
    Callback() = default;

    // Bind a member function taking no arguments: Callback::Of<&Label::Refresh>(&label).
    template <auto Method, class T>
    static Callback Of(T* receiver) {
        Callback c;
        c._entries.push_back(Entry{receiver, &Thunk<Method, T>, MethodKey<Method>()});
        return c;
    }
    // Bind a free (or static) function.
    template <void (*Function)()>
    static Callback Of() {
        Callback c;
        c._entries.push_back(Entry{nullptr, &FreeThunk<Function>, MethodKey<Function>()});
        return c;
    }

    void Invoke() const {
        // Copy-free: entries are small; a callback that edits itself during a call is the caller's list's job.
        for (const Entry& e : _entries) e.call(e.receiver);
    }
    void operator()() const { Invoke(); }

    bool IsEmpty() const { return _entries.empty(); }
    explicit operator bool() const { return !_entries.empty(); }

    // "Combined with": this callback followed by `other`.
    Callback Combine(const Callback& other) const {
        Callback c = *this;
        c._entries.insert(c._entries.end(), other._entries.begin(), other._entries.end());
        return c;
    }
    // Removes the last run of entries equal to `other`'s; leaves the callback unchanged otherwise.
    Callback Remove(const Callback& other) const {
        Callback c = *this;
        const size_t n = other._entries.size();
        if (n == 0 || n > c._entries.size()) return c;
        for (size_t start = c._entries.size() - n + 1; start-- > 0;) {
            bool same = true;
            for (size_t i = 0; i < n && same; ++i) same = c._entries[start + i] == other._entries[i];
            if (same) {
                c._entries.erase(c._entries.begin() + static_cast<long>(start),
                                 c._entries.begin() + static_cast<long>(start + n));
                return c;
            }
        }
        return c;
    }

    friend bool operator==(const Callback& a, const Callback& b) { return a._entries == b._entries; }

private:
    using Call = void (*)(void*);
    struct Entry {
        void* receiver;
        Call call;
        const void* method;  // identity of the bound operation
        friend bool operator==(const Entry& a, const Entry& b) {
            return a.receiver == b.receiver && a.method == b.method;
        }
    };

    template <auto Method, class T>
    static void Thunk(void* r) {
        (static_cast<T*>(r)->*Method)();
    }
    template <void (*Function)()>
    static void FreeThunk(void*) {
        Function();
    }
    // One static per bound operation gives it a unique address to compare by.
    template <auto Method>
    static const void* MethodKey() {
        static const char key = 0;
        return &key;
    }

    std::vector<Entry> _entries;
};

}  // namespace engine
