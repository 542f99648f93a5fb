// bundlet licence and bundlet extract: a bundle installed without a
// terminal, through the same functions as a bundle's own unattended forms.
#include "driver/unattended_install.h"
#include "tool/tool_internal.h"

namespace bundlet {
// Opens the bundle exactly as list and verify do, so refusals read the same, then prints its
// licence through print_licence and closes the archive handle before returning print_licence's
// status.
int licence_command(const std::string& bundle, ToolFiles io, std::ostream& out,
                    std::ostream& err) {
  OpenBundle opened(io.files);
  if (!open_bundle(opened, bundle, io.whole, err)) return EXIT_REFUSED;
  UnattendedBundle unattended{opened.archive, opened.report, "bundlet", "bundlet: " + bundle};
  StreamOutput output(out, err);
  int status = print_licence(unattended, output);
  io.files.close_file(opened.archive.handle);
  return status;
}

int extract_command(const std::string& bundle, const CommandLine& line, ToolFiles io,
                    std::ostream& out, std::ostream& err) {
  // Checked before the bundle is even opened, so without acceptance nothing is read or written.
  if (!line.options.count("--accept-licence")) {
    err << "bundlet: extract writes nothing until the licence is accepted with --accept-licence;"
           " read it first: bundlet licence " << bundle << "\n";
    return EXIT_REFUSED;
  }
  OpenBundle opened(io.files);
  if (!open_bundle(opened, bundle, io.whole, err)) return EXIT_REFUSED;
  UnattendedBundle unattended{opened.archive, opened.report, "bundlet", "bundlet: " + bundle};
  InstallRequest request;
  // Keys are the long names parse stores, so -C and --target arrive as --directory and
  // --accept-license as --accept-licence; without --directory, request.target keeps its default.
  auto directory = line.options.find("--directory");
  if (directory != line.options.end()) request.target = directory->second;
  request.overwrite = line.options.count("--overwrite") != 0;
  request.quiet = line.options.count("--quiet") != 0;
  StreamOutput output(out, err);
  int status = install_unattended(unattended, io.files, request, output);
  io.files.close_file(opened.archive.handle);
  return status;
}

}  // namespace bundlet
