/*
 * Passes the arguments without the program name to runProgram and returns its status.
 */
#include <string>
#include <vector>

#include "driver/program.h"

int main(int argc, char** argv) {
    return qx::runProgram(std::vector<std::string>(argv + 1, argv + argc));
}
