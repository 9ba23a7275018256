/*
 * Checks the translated interface texts of every language against expected wording. Fixed texts
 * are compared row by row from one table, while texts that take a count go through checkRule,
 * which pairs each language's singular and plural patterns with a rule saying which form each
 * sample count takes. Other tests check that each locale maps to its own table, that an unknown
 * locale falls back to English, and that the strings provider follows a language change. The
 * tables name the accessors by pointer to member, so one loop serves all languages.
 */
#include "l10n/app_strings.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace photo_scaler {
namespace {

using mornel::MornelLocale;

using FixedText = std::string_view (AppStrings::*)() const;
using CountText = std::string (AppStrings::*)(std::size_t) const;

// One expected text of one language. The accessor is stored as a pointer to member function, so
// the same row layout serves every text that takes no arguments.
struct FixedCase {
  MornelLocale locale;
  FixedText text;
  // The accessor's name again as text, because a member pointer cannot be printed usefully in a
  // failure message. Nothing ties it to the pointer beside it, so change the two together.
  const char* key;
  std::string_view expected;
};

// Typographic characters are written as escapes so that the check of each one is visible.
const FixedCase kFixedCases[] = {
    {MornelLocale::en, &AppStrings::filesHeader, "filesHeader", "Images"},
    {MornelLocale::en, &AppStrings::addFiles, "addFiles", "Add images\u2026"},
    {MornelLocale::en, &AppStrings::fitSub, "fitSub",
     "Fit only shrinks \u2014 images that already fit stay untouched"},
    {MornelLocale::en, &AppStrings::infoText, "infoText",
     "Output is written next to the original as name_800x450.jpg and never overwrites anything. JPEG uses "
     "the "
     "chosen quality; PNG and WebP stay lossless."},
    {MornelLocale::en, &AppStrings::statusFailed, "statusFailed", "failed"},
    {MornelLocale::en, &AppStrings::listFullNote, "listFullNote",
     "The list is full \u2014 the other images were not added"},
    {MornelLocale::fr, &AppStrings::listFullNote, "listFullNote",
     "La liste est pleine \u2014 les autres images n\u2019ont pas \u00e9t\u00e9 ajout\u00e9es"},
    {MornelLocale::zh, &AppStrings::listFullNote, "listFullNote",
     "\u5217\u8868\u5df2\u6ee1 \u2014\u2014 \u5176\u4f59\u56fe\u7247\u672a\u6dfb\u52a0"},
    {MornelLocale::ru, &AppStrings::addFiles, "addFiles", "Добавить изображения\u2026"},
    {MornelLocale::ru, &AppStrings::unchangedNote, "unchangedNote", "уже помещается \u2014 оставлено"},
    {MornelLocale::ru, &AppStrings::widthLabel, "widthLabel", "Ширина, пикс."},
    {MornelLocale::id, &AppStrings::filesHeader, "filesHeader", "Gambar"},
    {MornelLocale::id, &AppStrings::unsupportedNote, "unsupportedNote",
     "Bukan gambar yang didukung \u2014 dilewati"},
    {MornelLocale::id, &AppStrings::percentLabel, "percentLabel", "Skala, %"},
    {MornelLocale::cs, &AppStrings::addFiles, "addFiles", "Přidat obrázky\u2026"},
    {MornelLocale::cs, &AppStrings::unchangedNote, "unchangedNote", "už se vejde \u2014 ponecháno"},
    {MornelLocale::cs, &AppStrings::errMissing, "errMissing", "Soubor nenalezen"},
    {MornelLocale::de, &AppStrings::filesHeader, "filesHeader", "Bilder"},
    {MornelLocale::de, &AppStrings::qualityLabel, "qualityLabel", "JPG-Qualität"},
    {MornelLocale::de, &AppStrings::unsupportedNote, "unsupportedNote",
     "Kein unterstütztes Bild \u2014 übersprungen"},
    {MornelLocale::es, &AppStrings::addFiles, "addFiles", "Añadir imágenes\u2026"},
    {MornelLocale::es, &AppStrings::clearList, "clearList", "Vaciar la lista"},
    {MornelLocale::es, &AppStrings::percentLabel, "percentLabel", "Escala, %"},
    {MornelLocale::fr, &AppStrings::filesHeader, "filesHeader", "Images"},
    {MornelLocale::fr, &AppStrings::fitSub, "fitSub",
     "L\u2019ajustement ne fait que réduire \u2014 les images qui tiennent déjà restent intactes"},
    {MornelLocale::fr, &AppStrings::infoText, "infoText",
     "Le résultat est écrit à côté de l\u2019original sous le nom nom_800x450.jpg et n\u2019écrase jamais "
     "rien. "
     "Le JPEG utilise la qualité choisie ; le PNG et le WebP restent sans perte."},
    {MornelLocale::it, &AppStrings::infoText, "infoText",
     "Il risultato viene salvato accanto all\u2019originale come nome_800x450.jpg e non sovrascrive mai "
     "nulla. "
     "Il JPEG usa la qualità scelta; PNG e WebP restano senza perdita."},
    {MornelLocale::it, &AppStrings::statusFailed, "statusFailed", "errore"},
    {MornelLocale::nl, &AppStrings::emptyFiles, "emptyFiles",
     "Voeg afbeeldingen toe om het formaat te wijzigen"},
    {MornelLocale::nl, &AppStrings::modeFit, "modeFit", "In een kader passen"},
    {MornelLocale::pl, &AppStrings::clearList, "clearList", "Wyczyść listę"},
    {MornelLocale::pl, &AppStrings::percentLabel, "percentLabel", "Skala, %"},
    {MornelLocale::pl, &AppStrings::statusFailed, "statusFailed", "błąd"},
    {MornelLocale::pt, &AppStrings::percentLabel, "percentLabel", "Escala, %"},
    {MornelLocale::pt, &AppStrings::errMissing, "errMissing", "Arquivo não encontrado"},
    {MornelLocale::pt, &AppStrings::qualityLabel, "qualityLabel", "Qualidade do JPG"},
    {MornelLocale::sv, &AppStrings::filesHeader, "filesHeader", "Bilder"},
    {MornelLocale::sv, &AppStrings::percentLabel, "percentLabel", "Skala, %"},
    {MornelLocale::sv, &AppStrings::idleTitle, "idleTitle", "Ändra storlek på bilder i omgångar"},
    {MornelLocale::tr, &AppStrings::addFiles, "addFiles", "Görsel ekle\u2026"},
    {MornelLocale::tr, &AppStrings::widthLabel, "widthLabel", "Genişlik, piksel"},
    {MornelLocale::tr, &AppStrings::unchangedNote, "unchangedNote", "zaten sığıyor \u2014 korundu"},
    {MornelLocale::zh, &AppStrings::widthLabel, "widthLabel", "宽度\uFF08像素\uFF09"},
    {MornelLocale::zh, &AppStrings::fitSub, "fitSub",
     "适应边框只会缩小 \u2014\u2014 已经放得下的图片保持原样"},
    {MornelLocale::zh, &AppStrings::infoText, "infoText",
     "结果会以 名称_800x450.jpg 保存在原图旁边\uFF0C绝不会覆盖任何文件\u3002JPEG 使用所选质量\uFF1BPNG 和 "
     "WebP "
     "保持无损\u3002"},
    {MornelLocale::zh, &AppStrings::idleSubtitle, "idleSubtitle",
     "按宽度\u3001高度\u3001边框或百分比 \u2014\u2014 采用高质量重采样\u3002原图不会被改动\u3002"},
    {MornelLocale::zh, &AppStrings::unsupportedNote, "unsupportedNote", "不支持的图片\uFF0C已跳过"},
    {MornelLocale::ja, &AppStrings::percentLabel, "percentLabel", "倍率\uFF08%\uFF09"},
    {MornelLocale::ja, &AppStrings::idleSubtitle, "idleSubtitle",
     "幅\u30FB高さ\u30FB枠\u30FBパーセントで指定 \u2014 "
     "高品質なリサンプリング\u3002元の画像は変更されません\u3002"},
    {MornelLocale::ja, &AppStrings::infoText, "infoText",
     "結果は元画像の隣に 名前_800x450.jpg として保存され\u3001上書きは一切しません\u3002JPEG "
     "は選択した品質を使い"
     "\u3001PNG と WebP はロスレスのままです\u3002"},
    {MornelLocale::ko, &AppStrings::widthLabel, "widthLabel", "너비(px)"},
    {MornelLocale::ko, &AppStrings::addFiles, "addFiles", "이미지 추가\u2026"},
    {MornelLocale::ko, &AppStrings::unchangedNote, "unchangedNote", "이미 들어감 \u2014 유지됨"},
};

// A deliberate change of wording in a listed text has to be made here as well, since the
// comparison is exact down to spaces, dashes and apostrophes. Only the listed pairs of language
// and text are covered, not each text in each language.
TEST(AppStringsTest, FixedTextsReadExactlyAsWritten) {
  // EXPECT_EQ does not stop the loop, so one run reports all the rows that differ.
  for (const FixedCase& c : kFixedCases) {
    // The inner parentheses are required: a call binds tighter than .*, so without them the
    // compiler would try to call the member pointer itself.
    EXPECT_EQ((appStringsFor(c.locale).*c.text)(), c.expected)
        << c.key << " of language " << static_cast<int>(c.locale);
  }
}

// Compares addresses rather than wording, so two swapped tables are caught even where their texts
// happen to agree. The next test could not notice such a swap, as the tables would still all be
// different.
TEST(AppStringsTest, EachLanguageReadsItsNamedTable) {
  // The pairing is written out by hand for sixteen languages and is not derived from
  // kMornelLocales. A language added there needs its own entry here, or this test passes without
  // looking at it.
  const std::pair<MornelLocale, const AppStrings*> cases[] = {
      {MornelLocale::en, &AppStringsEn}, {MornelLocale::ru, &AppStringsRu}, {MornelLocale::id, &AppStringsId},
      {MornelLocale::cs, &AppStringsCs}, {MornelLocale::de, &AppStringsDe}, {MornelLocale::es, &AppStringsEs},
      {MornelLocale::fr, &AppStringsFr}, {MornelLocale::it, &AppStringsIt}, {MornelLocale::nl, &AppStringsNl},
      {MornelLocale::pl, &AppStringsPl}, {MornelLocale::pt, &AppStringsPt}, {MornelLocale::sv, &AppStringsSv},
      {MornelLocale::tr, &AppStringsTr}, {MornelLocale::zh, &AppStringsZh}, {MornelLocale::ja, &AppStringsJa},
      {MornelLocale::ko, &AppStringsKo},
  };
  // The locale is cast to int so that the failure message shows a plain number.
  for (const auto& [locale, table] : cases) EXPECT_EQ(&appStringsFor(locale), table) << static_cast<int>(locale);
}

// Covers two properties of the lookup: no two listed locales share a table, and a value outside
// the known ones still gives a usable table instead of failing.
TEST(AppStringsTest, EveryLanguageHasATableOfItsOwnAndUnknownValuesFallBackToEnglish) {
  // A set of pointers drops repeats, so its size equals the number of locales only when each has a
  // table of its own. If two of sixteen locales shared one, the set would hold fifteen.
  std::set<const AppStrings*> tables;
  for (MornelLocale locale : mornel::kMornelLocales) tables.insert(&appStringsFor(locale));
  EXPECT_EQ(tables.size(), mornel::kMornelLocales.size());
  // The value 99 plays the unknown locale. The addresses are compared, so the fallback has to be
  // the English table itself and not a copy with the same texts.
  EXPECT_EQ(&appStringsFor(static_cast<MornelLocale>(99)), &appStringsFor(MornelLocale::en));
}

// Count forms. "#" in an expected text stands for the count; a singular that spells out "1" is written so.
enum class Form { one, few, many };

// The expected patterns of one counted text in one language. Which of the three is compared at a
// given count is decided by the rule passed to checkRule, not by the row.
struct CountCase {
  MornelLocale locale;
  CountText text;
  const char* key;
  std::string_view one;
  // Left empty only where the rule never asks for this form. With a rule that does, the expected
  // text would be empty and the comparison would fail against any real text. The same holds for
  // the field after it.
  std::string_view few = {};
  std::string_view many = {};
};

// Says that count n takes the given form; a rule is an array of eleven such steps.
struct RuleStep {
  std::size_t n;
  Form form;
};

// Every rule is checked at the same counts: 0, 1, 2, 5, 11, 21, 22, 25, 101, 111, 112.
constexpr std::size_t kCountsChecked = 11;

// Only 1 itself is singular. The counts 21 and 101 are there to catch code that looks at the last
// digit, which would wrongly give them the singular, and 0 takes the plural.
constexpr RuleStep kExactlyOneRule[] = {{0, Form::many},   {1, Form::one},   {2, Form::many},
                                        {5, Form::many},   {11, Form::many}, {21, Form::many},
                                        {22, Form::many},  {25, Form::many}, {101, Form::many},
                                        {111, Form::many}, {112, Form::many}};
// Differs from the rule above in one step: 0 takes the singular along with 1. The plural starts at
// 2.
constexpr RuleStep kFrenchRule[] = {{0, Form::one},    {1, Form::one},    {2, Form::many},  {5, Form::many},
                                    {11, Form::many},  {21, Form::many},  {22, Form::many}, {25, Form::many},
                                    {101, Form::many}, {111, Form::many}, {112, Form::many}};
// Each count maps to the first column, so rows used with this rule may leave the other two out.
constexpr RuleStep kNoFormRule[] = {{0, Form::one},   {1, Form::one},   {2, Form::one},  {5, Form::one},
                                    {11, Form::one},  {21, Form::one},  {22, Form::one}, {25, Form::one},
                                    {101, Form::one}, {111, Form::one}, {112, Form::one}};
// The last digit decides unless the last two say otherwise: 1, 21 and 101 take the first form, 2
// and 22 the second, yet 11, 111 and 112 take the third. The counts above 100 show that the
// exception for 11 and 12 has to look at the remainder by 100, not at the whole number.
constexpr RuleStep kThreeFormRule[] = {
    {0, Form::many}, {1, Form::one},   {2, Form::few},   {5, Form::many},   {11, Form::many}, {21, Form::one},
    {22, Form::few}, {25, Form::many}, {101, Form::one}, {111, Form::many}, {112, Form::many}};

// Builds the expected text from a pattern: "Resize # images" with 5 gives "Resize 5 images". A
// pattern without the sign comes back unchanged, which is how "Resize 1 image" passes.
std::string expectedText(std::string_view pattern, std::size_t n) {
  std::string text(pattern);
  // Only the first sign is replaced, so a pattern can show its count once.
  if (const auto at = text.find('#'); at != std::string::npos) text.replace(at, 1, std::to_string(n));
  return text;
}

// Runs each row at each step of the rule, so a row brings eleven comparisons. The rule is taken as
// a reference to an array of exactly kCountsChecked steps, so one with a step missing or added
// does not compile. The compiler does not check which counts the steps hold; that stays with
// whoever edits a rule.
void checkRule(const std::vector<CountCase>& cases, const RuleStep (&rule)[kCountsChecked]) {
  for (const CountCase& c : cases) {
    for (const RuleStep& step : rule) {
      // Chooses the column for this step. For the English resizeButton, 1 takes "Resize 1 image",
      // while 0 and 21 take the many column, "Resize # images".
      const std::string_view form = step.form == Form::one ? c.one : step.form == Form::few ? c.few : c.many;
      // The message prints the key with its count, such as doneNote(21), so a wrong plural can be
      // traced to the exact step that failed.
      EXPECT_EQ((appStringsFor(c.locale).*c.text)(step.n), expectedText(form, step.n))
          << c.key << "(" << step.n << ") of language " << static_cast<int>(c.locale);
    }
  }
}

// Two forms: the singular, then the plural as both few and many.
const std::vector<CountCase> kExactlyOneCases = {
    {MornelLocale::en, &AppStrings::resizeButton, "resizeButton", "Resize 1 image", "Resize # images",
     "Resize # images"},
    {MornelLocale::en, &AppStrings::doneNote, "doneNote", "Resized 1 image", "Resized # images",
     "Resized # images"},
    {MornelLocale::en, &AppStrings::failedNote, "failedNote", "1 image could not be resized",
     "# images could not be resized", "# images could not be resized"},
    {MornelLocale::en, &AppStrings::imagesLine, "imagesLine", "1 image", "# images", "# images"},
    {MornelLocale::en, &AppStrings::stoppedNote, "stoppedNote", "Stopped \u2014 1 image was resized",
     "Stopped \u2014 # images were resized", "Stopped \u2014 # images were resized"},
    {MornelLocale::de, &AppStrings::resizeButton, "resizeButton", "Größe von 1 Bild ändern",
     "Größe von # Bildern ändern", "Größe von # Bildern ändern"},
    {MornelLocale::de, &AppStrings::doneNote, "doneNote", "Größe von 1 Bild geändert",
     "Größe von # Bildern geändert", "Größe von # Bildern geändert"},
    {MornelLocale::de, &AppStrings::failedNote, "failedNote", "Größe von 1 Bild konnte nicht geändert werden",
     "Größe von # Bildern konnte nicht geändert werden", "Größe von # Bildern konnte nicht geändert werden"},
    {MornelLocale::de, &AppStrings::imagesLine, "imagesLine", "1 Bild", "# Bilder", "# Bilder"},
    {MornelLocale::es, &AppStrings::resizeButton, "resizeButton", "Redimensionar 1 imagen",
     "Redimensionar # imágenes", "Redimensionar # imágenes"},
    {MornelLocale::es, &AppStrings::doneNote, "doneNote", "1 imagen redimensionada",
     "# imágenes redimensionadas", "# imágenes redimensionadas"},
    {MornelLocale::es, &AppStrings::failedNote, "failedNote", "No se ha podido redimensionar 1 imagen",
     "No se han podido redimensionar # imágenes", "No se han podido redimensionar # imágenes"},
    {MornelLocale::es, &AppStrings::imagesLine, "imagesLine", "1 imagen", "# imágenes", "# imágenes"},
    {MornelLocale::it, &AppStrings::resizeButton, "resizeButton", "Ridimensiona 1 immagine",
     "Ridimensiona # immagini", "Ridimensiona # immagini"},
    {MornelLocale::it, &AppStrings::doneNote, "doneNote", "1 immagine ridimensionata",
     "# immagini ridimensionate", "# immagini ridimensionate"},
    {MornelLocale::it, &AppStrings::failedNote, "failedNote", "1 immagine non è stata ridimensionata",
     "# immagini non sono state ridimensionate", "# immagini non sono state ridimensionate"},
    {MornelLocale::it, &AppStrings::imagesLine, "imagesLine", "1 immagine", "# immagini", "# immagini"},
    {MornelLocale::nl, &AppStrings::resizeButton, "resizeButton", "Formaat van 1 afbeelding wijzigen",
     "Formaat van # afbeeldingen wijzigen", "Formaat van # afbeeldingen wijzigen"},
    {MornelLocale::nl, &AppStrings::doneNote, "doneNote", "Formaat van 1 afbeelding gewijzigd",
     "Formaat van # afbeeldingen gewijzigd", "Formaat van # afbeeldingen gewijzigd"},
    {MornelLocale::nl, &AppStrings::failedNote, "failedNote",
     "Formaat van 1 afbeelding kon niet worden gewijzigd",
     "Formaat van # afbeeldingen kon niet worden gewijzigd",
     "Formaat van # afbeeldingen kon niet worden gewijzigd"},
    {MornelLocale::nl, &AppStrings::imagesLine, "imagesLine", "1 afbeelding", "# afbeeldingen",
     "# afbeeldingen"},
    {MornelLocale::pt, &AppStrings::resizeButton, "resizeButton", "Redimensionar 1 imagem",
     "Redimensionar # imagens", "Redimensionar # imagens"},
    {MornelLocale::pt, &AppStrings::doneNote, "doneNote", "1 imagem redimensionada",
     "# imagens redimensionadas", "# imagens redimensionadas"},
    {MornelLocale::pt, &AppStrings::failedNote, "failedNote", "Não foi possível redimensionar 1 imagem",
     "Não foi possível redimensionar # imagens", "Não foi possível redimensionar # imagens"},
    {MornelLocale::pt, &AppStrings::imagesLine, "imagesLine", "1 imagem", "# imagens", "# imagens"},
    {MornelLocale::sv, &AppStrings::resizeButton, "resizeButton", "Ändra storlek på 1 bild",
     "Ändra storlek på # bilder", "Ändra storlek på # bilder"},
    {MornelLocale::sv, &AppStrings::doneNote, "doneNote", "Storleken på 1 bild har ändrats",
     "Storleken på # bilder har ändrats", "Storleken på # bilder har ändrats"},
    {MornelLocale::sv, &AppStrings::failedNote, "failedNote", "Storleken på 1 bild kunde inte ändras",
     "Storleken på # bilder kunde inte ändras", "Storleken på # bilder kunde inte ändras"},
    {MornelLocale::sv, &AppStrings::imagesLine, "imagesLine", "1 bild", "# bilder", "# bilder"},
};

// The singular patterns in these rows spell out the digit, so they are right for 1 alone. If a
// language picked its singular for 21, the text would read "1" and the comparison would fail.
TEST(AppStringsCountTest, ExactlyOneTakesTheSingularOnlyForOne) {
  checkRule(kExactlyOneCases, kExactlyOneRule);
}

// The singular patterns keep the "#" here, unlike the rows above, because two counts share them: 0
// gives "Redimensionner 0 image" and 1 gives "Redimensionner 1 image". The middle column repeats
// the plural and is never chosen by this rule.
TEST(AppStringsCountTest, FrenchTakesTheSingularForZeroAndOne) {
  checkRule({{MornelLocale::fr, &AppStrings::resizeButton, "resizeButton", "Redimensionner # image",
              "Redimensionner # images", "Redimensionner # images"},
             {MornelLocale::fr, &AppStrings::doneNote, "doneNote", "# image redimensionnée",
              "# images redimensionnées", "# images redimensionnées"},
             {MornelLocale::fr, &AppStrings::failedNote, "failedNote", "Impossible de redimensionner # image",
              "Impossible de redimensionner # images", "Impossible de redimensionner # images"},
             {MornelLocale::fr, &AppStrings::imagesLine, "imagesLine", "# image", "# images", "# images"},
             {MornelLocale::fr, &AppStrings::stoppedNote, "stoppedNote", "Arrêté \u2014 # image redimensionnée",
              "Arrêté \u2014 # images redimensionnées", "Arrêté \u2014 # images redimensionnées"}},
            kFrenchRule);
}

// Russian, Czech and Polish share one rule here. Russian imagesLine shows all three forms:
// "Изображение: 21", "Изображения: 22" and "Изображений: 25".
TEST(AppStringsCountTest, ThreeFormsFollowTheLastTwoDigits) {
  // Some rows repeat a text in the second and third columns, as the wording is the same for both.
  // Such rows cannot show a mix-up of those two forms; the imagesLine rows, with three different
  // texts in each language, are the ones that do.
  checkRule(
      {{MornelLocale::ru, &AppStrings::doneNote, "doneNote", "Изменён размер изображений: #",
        "Изменено размер изображений: #", "Изменено размер изображений: #"},
       {MornelLocale::ru, &AppStrings::failedNote, "failedNote", "Не удалось изменить # изображение",
        "Не удалось изменить # изображения", "Не удалось изменить # изображений"},
       {MornelLocale::ru, &AppStrings::imagesLine, "imagesLine", "Изображение: #", "Изображения: #",
        "Изображений: #"},
       {MornelLocale::cs, &AppStrings::doneNote, "doneNote", "Změněn # obrázek", "Změněny # obrázky",
        "Změněno # obrázků"},
       {MornelLocale::cs, &AppStrings::failedNote, "failedNote", "Nepodařilo se změnit velikost obrázku: #",
        "Nepodařilo se změnit velikost obrázků: #", "Nepodařilo se změnit velikost obrázků: #"},
       {MornelLocale::cs, &AppStrings::imagesLine, "imagesLine", "Obrázek: #", "Obrázky: #", "Obrázků: #"},
       {MornelLocale::cs, &AppStrings::stoppedNote, "stoppedNote", "Zastaveno \u2014 změněn # obrázek",
        "Zastaveno \u2014 změněny # obrázky", "Zastaveno \u2014 změněno # obrázků"},
       {MornelLocale::pl, &AppStrings::doneNote, "doneNote", "Zmieniono rozmiar obrazu: #",
        "Zmieniono rozmiar obrazów: #", "Zmieniono rozmiar obrazów: #"},
       {MornelLocale::pl, &AppStrings::failedNote, "failedNote", "Nie udało się zmienić rozmiaru obrazu: #",
        "Nie udało się zmienić rozmiaru obrazów: #", "Nie udało się zmienić rozmiaru obrazów: #"},
       {MornelLocale::pl, &AppStrings::imagesLine, "imagesLine", "Obraz: #", "Obrazy: #", "Obrazów: #"}},
      kThreeFormRule);
}

// One composition for every count: the single text stands in the "one" column.
TEST(AppStringsCountTest, LanguagesWithoutFormsComposeOneTextForEveryCount) {
  // Russian, Czech and Polish appear here as well, but only for resizeButton, whose count stands
  // in brackets after a phrase that does not change with it. The few and many columns are left out
  // because kNoFormRule never reads them.
  checkRule(
      {
          {MornelLocale::ru, &AppStrings::resizeButton, "resizeButton", "Изменить размер (#)"},
          {MornelLocale::cs, &AppStrings::resizeButton, "resizeButton", "Změnit velikost (#)"},
          {MornelLocale::pl, &AppStrings::resizeButton, "resizeButton", "Zmień rozmiar (#)"},
          {MornelLocale::id, &AppStrings::resizeButton, "resizeButton", "Ubah ukuran # gambar"},
          {MornelLocale::id, &AppStrings::doneNote, "doneNote", "# gambar berhasil diubah ukurannya"},
          {MornelLocale::id, &AppStrings::failedNote, "failedNote", "# gambar gagal diubah ukurannya"},
          {MornelLocale::id, &AppStrings::imagesLine, "imagesLine", "# gambar"},
          {MornelLocale::tr, &AppStrings::resizeButton, "resizeButton", "# görseli yeniden boyutlandır"},
          {MornelLocale::tr, &AppStrings::doneNote, "doneNote", "# görsel yeniden boyutlandırıldı"},
          {MornelLocale::tr, &AppStrings::failedNote, "failedNote", "# görsel yeniden boyutlandırılamadı"},
          {MornelLocale::tr, &AppStrings::imagesLine, "imagesLine", "# görsel"},
          {MornelLocale::zh, &AppStrings::resizeButton, "resizeButton", "调整 # 张图片的尺寸"},
          {MornelLocale::zh, &AppStrings::doneNote, "doneNote", "已调整 # 张图片的尺寸"},
          {MornelLocale::zh, &AppStrings::failedNote, "failedNote", "# 张图片调整尺寸失败"},
          {MornelLocale::zh, &AppStrings::imagesLine, "imagesLine", "# 张图片"},
          {MornelLocale::ja, &AppStrings::resizeButton, "resizeButton", "# 枚をリサイズ"},
          {MornelLocale::ja, &AppStrings::doneNote, "doneNote", "# 枚をリサイズしました"},
          {MornelLocale::ja, &AppStrings::failedNote, "failedNote", "# 枚をリサイズできませんでした"},
          {MornelLocale::ja, &AppStrings::imagesLine, "imagesLine", "# 枚の画像"},
          {MornelLocale::ko, &AppStrings::resizeButton, "resizeButton", "#장 크기 조절"},
          {MornelLocale::ko, &AppStrings::doneNote, "doneNote", "이미지 #장 크기 조절 완료"},
          {MornelLocale::ko, &AppStrings::failedNote, "failedNote", "이미지 #장 크기 조절 실패"},
          {MornelLocale::ko, &AppStrings::imagesLine, "imagesLine", "이미지 #장"},
      },
      kNoFormRule);
}

// Goes past the largest count in the rules, 112, to where a locale-aware formatter would begin to
// insert separators, such as 1,234,567 in English or 1.000.000 in German. The digits are expected
// to run together in every language tested.
TEST(AppStringsCountTest, LargeCountsAreWrittenWithoutGrouping) {
  EXPECT_EQ(appStringsFor(MornelLocale::en).resizeButton(1234567), "Resize 1234567 images");
  EXPECT_EQ(appStringsFor(MornelLocale::de).imagesLine(1000000), "1000000 Bilder");
  // Also checks the plural rule on a longer number: 1001 ends in 01, so it takes the same singular
  // form as 1.
  EXPECT_EQ(appStringsFor(MornelLocale::ru).imagesLine(1001), "Изображение: 1001");
}

// Stands in for the real controller, which would consult the settings and the system.
class ChosenLocaleController : public mornel::MornelLocaleController {
 public:
  // A fixed starting language keeps the test independent of the machine it runs on.
  MornelLocale build() override { return MornelLocale::en; }
  // Gives the test a way to change the language from outside, which then has to reach whatever
  // depends on the locale provider.
  void choose(MornelLocale locale) { setState(locale); }
};

// Follows one language change through the providers: a first read in English, a listener added,
// the switch to German, then a check of what the listener heard and of what a new read returns.
TEST(AppStringsProviderTest, FollowsTheActiveLanguage) {
  mornel::ProviderContainer root(
      {mornel::mornelLocaleProvider.overrideWith([] { return std::make_unique<ChosenLocaleController>(); })});
  EXPECT_EQ(root.read(appStringsProvider)->resizeButton(3), "Resize 3 images");
  // Declared before the subscription, so it is destroyed after it; the callback writes to this
  // vector by reference.
  std::vector<std::string> heard;
  // The subscription is kept in a named variable so that it lives to the end of the test and not
  // just to the end of this statement.
  mornel::Subscription keep = root.listen(
      appStringsProvider, [&](const AppStrings* strings) { heard.emplace_back(strings->filesHeader()); });
  // The cast to the derived class is valid only because the override above makes this provider
  // build a ChosenLocaleController. Without that override it would be undefined behaviour.
  static_cast<ChosenLocaleController&>(root.notifier(mornel::mornelLocaleProvider)).choose(MornelLocale::de);
  // Exactly one entry is expected. That rules out a call with the English "Images" at the moment
  // of listening as well as a repeated notice for one change, and it requires the notice to have
  // arrived by the time choose returns.
  EXPECT_EQ(heard, std::vector<std::string>{"Bilder"});
  // Compares pointers: the provider hands out the shared table of the active language, the same
  // object that appStringsFor returns.
  EXPECT_EQ(root.read(appStringsProvider), &appStringsFor(MornelLocale::de));
}

}  // namespace
}  // namespace photo_scaler
