#pragma once
// The one way the program writes a file: into a temporary file in the same
// folder, renamed over the target only when every byte was written, flushed
// and synced. A failed write leaves no file of the target's name behind (an
// existing file stays as it was) and names the real cause, the system's
// own text for it ("No space left on device", "File too large"). A target
// that exists and is not a regular file (a FIFO, a device, a folder) is
// refused before anything is written: renaming over it would replace the
// node itself, and writing into it is no saving.
#include <QString>

#include <functional>

class QIODevice;

// True when path may be written: it does not exist yet, or it is a
// regular file (a symbolic link counts as what it points to). Otherwise
// false with error as "PATH: not a regular file" or "PATH: cause".
bool check_write_target(const QString& path, QString& error);

// Writes path with write, which puts the whole content into out and
// returns false (with its reason in error, if it knows one) when it could
// not. The temporary file gets an existing target's permissions; a link
// to a file keeps pointing to it, and the file it points to is replaced.
// On failure error reads "PATH: cause", the cause taken first from the
// system's errno, then from write's own error. True when the target holds
// exactly what write wrote.
bool write_file_safely(const QString& path, const std::function<bool(QIODevice& out, QString& error)>& write,
                       QString& error);
