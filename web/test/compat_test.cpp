// The libc++ fills of web/compat, run under Node.js: floating-point
// from_chars keeps the standard's rules (what the option and script parsers
// rely on), and coroutines resume through the aliased names.
#include <charconv>
#include <coroutine>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace {

int failures = 0;
int checks = 0;

// Counts the check and carries on after a failure, so one run reports every broken case; main
// turns the failure count into the exit code.
void expect(bool ok, const std::string& what) {
    ++checks;
    if (!ok) {
        ++failures;
        std::printf("FAIL %s\n", what.c_str());
    }
}

// Checks the value and also where parsing stopped: `used` is the number of characters consumed,
// which for "2.5x" is 3.
template <class T>
void parses(const char* text, T want, std::size_t used) {
    T value{};
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    expect(error == std::errc() && value == want && end == text + used,
           std::string("parses \"") + text + "\"");
}

template <class T>
void refuses(const char* text, std::errc want) {
    // A failed from_chars must leave the value untouched, and 42 would show a write. The end
    // pointer is compared only for invalid input, where it stays at the start; for an out-of-range
    // number it moves past the digits.
    T value = T(42);
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    expect(error == want && value == T(42) && (want != std::errc::invalid_argument || end == text),
           std::string("refuses \"") + text + "\"");
}

// The smallest coroutine type that can be stepped by hand. It has no destructor, so whoever holds
// it must destroy the handle.
struct Task {
    struct promise_type {
        Task get_return_object() {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        // Nothing in the body runs until the first resume.
        std::suspend_always initial_suspend() { return {}; }
        // Staying suspended at the end keeps the frame alive, so done() can still be asked and
        // destroy() is needed.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> handle;
};

// Holds a reference to the caller's counter, which must outlive the coroutine.
Task count_to_two(int& steps) {
    ++steps;
    co_await std::suspend_always{};
    ++steps;
}

}  // namespace

int main() {
    parses<double>("0.5", 0.5, 3);
    parses<double>("-12.25", -12.25, 6);
    parses<double>("1e3", 1000.0, 3);
    parses<double>("2.5x", 2.5, 3);  // stops at the first character that is not a number
    parses<float>("0.1", 0.1f, 3);
    // 2^24 + 1 lies midway between the floats 16777216 and 16777218, and the tie goes to the even
    // one.
    parses<float>("16777217", 16777216.0f, 8);  // rounded once, to the nearest float
    refuses<double>("", std::errc::invalid_argument);
    refuses<double>("+1", std::errc::invalid_argument);
    refuses<double>(" 1", std::errc::invalid_argument);
    refuses<double>("0x10", std::errc::invalid_argument);
    refuses<double>("--1", std::errc::invalid_argument);
    refuses<double>("abc", std::errc::invalid_argument);
    // Well formed, but far above the largest float, about 3.4e38.
    refuses<float>("1e60", std::errc::result_out_of_range);
    double infinite = 0.0;
    const std::string inf = "inf";
    std::from_chars(inf.data(), inf.data() + inf.size(), infinite);
    expect(infinite == std::numeric_limits<double>::infinity(), "parses \"inf\"");

    int steps = 0;
    Task task = count_to_two(steps);
    // The first resume runs to the co_await and leaves steps at 1; the second runs to the end and
    // makes it 2.
    task.handle.resume();
    const bool halfway = steps == 1;
    task.handle.resume();
    expect(halfway && steps == 2 && task.handle.done(), "a coroutine suspends and resumes");
    task.handle.destroy();

    std::printf("%d passed, %d failed\n", checks - failures, failures);
    return failures == 0 ? 0 : 1;
}
