#pragma once
// The pictures of a canvas that the program hands out: the image that Copy
// Picture puts on the clipboard and the files that Export Picture writes.
// All of them are drawn by the canvas's picture drawing, which printing
// uses too, so that each looks like the screen at its own resolution.
class QImage;
class QString;

namespace VELK {
class Qt_widget;
}

// The picture as an image of the canvas's size in pixels, whatever the
// screen's scale factor.
QImage canvas_picture(VELK::Qt_widget& canvas);

// Writes the picture to file as a PNG image, an SVG drawing or a PDF page,
// by the name's ending in any case. The PNG is canvas_picture(); the SVG
// has the canvas's size at the screen's resolution; the PDF page holds the
// picture scaled to its printable area. The file is written as every file
// of the program is (write_file_safely): a target that exists and is not a
// regular file is refused, and a failed write leaves no file of its name.
// Returns false with error as "FILE: why" when nothing was written.
bool export_picture(VELK::Qt_widget& canvas, const QString& file, QString& error);
