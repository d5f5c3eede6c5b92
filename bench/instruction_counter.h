#pragma once

// The CPU's instruction counter through perf_event_open (user space only), for
// benchmarks that print instruction counts beside their times. Many virtual
// machines have no such counter; then available() is false and
// why_unavailable() says why.

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace bench_support {

class InstructionCounter {
public:
    // With a reason, the counter stays off and says why (e.g. under valgrind,
    // whose own counts are the ones to read).
    explicit InstructionCounter(std::string off_because = "") {
        if (!off_because.empty()) {
            why_unavailable_ = std::move(off_because);
            return;
        }
        perf_event_attr attr{};
        attr.size = sizeof attr;
        attr.type = PERF_TYPE_HARDWARE;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.disabled = 1;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        attr.read_format = PERF_FORMAT_TOTAL_TIME_ENABLED | PERF_FORMAT_TOTAL_TIME_RUNNING;
        fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
        if (fd_ < 0) {
            why_unavailable_ = std::string("perf_event_open(PERF_COUNT_HW_INSTRUCTIONS) failed: ") +
                               std::strerror(errno);
        }
    }
    ~InstructionCounter() {
        if (fd_ >= 0) close(fd_);
    }
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;

    bool available() const { return fd_ >= 0; }
    const std::string& why_unavailable() const { return why_unavailable_; }

    void start() {
        if (!available()) return;
        ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
        ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    }

    // Instructions since start(), scaled up if the counter was shared.
    std::optional<double> stop() {
        if (!available()) return std::nullopt;
        ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
        struct {
            std::uint64_t value, enabled, running;
        } reading{};
        if (read(fd_, &reading, sizeof reading) != static_cast<ssize_t>(sizeof reading)) {
            give_up(std::string("reading the counter failed: ") + std::strerror(errno));
            return std::nullopt;
        }
        // Some hypervisors accept the event but never count it.
        if (reading.running == 0 || reading.value == 0) {
            give_up("the instruction counter opens but never counts");
            return std::nullopt;
        }
        return static_cast<double>(reading.value) * static_cast<double>(reading.enabled) /
               static_cast<double>(reading.running);
    }

private:
    void give_up(std::string why) {
        close(fd_);
        fd_ = -1;
        why_unavailable_ = std::move(why);
    }

    int fd_ = -1;
    std::string why_unavailable_;
};

}  // namespace bench_support
