// A block of memory shared between the producers and users of frames. An
// empty pointer means "allocate as usual".
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <vector>

namespace qrvcore {
namespace utility {

class RecycledMemory {
public:
    explicit RecycledMemory(std::size_t bytes) : mBytes(bytes) {}

    unsigned char* Data() { return mBytes.data(); }
    std::size_t Size() const { return mBytes.size(); }

private:
    std::vector<unsigned char> mBytes;
};

using RecycledMemoryPtr = boost::shared_ptr<RecycledMemory>;

}  // namespace utility
}  // namespace qrvcore
