// Bundles for tests, built in one expression: a small image and the three
// texts ("image", "Demo", "Licence", "(c)") unless told otherwise, then the
// files to deliver in the order given.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archive/bundle_writer.h"

namespace bundlet {

class BundleBuilder {
 public:
  BundleBuilder() {
    spec.image = "image";
    spec.description = "Demo";
    spec.licence = "Licence";
    spec.copyright = "(c)";
  }

  BundleBuilder& image(std::string bytes) { return set(spec.image, std::move(bytes)); }
  BundleBuilder& description(std::string text) { return set(spec.description, std::move(text)); }
  BundleBuilder& licence(std::string text) { return set(spec.licence, std::move(text)); }
  BundleBuilder& copyright(std::string text) { return set(spec.copyright, std::move(text)); }
  BundleBuilder& accept_word(std::string word) {
    spec.accept_word = std::move(word);
    return *this;
  }
  BundleBuilder& file(std::string name, std::string bytes, uint16_t date = 0, uint16_t time = 0,
                      uint16_t mode = 0644) {
    spec.files.push_back({std::move(name), std::move(bytes), date, time, mode});
    return *this;
  }
  BundleBuilder& files(const std::vector<BundleFile>& more) {
    spec.files.insert(spec.files.end(), more.begin(), more.end());
    return *this;
  }

  BundleLayout layout() const { return lay_out_bundle(spec); }
  std::string bytes() const { return build_bundle(spec); }

  BundleSpec spec;

 private:
  BundleBuilder& set(std::string& part, std::string value) {
    part = std::move(value);
    return *this;
  }
};

}  // namespace bundlet
