// Layer names and masks, and masks as authored fields.
#include "engine/serial/serial.hpp"
#include "physics_fixture.hpp"

namespace physics_test {
namespace {

// The field macro exposes mask to the JSON reader and writer, so the mask is tested as a member of
// an authored struct.
struct MaskHolder {
  LayerMask mask;
  ENGINE_STRUCT_FIELDS(mask)
};

using LayerMaskTest = PhysicsTest;

TEST_F(LayerMaskTest, NamesAndMasks) {
  EXPECT_EQ(LayerMask::NameToLayer("Ground"), kGround);
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Nowhere"), -1);
  // Layers without a name hold an empty string, so a plain search would wrongly match the first of
  // them.
  EXPECT_EQ(LayerMask::NameToLayer(""), -1) << "unnamed layers cannot be found";
  EXPECT_EQ(LayerMask::LayerToName(kEnemy), "Enemy");
  EXPECT_EQ(LayerMask::LayerToName(40), "");
  // Unknown names are skipped here, while the JSON form below throws on them.
  EXPECT_EQ(LayerMask::GetMask({"Ground", "Enemy", "Nowhere"}).value, (1u << kGround) | (1u << kEnemy));
  EXPECT_TRUE(LayerMask::GetMask({"Enemy"}).Contains(kEnemy));
  EXPECT_FALSE(LayerMask::GetMask({"Enemy"}).Contains(kGround));
  // Only bits 0 to 31 exist, and shifting a 32-bit value by 32 is undefined in C++, so the range
  // has to be checked first.
  EXPECT_FALSE(LayerMask::Everything().Contains(32));
}

TEST_F(LayerMaskTest, AuthoredMasksAreIntegersOrLayerNames) {
  EXPECT_EQ(Json::FromJson<MaskHolder>(R"({"mask":["Ground","Enemy"]})").mask.value, 0x300u);
  EXPECT_EQ(Json::FromJson<MaskHolder>(R"({"mask":-1})").mask.value, 0xffffffffu);
  // Masks are written as numbers even if they were read from names: 256 + 512 = 768.
  EXPECT_EQ(Json::ToJson(MaskHolder{LayerMask(0x300u)}), R"({"mask":768})");
  EXPECT_THROW(Json::FromJson<MaskHolder>(R"({"mask":["Nowhere"]})"), SerializationError);
  EXPECT_THROW(Json::FromJson<MaskHolder>(R"({"mask":"Ground"})"), SerializationError);
}

}  // namespace
}  // namespace physics_test
