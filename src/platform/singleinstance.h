#pragma once
// The one window of a kind: made on first reference, forgotten when it is destroyed, so a window
// the user closed (and that deleted itself) is made anew at the next reference.

template <class T>
class SingleInstance {
public:
    bool exists() const { return current != nullptr; }
    // Never makes it.
    T* existing() const { return current; }

    // The instance. When there is none, `make` builds one, which is registered before `open`
    // runs on it, so a reference made while it opens gets this same instance.
    template <class Make, class Open>
    T& get(Make&& make, Open&& open) {
        if (!current) {
            current = make();
            open(*current);
        }
        return *current;
    }

    // For T's destructor.
    void forget(const T* gone) {
        if (current == gone) current = nullptr;
    }

private:
    T* current = nullptr;
};
