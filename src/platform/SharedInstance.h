#pragma once

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>

// The process-wide instance of a service whose collaborators the application
// wires: the application installs how to make it, and the instance is made
// at its first use, on whichever thread that is. A use before the wiring is
// a mistake, never a silent fall back to other singletons.
template <typename T>
class SharedInstance {
public:
    explicit SharedInstance(const char* service) : m_service(service) {}

    // Called once at start-up, before the first get().
    void install(std::function<T*()> make) { m_make = std::move(make); }

    T& get() {
        std::call_once(m_once, [this] {
            if (!m_make)
                throw std::logic_error(std::string(m_service) +
                                       "::shared() before the application wired it");
            m_instance = m_make();
        });
        return *m_instance;
    }

private:
    const char* m_service;
    std::function<T*()> m_make;
    std::once_flag m_once;
    T* m_instance = nullptr;
};
