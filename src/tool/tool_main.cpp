#include <iostream>

#include "tool/tool.h"

int main(int argc, char** argv) { return bundlet::run_tool(argc, argv, std::cout, std::cerr); }
