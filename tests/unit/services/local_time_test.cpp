/*
 * Checks the text of a local time with its offset from UTC, under one time zone at a time.
 */
#include "services/local_time.hpp"

#include "fixture.hpp"
#include "forms.hpp"

namespace corvane::services::testing {
namespace {

TEST(LocalTime, OffsetFromTheLocalZone) {
  // 2026-07-04 21:30:05 UTC
  constexpr std::time_t kWhen = 1783200605;
  struct Case {
    const char* tz;
    const char* text;
  };
  // POSIX TZ strings count hours west of Greenwich, so "<+02>-2" is two hours ahead of UTC. The
  // last zone is at -5 but has daylight saving in July, hence -04:00.
  for (const Case& c :
       {Case{"UTC0", "2026-07-04T21:30:05Z"}, Case{"<+02>-2", "2026-07-04T23:30:05+02:00"},
        Case{"<-05>5", "2026-07-04T16:30:05-05:00"},
        Case{"<+0530>-5:30", "2026-07-05T03:00:05+05:30"},
        Case{"EST5EDT,M3.2.0,M11.1.0", "2026-07-04T17:30:05-04:00"}}) {
    SCOPED_TRACE(c.tz);
    TimeZone zone(c.tz);
    EXPECT_EQ(local_rfc3339(kWhen), c.text);
  }
}

TEST(LocalTime, NowHasWholeSeconds) {
  TimeZone zone("<-05>5");
  const std::string now = local_rfc3339_now();
  // The current time varies, so only its form and its fixed offset can be compared.
  EXPECT_EQ(shape(now), "dddd-dd-ddTdd:dd:dd-dd:dd");
  EXPECT_TRUE(now.ends_with("-05:00")) << now;
}

}  // namespace
}  // namespace corvane::services::testing
