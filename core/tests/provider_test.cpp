/*
 * Checks the provider container: values built on first read and kept per container, notifiers that
 * publish new values, and derived values that follow what they watch. Most tests change the locale
 * notifier and observe the effect through read, listen or a build counter. The providers are
 * constants that only describe how to build; the state belongs to the container, which is why
 * tests can share them. Overrides, failing builds, cycles and calls from a foreign thread are
 * covered at the end.
 */
#include "state/provider.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace mornel {
namespace {

class LocaleController : public Notifier<std::string> {
 public:
  std::string build() override { return "en"; }
  void select(std::string code) { setState(std::move(code)); }
};

class CounterController : public Notifier<int> {
 public:
  // Returns the number of builds, so the first value is 1 and an unexpected rebuild would show as
  // 2.
  int build() override { return ++builds; }
  void set(int value) { setState(value); }
  int builds = 0;
};

const NotifierProvider<LocaleController> localeProvider{"localeProvider"};
const NotifierProvider<CounterController> counterProvider{"counterProvider"};

// Together with the next provider this forms a chain, locale to greeting to shout, so a change of
// locale has to travel two steps.
const Provider<std::string> greetingProvider{
    "greetingProvider",
    [](Ref& ref) { return ref.watch(localeProvider) == "de" ? std::string("Hallo") : std::string("Hello"); }};

const Provider<std::string> shoutProvider{"shoutProvider",
                                          [](Ref& ref) { return ref.watch(greetingProvider) + "!"; }};

const Provider<int> requiredProvider{
    "requiredProvider", [](Ref&) -> int {
      throw UnimplementedError("requiredProvider must be overridden by MornelBootstrap.run");
    }};

TEST(ProviderTest, ValueIsBuiltOnFirstReadOncePerContainer) {
  int builds = 0;
  const Provider<int> countedProvider{"countedProvider", [&builds](Ref&) { return ++builds; }};
  ProviderContainer first;
  // Creating a container builds nothing; the first read does.
  EXPECT_EQ(builds, 0);
  EXPECT_EQ(first.read(countedProvider), 1);
  EXPECT_EQ(first.read(countedProvider), 1);
  ProviderContainer second;
  EXPECT_EQ(second.read(countedProvider), 2) << "containers share no state";
}

TEST(ProviderTest, NotifierPublishesReplacementsToListeners) {
  ProviderContainer container;
  std::vector<std::string> heard;
  auto subscription =
      container.listen(localeProvider, [&](const std::string& code) { heard.push_back(code); });
  EXPECT_EQ(container.read(localeProvider), "en");

  // Three calls, two notices: the repeated "de" equals the current value. The initial "en" is not
  // announced either, as a listener hears changes only.
  container.notifier(localeProvider).select("de");
  container.notifier(localeProvider).select("de");
  container.notifier(localeProvider).select("fr");

  EXPECT_EQ(heard, (std::vector<std::string>{"de", "fr"})) << "an equal value is not published again";
  EXPECT_EQ(container.read(localeProvider), "fr");
}

TEST(ProviderTest, CancelledOrDroppedSubscriptionHearsNothing) {
  ProviderContainer container;
  int cancelledCalls = 0;
  int droppedCalls = 0;
  auto cancelled = container.listen(localeProvider, [&](const std::string&) { ++cancelledCalls; });
  {
    // The subscription ends with this block, without a call to cancel().
    auto dropped = container.listen(localeProvider, [&](const std::string&) { ++droppedCalls; });
  }
  cancelled.cancel();
  container.notifier(localeProvider).select("de");
  EXPECT_EQ(cancelledCalls, 0);
  EXPECT_EQ(droppedCalls, 0);
}

TEST(ProviderTest, SubscriptionMayOutliveItsContainer) {
  Subscription subscription;
  {
    ProviderContainer container;
    subscription = container.listen(localeProvider, [](const std::string&) {});
  }
  // The container is already destroyed, so cancelling must cope with having nothing left to leave.
  subscription.cancel();
}

TEST(ProviderTest, DerivedValuesFollowWhatTheyWatchThroughAChain) {
  ProviderContainer container;
  std::vector<std::string> heard;
  auto subscription =
      container.listen(shoutProvider, [&](const std::string& text) { heard.push_back(text); });
  EXPECT_EQ(container.read(shoutProvider), "Hello!");

  container.notifier(localeProvider).select("de");
  EXPECT_EQ(container.read(greetingProvider), "Hallo");
  // Exactly one notice per change, although the change passes through the greeting on its way.
  EXPECT_EQ(heard, std::vector<std::string>{"Hallo!"});

  container.notifier(localeProvider).select("fr");
  EXPECT_EQ(heard, (std::vector<std::string>{"Hallo!", "Hello!"}));
}

TEST(ProviderTest, ListenerOfTheSourceReadsDerivedValuesAlreadyUpdated) {
  ProviderContainer container;
  // This read builds the greeting, so there is an old "Hello" that must be out of date before
  // listeners of the locale are called.
  EXPECT_EQ(container.read(greetingProvider), "Hello");
  std::string seen;
  auto subscription =
      container.listen(localeProvider, [&](const std::string&) { seen = container.read(greetingProvider); });
  container.notifier(localeProvider).select("de");
  EXPECT_EQ(seen, "Hallo");
}

TEST(ProviderTest, DependenciesFollowTheLastBuild) {
  int builds = 0;
  const Provider<int> switchingProvider{
      "switchingProvider", [&builds](Ref& ref) {
        ++builds;
        // While the locale is "en" the condition never reaches the second watch, so the counter is
        // no dependency. Switching to "de" adds it, and switching back must drop it again.
        return ref.watch(localeProvider) == "de" ? ref.watch(counterProvider) : 0;
      }};
  ProviderContainer container;
  EXPECT_EQ(container.read(switchingProvider), 0);
  // Builds the counter with its first value, 1, by a plain read, which ties the switching provider
  // to nothing.
  EXPECT_EQ(container.read(counterProvider), 1);
  container.notifier(counterProvider).set(5);
  EXPECT_EQ(builds, 1) << "the counter was only read, not watched, by the first build";

  container.notifier(localeProvider).select("de");
  EXPECT_EQ(container.read(switchingProvider), 5);
  container.notifier(counterProvider).set(6);
  EXPECT_EQ(container.read(switchingProvider), 6);

  container.notifier(localeProvider).select("en");
  // Taken as a starting point, so the check doesn't depend on how many rebuilds the steps before
  // needed.
  const int buildsAfterLeaving = builds;
  container.notifier(counterProvider).set(7);
  EXPECT_EQ(builds, buildsAfterLeaving);
}

TEST(ProviderTest, NotifierBuildRunsAgainWhenWhatItWatchedChanges) {
  class Title : public Notifier<std::string> {
   public:
    std::string build() override { return ref().watch(greetingProvider) + " world"; }
    void rename(std::string title) { setState(std::move(title)); }
  };
  const NotifierProvider<Title> titleProvider{"titleProvider"};
  ProviderContainer container;
  EXPECT_EQ(container.read(titleProvider), "Hello world");
  // Kept across the locale change: build() must run again on this same object, or references held
  // by callers would dangle.
  Title& notifier = container.notifier(titleProvider);

  container.notifier(localeProvider).select("de");
  EXPECT_EQ(container.read(titleProvider), "Hallo world");
  EXPECT_EQ(&container.notifier(titleProvider), &notifier) << "the writer survives a rebuild";
  // Writes through the reference taken before the rebuild; the title set by hand replaces the
  // built one.
  notifier.rename("Photos");
  EXPECT_EQ(container.read(titleProvider), "Photos");
}

TEST(ProviderTest, OverridesReplaceDefaultsInTheirContainerOnly) {
  class FixedLocale : public LocaleController {
   public:
    std::string build() override { return "ja"; }
  };
  ProviderContainer container({
      requiredProvider.overrideWithValue(42),
      localeProvider.overrideWith([] { return std::make_unique<FixedLocale>(); }),
  });
  EXPECT_EQ(container.read(requiredProvider), 42);
  // The overridden locale "ja" is not "de", so the greeting built from it stays "Hello".
  EXPECT_EQ(container.read(greetingProvider), "Hello");
  EXPECT_EQ(container.read(localeProvider), "ja");
  ASSERT_EQ(container.overrides().size(), 2u);
  // Overrides keep the order in which they were given and are matched to their provider by
  // address, not by name.
  EXPECT_EQ(&container.overrides()[0].provider(), &requiredProvider);
  EXPECT_EQ(&container.overrides()[1].provider(), &localeProvider);

  ProviderContainer plain;
  EXPECT_EQ(plain.read(localeProvider), "en");
}

TEST(ProviderTest, ProviderOverriddenTwiceIsRejected) {
  EXPECT_THROW(
      ProviderContainer({requiredProvider.overrideWithValue(1), requiredProvider.overrideWithValue(2)}),
      std::invalid_argument);
}

TEST(ProviderTest, FailingBuildIsNotCachedAndKeepsItsMessage) {
  ProviderContainer container;
  // The second attempt shows that a failure leaves no half-built value behind and isn't mistaken
  // for a cycle: it throws the same error again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      container.read(requiredProvider);
      FAIL() << "the read must fail";
    } catch (const UnimplementedError& error) {
      EXPECT_STREQ(error.what(), "requiredProvider must be overridden by MornelBootstrap.run");
    }
  }
  const Provider<int> dependentProvider{"dependentProvider",
                                        [](Ref& ref) { return ref.watch(requiredProvider); }};
  // The error passes through the watching build with its type unchanged.
  EXPECT_THROW(container.read(dependentProvider), UnimplementedError);
}

