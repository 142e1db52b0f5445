/*
 * Checks where layout groups, layout elements and content size fitters put children and how large
 * they make them. A test builds a panel with children, sets the fields, and then runs the layout
 * either at once with ForceRebuildLayoutImmediate or by stepping a frame. CellOf turns the result
 * into offsets from the parent's upper-left corner, so expected values can be worked out from
 * padding, spacing and sizes. Fields must be set before the layout runs, since writing them moves
 * nothing by itself.
 */
#include "ui_fixture.hpp"

namespace uitest {
namespace {

using LayoutTest = engine::testing::EngineFixture;

// The child's rect as offsets from its parent's upper-left corner: x right, y down.
struct Cell {
  float left, top, width, height;
  // Exact comparison works because CellOf rounds its values to hundredths first.
  friend bool operator==(const Cell&, const Cell&) = default;
};
// Lets a failed expectation print the four numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Cell& c) {
  return os << "{" << c.left << ", " << c.top << ", " << c.width << ", " << c.height << "}";
}
// The child must have a RectTransform as parent, as the pointer is used unchecked.
Cell CellOf(RectTransform& child) {
  RectTransform* parent = child.parentRect();
  Rect pr = parent->rect();
  auto c = child.GetWorldCorners();
  // Corner 1 is the upper left. Converting it into the parent's space makes the result independent
  // of where the panel stands.
  Vec3 upperLeft = parent->InverseTransformPoint(c[1]);
  auto round = [](float v) { return std::round(v * 100) / 100; };
  // The engine's y axis points up, so the top offset is taken down from yMax: in a panel 800 tall
  // with a centred pivot yMax is 400, and a corner at 380 gives 20.
  return {round(upperLeft.x - pr.xMin()), round(pr.yMax() - upperLeft.y), round(child.rect().width),
          round(child.rect().height)};
}

// The panel has no parent to stretch against, so its size delta is its size.
RectTransform& Panel(Vec2 size) {
  RectTransform& p = RT(ui::NewObject("Panel"));
  p.SetSizeDelta(size);
  return p;
}

// Returns the children in sibling order, which is the order that the layout groups place them in.
// The pointers don't own the objects.
std::vector<RectTransform*> Children(RectTransform& parent, int n, Vec2 size = {10, 10}) {
  std::vector<RectTransform*> out;
  for (int i = 0; i < n; ++i) {
    RectTransform& c = RT(ui::NewObject("Item" + std::to_string(i), &parent));
    c.SetSizeDelta(size);
    out.push_back(&c);
  }
  return out;
}

TEST_F(LayoutTest, GridPlacesCellsWithPaddingAndSpacing) {
  struct Case {
    const char* name;
    GridCorner corner;
    GridAxis axis;
    GridConstraint constraint;
    int count;
    TextAnchor alignment;
    // Column and row are counted from the upper-left cell, whichever corner the filling starts
    // from. With LowerRight the first of five children is therefore at {2, 1}, and the upper-left
    // cell stays empty.
    std::vector<std::pair<int, int>> colRow;  // of the five children
  };
  const Case cases[] = {
      {"three columns, rows from the top",
       GridCorner::UpperLeft,
       GridAxis::Horizontal,
       GridConstraint::FixedColumnCount,
       3,
       TextAnchor::UpperLeft,
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
      {"two rows filled column by column",
       GridCorner::UpperLeft,
       GridAxis::Vertical,
       GridConstraint::FixedRowCount,
       2,
       TextAnchor::UpperLeft,
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}},
      {"from the lower right",
       GridCorner::LowerRight,
       GridAxis::Horizontal,
       GridConstraint::FixedColumnCount,
       3,
       TextAnchor::UpperLeft,
       {{2, 1}, {1, 1}, {0, 1}, {2, 0}, {1, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a panel of its own, so children of earlier cases can't take up cells.
    RectTransform& panel = Panel({1000, 800});
    auto* grid = panel.gameObject().AddComponent<GridLayoutGroup>();
    grid->padding = {10, 0, 20, 0};
    grid->cellSize = {100, 50};
    grid->spacing = {5, 7};
    grid->startCorner = c.corner;
    grid->startAxis = c.axis;
    grid->constraint = c.constraint;
    grid->constraintCount = c.count;
    grid->childAlignment = c.alignment;
    auto items = Children(panel, 5);
    LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
    for (size_t i = 0; i < items.size(); ++i) {
      auto [col, row] = c.colRow[i];
      // A column step is 100 + 5 and a row step 50 + 7, after 10 of left and 20 of top padding:
      // the cell {1, 1} starts at (115, 77). The children's own 10 × 10 size is replaced by the
      // cell size.
      EXPECT_EQ(CellOf(*items[i]), (Cell{10.0f + 105 * col, 20.0f + 57 * row, 100, 50})) << "child " << i;
    }
  }
  // Centred alignment: the block of 3 × 2 cells (310 × 107) sits in the middle of the padded area.
  RectTransform& panel = Panel({1000, 800});
  auto* grid = panel.gameObject().AddComponent<GridLayoutGroup>();
  grid->padding = {10, 0, 20, 0};
  grid->cellSize = {100, 50};
  grid->spacing = {5, 7};
  grid->constraint = GridConstraint::FixedColumnCount;
  grid->constraintCount = 3;
  grid->childAlignment = TextAnchor::MiddleCenter;
  auto items = Children(panel, 5);
  LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
  // Padding leaves 990 × 780, so the block starts at 10 + 340 = 350 and 20 + 336.5 = 356.5.
  EXPECT_EQ(CellOf(*items[0]), (Cell{10 + (990 - 310) / 2.0f, 20 + (780 - 107) / 2.0f, 100, 50}));
  // Spacing lies between cells only, so one is taken off again: 10 + 315 - 5 = 320 wide and, with
  // two rows, 20 + 114 - 7 = 127 tall.
  EXPECT_EQ(grid->LayoutValue(LayoutProperty::PreferredWidth), 10 + 3 * 105 - 5);
  EXPECT_EQ(grid->LayoutValue(LayoutProperty::PreferredHeight), 20 + 2 * 57 - 7);
}

TEST_F(LayoutTest, VerticalGroupSharesSpaceBetweenPreferredAndFlexibleSizes) {
  RectTransform& panel = Panel({300, 1000});
  auto* group = panel.gameObject().AddComponent<VerticalLayoutGroup>();
  group->padding = {10, 10, 10, 10};
  group->spacing = 10;
  // Turned off so that spare height goes by flexibleHeight alone; otherwise the first child would
  // get a share too.
  group->childForceExpandHeight = false;
  auto items = Children(panel, 3);
  auto* a = items[0]->gameObject().AddComponent<LayoutElement>();
  a->preferredHeight = 100;
  auto* b = items[1]->gameObject().AddComponent<LayoutElement>();
  b->preferredHeight = 200;
  b->flexibleHeight = 1;
  auto* ignored = items[2]->gameObject().AddComponent<LayoutElement>();
  ignored->ignoreLayout = true;
  RectTransform& off = RT(ui::NewObject("Off", &panel));
  // An inactive child must take neither room nor spacing, just like the ignored one above.
  off.gameObject().SetActive(false);
  LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
  EXPECT_EQ(CellOf(*items[0]), (Cell{10, 10, 280, 100}));
  // It starts after padding, the first child and one spacing, 10 + 100 + 10 = 120, and gets 870.
  EXPECT_EQ(CellOf(*items[1]), (Cell{10, 120, 280, 1000 - 20 - 10 - 100}));  // takes all that is left
  EXPECT_EQ(items[2]->sizeDelta(), Vec2(10, 10));                            // not laid out
  // The total of 330 counts the second child's preferred 200, not the 870 it was stretched to.
  EXPECT_EQ(group->LayoutValue(LayoutProperty::PreferredHeight), 10 + 100 + 10 + 200 + 10);

  // Too little room: children shrink from preferred towards their minimum sizes.
  b->flexibleHeight = -1;
  a->minHeight = 50;
  b->minHeight = 100;
  panel.SetSizeDelta({300, 195});  // min total 50 + 10 + 100 + 20 = 180, preferred 330
  LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
  // The panel has 15 more than the minimum, out of the 150 between minimum and preferred, so t is
  // 0.1. The heights become 55 and 110, which with 10 spacing and 20 padding fill 195 exactly.
  float t = (195.0f - 180) / (330 - 180);
  EXPECT_NEAR(items[0]->rect().height, 50 + 50 * t, 1e-3);
  EXPECT_NEAR(items[1]->rect().height, 100 + 100 * t, 1e-3);
}

TEST_F(LayoutTest, HorizontalGroupWithoutSizeControlAlignsChildrenAsTheyAre) {
  RectTransform& panel = Panel({500, 100});
  auto* group = panel.gameObject().AddComponent<HorizontalLayoutGroup>();
  // With control and expansion off, the group only positions the children, and they keep their 100
  // × 40.
  group->childControlWidth = group->childControlHeight = false;
  group->childForceExpandWidth = group->childForceExpandHeight = false;
  group->childAlignment = TextAnchor::MiddleCenter;
  group->spacing = 20;
  auto items = Children(panel, 2, {100, 40});
  LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
  // 100 + 20 + 100 = 220 wide, centred in 500: starts at 140; 40 tall, centred in 100.
  EXPECT_EQ(CellOf(*items[0]), (Cell{140, 30, 100, 40}));
  EXPECT_EQ(CellOf(*items[1]), (Cell{260, 30, 100, 40}));
  group->reverseArrangement = true;
  LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
  // Reversed, the last child comes first and takes the place where Item0 stood.
  EXPECT_EQ(CellOf(*items[1]).left, 140);
}

TEST_F(LayoutTest, LayoutPhaseRebuildsAfterFieldsAndChildrenChange) {
  RectTransform& panel = Panel({300, 1000});
  auto* group = panel.gameObject().AddComponent<VerticalLayoutGroup>();
  group->childForceExpandHeight = false;
  auto items = Children(panel, 2);
  auto* first = items[0]->gameObject().AddComponent<LayoutElement>();
  first->preferredHeight = 100;
  Frames(1);
  // There is no padding or spacing, so the second child's top equals the height of what is laid
  // out before it.
  EXPECT_EQ(CellOf(*items[1]).top, 100);

  // No setter is called here, so the layout phase has to notice the new value by itself.
  first->preferredHeight = 150;  // a plain field write
  EXPECT_EQ(CellOf(*items[1]).top, 100) << "layout waits for the layout phase";
  Frames(1);
  EXPECT_EQ(CellOf(*items[1]).top, 150);

  items[0]->gameObject().SetActive(false);
  Frames(1);
  EXPECT_EQ(CellOf(*items[1]).top, 0);

  RectTransform& added = RT(ui::NewObject("Added", &panel));
  added.gameObject().AddComponent<LayoutElement>()->preferredHeight = 30;
  Frames(1);
  // The new child was appended last, so nothing before Item1 has changed.
  EXPECT_EQ(CellOf(*items[1]).top, 0);
  added.SetAsFirstSibling();  // order alone changes the layout
  Frames(1);
  EXPECT_EQ(CellOf(*items[1]).top, 30);

  // A moved child stays where it was put until something changes the layout.
  items[1]->SetAnchoredPosition(items[1]->anchoredPosition() + Vec2(0, -500));
  // Neither frame may pull the child back. Minus 500 in y is 500 further down, so its top goes
  // from 30 to 530.
  Frames(2);
  EXPECT_EQ(CellOf(*items[1]).top, 530);
}

TEST_F(LayoutTest, ContentSizeFitterSizesATextAndAListAroundItsContent) {
  RectTransform& label = RT(ui::NewObject("Label"));
  auto* text = label.gameObject().AddComponent<Text>();
  text->fontSize = 20;
  text->text = "Hello";
  auto* fit = label.gameObject().AddComponent<ContentSizeFitter>();
  fit->horizontalFit = fit->verticalFit = FitMode::PreferredSize;
  Frames(1);
  // The expected width takes 0.55 of the font size per glyph: five glyphs at size 20 give 55, and
  // one line is 20 tall.
  EXPECT_NEAR(label.rect().width, 5 * 0.55f * 20, 1e-3);
  EXPECT_NEAR(label.rect().height, 20, 1e-3);
  text->text = "Hello there";
  Frames(1);
  EXPECT_NEAR(label.rect().width, 11 * 0.55f * 20, 1e-3);

  // A list whose height follows its rows, each row a wrapped text of fixed width.
  RectTransform& list = Panel({200, 10});
  auto* column = list.gameObject().AddComponent<VerticalLayoutGroup>();
  column->childForceExpandHeight = false;
  // Only the height is fitted; the width stays as set, because it decides where the rows wrap.
  list.gameObject().AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
  for (const char* line : {"short", "a much longer line that wraps"}) {
    auto* row = ui::NewObject(line, &list)->AddComponent<Text>();
    row->fontSize = 10;
    row->text = line;
  }
  Frames(1);
  // Rows 200 wide hold 36 glyphs of 5.5: every row is one line.
  EXPECT_NEAR(list.rect().height, 20, 1e-3);
  // The long row has 29 glyphs: at 5.5 each they take 159.5, which fits 200 but not 100. Three
  // lines of 10 then make the list 30 tall.
  list.SetSizeDelta({100, list.sizeDelta().y});  // 18 glyphs a line: the long row wraps into two
  Frames(1);
  EXPECT_NEAR(list.rect().height, 30, 1e-3);
}

}  // namespace
}  // namespace uitest
