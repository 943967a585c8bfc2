/*
 * Exercises the state shared by the program's threads: a list of profiles and a map from webview
 * label to placement. Lookups hand out copies, while lock_profiles gives access to the list itself
 * for as long as the lock lives. Copies of the state refer to the same list and map, and each of
 * the two has a lock of its own. Calls return a result, so a missing entry is an empty optional
 * inside a successful one.
 */
#include "state/app_state.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace corvane::state {
namespace {

data::Profile profile(std::string id, std::string name) {
  data::Profile p;
  p.id = std::move(id);
  p.name = std::move(name);
  p.user_data_dir = "/data/" + p.id;
  return p;
}

TEST(AppState, EmptyListAndMap) {
  AppState state({});
  EXPECT_TRUE(state.list_profiles().value().empty());
  EXPECT_TRUE(state.webview_labels().value().empty());
  EXPECT_EQ(state.find_profile("x").value(), std::nullopt);
  EXPECT_EQ(state.get_placement("x").value(), std::nullopt);
}

TEST(AppState, FindProfileTakesTheFirstExactMatch) {
  // Two profiles share the id "abc", and the earlier in the list wins. Case, spaces and length all
  // count in the match.
  AppState state({profile("abc", "first"), profile("ABC", "upper"), profile("abc", "second")});
  EXPECT_EQ(state.find_profile("abc").value()->name, "first");
  EXPECT_EQ(state.find_profile("ABC").value()->name, "upper");
  for (std::string_view other : {"Abc", "abc ", " abc", "ab", "abcd", ""}) {
    EXPECT_EQ(state.find_profile(other).value(), std::nullopt) << "'" << other << "'";
  }
}

TEST(AppState, CopiesOutAreIndependent) {
  AppState state({profile("a", "A"), profile("b", "B")});
  auto copy = state.list_profiles().value();
  copy[0].name = "changed in the copy";
  copy.pop_back();
  EXPECT_EQ(state.list_profiles().value()[0].name, "A");
  EXPECT_EQ(state.list_profiles().value().size(), 2u);

  auto found = state.find_profile("a").value();
  {
    // The block ends the lock before find_profile below, which waits for the same lock.
    auto lock = state.lock_profiles().value();
    lock.profiles()[0].name = "changed in the list";
  }
  EXPECT_EQ(found->name, "A");
  EXPECT_EQ(copy[0].name, "changed in the copy");
  EXPECT_EQ(state.find_profile("a").value()->name, "changed in the list");
}

TEST(AppState, CopiesOfTheStateShareListAndMap) {
  AppState state({profile("a", "A")});
  // Even a const copy can change the data, since constness covers the handle and not the shared
  // list and map.
  const AppState other = state;
  other.lock_profiles().value()->push_back(profile("b", "B"));
  ASSERT_TRUE(other.set_placement("a", {1, 2, 3, 4, true}).has_value());
  EXPECT_EQ(state.list_profiles().value().size(), 2u);
  EXPECT_EQ(state.get_placement("a").value(), (WebviewPlacement{1, 2, 3, 4, true}));
}

TEST(AppState, Placements) {
  AppState state({});
  ASSERT_TRUE(state.set_placement("v1", {10, 20, 300, 400, false}).has_value());
  // A second placement under one label replaces the first whole, so "v1" is still listed once.
  ASSERT_TRUE(state.set_placement("v1", {11, 21, 301, 401, true}).has_value());
  ASSERT_TRUE(state.set_placement("v2", {0, 0, 50, 50, false}).has_value());
  EXPECT_EQ(state.get_placement("v1").value(), (WebviewPlacement{11, 21, 301, 401, true}));
  auto labels = state.webview_labels().value();
  // Compared as a set because the order of labels is not relied on; the size check after it
  // catches a duplicate the set would hide.
  EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()),
            (std::set<std::string>{"v1", "v2"}));
  EXPECT_EQ(labels.size(), 2u);

  // Removing an unknown label succeeds and leaves the other entries alone.
  ASSERT_TRUE(state.remove_placement("missing").has_value());
  EXPECT_EQ(state.get_placement("missing").value(), std::nullopt);
  EXPECT_EQ(state.webview_labels().value().size(), 2u);
  ASSERT_TRUE(state.remove_placement("v1").has_value());
  EXPECT_EQ(state.get_placement("v1").value(), std::nullopt);
  EXPECT_EQ(state.webview_labels().value(), std::vector<std::string>{"v2"});
}

TEST(AppState, PlacementValuesAreStoredUnchanged) {
  AppState state({});
  const double odd[] = {std::numeric_limits<double>::quiet_NaN(),
                        -std::numeric_limits<double>::infinity(), -2000.5, 1e308, -0.0};
  for (double value : odd) {
    ASSERT_TRUE(state.set_placement("v", {value, value, value, value, true}).has_value());
    auto stored = state.get_placement("v").value().value();
    // Bits are compared because NaN is unequal to itself and -0.0 equals 0.0: a plain comparison
    // would fail on the first and miss a lost sign on the second.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(stored.x), std::bit_cast<std::uint64_t>(value));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(stored.height), std::bit_cast<std::uint64_t>(value));
  }
}

TEST(AppState, HeldListLockMakesLookupsWaitAndTheyThenSeeTheChange) {
  AppState state({profile("a", "before")});
  // Held in an optional so that reset can release it midway, before the end of the scope.
  std::optional<ProfilesLock> lock(state.lock_profiles().value());

  std::atomic<bool> looked_up = false;
  std::string seen;
  std::thread lookup([&] {
    auto found = state.find_profile("a");
    seen = found.has_value() && *found ? (*found)->name : "<none>";
    looked_up = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // A thread that starts slowly also leaves this false, so timing can hide a lookup that does not
  // wait but cannot fail a correct one.
  EXPECT_FALSE(looked_up);
  lock->profiles()[0].name = "after";
  lock.reset();  // the operation ends
  // Must follow the reset, or both threads would wait for each other; after it, `seen` can be read
  // without a lock.
  lookup.join();
  EXPECT_EQ(seen, "after");
}

TEST(AppState, TheTwoLocksAreIndependent) {
  AppState state({profile("a", "A")});
  // Held to the end of the test, so the placement calls below would block if the map shared the
  // list's lock.
  auto lock = state.lock_profiles().value();
  // The one path that holds both: a removal takes the list first, then the map.
  ASSERT_TRUE(state.set_placement("a", {}).has_value());
  ASSERT_TRUE(state.remove_placement("a").has_value());
  EXPECT_TRUE(state.webview_labels().value().empty());
}

}  // namespace
}  // namespace corvane::state
