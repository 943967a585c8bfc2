/*
 * Checks adding, changing and removing global tags, which the service keeps in global-tags.json.
 * The tests write the files directly, call the service, and look at the returned list and at the
 * bytes on disk. Test data is stored compact while the service saves pretty, so the bytes alone
 * tell whether a save took place. Removal also reads profiles.json, because a tag that a profile
 * carries may not go.
 */
#include "services/tag_service.hpp"

#include "data/json_writer.hpp"
#include "fixture.hpp"
#include "forms.hpp"

namespace corvane::services::testing {
namespace {

using Tags = std::vector<data::GlobalTag>;

class TagServiceTest : public ::testing::Test {
 protected:
  corvane::testing::FakeShell shell;
  TagService service{shell.handle};

  fs::path tags_file() const { return shell.data_dir() / "global-tags.json"; }
  fs::path profiles_file() const { return shell.data_dir() / "profiles.json"; }

  // Written compact, unlike any save, so that a rewrite shows in the bytes.
  void store(const Tags& tags) {
    // An ofstream does not create missing folders, and create_directories accepts one that already
    // exists.
    fs::create_directories(shell.data_dir());
    std::ofstream(tags_file(), std::ios::binary)
        << data::serialize_global_tags(tags, data::JsonForm::compact);
  }
  void store_profiles(const std::vector<data::Profile>& profiles) {
    fs::create_directories(shell.data_dir());
    std::ofstream(profiles_file(), std::ios::binary)
        << data::serialize_profiles(profiles, data::JsonForm::compact).value();
  }
  // Matches the file as long as the service has not saved since store().
  std::string compact(const Tags& tags) const {
    return data::serialize_global_tags(tags, data::JsonForm::compact);
  }
  // Matches the file once the service has saved.
  std::string pretty(const Tags& tags) const {
    return data::serialize_global_tags(tags, data::JsonForm::pretty);
  }
};

const data::GlobalTag kWork{"t1", "Trabajo", "#ff0000"};
const data::GlobalTag kHome{"t2", "Casa", "#00ff00"};

TEST_F(TagServiceTest, AddCreatesTheFileWithTheNewTag) {
  // There is no file yet, which counts as an empty list and not as a failure.
  auto tags = service.add_tag("Trabajo", "#123456");

  ASSERT_TRUE(tags) << tags.error();
  ASSERT_EQ(tags->size(), 1u);
  EXPECT_TRUE(is_uuid_v4(tags->front().id)) << tags->front().id;
  EXPECT_EQ(tags->front().name, "Trabajo");
  EXPECT_EQ(tags->front().color, "#123456");
  EXPECT_EQ(read_text(tags_file()), pretty(*tags));
}

TEST_F(TagServiceTest, AddAppendsEveryNameThatDiffersByteForByte) {
  store({kWork, kHome});
  // These differ from "Trabajo" only in case or in blanks at the ends, so a service that trimmed
  // or folded names would take them for duplicates.
  for (const std::string name : {"trabajo", " Trabajo", "Trabajo ", "TRABAJO"}) {
    SCOPED_TRACE("\"" + name + "\"");
    auto tags = service.add_tag(name, "not even a colour");
    ASSERT_TRUE(tags) << tags.error();
    EXPECT_EQ(tags->back().name, name);
    EXPECT_EQ(tags->back().color, "not even a colour");
    EXPECT_EQ(read_text(tags_file()), pretty(*tags));
  }
  // Two stored and four added make six.
  EXPECT_EQ(persistence::load_global_tags(shell.handle).value().size(), 6u);
}

TEST_F(TagServiceTest, AddOfATakenNameChangesNothing) {
  store({kWork, kHome});

  auto tags = service.add_tag("Casa", "#000000");

  ASSERT_TRUE(tags) << tags.error();
  EXPECT_EQ(*tags, (Tags{kWork, kHome}));
  // A taken name is answered with the list as it stands, not with an error; the new colour is
  // dropped and nothing is saved.
  EXPECT_EQ(read_text(tags_file()), compact({kWork, kHome}));
}

TEST_F(TagServiceTest, UpdateKeepsItsOwnNameUnderANewColour) {
  // Two tags share the id "t2", and only the first is updated. Its name "Casa" is taken by the tag
  // itself, which is no clash.
  store({kWork, kHome, {"t2", "Otra", "#0000ff"}});

  auto tags = service.update_tag("t2", "Casa", "#abcdef");

  ASSERT_TRUE(tags) << tags.error();
  const Tags expected = {kWork, {"t2", "Casa", "#abcdef"}, {"t2", "Otra", "#0000ff"}};
  EXPECT_EQ(*tags, expected);
  EXPECT_EQ(read_text(tags_file()), pretty(expected));

  tags = service.update_tag("t1", "Oficina", "#ff0000");
  ASSERT_TRUE(tags) << tags.error();
  EXPECT_EQ(tags->front(), (data::GlobalTag{"t1", "Oficina", "#ff0000"}));
}

TEST_F(TagServiceTest, UpdateToAnotherTagsNameOrOfAnUnknownIdChangesNothing) {
  struct Case {
    const char* id;
    const char* name;
  };
  // "Casa" belongs to t2, t3 does not exist, and "T1" differs from t1 in case. All three are
  // answered as successes with nothing changed.
  for (const Case& c : {Case{"t1", "Casa"}, Case{"t3", "Nueva"}, Case{"T1", "Nueva"}}) {
    SCOPED_TRACE(std::string(c.id) + " " + c.name);
    store({kWork, kHome});
    auto tags = service.update_tag(c.id, c.name, "#000000");
    ASSERT_TRUE(tags) << tags.error();
    EXPECT_EQ(*tags, (Tags{kWork, kHome}));
    EXPECT_EQ(read_text(tags_file()), compact({kWork, kHome}));
  }
}

TEST_F(TagServiceTest, RemoveIsRefusedWhileAProfileCarriesTheTag) {
  store({kWork, kHome});
  data::Profile carrier = profile("p", "/x");
  // The id is the second tag of the second profile, so a search that stopped at the first of
  // either would miss it.
  carrier.tags = {"Casa", "t1"};
  store_profiles({profile("q", "/y"), carrier});
  const std::string profiles_before = read_text(profiles_file());

  auto tags = service.remove_tag("t1");

  ASSERT_FALSE(tags);
  EXPECT_EQ(tags.error(), "Cannot delete tag that is assigned to profiles");
  EXPECT_EQ(read_text(tags_file()), compact({kWork, kHome}));
  EXPECT_EQ(read_text(profiles_file()), profiles_before);
}

TEST_F(TagServiceTest, RemoveDropsEveryTagWithTheId) {
  data::Profile by_name = profile("p", "/x");
  by_name.tags = {"Trabajo", "T1", "t1 "};  // old data may hold names; none of these is the id
  struct Case {
    const char* name;
    bool profiles_file;
  };
  for (const Case& c : {Case{"no profiles.json", false}, Case{"carried by name only", true}}) {
    SCOPED_TRACE(c.name);
    // The first round runs without the file, which has to mean that no profile carries the tag.
    fs::remove(profiles_file());
    if (c.profiles_file)
      store_profiles({by_name});
    // The tag to remove stands on both sides of kHome, so both copies have to go and the others
    // keep their order.
    store({kWork, kHome, kWork, {"t3", "Otra", "#0000ff"}});

    auto tags = service.remove_tag("t1");

    ASSERT_TRUE(tags) << tags.error();
    const Tags expected = {kHome, {"t3", "Otra", "#0000ff"}};
    EXPECT_EQ(*tags, expected);
    EXPECT_EQ(read_text(tags_file()), pretty(expected));
  }
}

TEST_F(TagServiceTest, RemoveOfAnUnknownIdStillRewritesTheFile) {
  store({kWork, kHome});

  auto tags = service.remove_tag("t9");

  ASSERT_TRUE(tags) << tags.error();
  EXPECT_EQ(*tags, (Tags{kWork, kHome}));
  // The list is the same but the bytes are now pretty: unlike an add or update that changes
  // nothing, a removal saves regardless.
  EXPECT_EQ(read_text(tags_file()), pretty({kWork, kHome}));
}

TEST_F(TagServiceTest, AFolderInTheFilesPlaceFailsEveryOperation) {
  // A folder cannot be read as a file, and unlike a missing file that is an error, so the service
  // does not carry on with an empty list.
  fs::create_directories(tags_file() / "inside");
  // All three calls are made before the loop body first runs; each stops at the read.
  for (const auto& tags : {service.add_tag("A", "#000000"), service.update_tag("t1", "A", "#0"),
                           service.remove_tag("t1")}) {
    ASSERT_FALSE(tags);
    EXPECT_EQ(tags.error().rfind("failed to read global-tags.json: ", 0), 0u) << tags.error();
  }
  // The folder has to go first, or store() could not open a file of that name.
  fs::remove_all(tags_file());

  store({kWork});
  // Now the tags can be read but the profiles cannot. Whether one of them carries t1 is then
  // unknown, so the removal fails and the tag file keeps its compact bytes.
  fs::create_directories(profiles_file() / "inside");
  auto tags = service.remove_tag("t1");
  ASSERT_FALSE(tags);
  EXPECT_EQ(tags.error().rfind("failed to read profiles.json: ", 0), 0u) << tags.error();
  EXPECT_EQ(read_text(tags_file()), compact({kWork}));
}

}  // namespace
}  // namespace corvane::services::testing
