/*
 * Checks reading and verifying of minisign files, mostly against keys and signatures made by the
 * program itself during the run. A signature passes through two steps, read_minisign_signature for
 * the shape of the file and verify_minisign for key id, package and trusted comment, and the tests
 * tell these apart by error text. The fixture's two key pairs are made once and shared by its
 * tests, which only read them. Shape tests use fixed lines instead, so that each one can be
 * damaged at a known place.
 */
#include "minisign.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "minisign_fixture.hpp"

namespace {

using corvane::testing::MinisignKey;
using corvane::testing::TempDir;
using shell::updater::decode_base64;
using shell::updater::read_minisign_public_key;
using shell::updater::read_minisign_signature;
using shell::updater::SignatureForm;
using shell::updater::verify_minisign;

// Splits at each newline and writes every line back with one, so text after the last newline is
// dropped. An index past the last line throws from at(). In a signature file, index 2 is the
// trusted comment: 0 is the untrusted comment, 1 the signature and 3 the global signature.
std::string replace_line(const std::string& text, std::size_t index, const std::string& line) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines.at(index) = line;
  std::string joined;
  for (const auto& l : lines)
    joined += l + "\n";
  return joined;
}

class Minisign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new TempDir;
    key = new MinisignKey(*dir, "release");
    other = new MinisignKey(*dir, "other");
  }
  static void TearDownTestSuite() {
    delete other;
    delete key;
    delete dir;
  }

  static shell::updater::MinisignPublicKey public_key(const MinisignKey& k) {
    auto read = read_minisign_public_key(k.public_key_file());
    EXPECT_TRUE(read) << read.error();
    // EXPECT above has already recorded a failed read; the default value only lets the test run on
    // without dereferencing an empty result.
    return read.value_or(shell::updater::MinisignPublicKey{});
  }

  // Joins both steps into one result, so a test sees the reading error or the verification error
  // through the same error().
  static shell::result<void> verify(const MinisignKey& by, const std::string& signature_file,
                                    const std::string& data) {
    auto signature = read_minisign_signature(signature_file);
    if (!signature)
      return shell::fail(signature.error());
    return verify_minisign(public_key(by), *signature, data);
  }

  static inline TempDir* dir = nullptr;
  static inline MinisignKey* key = nullptr;
  static inline MinisignKey* other = nullptr;
  // The literal is split after \x7f because E is a hexadecimal digit: in one piece, the escape
  // would run on into "ELF".
  const std::string package = std::string(20000, 'x') +
                              "\x7f"
                              "ELF\n";
};

TEST_F(Minisign, AcceptsBothEd25519FormsOverTheirData) {
  for (bool legacy : {false, true}) {
    auto file = key->sign(package, "timestamp:1 file:corvane", legacy);
    auto signature = read_minisign_signature(file);
    ASSERT_TRUE(signature) << signature.error();
    EXPECT_EQ(signature->form, legacy ? SignatureForm::legacy : SignatureForm::prehashed);
    EXPECT_EQ(signature->trusted_comment, "timestamp:1 file:corvane");
    EXPECT_TRUE(verify_minisign(public_key(*key), *signature, package)) << "legacy " << legacy;
    // The same text with Windows line ends.
    std::string crlf;
    for (char c : file)
      crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The global signature covers the trusted comment, so this passes only if the carriage return
    // is removed before that comment is checked.
    EXPECT_TRUE(verify(*key, crlf, package)) << "legacy " << legacy;
  }
  EXPECT_TRUE(verify(*key, key->sign(""), ""));
}

TEST_F(Minisign, RefusesAnotherPackageAnotherKeyAndAnotherTrustedComment) {
  for (bool legacy : {false, true}) {
    auto file = key->sign(package, "release", legacy);
    std::string tampered = package;
    // Flips the lowest bit of one byte, 'x' (0x78) to 'y' (0x79), and leaves the length unchanged.
    // The next check shortens the data instead.
    tampered[100] ^= 1;
    EXPECT_EQ(verify(*key, file, tampered).error(), "the signature does not match the package");
    EXPECT_EQ(verify(*key, file, package.substr(0, 10000)).error(),
              "the signature does not match the package");

    auto wrong = verify(*other, file, package);
    ASSERT_FALSE(wrong);
    EXPECT_NE(wrong.error().find("not with the configured key"), std::string::npos)
        << wrong.error();

    // Changes one letter of the comment and leaves the package signature valid, so the global
    // signature alone can reveal it.
    auto comment = verify(*key, replace_line(file, 2, "trusted comment: releasf"), package);
    ASSERT_FALSE(comment);
    EXPECT_EQ(comment.error(),
              "the signature's trusted comment does not match its global signature");
  }
}

TEST_F(Minisign, RefusesASignatureWhoseKeyIdWasChangedToTheConfiguredOne) {
  // A signature by another key, relabelled with the configured key's id, still fails.
  auto by_other = read_minisign_signature(other->sign(package));
  ASSERT_TRUE(by_other);
  // With the id made equal, the check for the configured key no longer stops it and the signature
  // itself must decide. Its global signature is by the other key too, so the expected text also
  // shows that the package is checked first.
  auto relabelled = *by_other;
  relabelled.key_id = public_key(*key).key_id;
  EXPECT_EQ(verify_minisign(public_key(*key), relabelled, package).error(),
            "the signature does not match the package");
}

