#include <Lumenpane/Lumenpane.h>

#include <iostream>

int main() {
    LP::Initialize();
    std::cout << "monitors: " << LP::MonitorCount() << std::endl;
    LP::Terminate();
    return 0;
}
