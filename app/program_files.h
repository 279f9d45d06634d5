#pragma once
// Where the program finds the files it comes with, wherever it was started
// from: the help pages and the icon of its windows.
#include <QString>

class QIcon;

// The help window's home document and the folder it is looked up in.
struct Help_location {
    QString home;
    QString search_path;
};

// The environment variable that names a folder of help pages (the one that
// holds index.html) for layouts the program does not know.
extern const char* const help_dir_variable;

// Where the help pages are, first found of:
//   the folder named by help_dir_variable, if it holds index.html;
//   help/ beside the executable (the build tree);
//   ../share/pca-demo/help from the executable's folder (an installation);
//   help/ in the working directory.
// The home document is "help/index.html" on that folder's parent, or
// "index.html" in the folder named by the variable.
Help_location help_location();

// The program's icon, at the sizes it is drawn at.
QIcon program_icon();
