#pragma once
// A reader of the RTF that stored texts hold: paragraphs, line breaks, tabs, bold, italic,
// underline, font sizes, alignment, colours, hex and Unicode escapes; font tables, pictures and
// other destinations are skipped. A text that is not RTF is taken as plain text.
#include <QString>
#include <memory>

class QFont;
class QTextDocument;

namespace report {

struct Document;

bool isRtf(const QString &text);
std::unique_ptr<QTextDocument> rtfToDocument(const QString &rtf, const QFont &baseFont);
QString rtfToPlainText(const QString &rtf);

// The generated report as an RTF file: a section per page in its paper size, each item in a frame
// fixed to the page (texts as text, everything drawn as a picture). False with the reason on failure.
bool writeRtf(const Document &doc, const QString &fileName, QString *error = nullptr);

} // namespace report
