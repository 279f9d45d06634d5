#pragma once
// The language the window speaks: the program's own translation and Qt's
// (the buttons of its dialogs), chosen from the user's languages, and the
// number formats that go with it. The command line never loads them: what
// it prints is read by scripts and stays English.
#include <QLocale>
#include <QString>

// Where the translations are built into the program (pca_demo_<language>.qm).
extern const char* const translations_folder;

// Installs the translation of the first of ui's languages that the program
// has one for (QLocale::uiLanguages: on Unix LANGUAGE, then LC_ALL,
// LC_MESSAGES and LANG; LANGUAGE counts even where LANG is C), with Qt's own
// translation in that language when the system has it, and makes that
// language's locale the default, so that numbers take its decimal mark. An
// earlier translation is removed first. Without a translation (English, the
// source text, or a language the program does not know) nothing is
// installed and the default locale stays as it was. Returns the language
// installed ("de"), or an empty string.
QString install_translations(const QLocale& ui = QLocale::system());

// Removes what install_translations installed and gives back the default
// locale it found.
void remove_translations();
