/*
 * Checks two rules of the state's value types: a map of outcomes holds one entry per path, and a
 * state copied with changes goes on using the containers of the state it came from. The paths are
 * plain strings, with no files behind them.
 */
#include "logic/resizer_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace photo_scaler {
namespace {

ResizeOutcome outcomeOf(const std::string& path, OutcomeKind kind) { return {.path = path, .kind = kind}; }

TEST(OutcomeMapTest, ALaterOutcomeForAPathTakesTheEarlierOnesPlace) {
  const OutcomeMap map({outcomeOf("a", OutcomeKind::missing), outcomeOf("b", OutcomeKind::unchanged),
                        outcomeOf("a", OutcomeKind::resized)});
  // Three outcomes go in and two stay: the second "a" turns missing into resized but keeps slot 0,
  // ahead of "b".
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.inOrder()[0].path, "a");
  EXPECT_EQ(map.inOrder()[0].kind, OutcomeKind::resized);
  EXPECT_EQ(map.find("a")->kind, OutcomeKind::resized);
  EXPECT_EQ(map.find("A"), nullptr) << "looked up exactly as listed";
  EXPECT_EQ(OutcomeMap().find("a"), nullptr);
}

TEST(ResizerStateTest, NewStatesShareTheListAndOutcomesInsteadOfCopyingThem) {
  ResizerState state;
  state.files = FileList(std::vector<std::string>(1000, "/p/photo.jpg"));
  state.outcomes = OutcomeMap({outcomeOf("/p/photo.jpg", OutcomeKind::resized)});
  const ResizerState next = state.copyWith({.phase = ResizerPhase::busy});
  // Addresses are compared, since a copy with equal contents would pass an equality check.
  EXPECT_EQ(&next.files.paths(), &state.files.paths());
  EXPECT_EQ(&next.outcomes.inOrder(), &state.outcomes.inOrder());
  EXPECT_NE(next, state);
  EXPECT_EQ(next.copyWith({.phase = ResizerPhase::idle}), state);
  EXPECT_EQ(FileList(std::vector<std::string>{"a"}), FileList(std::vector<std::string>{"a"})) << "equal by content";
}

}  // namespace
}  // namespace photo_scaler
