#include <iostream>

#include "platform/interrupt.h"
#include "platform/posix_file_layer.h"
#include "tool/tool.h"

int main(int argc, char** argv) {
  // A signal removes an unfinished bundle or extracted file and ends the
  // tool by that signal; a closed pipe is a failed write (status 1).
  bundlet::install_signal_handlers(bundlet::END_AT_ONCE);
  bundlet::PosixFileLayer files;
  bundlet::PosixWholeFiles whole;
  return bundlet::run_tool(argc, argv, {files, whole}, std::cout, std::cerr);
}
