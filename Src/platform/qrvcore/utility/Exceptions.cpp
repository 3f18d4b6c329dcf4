#include "qrvcore/utility/Exceptions.h"

#include <csignal>

namespace qrvcore {
namespace utility {
namespace exceptions {

namespace {

constexpr int kExecuteHandler = 1;
constexpr int kContinueSearch = 0;

}  // namespace

int InternalHiddenFilterWindowsSEHException(unsigned code, const char* /*source*/, int /*line*/,
                                            const char* /*function*/)
{
    switch (code) {
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
        return kExecuteHandler;
    default:
        return kContinueSearch;
    }
}

}  // namespace exceptions
}  // namespace utility
}  // namespace qrvcore
