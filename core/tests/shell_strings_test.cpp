/*
 * Checks the texts of the application shell in sixteen languages, the host taken from a website
 * address, and the provider that joins the two. The first tests call the plain functions with a
 * fixed host and compare the result with literal tables. The last one builds a ProviderContainer
 * with its own spec and locale controller, switches the language, and expects the strings to be
 * rebuilt and listeners to be told.
 */
#include "app/shell_strings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_providers.h"
#include "app/locale_controller.h"
#include "state/provider.h"

namespace mornel {
namespace {

// The expected feedback labels below spell this host out, so changing it means changing them as
// well.
constexpr std::string_view kHost = "mornel.example";

// One row of expected texts for a language. It covers seven of the ten strings in a record; the
// other three, the switches to system and to light and the interface language label, are compared
// only for English and Japanese, in WholeRecordsInTheirFieldOrder. A new language needs a row here
// and a native name further down, since the loops visit only what the tables list.
struct ShellCase {
  MornelLocale locale;
  std::string_view switchToDark;
  std::string_view about;
  std::string_view freeNote;
  std::string_view tagline;
  std::string_view feedbackLabel;
  std::string_view licences;
  std::string_view showMenu;
};

// The long dash is U+2014; Spanish and Italian use a colon instead, Chinese and Japanese the ideographic
// comma and full stop.
const ShellCase kShellCases[] = {
    {MornelLocale::en, "Switch to dark", "About", "This utility is free to use and share.",
     "utilities for your PC", "Feedback on mornel.example", "Licences", "Show menu"},
    {MornelLocale::ru, "Включить тёмную тему", "О программе",
     "Эта утилита бесплатна \u2014 пользуйтесь и делитесь.", "утилиты для ПК",
     "Обратная связь на mornel.example", "Лицензии", "Показать меню"},
    {MornelLocale::id, "Beralih ke tema gelap", "Tentang", "Alat ini gratis \u2014 gunakan dan bagikan.",
     "alat untuk PC Anda", "Masukan di mornel.example", "Lisensi", "Tampilkan menu"},
    {MornelLocale::cs, "Přepnout na tmavé téma", "O aplikaci",
     "Tento nástroj je zdarma \u2014 používejte a sdílejte.", "nástroje pro váš PC",
     "Zpětná vazba na mornel.example", "Licence", "Zobrazit nabídku"},
    {MornelLocale::de, "Zum dunklen Design wechseln", "Über",
     "Dieses Werkzeug ist kostenlos \u2014 nutzen und weitergeben.", "Werkzeuge für Ihren PC",
     "Feedback auf mornel.example", "Lizenzen", "Menü anzeigen"},
    {MornelLocale::es, "Cambiar a tema oscuro", "Acerca de", "Esta utilidad es gratuita: úsala y compártela.",
     "utilidades para tu PC", "Comentarios en mornel.example", "Licencias", "Mostrar menú"},
    {MornelLocale::fr, "Passer au thème sombre", "À propos",
     "Cet utilitaire est gratuit \u2014 utilisez-le et partagez-le.", "utilitaires pour votre PC",
     "Votre avis sur mornel.example", "Licences", "Afficher le menu"},
    {MornelLocale::it, "Passa al tema scuro", "Informazioni",
     "Questa utility è gratuita: usala e condividila.", "utility per il tuo PC",
     "Feedback su mornel.example", "Licenze", "Mostra menu"},
    {MornelLocale::nl, "Naar donker thema", "Over", "Dit hulpmiddel is gratis \u2014 gebruik en deel het.",
     "hulpmiddelen voor je pc", "Feedback op mornel.example", "Licenties", "Menu tonen"},
    {MornelLocale::pl, "Przełącz na ciemny motyw", "O programie",
     "To narzędzie jest bezpłatne \u2014 korzystaj i udostępniaj.", "narzędzia dla Twojego komputera",
     "Opinie na mornel.example", "Licencje", "Pokaż menu"},
    {MornelLocale::pt, "Mudar para o tema escuro", "Sobre",
     "Este utilitário é gratuito \u2014 use e compartilhe.", "utilitários para o seu PC",
     "Comentários em mornel.example", "Licenças", "Mostrar menu"},
    {MornelLocale::sv, "Byt till mörkt tema", "Om", "Det här verktyget är gratis \u2014 använd och dela det.",
     "verktyg för din dator", "Återkoppling på mornel.example", "Licenser", "Visa meny"},
    {MornelLocale::tr, "Koyu temaya geç", "Hakkında", "Bu araç ücretsizdir \u2014 kullanın ve paylaşın.",
     "PC'niz için araçlar", "mornel.example üzerinden geri bildirim", "Lisanslar", "Menüyü göster"},
    {MornelLocale::zh, "切换到深色主题", "关于", "本工具免费使用\uFF0C欢迎分享\u3002", "为你的电脑提供的工具",
     "在 mornel.example 上反馈", "许可证", "显示菜单"},
    {MornelLocale::ja, "ダークテーマに切り替え", "このアプリについて",
     "このツールは無料です\u3002ぜひ使って共有してください\u3002", "PCのためのツール",
     "mornel.example でフィードバック", "ライセンス", "メニューを表示"},
    {MornelLocale::ko, "어두운 테마로 전환", "정보", "이 도구는 무료입니다 \u2014 사용하고 공유하세요.",
     "PC를 위한 도구", "mornel.example에서 피드백", "라이선스", "메뉴 표시"},
};

TEST(ShellStringsTest, EveryLanguageReadsAsWrittenWithTheHostInTheFeedbackLabel) {
  // The host is not simply appended: it ends the English label, opens the Turkish, Japanese and
  // Korean ones, and stands inside the Chinese one. Comparing the full label therefore checks its
  // place as well.
  for (const ShellCase& c : kShellCases) {
    const MornelShellStrings strings = mornelShellStringsFor(c.locale, kHost);
    // Adds the language code to each failure in this round, as the comparisons alone would not say
    // which row they belong to.
    SCOPED_TRACE(std::string(localeCode(c.locale)));
    EXPECT_EQ(strings.switchToDark, c.switchToDark);
    EXPECT_EQ(strings.about, c.about);
    EXPECT_EQ(strings.freeNote, c.freeNote);
    EXPECT_EQ(strings.tagline, c.tagline);
    EXPECT_EQ(strings.feedbackLabel, c.feedbackLabel);
    EXPECT_EQ(strings.licences, c.licences);
    EXPECT_EQ(strings.showMenu, c.showMenu);
  }
}

// The records are built by position, so the strings must follow the order in which
// MornelShellStrings declares its fields. As they are all texts, two swapped ones would still
// compile and only show up in a comparison.
TEST(ShellStringsTest, WholeRecordsInTheirFieldOrder) {
  EXPECT_EQ(mornelShellStringsFor(MornelLocale::en, kHost),
            (MornelShellStrings{"Switch to dark", "Switch to system", "Switch to light", "Interface language",
                                "About", "This utility is free to use and share.", "utilities for your PC",
                                "Feedback on mornel.example", "Licences", "Show menu"}));
  EXPECT_EQ(mornelShellStringsFor(MornelLocale::ja, kHost),
            (MornelShellStrings{"ダークテーマに切り替え", "システムテーマ", "ライトテーマに切り替え",
                                "インターフェース言語", "このアプリについて",
                                "このツールは無料です\u3002ぜひ使って共有してください\u3002",
                                "PCのためのツール", "mornel.example でフィードバック", "ライセンス",
                                "メニューを表示"}));
}

// The value 99 stands for a language without a record. It must give complete English texts, host
// included, and not empty ones.
TEST(ShellStringsTest, UnknownLanguageValueGetsTheEnglishRecord) {
  EXPECT_EQ(mornelShellStringsFor(static_cast<MornelLocale>(99), kHost),
            mornelShellStringsFor(MornelLocale::en, kHost));
}

// The name depends only on the language asked for: German is "Deutsch" whatever language the
// interface uses, so users can find their own in the list.
TEST(ShellStringsTest, NativeNamesAreTheSameInEveryInterfaceLanguage) {
  const std::pair<MornelLocale, std::string_view> names[] = {
      {MornelLocale::en, "English"},  {MornelLocale::ru, "Русский"},   {MornelLocale::id, "Bahasa Indonesia"},
      {MornelLocale::cs, "Čeština"},  {MornelLocale::de, "Deutsch"},   {MornelLocale::es, "Español"},
      {MornelLocale::fr, "Français"}, {MornelLocale::it, "Italiano"},  {MornelLocale::nl, "Nederlands"},
      {MornelLocale::pl, "Polski"},   {MornelLocale::pt, "Português"}, {MornelLocale::sv, "Svenska"},
      {MornelLocale::tr, "Türkçe"},   {MornelLocale::zh, "中文"},      {MornelLocale::ja, "日本語"},
      {MornelLocale::ko, "한국어"},
  };
  for (const auto& [locale, name] : names) EXPECT_EQ(nativeLanguageName(locale), name);
  // The fallback is the code "en" and not the name "English", which shows that no entry of the
  // name table was used.
  EXPECT_EQ(nativeLanguageName(static_cast<MornelLocale>(99)), "en")
      << "a value without a name shows its code";
}

TEST(WebsiteHostTest, KeepsOnlyTheHost) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"https://mornel.example", "mornel.example"},
      {"https://mornel.example/", "mornel.example"},
      {"http://www.mornel.example/apps/photo-scaler?utm_source=x", "www.mornel.example"},
      {"https://mornel.example#top", "mornel.example"},
      {"mornel.example/apps", "mornel.example"},
      {"//mornel.example/", "mornel.example"},
      {"", ""},
  };
  for (const auto& [website, host] : cases) EXPECT_EQ(websiteHost(website), host) << website;
}

