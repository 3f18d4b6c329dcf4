// Implements ZL/Foundation.h.
#include "ZL/Foundation.h"

#include "qrvcore/utility/StartCount.h"

namespace ZL {

namespace {

// Keeps a separate process-wide start count for each of the two classes in a function-local
// static, built on first use, so starting one leaves the other untouched and each reads as
// initialized while its own count is above zero.
qrvcore::utility::StartCount& FoundationCount() {
    static qrvcore::utility::StartCount count;
    return count;
}

qrvcore::utility::StartCount& MessagingCount() {
    static qrvcore::utility::StartCount count;
    return count;
}

}  // namespace

void Foundation::Initialize() {
    FoundationCount().Increment();
}
void Foundation::Terminate() {
    FoundationCount().Decrement();
}
bool Foundation::IsInitialized() {
    return FoundationCount().Count() > 0;
}
int Foundation::InitializeCount() {
    return FoundationCount().Count();
}

void Messaging::Initialize() {
    MessagingCount().Increment();
}
void Messaging::Terminate() {
    MessagingCount().Decrement();
}
bool Messaging::IsInitialized() {
    return MessagingCount().Count() > 0;
}
int Messaging::InitializeCount() {
    return MessagingCount().Count();
}

}  // namespace ZL
