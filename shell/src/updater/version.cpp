/*
 * Parses, orders and prints semantic versions. Reading cuts the build metadata off first, then the
 * pre-release, and parses what remains as three numbers, rejecting the text at the first part that
 * breaks the rules. Comparison relies on those rules, since numeric identifiers stay text and are
 * ordered by length before digits. Printing puts the same parts back together.
 */
#include "version.hpp"

#include <algorithm>
#include <charconv>

namespace shell::updater {

namespace {

// False for empty text, so an empty part such as the middle of "1..3" is rejected.
bool is_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

bool has_leading_zero(std::string_view digits) {
  return digits.size() > 1 && digits.front() == '0';
}

// Keeps empty parts and returns at least one: "1..3" gives "1", "" and "3", and empty text gives
// one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos)
      return parts;
    text.remove_prefix(end + 1);
  }
}

// Numeric identifiers have no leading zeros, so a longer one is the larger.
std::strong_ordering compare_identifiers(const std::string& a, const std::string& b) {
  bool a_number = is_digits(a);
  bool b_number = is_digits(b);
  if (a_number && b_number) {
    // "9" is below "10" by length, and at equal length text order is number order. Nothing is
    // converted, so identifiers too long for an integer still compare correctly.
    if (a.size() != b.size())
      return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (a_number != b_number)
    return a_number ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0)
    return c;
  if (auto c = a.minor <=> b.minor; c != 0)
    return c;
  if (auto c = a.patch <=> b.patch; c != 0)
    return c;
  // A release orders above its own pre-releases.
  if (a.prerelease.empty() != b.prerelease.empty())
    return a.prerelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  std::size_t common = std::min(a.prerelease.size(), b.prerelease.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (auto c = compare_identifiers(a.prerelease[i], b.prerelease[i]); c != 0)
      return c;
  }
  // All shared identifiers are equal here, so the longer list is the larger: 1.0.0-rc is below
  // 1.0.0-rc.1.
  return a.prerelease.size() <=> b.prerelease.size();
}

result<SemVer> read_semver(std::string_view text) {
  auto invalid = [&] { return fail("invalid semantic version \"" + std::string(text) + "\""); };
  SemVer version;
  std::string_view core = text;
  // The "+" is cut before the "-" is looked for, because build metadata may itself contain "-": in
  // "1.0.0+a-b" there is no pre-release.
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    std::string_view build = core.substr(plus + 1);
    // Leading zeros are allowed here, unlike in the pre-release: "+001" passes and "-001" fails.
    for (auto part : split(build, '.')) {
      if (!is_identifier(part))
        return invalid();
    }
    version.build = std::string(build);
    core = core.substr(0, plus);
  }
  // Cuts at the first "-" only, so "1.0.0-a-b" has the single identifier "a-b".
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    for (auto part : split(core.substr(dash + 1), '.')) {
      if (!is_identifier(part) || (is_digits(part) && has_leading_zero(part)))
        return invalid();
      version.prerelease.emplace_back(part);
    }
    core = core.substr(0, dash);
  }
  auto numbers = split(core, '.');
  if (numbers.size() != 3)
    return invalid();
  std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    auto digits = numbers[i];
    if (!is_digits(digits) || has_leading_zero(digits))
      return invalid();
    // The digits are already checked, so what can still fail is the range: 18446744073709551616 is
    // one too large for 64 bits and makes the version invalid.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), *fields[i]);
    if (error != std::errc() || end != digits.data() + digits.size())
      return invalid();
  }
  return version;
}

std::string to_string(const SemVer& version) {
  std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                     std::to_string(version.patch);
  // The first identifier follows "-" and later ones ".", so "rc" and "1" print as "-rc.1".
  for (std::size_t i = 0; i < version.prerelease.size(); ++i)
    text += (i == 0 ? "-" : ".") + version.prerelease[i];
  if (!version.build.empty())
    text += "+" + version.build;
  return text;
}

}  // namespace shell::updater