TEST_F(Minisign, NamesKeyIdsAsMinisignDoes) {
  auto file = key->public_key_file();
  auto id = shell::updater::key_id_text(public_key(*key).key_id);
  // Compares with the id that minisign wrote into its own file. The keys are random, so a leading
  // zero comes up here only by chance; the fixed table in the next test covers it.
  EXPECT_EQ(file.substr(0, file.find('\n')), "untrusted comment: minisign public key " + id);
}

TEST(MinisignKeyIds, AreWrittenWithoutLeadingZeros) {
  // Stored lowest byte first; a random key has a leading zero digit one time in sixteen.
  const struct {
    // Written from the last byte back to the first: 0x0E, 0x8F, 0x6D and so on give 0E8F6D..., and
    // the leading zero is dropped. An id of zeros keeps one digit.
    shell::updater::KeyId id;
    const char* text;
  } cases[] = {
      {{0xE4, 0xE4, 0x46, 0xDE, 0xF1, 0x6D, 0x8F, 0x0E}, "E8F6DF1DE46E4E4"},
      {{0xE4, 0xE4, 0x46, 0xDE, 0xF1, 0x6D, 0x8F, 0xA0}, "A08F6DF1DE46E4E4"},
      {{0x01, 0, 0, 0, 0, 0, 0, 0}, "1"},
      {{0, 0, 0, 0, 0, 0, 0, 0}, "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shell::updater::key_id_text(c.id), c.text);
}

TEST(MinisignReading, RefusesFilesOfAnyOtherShape) {
  // A real public key line and signature lines, made once with minisign.
  const std::string key_line = "RWRRkiGQtJD3v6DfqIdcUSAii8PrGzM3uwHTlCoRNpkfsu0UsVRq4qHn";
  const std::string signature_line =
      "RURRkiGQtJD3vwUAMIwXD+DNs4oPKOw2B1dv/viiOC0/PEhyoxMuE5qJU474G5nZyvkCkjzkHKJnbLHEx1v/0PR0P+"
      "MfbyRwOws=";
  const std::string global_line =
      "YieslixGw2AKYcH9QMj5I9QKfkfXFziBpy1GARq+mflXfZjiRps1RzAntHpMBDvVUdUjE8Fsgcccc7PQ4RWEBw==";
  const std::string untrusted = "untrusted comment: x\n";
  const std::string trusted = "trusted comment: y\n";
  // The undamaged lines must read first, otherwise the refusals below would prove nothing. The
  // signature text also shows that its last line needs no newline.
  ASSERT_TRUE(read_minisign_public_key(untrusted + key_line + "\n"));
  ASSERT_TRUE(read_minisign_signature(untrusted + signature_line + "\n" + trusted + global_line));

  // The cut at 52 of 56 characters falls on a group of four, so it is still valid base64 and only
  // the decoded length, 39 bytes instead of 42, gives it away. The cut at 55 plus "!" keeps the
  // length but brings in a character outside the alphabet.
  std::vector<std::string> keys = {
      "",
      key_line + "\n",
      untrusted,
      untrusted + key_line + "\n\n",
      "untrusted comment x\n" + key_line + "\n",
      untrusted + key_line.substr(0, 52) + "\n",
      untrusted + key_line + "=\n",
      untrusted + key_line.substr(0, 55) + "!\n",
      untrusted + " " + key_line + "\n",
      // Another algorithm: "ED".
      untrusted + "RUR" + key_line.substr(3) + "\n",
  };
  for (const auto& text : keys)
    EXPECT_FALSE(read_minisign_public_key(text)) << text;

  // Covers missing, swapped and surplus lines as well as wrong lengths. The cuts at 96 and 84
  // again keep whole base64 groups, leaving 72 of 74 and 63 of 64 bytes, so decoding alone would
  // not refuse them.
  std::vector<std::string> signatures = {
      "",
      untrusted + signature_line + "\n" + trusted,
      signature_line + "\n" + trusted + global_line,
      untrusted + signature_line + "\n" + global_line + "\n" + trusted,
      untrusted + signature_line + "\ntrusted comment y\n" + global_line,
      untrusted + signature_line + "\n" + trusted + global_line + "\nextra",
      untrusted + signature_line.substr(0, 96) + "\n" + trusted + global_line,
      untrusted + signature_line + "\n" + trusted + global_line.substr(0, 84),
      untrusted + signature_line + "\n" + trusted + key_line,
      // Algorithms other than "Ed" and "ED".
      untrusted + "RUU" + signature_line.substr(3) + "\n" + trusted + global_line,
      untrusted + "ZWQ" + signature_line.substr(3) + "\n" + trusted + global_line,
  };
  for (const auto& text : signatures)
    EXPECT_FALSE(read_minisign_signature(text)) << text;
}

TEST(Base64, DecodesOnlyPaddedStandardBase64) {
  EXPECT_EQ(decode_base64("RWQ="), "Ed");
  EXPECT_EQ(decode_base64(""), "");
  // "RWR=" differs from the accepted "RWQ=" only in bits that the padding leaves unused; they must
  // be zero, so that each value has one spelling. "RW-_" uses the URL alphabet, and "RWQ=RWQ=" has
  // padding before the end.
  for (const char* text : {"RWQ", "RW Q=", "RWQ=\n", "RWR=", "RW-_", "R===", "RWQ==", "RWQ=RWQ="})
    EXPECT_FALSE(decode_base64(text)) << text;
}

}  // namespace
