/*
 * Runs the minisign command-line program to make key pairs and signature files, so that tests
 * check the reader against real output. Each key keeps paths into the caller's temporary folder,
 * which must still exist whenever a key is read or used to sign.
 */
#pragma once

// Keys and signatures made by the minisign program itself, in a temporary folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fake_shell.hpp"

namespace corvane::testing {

// Binary mode keeps line ends as they are. A file that cannot be opened reads as empty text.
inline std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_text(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// One minisign key pair; sign() gives the text of a signature file.
class MinisignKey {
 public:
  // -W makes a key without a password, so nothing prompts. -f overwrites, so two keys in one
  // folder need different names.
  MinisignKey(const TempDir& dir, const std::string& name)
      : dir_(dir.path()), public_(dir_ / (name + ".pub")), secret_(dir_ / (name + ".key")) {
    run("-G -W -f -p '" + public_.string() + "' -s '" + secret_.string() + "'");
  }

  std::string public_key_file() const { return read_text(public_); }

  std::string sign(const std::string& data, const std::string& trusted_comment = "release",
                   bool legacy = false) const {
    auto message = dir_ / "message";
    auto signature = dir_ / "message.minisig";
    write_text(message, data);
    // The arguments stand in single quotes for the shell, so a trusted comment must not contain
    // one.
    run("-S " + std::string(legacy ? "-l " : "") + "-s '" + secret_.string() + "' -m '" +
        message.string() + "' -x '" + signature.string() + "' -t '" + trusted_comment + "'");
    return read_text(signature);
  }

 private:
  static void run(const std::string& args) {
    std::string command = std::string(CORVANE_MINISIGN) + " " + args + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
      throw std::runtime_error("minisign failed: " + command);
  }

  // Declared first because the initializers of the two paths below read it.
  std::filesystem::path dir_;
  std::filesystem::path public_;
  std::filesystem::path secret_;
};

}  // namespace corvane::testing
