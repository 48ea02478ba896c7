#pragma once
// The program's own PDF writer for documents of plain drawing: plain texts in TrueType fonts, on
// one line or wrapped in their box, lines, rectangles, check boxes and bar codes. Qt's writer
// places and writes every glyph on its own; on a list report of several hundred pages that was
// most of the printout's time. This writer lays the texts out exactly as the painter does, each
// once, writes each line as one string with its kerning, and embeds the glyphs used of each font
// with a table that gives their text back.
#include "Document.h"
#include <QString>
#include <optional>

namespace report {

// Whether the writer draws every item of the document.
bool directPdfDraws(const Document &doc);

// Writes the document at `dpi` device pixels per inch (positions are rounded to 1/100 of one).
// No answer when it holds what the writer does not draw, a font among them that is no TrueType
// font: then nothing was written. False with the reason when the file cannot be written.
std::optional<bool> writeDirectPdf(const Document &doc, const QString &fileName, double dpi, QString *error);

} // namespace report
