// The program as built for the update tests: the real start-up, with the updater's settings
// pointing at the tests' release server and key.
#include <sodium.h>

#include <string>

#include "lib/run.hpp"
#include "release_key.hpp"

namespace {

std::string base64(std::string_view bytes) {
  std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the terminating zero
  return text;
}

}  // namespace

int main() {
  corvane::lib::run_with(corvane::lib::assemble(), [](shell::Context& context) {
    context.config.updater.endpoints = {"https://updates.corvane.test/updates.json"};
    context.config.updater.pubkey = base64(corvane::testupdater::release_key_file);
  });
}
