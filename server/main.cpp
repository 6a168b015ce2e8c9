#include "app/ServerApp.h"
#include "app/ServerOptions.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    std::string error;
    const auto options = ServerOptions::parse(argc, argv, error);
    if (!options) {
        std::cerr << error;
        return 2;
    }
    try {
        return ServerApp(*options).run();
    } catch (const std::exception& e) {
        std::cerr << "panelwise-server: " << e.what() << std::endl;
        return 1;
    }
}
