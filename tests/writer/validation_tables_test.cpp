// The reference validation tables compile, and their counts are what the
// reference files say.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"
#include "validation_tables.h"

namespace {

// Reads the reference folder with readValidationTables, adds the result with addValidationTables
// and builds the data set, checking counts at each stage. The other tests cover the overload that
// reads and adds in one call, and the rule that a failure of either step leaves the source without
// new tables.
TEST(ReferenceValidationTables, ReadAndPlace) {
  qevbuild::ValidationTables tables;
  std::string error;
  ASSERT_TRUE(qevbuild::readValidationTables(qevtest::referenceDir(), &tables, &error)) << error;
  EXPECT_EQ(tables.weights.size(), 1172u);
  EXPECT_EQ(tables.substitutions.size(), 21u);
  EXPECT_EQ(tables.ibanCountries.size(), 89u);
  EXPECT_GE(tables.buildingSocieties.size(), 6u);

  qevbuild::DatasetSource source;
  ASSERT_TRUE(qevbuild::addValidationTables(source, tables, &error)) << error;
  EXPECT_EQ(source.tables.size(), 4u);
  // The header constants are byte offsets while longs is an array of 4-byte numbers, hence the
  // division by 4. The counts are already set here, before the data set is built.
  EXPECT_EQ(source.header.longs[qevbuild::kValidationCodeRecs / 4], 1172);
  EXPECT_EQ(source.header.longs[qevbuild::kValidationRedirectRecs / 4], 21);
  EXPECT_EQ(source.header.longs[qevbuild::kValidationBuildingRecs / 4],
            static_cast<int32_t>(tables.buildingSocieties.size()));
  qevbuild::DatasetImage image;
  ASSERT_TRUE(qevbuild::buildDataset(source, &image, &error)) << error;
  EXPECT_EQ(image.tablePositions.size(), 4u);
}

TEST(ReferenceValidationTables, AddInOneStepFromTheFolder) {
  qevbuild::DatasetSource source;
  std::string error;
  ASSERT_TRUE(qevbuild::addValidationTables(source, qevtest::referenceDir(), &error)) << error;
  EXPECT_EQ(source.tables.size(), 4u);
  // The IBAN table comes last of the four and is marked by its own flag.
  EXPECT_TRUE(source.tables[3].ibanCountry);
}

TEST(ReferenceValidationTables, AMissingFileIsNamed) {
  qevbuild::DatasetSource source;
  std::string error;
  EXPECT_FALSE(qevbuild::addValidationTables(source, "/nonexistent/", &error));
  // Searching backwards from position 0 can match only at the start, so this tests a prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(error.rfind("/nonexistent/modulus/valacdos.txt: cannot be read", 0), 0u) << error;
  EXPECT_TRUE(source.tables.empty());
}

TEST(ReferenceValidationTables, AFailedAddLeavesTheSourceAlone) {
  qevbuild::ValidationTables tables;
  std::string error;
  ASSERT_TRUE(qevbuild::readValidationTables(qevtest::referenceDir(), &tables, &error)) << error;
  qevbuild::DatasetSource source;
  // Only the IBAN table needs the later format, yet the other three and their header counts must
  // be absent too.
  source.formatVersion = 1000;  // no tail for the IBAN table
  EXPECT_FALSE(qevbuild::addValidationTables(source, tables, &error));
  EXPECT_TRUE(source.tables.empty());
  EXPECT_EQ(source.header.longs[qevbuild::kValidationCodeRecs / 4], 0);
}

}  // namespace
