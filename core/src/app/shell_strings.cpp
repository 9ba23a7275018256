/*
 * Keeps the frame's texts for the interface languages in one constant table and hands them out as
 * strings the caller owns. A request finds the language's row, takes the fallback language's row
 * when there is none, and copies the texts, putting the host into the feedback label on the way.
 * That host is expected as a bare name, which websiteHost cuts out of a full address beforehand.
 * The table is never written, so the functions share no changing state and need no order of calls.
 */
#include "app/shell_strings.h"

#include <algorithm>
#include <array>

namespace mornel {
namespace {

// The rows below fill these members by position. Two texts swapped in a row, or members reordered
// here, still compile and show the wrong label, and a text left off a row's end becomes an empty
// view.
struct ShellTexts {
  MornelLocale locale;
  std::string_view nativeName;
  std::string_view switchToDark;
  std::string_view switchToSystem;
  std::string_view switchToLight;
  std::string_view interfaceLanguage;
  std::string_view about;
  std::string_view freeNote;
  std::string_view tagline;
  std::string_view feedbackLabel;  // "{host}" marks where the site's host name goes
  std::string_view licences;
  std::string_view showMenu;
};

// The frame's texts and the native language names, one row per language in menu order.

constexpr std::array<ShellTexts, 16> kShellTexts = {{
    {MornelLocale::en, "English", "Switch to dark", "Switch to system", "Switch to light",
     "Interface language", "About", "This utility is free to use and share.", "utilities for your PC",
     "Feedback on {host}", "Licences", "Show menu"},
    {MornelLocale::ru, "Русский", "Включить тёмную тему", "Системная тема", "Включить светлую тему",
     "Язык интерфейса", "О программе", "Эта утилита бесплатна — пользуйтесь и делитесь.", "утилиты для ПК",
     "Обратная связь на {host}", "Лицензии", "Показать меню"},
    {MornelLocale::id, "Bahasa Indonesia", "Beralih ke tema gelap", "Tema sistem", "Beralih ke tema terang",
     "Bahasa antarmuka", "Tentang", "Alat ini gratis — gunakan dan bagikan.", "alat untuk PC Anda",
     "Masukan di {host}", "Lisensi", "Tampilkan menu"},
    {MornelLocale::cs, "Čeština", "Přepnout na tmavé téma", "Systémové téma", "Přepnout na světlé téma",
     "Jazyk rozhraní", "O aplikaci", "Tento nástroj je zdarma — používejte a sdílejte.",
     "nástroje pro váš PC", "Zpětná vazba na {host}", "Licence", "Zobrazit nabídku"},
    {MornelLocale::de, "Deutsch", "Zum dunklen Design wechseln", "Systemdesign", "Zum hellen Design wechseln",
     "Sprache der Oberfläche", "Über", "Dieses Werkzeug ist kostenlos — nutzen und weitergeben.",
     "Werkzeuge für Ihren PC", "Feedback auf {host}", "Lizenzen", "Menü anzeigen"},
    {MornelLocale::es, "Español", "Cambiar a tema oscuro", "Tema del sistema", "Cambiar a tema claro",
     "Idioma de la interfaz", "Acerca de", "Esta utilidad es gratuita: úsala y compártela.",
     "utilidades para tu PC", "Comentarios en {host}", "Licencias", "Mostrar menú"},
    {MornelLocale::fr, "Français", "Passer au thème sombre", "Thème du système", "Passer au thème clair",
     "Langue de l'interface", "À propos", "Cet utilitaire est gratuit — utilisez-le et partagez-le.",
     "utilitaires pour votre PC", "Votre avis sur {host}", "Licences", "Afficher le menu"},
    {MornelLocale::it, "Italiano", "Passa al tema scuro", "Tema di sistema", "Passa al tema chiaro",
     "Lingua dell'interfaccia", "Informazioni", "Questa utility è gratuita: usala e condividila.",
     "utility per il tuo PC", "Feedback su {host}", "Licenze", "Mostra menu"},
    {MornelLocale::nl, "Nederlands", "Naar donker thema", "Systeemthema", "Naar licht thema",
     "Taal van de interface", "Over", "Dit hulpmiddel is gratis — gebruik en deel het.",
     "hulpmiddelen voor je pc", "Feedback op {host}", "Licenties", "Menu tonen"},
    {MornelLocale::pl, "Polski", "Przełącz na ciemny motyw", "Motyw systemowy", "Przełącz na jasny motyw",
     "Język interfejsu", "O programie", "To narzędzie jest bezpłatne — korzystaj i udostępniaj.",
     "narzędzia dla Twojego komputera", "Opinie na {host}", "Licencje", "Pokaż menu"},
    {MornelLocale::pt, "Português", "Mudar para o tema escuro", "Tema do sistema", "Mudar para o tema claro",
     "Idioma da interface", "Sobre", "Este utilitário é gratuito — use e compartilhe.",
     "utilitários para o seu PC", "Comentários em {host}", "Licenças", "Mostrar menu"},
    {MornelLocale::sv, "Svenska", "Byt till mörkt tema", "Systemtema", "Byt till ljust tema",
     "Gränssnittsspråk", "Om", "Det här verktyget är gratis — använd och dela det.", "verktyg för din dator",
     "Återkoppling på {host}", "Licenser", "Visa meny"},
    {MornelLocale::tr, "Türkçe", "Koyu temaya geç", "Sistem teması", "Açık temaya geç", "Arayüz dili",
     "Hakkında", "Bu araç ücretsizdir — kullanın ve paylaşın.", "PC'niz için araçlar",
     "{host} üzerinden geri bildirim", "Lisanslar", "Menüyü göster"},
    {MornelLocale::zh, "中文", "切换到深色主题", "跟随系统主题", "切换到浅色主题", "界面语言", "关于",
     "本工具免费使用，欢迎分享。", "为你的电脑提供的工具", "在 {host} 上反馈", "许可证", "显示菜单"},
    {MornelLocale::ja, "日本語", "ダークテーマに切り替え", "システムテーマ", "ライトテーマに切り替え",
     "インターフェース言語", "このアプリについて", "このツールは無料です。ぜひ使って共有してください。",
     "PCのためのツール", "{host} でフィードバック", "ライセンス", "メニューを表示"},
    {MornelLocale::ko, "한국어", "어두운 테마로 전환", "시스템 테마", "밝은 테마로 전환", "인터페이스 언어",
     "정보", "이 도구는 무료입니다 — 사용하고 공유하세요.", "PC를 위한 도구", "{host}에서 피드백", "라이선스", "메뉴 표시"},
}};

// Matched byte for byte, so a translation has to keep this spelling, braces included.
constexpr std::string_view kHostMarker = "{host}";

// Searches by the locale member, so the order of the rows does not matter here. Null means the
// language has no row; any other result points into the constant table and stays valid for the
// whole run.
const ShellTexts* textsOf(MornelLocale locale) {
  const auto at = std::ranges::find(kShellTexts, locale, &ShellTexts::locale);
  return at == kShellTexts.end() ? nullptr : &*at;
}

// The marker is searched for because its place depends on the language: "Feedback on {host}" has
// it at 12, the Turkish label at 0. With "mornel.example" the English label becomes "Feedback on
// mornel.example". Only the first marker is replaced, and a label without one comes back
// unchanged.
std::string withHost(std::string_view label, std::string_view host) {
  std::string filled(label);
  if (const auto at = filled.find(kHostMarker); at != std::string::npos) {
    filled.replace(at, kHostMarker.size(), host);
  }
  return filled;
}

}  // namespace

MornelShellStrings mornelShellStringsFor(MornelLocale locale, std::string_view host) {
  const ShellTexts* texts = textsOf(locale);
  // The second result is used without a check, so the fallback language must keep its row in the
  // table.
  if (texts == nullptr) texts = textsOf(kFallbackLocale);
  return MornelShellStrings{
      .switchToDark = std::string(texts->switchToDark),
      .switchToSystem = std::string(texts->switchToSystem),
      .switchToLight = std::string(texts->switchToLight),
      .interfaceLanguage = std::string(texts->interfaceLanguage),
      .about = std::string(texts->about),
      .freeNote = std::string(texts->freeNote),
      .tagline = std::string(texts->tagline),
      .feedbackLabel = withHost(texts->feedbackLabel, host),
      .licences = std::string(texts->licences),
      .showMenu = std::string(texts->showMenu),
  };
}

std::string websiteHost(std::string_view website) {
  if (const auto scheme = website.find("://"); scheme != std::string_view::npos) {
    website.remove_prefix(scheme + 3);
  }
  // When nothing but slashes is left, or nothing at all, the search gives npos; the minimum turns
  // that into the full length, as removing more than the view holds is undefined.
  website.remove_prefix(std::min(website.find_first_not_of('/'), website.size()));
  // With no path, query or fragment the search gives npos, and substr then keeps everything to the
  // end.
  return std::string(website.substr(0, website.find_first_of("/?#")));
}

std::string_view nativeLanguageName(MornelLocale locale) {
  const ShellTexts* texts = textsOf(locale);
  // Unlike the texts above, a language without a row does not borrow the fallback's name, which
  // would label it as another language.
  return texts == nullptr ? localeCode(locale) : texts->nativeName;
}

}  // namespace mornel