// The lambda names the provider it is initialising, which works because it runs at a read and not
// during the initialisation.
const Provider<int> selfWatchingProvider{"selfWatchingProvider",
                                         [](Ref& ref) { return ref.watch(selfWatchingProvider) + 1; }};

TEST(ProviderTest, CycleIsReportedInsteadOfRecursingForever) {
  ProviderContainer container;
  EXPECT_THROW(container.read(selfWatchingProvider), std::logic_error);
}

// Run on a thread of its own, so the check sees a caller other than the container's thread.
[[maybe_unused]] void onAnotherThread(const std::function<void()>& call) { std::thread(call).join(); }

TEST(ProviderThreadDeathTest, StateIsTouchedOnlyFromTheContainersThread) {
#ifdef NDEBUG
  GTEST_SKIP() << "the thread check is built into debug builds only";
#else
  // This style starts the test program anew for each death check instead of just forking, which is
  // the reliable way when threads are involved.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ProviderContainer container;
  // Fetched on the container's own thread, so that the first check dies in setState and not
  // already in notifier().
  auto& locale = container.notifier(localeProvider);
  EXPECT_DEATH(onAnotherThread([&] { locale.select("de"); }), "setState called on a thread other than");
  EXPECT_DEATH(onAnotherThread([&] { auto s = container.listen(localeProvider, [](const std::string&) {}); }),
               "listen called on a thread other than");
  // The death checks ran in child processes, so this container is still untouched and usable.
  locale.select("de");
  EXPECT_EQ(container.read(localeProvider), "de") << "the container's own thread passes";
#endif
}

}  // namespace
}  // namespace mornel
