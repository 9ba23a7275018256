#include "l10n/app_strings.h"

namespace photo_scaler {

// Polish.
constinit const AppStrings AppStringsPl{{{
    {AppText::filesHeader, "Obrazy"},
    {AppText::addFiles, "Dodaj obrazy…"},
    {AppText::clearList, "Wyczyść listę"},
    {AppText::emptyFiles, "Dodaj obrazy do zmiany rozmiaru"},
    {AppText::modeWidth, "Według szerokości"},
    {AppText::modeHeight, "Według wysokości"},
    {AppText::modeFit, "Dopasuj do ramki"},
    {AppText::fitSub, "Dopasowanie tylko zmniejsza — obrazy, które już się mieszczą, zostają bez zmian"},
    {AppText::modePercent, "Według procentów"},
    {AppText::widthLabel, "Szerokość, px"},
    {AppText::heightLabel, "Wysokość, px"},
    {AppText::boxLabel, "Ramka, px"},
    {AppText::percentLabel, "Skala, %"},
    {AppText::qualityLabel, "Jakość JPG"},
    {AppText::infoText,
     "Wynik zapisuje się obok oryginału jako nazwa_800x450.jpg i nigdy niczego nie nadpisuje. JPEG "
     "używa wybranej jakości; PNG i WebP pozostają bezstratne."},
    {AppText::idleTitle, "Zmieniaj rozmiar obrazów partiami"},
    {AppText::idleSubtitle,
     "Według szerokości, wysokości, ramki lub procentów — z resamplingiem wysokiej jakości. Oryginały "
     "pozostają nietknięte."},
    {AppText::unchangedNote, "już się mieści — pozostawiono"},
    {AppText::skippedNote, "wynik już istnieje — pominięto"},
    {AppText::largerNote, "pozostawiono — nowy plik byłby większy"},
    {AppText::optionsHeader, "Opcje zapisu"},
    {AppText::formatLabel, "Format"},
    {AppText::formatOriginal, "Jak oryginał"},
    {AppText::folderLabel, "Folder"},
    {AppText::folderNextTo, "Obok oryginałów"},
    {AppText::chooseFolder, "Wybierz…"},
    {AppText::folderReset, "Wróć do zapisu obok oryginałów"},
    {AppText::stripMetadata, "Usuń dane aparatu i lokalizacji"},
    {AppText::keepDates, "Zachowaj daty oryginału"},
    {AppText::maxSizeLabel, "Najwyżej"},
    {AppText::maxSizeUnit, "KB"},
    {AppText::skipLarger, "Nigdy nie zapisuj większego pliku"},
    {AppText::infoTextFolder,
     "Wynik zapisuje się w folderze „{folder}” jako nazwa_800x450.jpg i nigdy niczego nie nadpisuje. "
     "JPEG używa wybranej jakości; PNG i WebP pozostają bezstratne."},
    {AppText::unsupportedNote, "Nieobsługiwany obraz — pominięto"},
    {AppText::errMissing, "Nie znaleziono pliku"},
    {AppText::statusFailed, "błąd"},
    {AppText::listFullNote, "Lista jest pełna — pozostałe obrazy nie zostały dodane"},
    {AppText::resizeButton, CountRule::same, "Zmień rozmiar ({n})"},
    {AppText::doneNote, CountRule::oneFewMany,
     "Zmieniono rozmiar obrazu: {n}",
     "Zmieniono rozmiar obrazów: {n}",
     "Zmieniono rozmiar obrazów: {n}"},
    {AppText::failedNote, CountRule::oneFewMany,
     "Nie udało się zmienić rozmiaru obrazu: {n}",
     "Nie udało się zmienić rozmiaru obrazów: {n}",
     "Nie udało się zmienić rozmiaru obrazów: {n}"},
    {AppText::imagesLine, CountRule::oneFewMany, "Obraz: {n}", "Obrazy: {n}", "Obrazów: {n}"},
}}};

}  // namespace photo_scaler