// Stands in for the real controller, which would consult the settings and the system.
class ChosenLocaleController : public MornelLocaleController {
 public:
  // A fixed starting language makes the first expected label independent of the machine that runs
  // the test.
  MornelLocale build() override { return MornelLocale::en; }
  // Lets the test change the state directly; setState() is what sets off the rebuild of the
  // strings that depend on the locale.
  void choose(MornelLocale locale) { setState(locale); }
};

TEST(ShellStringsProviderTest, FollowsTheActiveLanguageWithTheHostOfTheWebsite) {
  AppSpec spec;
  spec.website = "https://mornel.example/";
  // The spec is replaced by a ready value, but the controller by a factory, because the container
  // creates and owns the notifier itself.
  ProviderContainer root({appSpecProvider.overrideWithValue(spec), mornelLocaleProvider.overrideWith([] {
                            return std::make_unique<ChosenLocaleController>();
                          })});
  // Shows that the provider reduces the website to its host: the scheme and the closing slash are
  // not in the label.
  EXPECT_EQ(root.read(mornelShellStringsProvider).feedbackLabel, "Feedback on mornel.example");

  std::vector<std::string> heard;
  // The listener hears changes, not the current value, so the English text never reaches the list.
  // The subscription is declared after the list its callback writes to and is therefore destroyed
  // before it.
  Subscription keep = root.listen(mornelShellStringsProvider, [&](const MornelShellStrings& strings) {
    heard.push_back(strings.switchToDark);
  });
  // The cast holds because the override above made this very type. The change has reached the
  // listener by the time choose() returns, so the list can be checked without a wait.
  static_cast<ChosenLocaleController&>(root.notifier(mornelLocaleProvider)).choose(MornelLocale::ja);
  // Comparing the whole list also proves that one change of language gives exactly one
  // notification.
  EXPECT_EQ(heard, std::vector<std::string>{"ダークテーマに切り替え"});
  EXPECT_EQ(root.read(mornelShellStringsProvider).feedbackLabel, "mornel.example でフィードバック");
}

}  // namespace
}  // namespace mornel
