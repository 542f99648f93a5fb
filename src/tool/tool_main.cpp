#include <iostream>

#include "platform/posix_file_layer.h"
#include "tool/tool.h"

int main(int argc, char** argv) {
  bundlet::PosixFileLayer files;
  bundlet::PosixWholeFiles whole;
  return bundlet::run_tool(argc, argv, {files, whole}, std::cout, std::cerr);
}
