#include "app/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

const char* const translations_folder = ":/i18n";

namespace {

std::unique_ptr<QTranslator> program_translator;
std::unique_ptr<QTranslator> qt_translator;
// The default locale before the translation's, given back on removal.
std::unique_ptr<QLocale> locale_before;

// The locale numbers are written in under language: the one of the user's
// locale name where that speaks the language (its territory's marks: de_CH
// writes 1.5), the language's usual one otherwise. Not the system locale
// itself: beside LANGUAGE=de and LANG=C.UTF-8 it is named de_DE but writes
// numbers as C does.
QLocale number_locale(const QLocale& ui, const QString& language)
{
    const QLocale asked(language);
    if (ui.language() == asked.language())
        return QLocale(ui.name());
    for (const QString& name : ui.uiLanguages()) {
        const QLocale l(name);
        if (l.language() == asked.language())
            return l;
    }
    return asked;
}

} // namespace

QString install_translations(const QLocale& ui)
{
    remove_translations();
    auto own = std::make_unique<QTranslator>();
    // Tries each of the user's languages in turn, "de-AT" then "de" ...;
    // English, the source text, has no file.
    if (!own->load(ui, QStringLiteral("pca_demo"), QStringLiteral("_"), QLatin1String(translations_folder)))
        return {};
    const QString language = own->language();
    QCoreApplication::installTranslator(own.get());
    program_translator = std::move(own);

    // Qt's own only in the language of the program's, so that a dialog
    // never speaks a third language.
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        qt_translator = std::move(qt);
    }

    locale_before = std::make_unique<QLocale>();
    QLocale::setDefault(number_locale(ui, language));
    return language;
}

void remove_translations()
{
    // A translator removes itself from the application when it goes.
    program_translator.reset();
    qt_translator.reset();
    if (locale_before) {
        QLocale::setDefault(*locale_before);
        locale_before.reset();
    }
}
